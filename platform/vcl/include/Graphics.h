// Colours, fonts, pens, brushes, the drawing canvas and pictures (bitmaps; JPEG lives in jpeg.h).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "AnsiString.h"
#include "Property.h"
#include "TObject.h"
#include "windows.h"
// the drawing and window headers, so that their A-name macros (TextOut, MessageBox) apply alike
// to every user of these classes
#include "wingdi.h"
#include "winuser.h"

// ---- small value types ----
struct TPoint {
    int x = 0, y = 0;
};
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    RECT rc() const { return RECT{Left, Top, Right, Bottom}; }
};
inline TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }
inline TRect Bounds(int l, int t, int w, int h) { return TRect{l, t, l + w, t + h}; }

// A set of enumerators (the values must be below 32): TFontStyles() << fsBold.
template <class E>
class Set {
public:
    Set() = default;
    // values of 32 and over are not members of any set
    Set& operator<<(E e) {
        if (unsigned(e) < 32) bits_ |= 1u << unsigned(e);
        return *this;
    }
    Set& operator>>(E e) {
        if (unsigned(e) < 32) bits_ &= ~(1u << unsigned(e));
        return *this;
    }
    bool Contains(E e) const { return unsigned(e) < 32 && ((bits_ >> unsigned(e)) & 1u); }
    bool Empty() const { return bits_ == 0; }
    friend bool operator==(const Set& a, const Set& b) { return a.bits_ == b.bits_; }
    friend Set operator+(Set a, const Set& b) { a.bits_ |= b.bits_; return a; }

private:
    uint32_t bits_ = 0;
};

// ---- colours: 0x00BBGGRR, or a system colour (clSystemColor | COLOR_xxx) ----
using TColor = int32_t;
constexpr TColor clSystemColor = TColor(0xFF000000u);
constexpr TColor clScrollBar = clSystemColor | 0, clBackground = clSystemColor | 1, clActiveCaption = clSystemColor | 2,
                 clWindow = clSystemColor | 5, clWindowFrame = clSystemColor | 6, clWindowText = clSystemColor | 8,
                 clHighlight = clSystemColor | 13, clHighlightText = clSystemColor | 14, clBtnFace = clSystemColor | 15,
                 clBtnShadow = clSystemColor | 16, clGrayText = clSystemColor | 17, clBtnText = clSystemColor | 18,
                 clBtnHighlight = clSystemColor | 20, cl3DDkShadow = clSystemColor | 21, cl3DLight = clSystemColor | 22,
                 clInfoText = clSystemColor | 23, clInfoBk = clSystemColor | 24;
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080, clNavy = 0x800000,
                 clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080, clSilver = 0xC0C0C0, clRed = 0x0000FF,
                 clLime = 0x00FF00, clYellow = 0x00FFFF, clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00,
                 clWhite = 0xFFFFFF, clCream = 0xF0FBFF, clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6;
constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;
// The RGB value (COLORREF 0x00BBGGRR) of a colour; system colours are looked up.
COLORREF ColorToRGB(TColor c);

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = Set<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TBrushStyle { bsSolid, bsClear };

// ---- GDI objects: a change runs OnChange (a control repaints) ----
class TFont : public TObject {
public:
    TFont();
    ~TFont() override;
    AnsiString GetName() const { return name_; }
    void SetName(const AnsiString& v);
    // Negative: the em height in pixels ("12 px" is -12); positive: the cell height.
    int GetHeight() const { return height_; }
    void SetHeight(const int& v);
    // Points at 96 DPI (Height = -Size * 96 / 72).
    int GetSize() const;
    void SetSize(const int& v);
    TFontStyles GetStyle() const { return style_; }
    void SetStyle(const TFontStyles& v);
    TColor GetColor() const { return color_; }
    void SetColor(const TColor& v);
    int GetCharset() const { return charset_; }
    void SetCharset(const int& v);

    Property<TFont, AnsiString, &TFont::GetName, &TFont::SetName> Name{this};
    Property<TFont, int, &TFont::GetHeight, &TFont::SetHeight> Height{this};
    Property<TFont, int, &TFont::GetSize, &TFont::SetSize> Size{this};
    Property<TFont, TFontStyles, &TFont::GetStyle, &TFont::SetStyle> Style{this};
    Property<TFont, TColor, &TFont::GetColor, &TFont::SetColor> Color{this};
    Property<TFont, int, &TFont::GetCharset, &TFont::SetCharset> Charset{this};

    void Assign(const TFont& other);
    // The realised font (made on first use, remade after a change; owned by this object).
    HFONT Handle() const;
    TNotifyEvent OnChange;

private:
    void Changed();
    AnsiString name_ = "MS Sans Serif";
    int height_ = -11;
    TFontStyles style_;
    TColor color_ = clWindowText;
    int charset_ = 1;  // DEFAULT_CHARSET
    mutable HFONT handle_ = nullptr;
};

class TPen : public TObject {
public:
    TColor GetColor() const { return color_; }
    void SetColor(const TColor& v) { color_ = v; Changed(); }
    int GetWidth() const { return width_; }
    void SetWidth(const int& v) { width_ = v < 1 ? 1 : v; Changed(); }
    TPenStyle GetStyle() const { return style_; }
    void SetStyle(const TPenStyle& v) { style_ = v; Changed(); }
    Property<TPen, TColor, &TPen::GetColor, &TPen::SetColor> Color{this};
    Property<TPen, int, &TPen::GetWidth, &TPen::SetWidth> Width{this};
    Property<TPen, TPenStyle, &TPen::GetStyle, &TPen::SetStyle> Style{this};
    void Assign(const TPen& o) { color_ = o.color_; width_ = o.width_; style_ = o.style_; Changed(); }
    TNotifyEvent OnChange;

private:
    void Changed() { if (OnChange) OnChange(this); }
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
};

