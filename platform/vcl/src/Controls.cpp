/*
 * Maps a tree of controls onto Win32 windows. TControl keeps position, text, color, font,
 * visibility and a parent link, and it creates its window only once the parent has one; it then
 * creates the windows of its children. Every window is routed through MainWndProc, which finds the
 * object through a window property and calls the virtual WndProc. Standard window classes are
 * subclassed, and their own procedure is kept in nativeProc_. TWinControl keeps the children in
 * z-order, with the front at the end, plus a separate tab list; it also lays out aligned children
 * and reflects child notifications and color queries back to the child.
 */
#include "Controls.h"

#include <algorithm>

#include "ActnList.h"
#include "Forms.h"
#include "user_testing.h"
#include "vcl_internal.h"
#include "wingdi.h"
#include "winuser.h"

namespace vcl {

// Registers the shared window class on the first call only and returns its name on every call.
const char* WindowClass() {
    static bool done = false;
    if (!done) {
        WNDCLASSA wc{};
        // CS_DBLCLKS makes the window receive WM_LBUTTONDBLCLK, which WndProc handles as a press
        // followed by OnDblClick.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = TControl::MainWndProc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "TVclControl";
        RegisterClassA(&wc);
        done = true;
    }
    return "TVclControl";
}

// Appends a period only when the last character compares above '.'. For example, "Failed" becomes
// "Failed.", while "Done." and "Error!" stay as they are, because '!' sorts below '.'. An empty
// message stays empty.
std::string ErrorText(const std::string& msg) {
    std::string s = msg;
    if (!s.empty() && static_cast<unsigned char>(s.back()) > '.') s += '.';
    return s;
}

}  // namespace vcl

namespace {
// Name of the window property that holds the owning TControl pointer. It is set when a window is
// bound to its object and removed in DestroyHandle.
const char kProp[] = "TVclControl.object";
}

// ---- TControl ----
TControl::TControl(TComponent* AOwner) : TComponent(AOwner), Font(new TFont) {
    // Font edits made directly on this control end font inheritance. Edits made by
    // ParentFontChanged set fontByParent_ first, so parentFont_ stays true.
    Font->OnChange = [this](TObject*) {
        if (!fontByParent_) parentFont_ = false;
        FontChanged();
    };
}

// The window is destroyed, which also restores any native procedure, before the control leaves its
// parent's lists. After that the cached color brush and the font are freed.
TControl::~TControl() {
    if (action_) action_->RemoveClient(this);
    if (Application) Application->ForgetControl(this);
    DestroyHandle();
    if (parent_) parent_->RemoveControl(this);
    if (brush_) DeleteObject(brush_);
    delete Font;
}

// Returns null for a null handle and for any window that carries no kProp property.
TControl* TControl::FromHandle(HWND hwnd) { return hwnd ? static_cast<TControl*>(GetPropA(hwnd, kProp)) : nullptr; }

// A null ClassName selects the shared own-drawn class. Subclasses that name a standard class get
// that window subclassed in CreateHandle.
void TControl::CreateParams(TCreateParams& p) {
    p.ClassName = nullptr;
    p.Style = WS_CHILD | WS_CLIPSIBLINGS;
    p.ExStyle = 0;
}

// Does nothing while the parent has no window. Such a control gets its window later, when the
// parent creates its own and then walks its children.
void TControl::CreateHandle() {
    if (hwnd_) return;
    if (!parent_ || !parent_->hwnd_) return;
    TCreateParams p;
    CreateParams(p);
    const char* cls = p.ClassName ? p.ClassName : vcl::WindowClass();
    // The window starts hidden; ApplyWindowState shows it at the end, once its children exist.
    DWORD style = p.Style & ~WS_VISIBLE;
    if (!enabled_) style |= WS_DISABLED;
    // Passing this as the creation parameter lets MainWndProc bind own-class windows during
    // WM_NCCREATE. Standard classes receive their text at creation, while the own class gets an
    // empty caption that is set afterwards.
    HWND h = CreateWindowExA(p.ExStyle, cls, p.ClassName ? text_.c_str() : "", style, left_, top_, width_, CreateHeight(), parent_->hwnd_,
                             nullptr, nullptr, this);
    if (!h) return;
    // For the own class, hwnd_ is already set by MainWndProc at this point. Only standard windows
    // are bound here.
    if (!hwnd_) {
        hwnd_ = h;
        SetPropA(h, kProp, (HANDLE)this);
    }
    // Standard controls have their procedure replaced by MainWndProc. The old procedure goes to
    // nativeProc_, so DefaultHandler can forward to it and DestroyHandle can put it back.
    if (p.ClassName) nativeProc_ = (WNDPROC)SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)MainWndProc);
    else SetWindowTextA(h, text_.c_str());
    if (!Name.IsEmpty()) user_testing::SetWindowName(h, Name.str());
    // later controls lie in front of earlier ones
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The font is sent without a redraw because the window is still hidden.
    SendMessageA(h, WM_SETFONT, (WPARAM)Font->Handle(), FALSE);
    HandleCreated();
    // Each child is placed at HWND_TOP as it is created in controls_ order. The last child in the
    // list therefore ends up in front, matching the list.
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (TControl* c : w->controls_) c->CreateHandle();
    ApplyWindowState();
}

