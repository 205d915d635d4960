/*
 * Implements a panel with bevels and a caption, a shape drawn with its own pen and brush, an image
 * that draws its picture's graphic, and a timer. The shape and the image own their pen, brush or
 * picture and repaint when one of them reports a change. All timers share one hidden utility
 * window. Each running timer gets a new id, recorded in a map, and the window's procedure looks up
 * that id on WM_TIMER and fires the matching timer.
 */
#include "ExtCtrls.h"

#include <algorithm>
#include <map>

#include "Forms.h"
#include "vcl_internal.h"
#include "wingdi.h"
#include "winuser.h"

// ---- TPanel ----
TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    width_ = 185;
    height_ = 41;
}

TRect TPanel::AlignRect() const {
    // The inset for aligned children is the border plus each visible bevel; for example
    // BorderWidth 2 with both bevels of width 1 gives 4 on every side.
    int b = BorderWidth + (outer_ != bvNone ? BevelWidth : 0) + (inner_ != bvNone ? BevelWidth : 0);
    return Rect(b, b, width_ - b, height_ - b);
}

void TPanel::Paint(TCanvas& canvas) {
    HDC dc = canvas.GetHandle();
    canvas.Brush->SetColor(color_);
    canvas.FillRect(Rect(0, 0, width_, height_));
    RECT r{0, 0, width_, height_};
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone) return;
        // Each pass draws a one-pixel edge and then shrinks the rectangle by one, so a bevel is
        // BevelWidth pixels deep.
        for (int i = 0; i < BevelWidth; ++i) {
            DrawEdge(dc, &r, cut == bvLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
            InflateRect(&r, -1, -1);
        }
    };
    bevel(outer_);
    InflateRect(&r, -BorderWidth, -BorderWidth);
    bevel(inner_);
    if (!text_.IsEmpty()) {
        // The caption is centred vertically in the area left inside the bevels and border, and the
        // old font is selected back afterwards.
        HGDIOBJ of = SelectObject(dc, Font->Handle());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(Font->GetColor()));
        UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (Alignment == taCenter ? DT_CENTER : Alignment == taRightJustify ? DT_RIGHT : 0);
        DrawTextA(dc, text_.c_str(), text_.Length(), &r, fmt);
        SelectObject(dc, of);
    }
}

// ---- TShape ----
TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner), Brush(new TBrush), Pen(new TPen) {
    width_ = 65;
    height_ = 65;
    Brush->OnChange = [this](TObject*) { Invalidate(); };
    Pen->OnChange = [this](TObject*) { Invalidate(); };
}
TShape::~TShape() {
    delete Brush;
    delete Pen;
}

void TShape::Paint(TCanvas& canvas) {
    canvas.Pen->Assign(*Pen);
    canvas.Brush->Assign(*Brush);
    int pw = Pen->GetStyle() == psClear ? 0 : Pen->GetWidth();
    // Offsets by half the pen width so the outline stays inside the control: width 65 with a
    // 4-pixel pen draws from 2 to 64.
    int x = pw / 2, y = pw / 2;
    int w = width_ - pw + 1, h = height_ - pw + 1;
    // With no visible pen, the fill reaches one pixel past each edge.
    if (pw == 0) {
        w = width_ + 1;
        h = height_ + 1;
    }
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        // Square kinds use the shorter side and are centred along the longer one.
        int s = std::min(w, h);
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    switch (shape_) {
    case stRectangle:
    case stSquare:
    case stRoundRect:
    case stRoundSquare: canvas.Rectangle(x, y, x + w, y + h); break;
    case stEllipse:
    case stCircle: canvas.Ellipse(x, y, x + w, y + h); break;
    }
}

// ---- TImage ----
TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), Picture(new TPicture) {
    width_ = 105;
    height_ = 105;
    Picture->OnChange = [this](TObject*) { PictureChanged(); };
}
TImage::~TImage() { delete Picture; }