class TBrush : public TObject {
public:
    TColor GetColor() const { return color_; }
    void SetColor(const TColor& v) { color_ = v; if (style_ == bsClear) style_ = bsSolid; Changed(); }
    TBrushStyle GetStyle() const { return style_; }
    void SetStyle(const TBrushStyle& v) { style_ = v; Changed(); }
    Property<TBrush, TColor, &TBrush::GetColor, &TBrush::SetColor> Color{this};
    Property<TBrush, TBrushStyle, &TBrush::GetStyle, &TBrush::SetStyle> Style{this};
    void Assign(const TBrush& o) { color_ = o.color_; style_ = o.style_; Changed(); }
    TNotifyEvent OnChange;

private:
    void Changed() { if (OnChange) OnChange(this); }
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

class TGraphic;

// Drawing on a device context with the canvas's pen, brush and font.
class TCanvas : public TObject {
public:
    // A canvas over a DC it does not own (nullptr: none yet).
    explicit TCanvas(HDC dc = nullptr);
    ~TCanvas() override;
    HDC GetHandle() const { return dc_; }
    void SetHandle(const HDC& dc) { dc_ = dc; }
    Property<TCanvas, HDC, &TCanvas::GetHandle, &TCanvas::SetHandle> Handle{this};

    TFont* const Font;
    TPen* const Pen;
    TBrush* const Brush;

    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    // Text with the canvas font; the background is the brush colour unless the brush is clear.
    void TextOut(int x, int y, const AnsiString& text);
    void TextRect(const TRect& r, int x, int y, const AnsiString& text);
    int TextWidth(const AnsiString& text);
    int TextHeight(const AnsiString& text);
    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const TRect& r, TGraphic* graphic);
    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor c);

private:
    HDC dc_;
};

// ---- pictures ----
// A picture: a 32-bit image (0x00RRGGBB pixels, top row first) with an optional transparent colour.
class TGraphic : public TObject {
public:
    int GetWidth() const { return w_; }
    int GetHeight() const { return h_; }
    bool GetEmpty() const { return w_ == 0 || h_ == 0; }
    ReadProperty<TGraphic, int, &TGraphic::GetWidth> Width{this};
    ReadProperty<TGraphic, int, &TGraphic::GetHeight> Height{this};
    ReadProperty<TGraphic, bool, &TGraphic::GetEmpty> Empty{this};
    // Drawn with the pixels of TransparentColor left out (TBitmap: the bottom-left pixel's colour
    // unless set).
    bool Transparent = false;

    // Reads BMP or JPEG bytes (EInvalidGraphic when they are neither or damaged).
    virtual void LoadFromBytes(const void* data, size_t size);
    // A file by Windows path (through the machine's drives) or host path.
    void LoadFromFile(const AnsiString& path);
    // Draws stretched into r of the canvas.
    virtual void Draw(TCanvas& canvas, const TRect& r) const;
    // 0x00RRGGBB pixels, row-major, top row first.
    const std::vector<uint32_t>& Pixels() const { SyncPixels(); return px_; }
    // The colour left out when Transparent (clDefault: the bottom-left pixel).
    TColor TransparentColor = clDefault;
    TNotifyEvent OnChange;

protected:
    void SetImage(int w, int h, std::vector<uint32_t> px);
    void Changed() { if (OnChange) OnChange(this); }
    // A picture that is drawn on elsewhere brings px_ up to date here.
    virtual void SyncPixels() const {}
    int w_ = 0, h_ = 0;
    mutable std::vector<uint32_t> px_;
};

// A bitmap that can be drawn on through its Canvas.
class TBitmap : public TGraphic {
public:
    TBitmap();
    ~TBitmap() override;
    void SetSize(int w, int h);
    void SetWidth(const int& w) { SetSize(w, h_); }
    void SetHeight(const int& h) { SetSize(w_, h); }
    // The drawing surface (a memory DC over the pixels); drawing on it changes the bitmap.
    TCanvas* Canvas();
    void Assign(const TGraphic& other);
    void LoadFromBytes(const void* data, size_t size) override;
    void Draw(TCanvas& canvas, const TRect& r) const override;

protected:
    void SyncPixels() const override;

private:
    struct Dib;
    std::unique_ptr<Dib> dib_;
};

// Holds one picture of any kind.
class TPicture : public TObject {
public:
    TPicture();
    ~TPicture() override;
    TGraphic* GetGraphic() const { return graphic_.get(); }
    // Takes a copy of the picture (nullptr empties).
    void Assign(const TGraphic* g);
    // The picture as a bitmap (made empty when there is none or it is of another kind).
    TBitmap* Bitmap();
    // By content: BMP or JPEG.
    void LoadFromFile(const AnsiString& path);
    void LoadFromBytes(const void* data, size_t size);
    int Width() const { return graphic_ ? graphic_->GetWidth() : 0; }
    int Height() const { return graphic_ ? graphic_->GetHeight() : 0; }
    TNotifyEvent OnChange;

private:
    void Changed() { if (OnChange) OnChange(this); }
    std::unique_ptr<TGraphic> graphic_;
};