// The native procedure is restored and the property removed before DestroyWindow. Messages sent
// during destruction therefore no longer reach this object.
void TControl::DestroyHandle() {
    if (!hwnd_) return;
    HWND h = hwnd_;
    if (nativeProc_) SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)nativeProc_);
    RemovePropA(h, kProp);
    hwnd_ = nullptr;
    nativeProc_ = nullptr;
    DestroyWindow(h);
}

// Re-applies the test name if the window's name differs, and shows the window without activating
// it, or hides it.
void TControl::ApplyWindowState() {
    if (!hwnd_) return;
    if (!Name.IsEmpty() && user_testing::WindowName(hwnd_) != Name.str()) user_testing::SetWindowName(hwnd_, Name.str());
    ShowWindow(hwnd_, visible_ ? SW_SHOWNA : SW_HIDE);
}

// Ignores the current parent and the control itself. The window is destroyed and rebuilt under the
// new parent, and it is inherited font and color are applied. Passing null detaches the control
// and leaves it without a window.
void TControl::SetParent(TWinControl* const& p) {
    if (p == parent_) return;
    if (p == this) return;
    DestroyHandle();
    if (parent_) parent_->RemoveControl(this);
    parent_ = p;
    if (parent_) {
        parent_->InsertControl(this);
        if (parentFont_) ParentFontChanged(*parent_->Font);
        if (parentColor_) ParentColorChanged(parent_->color_);
        if (align_ != alNone) parent_->AlignControls();
        CreateHandle();
    }
}

// Negative sizes clamp to 0. Children are re-laid out only when the size changes, so a plain move
// does not re-run alignment.
void TControl::SetBounds(int l, int t, int w, int h) {
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    bool sized = w != width_ || h != height_;
    left_ = l;
    top_ = t;
    width_ = w;
    height_ = h;
    if (hwnd_) {
        // A transparent control shows whatever lies behind it, which changes when it moves, so its
        // whole face is invalidated.
        if (parent_ && IsTransparent()) InvalidateRect(hwnd_, nullptr, TRUE);
        MoveWindow(hwnd_, l, t, w, h, TRUE);
    }
    if (sized)
        if (auto* wc = dynamic_cast<TWinControl*>(this)) wc->AlignControls();
}

// Asks the parent to re-lay out even when the alignment has not changed.
void TControl::SetAlign(const TAlign& a) {
    align_ = a;
    if (parent_) parent_->AlignControls();
}

// When hiding a window that has the focus, or one that contains the focused window, focus moves on
// through the form's SelectNext.
void TControl::SetVisible(const bool& v) {
    if (visible_ == v) return;
    visible_ = v;
    if (hwnd_) ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
    if (!v && hwnd_) {
        HWND f = GetFocus();
        if (f && (f == hwnd_ || IsChild(hwnd_, f)))
            if (TCustomForm* form = Form()) form->SelectNext(dynamic_cast<TWinControl*>(this), true, true);
    }
}

void TControl::SetEnabled(const bool& v) {
    if (enabled_ == v) return;
    enabled_ = v;
    if (hwnd_) {
        EnableWindow(hwnd_, v);
        Invalidate();
    }
}

// For a standard control the text is read from the window, because the user can edit it there.
// Own-drawn controls use only text_.
AnsiString TControl::GetText() const {
    if (hwnd_ && nativeProc_) return AnsiString(user_testing::Text(hwnd_));
    return text_;
}

