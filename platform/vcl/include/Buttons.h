// Speed buttons (drawn, never focused) and bit buttons (push buttons with a glyph).
#pragma once
#include "Controls.h"
#include "StdCtrls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;
    // Its picture; with NumGlyphs 2 the right half is the disabled picture.
    TBitmap* const Glyph;
    int NumGlyphs = 1;
    bool GetFlat() const { return flat_; }
    void SetFlat(const bool& v) { flat_ = v; Invalidate(); }
    Property<TSpeedButton, bool, &TSpeedButton::GetFlat, &TSpeedButton::SetFlat> Flat{this};
    TButtonLayout Layout = blGlyphLeft;
    int Spacing = 4;
    int Margin = -1;  // -1: glyph and caption centred together

protected:
    void Paint(TCanvas& canvas) override;
    // A flat button shows what lies behind it as its face.
    bool IsTransparent() const override { return flat_; }
    void MouseEnter() override;
    void MouseLeave() override;
    bool flat_ = false;
    bool hot_ = false;
};

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* AOwner);
    ~TBitBtn() override;
    TBitmap* const Glyph;
    int NumGlyphs = 1;
    TButtonLayout Layout = blGlyphLeft;
    int Spacing = 4;
    int Margin = -1;

protected:
    void DrawButton(HDC dc, const RECT& r, UINT state) override;
};

// Draws a glyph and caption the way both buttons lay them out (library internals).
void DrawGlyphAndCaption(TCanvas& canvas, const TRect& r, TBitmap* glyph, int numGlyphs, bool enabled,
                         const AnsiString& caption, TButtonLayout layout, int spacing, int margin, int offset);
