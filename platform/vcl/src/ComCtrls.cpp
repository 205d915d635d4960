/*
 * Builds a tabbed page control and a toolbar from plain windows and drawing. Each tab is its own
 * child window of a privately registered class, linked to its TPageControl through a window
 * property, and TabProc paints it and handles clicks. The page control keeps its sheets in pages_
 * and the tab windows in tabs_, matched by index. LayoutTabs makes the tab count match and places
 * the tabs, which needs the control's window, so it runs again from HandleCreated. Toolbar buttons
 * join their bar's buttons_ when parented there, and Relayout lines them up from left to right.
 */
#include "ComCtrls.h"

#include <algorithm>

#include "ActnList.h"
#include "Forms.h"
#include "ImgList.h"
#include "user_testing.h"
#include "vcl_internal.h"
#include "wingdi.h"
#include "winuser.h"

namespace {
// The window class of every tab, and the property that links a tab window to its TPageControl.
const char kTabClass[] = "TVclTab";
const char kTabOwner[] = "TVclTab.page";

LRESULT CALLBACK TabProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // pc is null for messages that arrive before LayoutTabs has set the property, which is why
    // each use checks it.
    auto* pc = static_cast<TPageControl*>(GetPropA(h, kTabOwner));
    switch (msg) {
    // Erasing is skipped because WM_PAINT fills the whole client area.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        int index = -1;
        if (pc)
            for (int i = 0; i < pc->PageCount(); ++i)
                if (pc->TabHandle(i) == h) index = i;
        bool active = pc && index >= 0 && pc->Pages(index) == pc->GetActivePage();
        HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        FillRect(dc, &r, face);
        DeleteObject(face);
        RECT e = r;
        // Inactive tabs start two pixels lower, so the active tab stands taller.
        if (!active) e.top += 2;
        DrawEdge(dc, &e, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        char text[256];
        int n = GetWindowTextA(h, text, sizeof text);
        if (pc) SelectObject(dc, pc->Font->Handle());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, pc ? ColorToRGB(pc->Font->GetColor()) : 0);
        DrawTextA(dc, text, n, &e, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // The focus rectangle is drawn only on the active tab, and only while the page control has
        // the focus.
        if (active && pc && pc->Focused()) {
            RECT f = e;
            InflateRect(&f, -3, -3);
            DrawFocusRect(dc, &f);
        }
        EndPaint(h, &ps);
        return 0;
    }
    // A click focuses the page control and switches to the clicked page, raising OnChange only
    // when the page really changed. Errors go to Application->HandleException instead of escaping
    // the window procedure.
    case WM_LBUTTONDOWN:
        if (pc) {
            for (int i = 0; i < pc->PageCount(); ++i)
                if (pc->TabHandle(i) == h) {
                    try {
                        if (pc->CanFocus()) pc->SetFocus();
                        if (pc->GetActivePage() != pc->Pages(i)) {
                            pc->SetActivePage(pc->Pages(i));
                            if (pc->OnChange) pc->OnChange(pc);
                        }
                    } catch (...) {
                        if (Application) Application->HandleException(pc);
                    }
                    break;
                }
        }
        return 0;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

// Registers the class once per process; the flag is set whatever RegisterClassA returns.
void RegisterTab() {
    static bool done = false;
    if (done) return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = TabProc;
    wc.lpszClassName = kTabClass;
    RegisterClassA(&wc);
    done = true;
}
}  // namespace

// ---- TTabSheet ----
TTabSheet::TTabSheet(TComponent* AOwner) : TCustomControl(AOwner) { visible_ = false; }

// A sheet being destroyed leaves its page control, which then picks another active page.
TTabSheet::~TTabSheet() {
    if (page_) page_->RemovePage(this);
}

// The old control is left first; the parent is set before AddPage, which sizes the sheet and makes
// it active if the control had no active page.
void TTabSheet::SetPageControl(TPageControl* const& p) {
    if (page_ == p) return;
    if (page_) page_->RemovePage(this);
    page_ = p;
    TCustomControl::SetParent(p);
    if (p) p->AddPage(this);
}

// Parenting to a page control goes through SetPageControl; any other parent detaches the sheet
// from its page control.
void TTabSheet::SetParent(TWinControl* const& p) {
    if (auto* pc = dynamic_cast<TPageControl*>(p)) SetPageControl(pc);
    else {
        if (page_) page_->RemovePage(this);
        page_ = nullptr;
        TCustomControl::SetParent(p);
    }
}

// Tab widths depend on the caption, so the tabs are laid out again.
void TTabSheet::SetText(const AnsiString& v) {
    caption_ = v;
    if (page_) page_->LayoutTabs();
}

// The sheet's position in its control's pages_, or -1 when it is detached.
int TTabSheet::PageIndex() const {
    if (!page_) return -1;
    auto& v = page_->pages_;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : int(it - v.begin());
}

void TTabSheet::Paint(TCanvas& canvas) {
    canvas.Brush->SetColor(color_);
    canvas.FillRect(Rect(0, 0, width_, height_));
}

// ---- TPageControl ----
TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
    tabStop_ = true;
    width_ = 289;
    height_ = 193;
}