// Standard controls always write the text, even when it equals text_, because text_ may lag behind
// what was typed.
void TControl::SetText(const AnsiString& v) {
    if (hwnd_ && nativeProc_) {
        SetWindowTextA(hwnd_, v.c_str());
        text_ = v;
        return;
    }
    if (text_ == v) return;
    text_ = v;
    if (hwnd_) {
        SetWindowTextA(hwnd_, v.c_str());
        Invalidate();
    }
}

// Setting an explicit color ends color inheritance from the parent.
void TControl::SetColor(const TColor& c) {
    color_ = c;
    parentColor_ = false;
    Invalidate();
}

void TControl::SetParentColor(const bool& v) {
    parentColor_ = v;
    if (v && parent_) ParentColorChanged(parent_->color_);
}

// Passes the color down through windowed descendants. The descent stops at any control whose
// parentColor_ is false, including that control's own children.
void TControl::ParentColorChanged(TColor c) {
    if (!parentColor_) return;
    color_ = c;
    Invalidate();
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (TControl* k : w->controls_) k->ParentColorChanged(c);
}

void TControl::SetParentFont(const bool& v) {
    parentFont_ = v;
    if (v && parent_) ParentFontChanged(*parent_->Font);
}

// Font->Assign fires the font's OnChange, which calls FontChanged. For a TWinControl, that passes
// the new font on down to the children.
void TControl::ParentFontChanged(const TFont& f) {
    if (!parentFont_) return;
    fontByParent_ = true;
    Font->Assign(f);
    fontByParent_ = false;
}

void TControl::FontChanged() {
    if (hwnd_) {
        SendMessageA(hwnd_, WM_SETFONT, (WPARAM)Font->Handle(), FALSE);
        Invalidate();
    }
}

// Registers this control as a client of the new action, after leaving the old one, then copies the
// action's state.
void TControl::SetAction(TBasicAction* const& a) {
    if (action_ == a) return;
    if (action_) action_->RemoveClient(this);
    action_ = a;
    if (action_) action_->AddClient(this);
    ActionChanged();
}

void TControl::ActionChanged() {
    if (auto* ca = dynamic_cast<TCustomAction*>(action_)) SetEnabled(ca->GetEnabled());
}

void TControl::ActionUpdated() { ActionChanged(); }

// Uses the showHint_ of the nearest control in the chain, starting with this one, whose
// parentShowHint_ is false. For example, a button and panel that both inherit under a form with
// showHint_ true give true. A chain that inherits all the way up gives false.
bool TControl::EffectiveShowHint() const {
    if (!parentShowHint_) return showHint_;
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->parentShowHint_) return c->showHint_;
    return false;
}

// The control is showing only if it and every ancestor are visible and the chain ends at a form
// whose window is actually visible. A chain whose root is not a form gives false.
bool TControl::Showing() const {
    if (!visible_) return false;
    if (dynamic_cast<const TCustomForm*>(this)) return hwnd_ && IsWindowVisible(hwnd_);
    return parent_ && parent_->Showing();
}

