/*
 * Draws the glyph and caption shared by speed buttons and bitmap buttons. DrawGlyphAndCaption
 * measures both, places them by layout, margin and spacing, and shifts both by one pixel while the
 * button is down. DrawGlyph copies the glyph pixel by pixel, skipping the colour of its
 * bottom-left pixel and choosing or making a disabled look. TSpeedButton paints itself, with a
 * flat style that shows its edge only under the mouse or while pressed. TBitBtn uses the same
 * drawing inside its owner-drawn button frame.
 */
#include "Buttons.h"

#include <algorithm>

#include "ActnList.h"
#include "vcl_internal.h"
#include "wingdi.h"
#include "winuser.h"

namespace {
// The part of a glyph shown: with two glyphs side by side, the right one is the disabled picture.
void DrawGlyph(TCanvas& canvas, TBitmap* glyph, int numGlyphs, bool enabled, int x, int y) {
    if (!glyph || glyph->GetEmpty()) return;
    // A bitmap holds NumGlyphs pictures side by side, each Width/n wide; a count below 1 counts as
    // one.
    int n = std::max(1, numGlyphs);
    int gw = glyph->GetWidth() / n, gh = glyph->GetHeight();
    // Uses the second picture when disabled and there is one; otherwise a single picture is greyed
    // below.
    int pick = (!enabled && n >= 2) ? 1 : 0;
    const std::vector<uint32_t>& px = glyph->Pixels();
    // Every pixel with the same colour as the bottom-left one is left undrawn.
    uint32_t key = px[size_t(gh - 1) * size_t(glyph->GetWidth())];  // bottom-left pixel: transparent
    HDC dc = canvas.GetHandle();
    for (int yy = 0; yy < gh; ++yy)
        for (int xx = 0; xx < gw; ++xx) {
            uint32_t p = px[size_t(yy) * size_t(glyph->GetWidth()) + size_t(pick * gw + xx)];
            if (p == key) continue;
            // A weighted brightness out of 255 decides what is kept. White (255) is over 192 and
            // vanishes; mid grey (128) is drawn as a highlight pixel one down-right, with a shadow
            // pixel over it.
            if (!enabled && n < 2) {
                // greyed: the picture's light pixels vanish, the rest turn shadow grey
                unsigned lum = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
                if (lum > 192) continue;
                ::SetPixel(dc, x + xx + 1, y + yy + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
                ::SetPixel(dc, x + xx, y + yy, GetSysColor(COLOR_BTNSHADOW));
                continue;
            }
            ::SetPixel(dc, x + xx, y + yy, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
        }
}
}  // namespace

// With a negative margin the glyph and caption block is centred; otherwise it starts margin pixels
// from the edge. Example: a 75-wide rect, 16-wide glyph, 40-wide caption and spacing 4 give a
// total of 60, so a centred left-glyph layout starts at Left+7 with the text at Left+27.
void DrawGlyphAndCaption(TCanvas& canvas, const TRect& r, TBitmap* glyph, int numGlyphs, bool enabled, const AnsiString& caption,
                         TButtonLayout layout, int spacing, int margin, int offset) {
    HDC dc = canvas.GetHandle();
    int gw = 0, gh = 0;
    if (glyph && !glyph->GetEmpty()) {
        gw = glyph->GetWidth() / std::max(1, numGlyphs);
        gh = glyph->GetHeight();
    }
    HGDIOBJ of = SelectObject(dc, canvas.Font->Handle());
    SIZE ts{0, 0};
    if (!caption.IsEmpty()) GetTextExtentPoint32A(dc, caption.c_str(), caption.Length(), &ts);
    // The spacing applies only when both a glyph and a caption are present.
    int sp = (gw && ts.cx) ? spacing : 0;
    int gx, gy, tx, ty;
    bool vertical = layout == blGlyphTop || layout == blGlyphBottom;
    if (vertical) {
        int total = gh + sp + int(ts.cy);
        int top = margin >= 0 ? r.Top + margin : r.Top + (r.Height() - total) / 2;
        gx = r.Left + (r.Width() - gw) / 2;
        tx = r.Left + (r.Width() - int(ts.cx)) / 2;
        if (layout == blGlyphTop) {
            gy = top;
            ty = top + gh + sp;
        } else {
            ty = top;
            gy = top + int(ts.cy) + sp;
        }
    } else {
        int total = gw + sp + int(ts.cx);
        int left = margin >= 0 ? r.Left + margin : r.Left + (r.Width() - total) / 2;
        gy = r.Top + (r.Height() - gh) / 2;
        ty = r.Top + (r.Height() - int(ts.cy)) / 2;
        if (layout == blGlyphLeft) {
            gx = left;
            tx = left + gw + sp;
        } else {
            tx = left;
            gx = left + int(ts.cx) + sp;
        }
    }
    // offset is 1 while pressed, which moves glyph and caption together.
    DrawGlyph(canvas, glyph, numGlyphs, enabled, gx + offset, gy + offset);
    if (!caption.IsEmpty()) {
        SetBkMode(dc, TRANSPARENT);
        // Disabled text is drawn twice: a highlight copy one pixel down-right, then the
        // shadow-coloured text over it.
        if (!enabled) {
            SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
            TextOutA(dc, tx + 1 + offset, ty + 1 + offset, caption.c_str(), caption.Length());
            SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
        } else {
            SetTextColor(dc, ColorToRGB(canvas.Font->GetColor()));
        }
        TextOutA(dc, tx + offset, ty + offset, caption.c_str(), caption.Length());
    }
    // Puts back the font selected before this call.
    SelectObject(dc, of);
}

// ---- TSpeedButton ----
TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), Glyph(new TBitmap) {
    width_ = 23;
    height_ = 22;
    // Any change to the glyph bitmap repaints the button.
    Glyph->OnChange = [this](TObject*) { Invalidate(); };
}
TSpeedButton::~TSpeedButton() { delete Glyph; }

// The hover state is always tracked but repaints only a flat button, the only style whose look
// depends on it.
void TSpeedButton::MouseEnter() {
    hot_ = true;
    if (flat_) Invalidate();
}
void TSpeedButton::MouseLeave() {
    hot_ = false;
    if (flat_) Invalidate();
}

void TSpeedButton::Paint(TCanvas& canvas) {
    HDC dc = canvas.GetHandle();
    RECT r{0, 0, width_, height_};
    bool down = pressed_;
    // Non-flat buttons always fill and draw a full edge; flat ones draw a thin edge only when
    // enabled and hovered or pressed, and otherwise leave the background as it is.
    if (!flat_) {
        HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        FillRect(dc, &r, b);
        DeleteObject(b);
        DrawEdge(dc, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    } else if (enabled_ && (down || hot_)) {
        DrawEdge(dc, &r, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    canvas.Font->Assign(*Font);
    DrawGlyphAndCaption(canvas, Rect(0, 0, width_, height_), Glyph, NumGlyphs, enabled_, text_, Layout, Spacing, Margin, down ? 1 : 0);
}

// ---- TBitBtn ----
TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), Glyph(new TBitmap) {
    Glyph->OnChange = [this](TObject*) { Invalidate(); };
}
// The window is destroyed while Glyph still exists, before the bitmap is deleted.
TBitBtn::~TBitBtn() {
    DestroyHandle();
    delete Glyph;
}

// ODS_SELECTED marks the owner-drawn button as held down, which sinks the frame and offsets the
// contents by one pixel.
void TBitBtn::DrawButton(HDC dc, const RECT& r, UINT state) {
    const bool down = state & ODS_SELECTED;
    DrawFrame(dc, r, down);
    TCanvas canvas(dc);
    canvas.Font->Assign(*Font);
    DrawGlyphAndCaption(canvas, Rect(r.left, r.top, r.right, r.bottom), Glyph, NumGlyphs, enabled_, GetText(), Layout, Spacing, Margin,
                        down ? 1 : 0);
    DrawFocus(dc, r);
}