// Clears each sheet's back pointer, so sheets destroyed later do not call RemovePage on this
// control, then destroys any tab windows still alive.
TPageControl::~TPageControl() {
    for (TTabSheet* p : pages_) p->page_ = nullptr;
    for (HWND h : tabs_)
        if (IsWindow(h)) DestroyWindow(h);
}

TTabSheet* TPageControl::Pages(int i) const { return i >= 0 && size_t(i) < pages_.size() ? pages_[size_t(i)] : nullptr; }
int TPageControl::GetActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }
void TPageControl::SetActivePageIndex(const int& i) { SetActivePage(Pages(i)); }
HWND TPageControl::TabHandle(int i) const { return i >= 0 && size_t(i) < tabs_.size() ? tabs_[size_t(i)] : nullptr; }

// Measured on a screen DC with the control's font: the font height plus 6.
int TPageControl::TabHeight() const {
    HDC dc = GetDC(nullptr);
    HGDIOBJ of = SelectObject(dc, Font->Handle());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, of);
    ReleaseDC(nullptr, dc);
    return int(tm.tmHeight) + 6;
}

// The area a sheet fills: 4 pixels in from the sides and bottom, 2 below the tabs. With a 13-pixel
// font the tabs are 19 high, so a 289x193 control gives sheets the rectangle (4,21)-(285,189).
TRect TPageControl::AlignRect() const { return Rect(4, TabHeight() + 2, width_ - 4, height_ - 4); }

// The first page added becomes active; later pages are sized but hidden.
void TPageControl::AddPage(TTabSheet* p) {
    pages_.push_back(p);
    TRect r = AlignRect();
    p->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    if (!active_) SetActivePage(p);
    else p->SetVisible(false);
    LayoutTabs();
}

// Removing the active page makes the first remaining page active, or none if the list is empty.
void TPageControl::RemovePage(TTabSheet* p) {
    pages_.erase(std::remove(pages_.begin(), pages_.end(), p), pages_.end());
    if (active_ == p) {
        active_ = nullptr;
        if (!pages_.empty()) SetActivePage(pages_.front());
    }
    LayoutTabs();
}

// Sheets of another control are ignored. The new page is shown and its OnShow runs before the old
// page is hidden and its OnHide runs. If the focus was inside the old page, it moves to the page
// control.
void TPageControl::SetActivePage(TTabSheet* const& p) {
    if (p && p->page_ != this) return;
    if (active_ == p) return;
    TTabSheet* old = active_;
    // the focus does not stay on a page that goes
    HWND f = GetFocus();
    bool focusInOld = old && old->hwnd_ && f && IsChild(old->hwnd_, f);
    active_ = p;
    if (p) {
        TRect r = AlignRect();
        p->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        p->SetVisible(true);
        if (p->OnShow) p->OnShow(p);
    }
    if (old) {
        old->SetVisible(false);
        if (old->OnHide) old->OnHide(old);
    }
    if (focusInOld && CanFocus()) SetFocus();
    for (HWND h : tabs_) InvalidateRect(h, nullptr, TRUE);
    Invalidate();
}

// Wraps around: with 3 pages, forward from index 2 gives 0 and backward from 0 gives 2. OnChange
// fires even when the page stays the same, as with a single page.
void TPageControl::SelectNextPage(bool forward) {
    if (pages_.empty()) return;
    int i = GetActivePageIndex();
    int n = int(pages_.size());
    i = forward ? (i + 1) % n : (i - 1 + n) % n;
    SetActivePage(pages_[size_t(i)]);
    if (OnChange) OnChange(this);
}

void TPageControl::HandleCreated() { LayoutTabs(); }

// Resizing refits every sheet to the new page area and places the tabs again.
void TPageControl::SetBounds(int l, int t, int w, int h) {
    TWinControl::SetBounds(l, t, w, h);
    TRect r = AlignRect();
    for (TTabSheet* p : pages_) p->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    LayoutTabs();
}

void TPageControl::FontChanged() {
    TWinControl::FontChanged();
    LayoutTabs();
}

// Without a window nothing happens. Extra tab windows are destroyed, missing ones are created and
// linked, and each tab is then placed from x=2 at its caption width plus 12.
void TPageControl::LayoutTabs() {
    if (!hwnd_) return;
    RegisterTab();
    while (tabs_.size() > pages_.size()) {
        DestroyWindow(tabs_.back());
        tabs_.pop_back();
    }
    while (tabs_.size() < pages_.size()) {
        HWND h = CreateWindowExA(0, kTabClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hwnd_, nullptr, nullptr, nullptr);
        SetPropA(h, kTabOwner, (HANDLE)this);
        tabs_.push_back(h);
    }
    HDC dc = GetDC(nullptr);
    HGDIOBJ of = SelectObject(dc, Font->Handle());
    int x = 2, th = TabHeight();
    for (size_t i = 0; i < pages_.size(); ++i) {
        const AnsiString& cap = pages_[i]->caption_;
        SIZE sz{0, 0};
        GetTextExtentPoint32A(dc, cap.c_str(), cap.Length(), &sz);
        int w = int(sz.cx) + 12;
        SetWindowTextA(tabs_[i], cap.c_str());
        MoveWindow(tabs_[i], x, 0, w, th, TRUE);
        x += w;
    }
    SelectObject(dc, of);
    ReleaseDC(nullptr, dc);
}