// Returns the root of the parent chain, or null when that root is not a TCustomForm.
TCustomForm* TControl::Form() const {
    const TControl* c = this;
    while (c->parent_) c = c->parent_;
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// Also invalidates any overlapping own-drawn transparent siblings later in controls_, meaning in
// front of this control, because they paint this control as their background.
void TControl::Invalidate() {
    if (!hwnd_) return;
    InvalidateRect(hwnd_, nullptr, TRUE);
    // own-drawn controls in front of this one show it through themselves
    if (parent_) {
        // These rectangles are in the parent's client coordinates.
        RECT me{left_, top_, left_ + width_, top_ + height_};
        bool above = false;
        for (TControl* s : parent_->controls_) {
            if (s == this) {
                above = true;
                continue;
            }
            if (!above || !s->hwnd_ || s->nativeProc_ || !s->IsTransparent()) continue;
            RECT r{s->left_, s->top_, s->left_ + s->width_, s->top_ + s->height_}, hit;
            if (IntersectRect(&hit, &me, &r)) InvalidateRect(s->hwnd_, nullptr, TRUE);
        }
    }
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::Update() {
    if (hwnd_) UpdateWindow(hwnd_);
}

// Moving the control to the end of controls_ puts it in front and keeps the list in step with the
// window z-order. The list order also sets the order used by the next AlignControls, but the tab
// order is unchanged.
void TControl::BringToFront() {
    if (parent_) {
        auto& v = parent_->controls_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        v.push_back(this);
    }
    if (hwnd_) SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
}

void TControl::SendToBack() {
    if (parent_) {
        auto& v = parent_->controls_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        v.insert(v.begin(), this);
    }
    if (hwnd_) SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
}

// An assigned action replaces OnClick entirely.
void TControl::Click() {
    if (action_) {
        action_->Execute();
        return;
    }
    if (OnClick) OnClick(this);
}

// Runs the message synchronously through WndProc without going through Windows. The result is 0
// unless a handler sets it.
LRESULT TControl::Perform(UINT msg, WPARAM wp, LPARAM lp) {
    TMessage m{msg, wp, lp, 0};
    WndProc(m);
    return m.Result;
}

COLORREF TControl::EffectiveColor() const { return ColorToRGB(color_); }

void TControl::Paint(TCanvas& canvas) { (void)canvas; }

// Draws what lies behind this control onto its canvas. First comes the parent's face, which starts
// with the parent's own background when the parent is transparent. A form is filled with its color
// unless its brush is clear; other parents run their Paint. Own-drawn siblings behind this control
// come last.
void TControl::PaintBackground(TCanvas& canvas) {
    if (!parent_) return;
    HDC dc = canvas.GetHandle();
    POINT old;
    // the parent's face, with its corner at (-left, -top)
    OffsetViewportOrgEx(dc, -left_, -top_, &old);
    // This recursion shifts the origin by the parent's own left and top, so the offsets add up
    // through each transparent ancestor.
    if (parent_->IsTransparent()) parent_->PaintBackground(canvas);
    if (auto* f = dynamic_cast<TCustomForm*>(parent_)) {
        if (f->Brush->GetStyle() != bsClear) {
            canvas.Brush->SetColor(f->GetColor());
            canvas.FillRect(Rect(0, 0, parent_->GetClientWidth(), parent_->GetClientHeight()));
        }
    } else {
        parent_->Paint(canvas);
    }
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
    // own-drawn siblings behind this one
    RECT me{left_, top_, left_ + width_, top_ + height_};
    for (TControl* s : parent_->controls_) {
        // Only siblings earlier in the list, which lie behind this control, are drawn.
        if (s == this) break;
        if (!s->visible_ || s->nativeProc_) continue;
        RECT r{s->left_, s->top_, s->left_ + s->width_, s->top_ + s->height_}, hit;
        if (!IntersectRect(&hit, &me, &r)) continue;
        // Example: with this control at (10,20) and a sibling at (15,25), the sibling is drawn at
        // (5,5) on this canvas.
        PaintTree(s, canvas, s->left_ - left_, s->top_ - top_);
    }
}

// Paints c and its own-drawn visible windowed descendants at offset (dx,dy), clipped to c's size.
// Children are drawn at their left and top relative to c, and RestoreDC undoes the offset and
// clip.
void TControl::PaintTree(TControl* c, TCanvas& canvas, int dx, int dy) {
    HDC dc = canvas.GetHandle();
    int saved = SaveDC(dc);
    POINT old;
    OffsetViewportOrgEx(dc, dx, dy, &old);
    IntersectClipRect(dc, 0, 0, c->width_, c->height_);
    c->Paint(canvas);
    if (auto* w = dynamic_cast<TWinControl*>(c))
        for (TControl* k : w->controls_)
            // the standard controls paint themselves
            if (k->visible_ && k->hwnd_ && !k->nativeProc_) PaintTree(k, canvas, k->left_, k->top_);
    RestoreDC(dc, saved);
}

// Always reports the left button with ssLeft, whatever the message's key state.
void TControl::DoMouseDown(int x, int y) {
    if (OnMouseDown) OnMouseDown(this, mbLeft, TShiftState() << ssLeft, x, y);
}

// Click fires only when the caller reports that the release was inside; WndProc also requires the
// control to be enabled.
void TControl::DoMouseUp(int x, int y, bool inside) {
    if (OnMouseUp) OnMouseUp(this, mbLeft, TShiftState(), x, y);
    if (inside) Click();
}

// Own-class windows are bound to their object on WM_NCCREATE, before CreateWindowExA returns, so
// their early messages reach WndProc. Exceptions are caught here so they never unwind through
// Windows; they are handed to Application, and the result stays as set before the throw.
LRESULT CALLBACK TControl::MainWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    TControl* c = FromHandle(hwnd);
    if (!c) {
        if (msg == WM_NCCREATE || msg == WM_CREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
            c = cs ? static_cast<TControl*>(cs->lpCreateParams) : nullptr;
            if (c && !c->hwnd_) {
                c->hwnd_ = hwnd;
                SetPropA(hwnd, kProp, (HANDLE)c);
            }
        }
        if (!c) return DefWindowProcA(hwnd, msg, wp, lp);
    }
    TMessage m{msg, wp, lp, 0};
    try {
        c->WndProc(m);
    } catch (...) {
        if (Application) Application->HandleException(c);
    }
    return m.Result;
}

// Without a window, m.Result is left as it was.
void TControl::DefaultHandler(TMessage& m) {
    if (!hwnd_) return;
    m.Result = nativeProc_ ? CallWindowProcA(nativeProc_, hwnd_, m.Msg, m.WParam, m.LParam) : DefWindowProcA(hwnd_, m.Msg, m.WParam, m.LParam);
}

// For subclassed standard controls only the left press is reported to OnMouseDown; the native
// procedure does all the rest, including painting and clicks. Own-drawn controls handle painting,
// capture and the press and release below.
void TControl::WndProc(TMessage& m) {
    if (nativeProc_) {
        switch (m.Msg) {
        case WM_LBUTTONDOWN:
            DoMouseDown(short(LOWORD(m.LParam)), short(HIWORD(m.LParam)));
            break;
        }
        DefaultHandler(m);
        return;
    }
    switch (m.Msg) {
    // Reporting the background as erased avoids flicker, because WM_PAINT draws the whole face,
    // background included.
    case WM_ERASEBKGND:
        m.Result = 1;
        return;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        if (!dc) return;
        TCanvas canvas(dc);
        // never paint over standard controls in front of this one
        if (parent_) {
            bool above = false;
            RECT me{left_, top_, left_ + width_, top_ + height_};
            for (TControl* s : parent_->controls_) {
                if (s == this) {
                    above = true;
                    continue;
                }
                if (!above || !s->visible_ || !s->hwnd_) continue;
                RECT r{s->left_, s->top_, s->left_ + s->width_, s->top_ + s->height_}, hit;
                if (!IntersectRect(&hit, &me, &r)) continue;
                if (s->nativeProc_ || !s->IsTransparent())
                    ExcludeClipRect(dc, r.left - left_, r.top - top_, r.right - left_, r.bottom - top_);
            }
        }
        if (IsTransparent()) PaintBackground(canvas);
        Paint(canvas);
        // own-drawn transparent controls in front show this one through themselves: paint them
        // here too, so the order in which windows paint does not matter
        if (parent_) {
            bool above = false;
            RECT me{left_, top_, left_ + width_, top_ + height_};
            for (TControl* s : parent_->controls_) {
                if (s == this) {
                    above = true;
                    continue;
                }
                if (!above || !s->visible_ || !s->hwnd_ || s->nativeProc_ || !s->IsTransparent()) continue;
                RECT r{s->left_, s->top_, s->left_ + s->width_, s->top_ + s->height_}, hit;
                if (IntersectRect(&hit, &me, &r)) PaintTree(s, canvas, s->left_ - left_, s->top_ - top_);
            }
        }
        EndPaint(hwnd_, &ps);
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Disabled controls ignore presses. Capturing the mouse means a release outside the
        // control still arrives here. A double click also counts as a press, so the sequence is
        // down, double click, then up.
        if (!enabled_) return;
        if (WantsFocusOnClick())
            if (auto* w = dynamic_cast<TWinControl*>(this)) w->SetFocus();
        SetCapture(hwnd_);
        pressed_ = true;
        Invalidate();
        DoMouseDown(short(LOWORD(m.LParam)), short(HIWORD(m.LParam)));
        if (m.Msg == WM_LBUTTONDBLCLK && OnDblClick) OnDblClick(this);
        return;
    case WM_LBUTTONUP: {
        // A release with no matching press here is ignored.
        if (!pressed_) return;
        pressed_ = false;
        if (GetCapture() == hwnd_) ReleaseCapture();
        int x = short(LOWORD(m.LParam)), y = short(HIWORD(m.LParam));
        // Under capture the coordinates can be negative, which is why they are read as signed
        // shorts. For example, x=-3 is outside; so is x=80 when width_ is 80. Neither gives a
        // Click.
        bool inside = x >= 0 && y >= 0 && x < width_ && y < height_;
        Invalidate();
        DoMouseUp(x, y, inside && enabled_);
        return;
    }
    case WM_CAPTURECHANGED:
        // LParam is the window gaining capture. Losing capture to another window cancels the press
        // without a click.
        if (pressed_ && (HWND)m.LParam != hwnd_) {
            pressed_ = false;
            Invalidate();
        }
        return;
    case WM_MOUSEACTIVATE:
        // speed buttons and the like never take the focus from the control that has it
        DefaultHandler(m);
        return;
    default:
        DefaultHandler(m);
    }
}

// ---- TWinControl ----
TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), Brush(new TBrush) {
    // The brush starts with the control's current color.
    Brush->SetColor(color_);
}