void TImage::PictureChanged() {
    if (autoSize_ && Picture->Width() > 0 && Picture->Height() > 0) SetBounds(left_, top_, Picture->Width(), Picture->Height());
    Invalidate();
}

void TImage::Paint(TCanvas& canvas) {
    TGraphic* g = Picture->GetGraphic();
    if (!g || g->GetEmpty()) return;
    bool keep = g->Transparent;
    // The control's Transparent setting is applied to the graphic for this draw only; the
    // graphic's own setting is restored afterwards.
    g->Transparent = transparent_;
    TRect r;
    if (stretch_) {
        r = Rect(0, 0, width_, height_);
        if (Proportional) {
            // Scales to fit the tighter direction: a 200x100 graphic in a 105x105 control gets
            // scale 0.525, size 105x52, and is placed at (0,26).
            double s = std::min(double(width_) / g->GetWidth(), double(height_) / g->GetHeight());
            int w = int(g->GetWidth() * s), h = int(g->GetHeight() * s);
            r = Bounds((width_ - w) / 2, (height_ - h) / 2, w, h);
        }
    } else if (center_) {
        r = Bounds((width_ - g->GetWidth()) / 2, (height_ - g->GetHeight()) / 2, g->GetWidth(), g->GetHeight());
    } else {
        r = Bounds(0, 0, g->GetWidth(), g->GetHeight());
    }
    g->Draw(canvas, r);
    g->Transparent = keep;
}

// ---- TTimer ----
namespace {
// Maps each running timer's id to its timer; Restart adds and removes entries, so only timers that
// are running can be found.
std::map<UINT_PTR, TTimer*>& Timers() {
    static std::map<UINT_PTR, TTimer*> m;
    return m;
}
// Ids are never reused, so a WM_TIMER still queued for an old id finds no entry.
UINT_PTR g_nextTimer = 1;

LRESULT CALLBACK UtilityProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER) {
        auto it = Timers().find(wp);
        if (it != Timers().end()) {
            try {
                it->second->Fire();
            } catch (...) {
                // An exception thrown by an OnTimer handler goes to the application's handler,
                // with the timer as sender, instead of leaving the window procedure.
                if (Application) Application->HandleException(it->second);
            }
        }
        return 0;
    }
    return DefWindowProcA(h, msg, wp, lp);
}
}  // namespace

namespace vcl {
HWND UtilityWindow() {
    static HWND h = nullptr;
    // Created on first use, and created again if the window has been destroyed.
    if (!h || !IsWindow(h)) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = UtilityProc;
        wc.lpszClassName = "TVclUtility";
        RegisterClassA(&wc);
        h = CreateWindowExA(0, "TVclUtility", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }
    return h;
}
}  // namespace vcl

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
    // Clearing enabled_ before Restart kills the system timer and removes this object from the
    // map, so no later WM_TIMER reaches a deleted timer.
    enabled_ = false;
    Restart();
}

void TTimer::SetEnabled(const bool& v) {
    enabled_ = v;
    Restart();
}
void TTimer::SetInterval(const unsigned& v) {
    interval_ = v;
    Restart();
}
void TTimer::SetOnTimer(const TNotifyEvent& e) {
    onTimer_ = e;
    Restart();
}

// Every change to enabled, interval or handler comes here, which also restarts the interval count
// from zero. A timer runs only when it is enabled, has a nonzero interval and has a handler.
void TTimer::Restart() {
    if (id_) {
        KillTimer(vcl::UtilityWindow(), id_);
        Timers().erase(id_);
        id_ = 0;
    }
    if (enabled_ && interval_ > 0 && onTimer_) {
        id_ = g_nextTimer++;
        Timers()[id_] = this;
        SetTimer(vcl::UtilityWindow(), id_, interval_, nullptr);
    }
}

void TTimer::Fire() {
    if (enabled_ && onTimer_) onTimer_(this);
}