void TPageControl::Paint(TCanvas& canvas) {
    HDC dc = canvas.GetHandle();
    canvas.Brush->SetColor(color_);
    canvas.FillRect(Rect(0, 0, width_, height_));
    RECT r{0, TabHeight(), width_, height_};
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
}

// Left and Right switch pages. Focus changes repaint every tab so the focus rectangle follows.
// These messages are not passed to the base window procedure.
void TPageControl::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_KEYDOWN:
        if (m.WParam == VK_LEFT || m.WParam == VK_RIGHT) {
            SelectNextPage(m.WParam == VK_RIGHT);
            return;
        }
        break;
    case WM_SETFOCUS:
        if (TCustomForm* f = Form()) f->ActiveControl = this;
        for (HWND h : tabs_) InvalidateRect(h, nullptr, TRUE);
        if (OnEnter) OnEnter(this);
        return;
    case WM_KILLFOCUS:
        for (HWND h : tabs_) InvalidateRect(h, nullptr, TRUE);
        if (OnExit) OnExit(this);
        return;
    }
    TWinControl::WndProc(m);
}

// ---- TToolButton ----
TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    width_ = 23;
    height_ = 22;
}

// Leaves the bar's list without a relayout, so the remaining buttons keep their places.
TToolButton::~TToolButton() {
    if (auto* bar = dynamic_cast<TToolBar*>(parent_)) {
        auto& v = bar->buttons_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

// Leaves the old bar and relays it out, then joins the new bar at the end of its order.
void TToolButton::SetParent(TWinControl* const& p) {
    if (auto* old = dynamic_cast<TToolBar*>(parent_)) {
        auto& v = old->buttons_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        old->Relayout();
    }
    TGraphicControl::SetParent(p);
    if (auto* bar = dynamic_cast<TToolBar*>(p)) {
        bar->buttons_.push_back(this);
        bar->Relayout();
    }
}

void TToolButton::SetStyle(const TToolButtonStyle& s) {
    style_ = s;
    // Separators and dividers are narrowed to 8 pixels; other styles keep their current width.
    if (s == tbsSeparator || s == tbsDivider) width_ = 8;
    if (auto* bar = dynamic_cast<TToolBar*>(parent_)) bar->Relayout();
    Invalidate();
}

// A linked custom action's image index takes precedence over the button's own.
int TToolButton::GetImageIndex() const {
    if (auto* a = dynamic_cast<TCustomAction*>(action_)) return a->GetImageIndex();
    return imageIndex_;
}

void TToolButton::ActionChanged() {
    TControl::ActionChanged();
    Invalidate();
}

// A divider draws an etched line down its middle; a separator draws nothing.
void TToolButton::Paint(TCanvas& canvas) {
    if (style_ == tbsSeparator || style_ == tbsDivider) {
        if (style_ == tbsDivider) {
            RECT r{width_ / 2 - 1, 0, width_ / 2 + 1, height_};
            DrawEdge(canvas.GetHandle(), &r, EDGE_ETCHED, BF_LEFT);
        }
        return;
    }
    RECT r{0, 0, width_, height_};
    if (enabled_ && (pressed_ || hot_)) DrawEdge(canvas.GetHandle(), &r, pressed_ ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    auto* bar = dynamic_cast<TToolBar*>(parent_);
    TCustomImageList* images = bar ? bar->GetImages() : nullptr;
    if (images) {
        int off = pressed_ ? 1 : 0;
        // The image is centred, moved one pixel when pressed, and drawn disabled through the list
        // when the button is disabled.
        images->Draw(&canvas, (width_ - images->Width) / 2 + off, (height_ - images->Height) / 2 + off, GetImageIndex(), enabled_);
    }
}

// ---- TToolBar ----
TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
    height_ = 29;
    align_ = alTop;
}

// Only forgets the buttons; it does not destroy them.
TToolBar::~TToolBar() { buttons_.clear(); }

TToolButton* TToolBar::Buttons(int i) const { return i >= 0 && size_t(i) < buttons_.size() ? buttons_[size_t(i)] : nullptr; }

// Buttons sit at y=2 from Indent, left to right. Ordinary ones are ButtonWidth wide and separators
// keep their own width, with ButtonHeight used for all.
void TToolBar::Relayout() {
    int x = Indent;
    for (TToolButton* b : buttons_) {
        bool sep = b->GetStyle() == tbsSeparator || b->GetStyle() == tbsDivider;
        int w = sep ? b->GetWidth() : ButtonWidth;
        b->SetBounds(x, 2, w, ButtonHeight);
        x += w;
    }
}

void TToolBar::Paint(TCanvas& canvas) {
    canvas.Brush->SetColor(color_);
    canvas.FillRect(Rect(0, 0, width_, height_));
}