TWinControl::~TWinControl() {
    // children go with their parent's window; their objects belong to their owners
    for (TControl* c : std::vector<TControl*>(controls_)) c->SetParent(nullptr);
    if (TCustomForm* f = Form())
        if (f->activeControl_ == this) f->activeControl_ = nullptr;
    delete Brush;
}

// An out-of-range index returns null.
TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount()) return nullptr;
    return controls_[size_t(index)];
}

// A new child goes to the front and to the end of the tab order. A tab order set before the child
// had a parent is applied now.
void TWinControl::InsertControl(TControl* c) {
    controls_.push_back(c);
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
        tabList_.push_back(w);
        if (w->pendingTabOrder_ >= 0) {
            int order = w->pendingTabOrder_;
            w->pendingTabOrder_ = -1;
            w->SetTabOrder(order);
        }
    }
}

// Removes the child from both lists and clears the form's active control if it was this child.
void TWinControl::RemoveControl(TControl* c) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), c), tabList_.end());
    if (TCustomForm* f = Form())
        if (f->activeControl_ == c) f->activeControl_ = nullptr;
}

// Without a parent, returns the pending order. Otherwise returns the index in the parent's tab
// list, or -1 if absent.
int TWinControl::GetTabOrder() const {
    if (!parent_) return pendingTabOrder_;
    auto& v = parent_->tabList_;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : int(it - v.begin());
}

void TWinControl::SetTabOrder(const int& order) {
    if (!parent_) {
        pendingTabOrder_ = order;  // taken up when the control gets its parent
        return;
    }
    auto& v = parent_->tabList_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // The order is clamped after the control is removed from the list. For example, with three
    // others, order 7 inserts at 3 (last), and a negative order also goes last.
    size_t at = order < 0 ? v.size() : std::min(size_t(order), v.size());
    v.insert(v.begin() + long(at), this);
}

// Walks the tree depth first. Each visible child is added if Focusable, followed by its own list.
// A hidden container drops its whole subtree.
std::vector<TWinControl*> TWinControl::TabOrderList() const {
    std::vector<TWinControl*> out;
    for (TWinControl* c : tabList_) {
        if (!c->visible_) continue;
        if (c->Focusable()) out.push_back(c);
        std::vector<TWinControl*> inner = c->TabOrderList();
        out.insert(out.end(), inner.begin(), inner.end());
    }
    return out;
}

bool TWinControl::Focused() const { return hwnd_ && GetFocus() == hwnd_; }

// True only if this control and every ancestor are visible and enabled.
bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_ || !c->enabled_) return false;
    return true;
}

// Records the form's active control even when there is no window yet or the form is inactive.
void TWinControl::SetFocus() {
    TCustomForm* f = Form();
    if (f && f != this) f->activeControl_ = this;
    if (!hwnd_) return;
    if (f && f != this && !f->Active()) return;  // takes effect when the form is activated
    ::SetFocus(hwnd_);
}

void TWinControl::SetColor(const TColor& c) {
    TControl::SetColor(c);
    Brush->SetColor(c);
    // Children that inherit color pick up the new one.
    for (TControl* k : controls_) k->ParentColorChanged(c);
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

void TWinControl::FontChanged() {
    TControl::FontChanged();
    // Only children with parentFont_ set copy the font; ParentFontChanged returns early for the
    // rest.
    for (TControl* k : controls_) k->ParentFontChanged(*Font);
}

// Children take strips from the edges of AlignRect in controls_ order, and each strip shrinks the
// remaining area. alClient children then get whatever remains. For example, in (0,0,200,100), an
// alTop child of height 20 is placed at (0,0,200,20) and an alLeft child of width 50 at
// (0,20,50,80). An alClient child then gets left 50, top 20, width 150 and height 80.
void TWinControl::AlignControls() {
    TRect r = AlignRect();
    for (TControl* c : controls_) {
        switch (c->align_) {
        case alNone: break;
        case alTop:
            // A windowed child whose size changes re-aligns its own children inside SetBounds.
            c->SetBounds(r.Left, r.Top, r.Width(), c->height_);
            r.Top += c->height_;
            break;
        case alBottom:
            c->SetBounds(r.Left, r.Bottom - c->height_, r.Width(), c->height_);
            r.Bottom -= c->height_;
            break;
        case alLeft:
            c->SetBounds(r.Left, r.Top, c->width_, r.Height());
            r.Left += c->width_;
            break;
        case alRight:
            c->SetBounds(r.Right - c->width_, r.Top, c->width_, r.Height());
            r.Right -= c->width_;
            break;
        case alClient: break;
        }
    }
    for (TControl* c : controls_)
        if (c->align_ == alClient) c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

// Handles messages Windows sends to a parent about its child windows. Color queries are answered
// from the child's settings; commands and owner-draw requests are passed to the child as CN_
// messages.
void TWinControl::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: {
        TControl* c = FromHandle((HWND)m.LParam);
        if (!c && m.Msg == WM_CTLCOLOREDIT) c = FromHandle(::GetParent((HWND)m.LParam));  // a combo box's edit
        if (!c) {
            // the dropped list of a combo box
            DefaultHandler(m);
            return;
        }
        HDC dc = (HDC)m.WParam;
        // The text uses the child's font color, or gray when the child is disabled. The brush is
        // cached per child and rebuilt only when the color changes; returning it makes Windows
        // fill the background with it.
        COLORREF bk = ColorToRGB(c->color_);
        SetTextColor(dc, c->enabled_ ? ColorToRGB(c->Font->GetColor()) : GetSysColor(COLOR_GRAYTEXT));
        SetBkColor(dc, bk);
        if (!c->brush_ || c->brushColor_ != bk) {
            if (c->brush_) DeleteObject(c->brush_);
            c->brush_ = CreateSolidBrush(bk);
            c->brushColor_ = bk;
        }
        m.Result = (LRESULT)c->brush_;
        return;
    }
    case WM_COMMAND:
        if (m.LParam)
            if (TControl* c = FromHandle((HWND)m.LParam)) {
                m.Result = c->Perform(vcl::CN_COMMAND, m.WParam, m.LParam);
                return;
            }
        break;
    case WM_DRAWITEM: {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
        if (di)
            if (TControl* c = FromHandle(di->hwndItem)) {
                m.Result = c->Perform(vcl::CN_DRAWITEM, m.WParam, m.LParam);
                return;
            }
        break;
    }
    case WM_SETFOCUS:
        // Only subclassed standard controls record themselves as the active control and raise
        // OnEnter and OnExit here.
        if (nativeProc_) {
            if (TCustomForm* f = Form())
                if (f != this) f->activeControl_ = this;
            if (OnEnter) OnEnter(this);
        }
        break;
    case WM_KILLFOCUS:
        if (nativeProc_ && OnExit) OnExit(this);
        break;
    case WM_KEYDOWN:
        // OnKeyDown may change the key or set it to 0 to swallow it. A negative GetKeyState means
        // the key is held down.
        if (OnKeyDown) {
            WORD key = WORD(m.WParam);
            TShiftState s;
            if (GetKeyState(VK_SHIFT) < 0) s << ssShift;
            if (GetKeyState(VK_CONTROL) < 0) s << ssCtrl;
            OnKeyDown(this, key, s);
            if (key == 0) return;
            m.WParam = key;
        }
        break;
    case WM_CHAR:
        if (OnKeyPress) {
            char key = char(m.WParam);
            OnKeyPress(this, key);
            if (key == 0) return;
            // Going through unsigned char keeps characters above 127 from sign-extending into
            // WPARAM.
            m.WParam = WPARAM(static_cast<unsigned char>(key));
        }
        break;
    }
    TControl::WndProc(m);
}

// Graphic controls inherit their parent's color by default.
TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) { parentColor_ = true; }

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {}

// canvas_ is valid only while OnPaint runs. The canvas font is set from the control's font first.
void TPaintBox::Paint(TCanvas& canvas) {
    canvas_ = &canvas;
    canvas.Font->Assign(*Font);
    if (OnPaint) OnPaint(this);
    canvas_ = nullptr;
}
