/*
 * Implements forms, the application object and the screen queries. Each form adds itself to the
 * AllForms() list when constructed and removes itself when destroyed; TScreen and the
 * application-wide message box read that list. TApplication::Run drives the message loop.
 * ProcessOne tracks the control under the mouse for enter/leave events and hint timing, lets the
 * top-level form preview key presses for shortcuts, tab moves and default/cancel buttons, and then
 * dispatches the message. When the queue is empty, Idle updates actions, frees forms queued by
 * Release and calls OnIdle. Exceptions from handlers are passed to HandleException.
 */
#include "Forms.h"

#include <algorithm>
#include <exception>

#include "ComCtrls.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "user_testing.h"
#include "vcl_internal.h"
#include "winbase.h"
#include "wingdi.h"
#include "winuser.h"

// Set by the first TApplication that is constructed and cleared by its destructor; the code here
// checks it for null before using it.
TApplication* Application = nullptr;
namespace {
TScreen g_screen;
// Forms waiting to be deleted after a Release call; the list is emptied at the next idle pass.
std::vector<TCustomForm*> g_released;
void FreeForm(TComponent* c);
}  // namespace
TScreen* Screen = &g_screen;

std::vector<TCustomForm*>& AllForms() {
    static std::vector<TCustomForm*> v;
    return v;
}

// ---- TCustomForm ----
TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    // The client size is the starting point; the outer size is derived from it for the current
    // frame style before the window is created.
    visible_ = false;
    width_ = 320;
    height_ = 240;
    clientW_ = 312;
    clientH_ = 213;
    AllForms().push_back(this);
    TCreateParams p;
    CreateParams(p);
    RECT r{0, 0, clientW_, clientH_};
    AdjustWindowRectEx(&r, p.Style, FALSE, p.ExStyle);
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
    HWND h = CreateWindowExA(p.ExStyle, vcl::WindowClass(), "", p.Style, left_, top_, width_, height_, nullptr, nullptr, nullptr, this);
    // hwnd_ may already be set while CreateWindowExA runs; only when it is not does the
    // constructor store the handle and the object property itself.
    if (h && !hwnd_) {
        hwnd_ = h;
        SetPropA(h, "TVclControl.object", (HANDLE)this);
    }
    if (hwnd_ && Application) {
        if (HICON big = Application->Icon(false)) SendMessageA(hwnd_, WM_SETICON, ICON_BIG, (LPARAM)big);
        if (HICON small = Application->Icon(true)) SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, (LPARAM)small);
    }
}

TCustomForm::~TCustomForm() {
    auto& v = AllForms();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // Removing the form from both lists keeps TScreen, the message box and FreeReleased from
    // reaching a deleted form.
    g_released.erase(std::remove(g_released.begin(), g_released.end(), this), g_released.end());
    // the children's windows go with the form's: let the objects know first
    std::vector<TControl*> kids(controls_);
    // The loop works on a copy of the child list, so it does not depend on controls_ while
    // children leave it.
    for (TControl* c : kids) c->SetParent(nullptr);
    DestroyHandle();
}

void TCustomForm::CreateParams(TCreateParams& p) {
    p.ClassName = nullptr;
    p.Style = FrameStyle();
    p.ExStyle = borderStyle_ == bsDialog ? WS_EX_DLGMODALFRAME : 0;
    if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) p.ExStyle |= WS_EX_TOOLWINDOW;
}

// Builds the window style from the border settings. bsNone gives a bare popup. Otherwise the
// window gets a caption, a sizing frame for the sizeable kinds, and a system menu when
// biSystemMenu is set. Minimize and maximize boxes are added only for styles that are neither
// dialog nor tool window, so bsDialog with biMinimize shows no minimize box.
DWORD TCustomForm::FrameStyle() const {
    DWORD s = WS_POPUP | WS_CLIPSIBLINGS;
    if (borderStyle_ == bsNone) return s;
    s |= WS_CAPTION;
    if (borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin) s |= WS_THICKFRAME;
    if (borderIcons_.Contains(biSystemMenu)) {
        s |= WS_SYSMENU;
        if (borderStyle_ != bsDialog && borderStyle_ != bsToolWindow && borderStyle_ != bsSizeToolWin) {
            if (borderIcons_.Contains(biMinimize)) s |= WS_MINIMIZEBOX;
            if (borderIcons_.Contains(biMaximize)) s |= WS_MAXIMIZEBOX;
        }
    }
    return s;
}

void TCustomForm::ApplyFrame() {
    if (!hwnd_) return;
    TCreateParams p;
    CreateParams(p);
    // Keeps the visible, disabled and minimized bits of the live window, which the rebuilt style
    // would otherwise drop.
    DWORD vis = GetWindowLongA(hwnd_, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED | WS_MINIMIZE);
    SetWindowLongA(hwnd_, GWL_STYLE, LONG(p.Style | vis));
    SetWindowLongA(hwnd_, GWL_EXSTYLE, LONG(p.ExStyle));
    // The client size is kept and the outer size recomputed, so a border change resizes the window
    // rather than its client area. SWP_FRAMECHANGED makes the system recalculate the new frame.
    RECT r{0, 0, clientW_, clientH_};
    AdjustWindowRectEx(&r, p.Style, FALSE, p.ExStyle);
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
    SetWindowPos(hwnd_, nullptr, left_, top_, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TCustomForm::SetBorderStyle(const TFormBorderStyle& b) {
    borderStyle_ = b;
    ApplyFrame();
}
void TCustomForm::SetBorderIcons(const TBorderIcons& b) {
    borderIcons_ = b;
    ApplyFrame();
}
void TCustomForm::SetPosition(const TPosition& p) { position_ = p; }

void TCustomForm::SetClientWidth(const int& v) {
    clientW_ = v;
    ApplyFrame();
    AlignControls();
}
void TCustomForm::SetClientHeight(const int& v) {
    clientH_ = v;
    ApplyFrame();
    AlignControls();
}

void TCustomForm::SetBounds(int l, int t, int w, int h) {
    TCreateParams p;
    CreateParams(p);
    RECT r{0, 0, 0, 0};
    // Adjusting an empty rectangle gives the frame thickness alone. For example, a frame adding 16
    // by 39 turns a 320x240 window into a 304x201 client area; very small sizes are clamped at
    // zero.
    AdjustWindowRectEx(&r, p.Style, FALSE, p.ExStyle);
    int fw = r.right - r.left, fh = r.bottom - r.top;
    clientW_ = std::max(0, w - fw);
    clientH_ = std::max(0, h - fh);
    left_ = l;
    top_ = t;
    width_ = w;
    height_ = h;
    if (hwnd_) SetWindowPos(hwnd_, nullptr, l, t, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    AlignControls();
}

void TCustomForm::SetText(const AnsiString& v) {
    text_ = v;
    if (hwnd_) SetWindowTextA(hwnd_, v.c_str());
}

void TCustomForm::SetVisible(const bool& v) {
    if (v) Show();
    else Hide();
}

void TCustomForm::SetActiveControl(TWinControl* const& c) {
    activeControl_ = c;
    // Focus moves at once only when this form is the active window; otherwise the control is
    // remembered and focused when the form is activated or shown.
    if (c && Active() && c->HandleAllocated() && c->CanFocus()) ::SetFocus(c->Handle());
}

bool TCustomForm::Active() const { return hwnd_ && GetActiveWindow() == hwnd_; }

void TCustomForm::Show() {
    if (!hwnd_) return;
    // Showing a form that is already visible only brings it to the front.
    if (visible_ && IsWindowVisible(hwnd_)) {
        BringWindowToTop(hwnd_);
        SetActiveWindow(hwnd_);
        return;
    }
    visible_ = true;
    // Every centred position centres the form on the primary screen.
    if (position_ == poScreenCenter || position_ == poDesktopCenter || position_ == poMainFormCenter || position_ == poOwnerFormCenter) {
        int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        left_ = (sw - width_) / 2;
        top_ = (sh - height_) / 2;
        SetWindowPos(hwnd_, nullptr, left_, top_, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hwnd_, SW_SHOWNA);
    if (OnShow) OnShow(this);
    // OnShow may hide the form or destroy its window, so the rest runs only if the form is still
    // shown.
    if (!hwnd_ || !visible_) return;
    BringWindowToTop(hwnd_);
    SetActiveWindow(hwnd_);
    // Focus goes to the active control when it can take focus, otherwise to the first tab stop,
    // but only if the form actually became active.
    if (GetActiveWindow() == hwnd_) {
        if (activeControl_ && activeControl_->CanFocus() && activeControl_->HandleAllocated()) ::SetFocus(activeControl_->Handle());
        else if (!activeControl_ || !activeControl_->CanFocus()) FocusFirst();
    }
}

void TCustomForm::Hide() {
    // Guarded by visible_, so OnHide runs once for each real change.
    if (!visible_) return;
    visible_ = false;
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
    if (OnHide) OnHide(this);
}

void TCustomForm::Close() {
    bool can = true;
    if (OnCloseQuery) OnCloseQuery(this, can);
    if (!can) return;
    TCloseAction action = caHide;
    // OnClose starts with caHide and may change it; caNone cancels the close.
    if (OnClose) OnClose(this, action);
    if (action == caNone) return;
    // Closing the main form ends the application, whatever other action OnClose chose.
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize:
        if (hwnd_) ShowWindow(hwnd_, SW_MINIMIZE);
        break;
    case caFree: Release(); break;
    default: break;
    }
}

// Frees the form later: it is hidden, queued once, and deleted at the next idle pass after the
// current handler returns. The posted WM_NULL wakes a loop that is blocked in GetMessageA, so that
// idle pass comes.
void TCustomForm::Release() {
    Hide();
    if (std::find(g_released.begin(), g_released.end(), this) == g_released.end()) g_released.push_back(this);
    if (hwnd_) PostMessageA(hwnd_, WM_NULL, 0, 0);
}

// The candidates are focusable tab stops, in tab order, and movement wraps. With three candidates,
// forward from the last gives the first and back from the first gives the last. A current control
// that is not in the list gives the first (forward) or the last (back).
TWinControl* TCustomForm::FindNextControl(TWinControl* current, bool forward) const {
    std::vector<TWinControl*> list;
    for (TWinControl* c : TabOrderList())
        if (c->CanFocus() && c->GetTabStop()) list.push_back(c);
    if (list.empty()) return nullptr;
    auto it = std::find(list.begin(), list.end(), current);
    if (it == list.end()) return forward ? list.front() : list.back();
    long i = long(it - list.begin());
    long n = long(list.size());
    i = forward ? (i + 1) % n : (i - 1 + n) % n;
    return list[size_t(i)];
}

void TCustomForm::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
    (void)checkTabStop;
    // Tab stops are always required, because FindNextControl filters on them.
    if (TWinControl* n = FindNextControl(current, forward)) n->SetFocus();
}

void TCustomForm::FocusFirst() {
    // With no focusable tab stop, the form's own window takes focus.
    if (TWinControl* n = FindNextControl(nullptr, true)) n->SetFocus();
    else if (hwnd_) ::SetFocus(hwnd_);
}

std::vector<TActionList*> TCustomForm::ActionLists() const {
    std::vector<TActionList*> out;
    // Only action lists owned directly by the form are found.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* l = dynamic_cast<TActionList*>(Components(i))) out.push_back(l);
    return out;
}

void TCustomForm::UpdateActions() {
    for (TActionList* l : ActionLists()) l->UpdateActions();
}

namespace {
// Searches the control tree depth first, testing each control before its children, and returns the
// first match or nullptr.
template <class T>
T* FindIn(TWinControl* w, const std::function<bool(T*)>& pred) {
    for (int i = 0; i < w->ControlCount(); ++i) {
        TControl* c = w->Controls(i);
        if (auto* t = dynamic_cast<T*>(c))
            if (pred(t)) return t;
        if (auto* k = dynamic_cast<TWinControl*>(c))
            if (T* r = FindIn<T>(k, pred)) return r;
    }
    return nullptr;
}
}  // namespace

bool TCustomForm::PreviewKey(const MSG& m) {
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
    WORD vk = WORD(m.wParam);
    TShiftState shift;
    // A negative GetKeyState result means the key is down. WM_SYSKEYDOWN counts as Alt even when
    // the Alt state reads as up.
    if (GetKeyState(VK_SHIFT) < 0) shift << ssShift;
    if (GetKeyState(VK_CONTROL) < 0) shift << ssCtrl;
    if (GetKeyState(VK_MENU) < 0 || m.message == WM_SYSKEYDOWN) shift << ssAlt;
    // With KeyPreview, the form's OnKeyDown sees the key first and consumes it by setting it to 0;
    // any other change to the key is ignored.
    if (KeyPreview && OnKeyDown) {
        WORD k = vk;
        OnKeyDown(this, k, shift);
        if (k == 0) return true;
    }
    TShortCut sc = ShortCut(vk, shift);
    // An action list that recognises the shortcut consumes the key.
    for (TActionList* l : ActionLists())
        if (l->IsShortCut(sc)) return true;
    TControl* focused = TControl::FromHandle(m.hwnd);
    if (!focused && m.hwnd) focused = TControl::FromHandle(::GetParent(m.hwnd));  // a combo box's edit
    auto* fw = dynamic_cast<TWinControl*>(focused);
    // While a combo box's list is dropped down, Enter, Escape and Tab go to the combo box itself.
    if (auto* combo = dynamic_cast<TComboBox*>(focused))
        if (combo->HandleAllocated() && SendMessageA(combo->Handle(), CB_GETDROPPEDSTATE, 0, 0) &&
            (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB))
            return false;
    if (vk == VK_TAB && !shift.Contains(ssAlt)) {
        // Ctrl+Tab moves to the next page of the nearest enclosing page control, and
        // Ctrl+Shift+Tab to the previous page; with no such control the key passes on.
        if (shift.Contains(ssCtrl)) {
            for (TControl* c = focused; c; c = c->GetParent())
                if (auto* pc = dynamic_cast<TPageControl*>(c)) {
                    pc->SelectNextPage(!shift.Contains(ssShift));
                    return true;
                }
            return false;
        }
        auto* memo = dynamic_cast<TCustomMemo*>(focused);
        (void)memo;
        // When the form itself is the focused window, it counts as no current control, so Tab goes
        // to the first tab stop and Shift+Tab to the last.
        SelectNext(fw == this ? nullptr : fw, !shift.Contains(ssShift));
        return true;
    }
    // Enter clicks a focused button. Otherwise, unless a memo wants returns, it clicks the first
    // focusable Default button found.
    if (vk == VK_RETURN && !shift.Contains(ssAlt)) {
        if (auto* b = dynamic_cast<TButton*>(focused)) {
            b->Click();
            return true;
        }
        if (auto* memo = dynamic_cast<TCustomMemo*>(focused))
            if (memo->GetWantReturns()) return false;
        if (TButton* d = FindIn<TButton>(this, [](TButton* b) { return b->Default && b->CanFocus(); })) {
            d->Click();
            return true;
        }
        return false;
    }
    if (vk == VK_ESCAPE) {
        // Escape clicks the first focusable Cancel button found.
        if (TButton* c = FindIn<TButton>(this, [](TButton* b) { return b->Cancel && b->CanFocus(); })) {
            c->Click();
            return true;
        }
        return false;
    }
    return false;
}

void TCustomForm::Paint(TCanvas& canvas) { (void)canvas; }

void TCustomForm::WndProc(TMessage& m) {
    switch (m.Msg) {
    // Passed to Close so that OnCloseQuery and OnClose decide what happens; the message does not
    // go on to the default processing.
    case WM_CLOSE:
        Close();
        m.Result = 0;
        return;
    case WM_ERASEBKGND: {
        // Fills the background with the form colour unless the brush is clear; returning 1 tells
        // the system the background counts as erased either way.
        if (Brush->GetStyle() != bsClear) {
            RECT r;
            GetClientRect(hwnd_, &r);
            HBRUSH b = CreateSolidBrush(ColorToRGB(color_));
            FillRect((HDC)m.WParam, &r, b);
            DeleteObject(b);
        }
        m.Result = 1;
        return;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint validate the update region, so WM_PAINT stops arriving even
        // though the form draws nothing itself.
        BeginPaint(hwnd_, &ps);
        EndPaint(hwnd_, &ps);
        return;
    }
    case WM_ACTIVATE:
        // On activation the remembered control gets focus back, or else the first tab stop does;
        // OnDeactivate runs when the form loses activation.
        if (LOWORD(m.WParam) != WA_INACTIVE) {
            if (activeControl_ && activeControl_->CanFocus() && activeControl_->HandleAllocated()) ::SetFocus(activeControl_->Handle());
            else FocusFirst();
            if (OnActivate) OnActivate(this);
        } else if (OnDeactivate) {
            OnDeactivate(this);
        }
        m.Result = 0;
        return;
    case WM_SETFOCUS:
        // Focus given to the form itself is passed on to its active control.
        if (activeControl_ && activeControl_->CanFocus() && activeControl_->HandleAllocated()) ::SetFocus(activeControl_->Handle());
        return;
    }
    TWinControl::WndProc(m);
}

// ---- hints ----
namespace {
// Shared hint state: the single hint window, the control under the mouse, the control whose hint
// is pending or shown, and that hint's text.
HWND g_hint = nullptr;
TControl* g_hot = nullptr;
TControl* g_hintFor = nullptr;
AnsiString g_hintText;

LRESULT CALLBACK HintProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    // Timer 1, set for HintPause, shows the hint and starts timer 2, set for HintHidePause, which
    // hides it. Each timer is killed as it fires, so both fire only once.
    case WM_TIMER:
        KillTimer(h, wp);
        if (wp == 1 && g_hintFor && Application) {
            POINT pt;
            GetCursorPos(&pt);
            HDC dc = GetDC(nullptr);
            HFONT f = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
            HGDIOBJ of = SelectObject(dc, f);
            SIZE sz{0, 0};
            GetTextExtentPoint32A(dc, g_hintText.c_str(), g_hintText.Length(), &sz);
            SelectObject(dc, of);
            ReleaseDC(nullptr, dc);
            SetWindowTextA(h, g_hintText.c_str());
            // Sized to the text in the default GUI font with 4 pixels of padding on each side
            // horizontally and 2 vertically, placed 20 pixels below the cursor, topmost and
            // without taking activation.
            SetWindowPos(h, HWND_TOPMOST, pt.x, pt.y + 20, sz.cx + 8, sz.cy + 4, SWP_NOACTIVATE | SWP_SHOWWINDOW);
            InvalidateRect(h, nullptr, TRUE);
            SetTimer(h, 2, Application->HintHidePause, nullptr);
        } else if (wp == 2) {
            ShowWindow(h, SW_HIDE);
        }
        return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        HBRUSH b = CreateSolidBrush(ColorToRGB(Application ? Application->HintColor : clInfoBk));
        FillRect(dc, &r, b);
        DeleteObject(b);
        HBRUSH black = CreateSolidBrush(0);
        FrameRect(dc, &r, black);
        DeleteObject(black);
        HGDIOBJ of = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        TextOutA(dc, 4, 2, g_hintText.c_str(), g_hintText.Length());
        SelectObject(dc, of);
        EndPaint(h, &ps);
        return 0;
    }
    // Clicking the hint does not activate it, so the form keeps activation.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

HWND HintWnd() {
    // Created on first use, and created again if the window has been destroyed.
    if (!g_hint || !IsWindow(g_hint)) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = HintProc;
        wc.lpszClassName = "TVclHint";
        RegisterClassA(&wc);
        g_hint = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "TVclHint", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    return g_hint;
}
}  // namespace

// ---- TApplication ----
TApplication::TApplication() : TComponent(nullptr) {
    // Only the first application object becomes the global Application.
    if (!Application) Application = this;
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    AnsiString name = ExtractFileName(path);
    int dot = name.Pos(".");
    if (dot > 0) name = name.SubString(1, dot - 1);
    // The title is the program file name up to its first dot, with the first character kept and
    // the rest lower-cased: MYAPP.EXE gives Myapp.
    if (name.Length() > 1) name = name.SubString(1, 1) + name.SubString(2, name.Length() - 1).LowerCase();
    Title = name;
}

TApplication::~TApplication() {
    CancelHint();
    // forms and modules go in reverse order of creation (the owner's rule)
    while (ComponentCount() > 0) FreeForm(Components(ComponentCount() - 1));
    if (g_hint && IsWindow(g_hint)) DestroyWindow(g_hint);
    g_hint = nullptr;
    g_hot = nullptr;
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() { vcl::WindowClass(); }

HICON TApplication::Icon(bool small) const {
    // loaded once per size for the life of the program, like the program's other resources
    static HICON big = (HICON)LoadImageA(GetModuleHandleA(nullptr), "MAINICON", IMAGE_ICON, 32, 32, LR_SHARED);
    static HICON little = (HICON)LoadImageA(GetModuleHandleA(nullptr), "MAINICON", IMAGE_ICON, 16, 16, LR_SHARED);
    return small ? little : big;
}

AnsiString TApplication::ExeName() const {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    return AnsiString(path);
}

void TApplication::FormCreated(TComponent* c) {
    if (auto* f = dynamic_cast<TCustomForm*>(c)) {
        // The first form created becomes the main form.
        if (!mainForm_) mainForm_ = f;
        if (f->OnCreate) f->OnCreate(f);
    }
}

namespace {
// Frees a form after its OnDestroy (the form is still whole while it runs).
void FreeForm(TComponent* c) {
    // An exception thrown by OnDestroy is reported, and the form is deleted anyway.
    if (auto* f = dynamic_cast<TCustomForm*>(c))
        if (f->OnDestroy) {
            try {
                f->OnDestroy(f);
            } catch (...) {
                if (Application) Application->HandleException(f);
            }
        }
    delete c;
}
}  // namespace

int TApplication::Run() {
    running_ = true;
    if (mainForm_ && !terminated_) {
        try {
            mainForm_->Show();
        } catch (...) {
            HandleException(mainForm_);  // an error in OnShow: shown, and the program goes on
        }
    }
    while (!terminated_) HandleMessage();
    running_ = false;
    return exitCode_;
}

void TApplication::Terminate() {
    if (terminated_) return;
    terminated_ = true;
    // Only sets the flag and posts WM_QUIT; the loop ends when it next checks the flag, and a
    // second call does nothing.
    PostQuitMessage(0);
}

void TApplication::ProcessMessages() {
    MSG m;
    // Empties the queue without waiting and without an idle pass; WM_QUIT stops it and records the
    // exit code.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            terminated_ = true;
            exitCode_ = int(m.wParam);
            return;
        }
        ProcessOne(m);
    }
}

void TApplication::HandleMessage() {
    MSG m;
    // Idle runs only when the queue is empty, before the loop blocks in GetMessageA; an idle
    // handler that terminates avoids the wait. GetMessageA returns 0 for WM_QUIT.
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        Idle();
        if (terminated_) return;
        if (!GetMessageA(&m, nullptr, 0, 0)) {
            terminated_ = true;
            exitCode_ = int(m.wParam);
            return;
        }
    }
    if (m.message == WM_QUIT) {
        terminated_ = true;
        exitCode_ = int(m.wParam);
        return;
    }
    ProcessOne(m);
}

void TApplication::ProcessOne(MSG& m) {
    if (m.message == WM_MOUSEMOVE) {
        TControl* c = TControl::FromHandle(m.hwnd);
        // Enter and leave events fire only when the control under the mouse changes. The old hint
        // is cancelled, and a new one is timed if the new control has hint text and hints are on
        // for both the application and the control.
        if (c != g_hot) {
            TControl* old = g_hot;
            g_hot = c;
            try {
                if (old) old->MouseLeave();
                if (c) c->MouseEnter();
            } catch (...) {
                HandleException(c);
            }
            CancelHint();
            if (c && ShowHint && c->EffectiveShowHint() && !c->GetHint().IsEmpty()) {
                g_hintFor = c;
                g_hintText = c->GetHint();
                SetTimer(HintWnd(), 1, HintPause, nullptr);
            }
        }
    } else if (m.message == WM_LBUTTONDOWN || m.message == WM_KEYDOWN) {
        // A click or key press hides a visible hint.
        if (g_hint && IsWindowVisible(g_hint)) CancelHint();
    }
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        // The key is offered to the top-level form that holds the target window. A key the form
        // uses, or one whose preview threw, is neither translated nor dispatched.
        HWND top = m.hwnd ? GetAncestor(m.hwnd, GA_ROOT) : nullptr;
        if (auto* f = dynamic_cast<TCustomForm*>(TControl::FromHandle(top))) {
            bool used = false;
            try {
                used = f->PreviewKey(m);
            } catch (...) {
                HandleException(f);
                used = true;
            }
            if (used) return;
        }
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
}

void TApplication::UpdateActions() {
    // Iterates over a copy because action updates may create or free forms.
    for (TCustomForm* f : std::vector<TCustomForm*>(AllForms()))
        if (f->Showing()) f->UpdateActions();
}

void TApplication::FreeReleased() {
    std::vector<TCustomForm*> list;
    // Swapping the list out first means forms released during an OnDestroy wait for the next idle
    // pass instead of changing the list being walked.
    list.swap(g_released);
    for (TCustomForm* f : list) FreeForm(f);
}

void TApplication::Idle() {
    // An exception from any step ends the rest of this idle pass and is reported.
    try {
        UpdateActions();
        FreeReleased();
        if (OnIdle) OnIdle(this);
    } catch (...) {
        HandleException(this);
    }
}

HWND TApplication::HintWindow() const { return g_hint && IsWindowVisible(g_hint) ? g_hint : nullptr; }
AnsiString TApplication::HintText() const { return HintWindow() ? g_hintText : AnsiString(); }

// Called for a control that is going away, so the hot-control and hint pointers never outlive it.
void TApplication::ForgetControl(TControl* c) {
    if (g_hot == c) g_hot = nullptr;
    if (g_hintFor == c) CancelHint();
}

void TApplication::CancelHint() {
    g_hintFor = nullptr;
    if (g_hint && IsWindow(g_hint)) {
        KillTimer(g_hint, 1);
        KillTimer(g_hint, 2);
        ShowWindow(g_hint, SW_HIDE);
    }
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags) {
    HWND owner = GetActiveWindow();
    // the box is modal to the whole application: every other shown form is disabled while it is up
    std::vector<HWND> disabled;
    for (TCustomForm* f : AllForms()) {
        HWND h = f->Handle();
        // The owner stays enabled. Only forms this call disabled are enabled again afterwards, and
        // only if their windows still exist.
        if (h && h != owner && IsWindowVisible(h) && IsWindowEnabled(h)) {
            EnableWindow(h, FALSE);
            disabled.push_back(h);
        }
    }
    int r = MessageBoxExA(owner, text.c_str(), caption.c_str(), flags, vcl::kBoxLanguage);
    for (HWND h : disabled)
        if (IsWindow(h)) EnableWindow(h, TRUE);
    return r;
}

void TApplication::ShowException(const Exception& e) {
    MessageBox(AnsiString(vcl::ErrorText(e.Message.str())), Title, MB_OK | MB_ICONHAND);
}

void TApplication::HandleException(TObject* sender) {
    if (!std::current_exception()) return;  // called with no error under way: nothing to show
    try {
        // Rethrowing the current exception sorts it by type. A library Exception is passed on as
        // it is, a standard exception is wrapped with its what() text, and anything else is shown
        // as an unknown error without calling OnException.
        throw;
    } catch (const Exception& e) {
        if (OnException) OnException(sender, e);
        else ShowException(e);
    } catch (const std::exception& e) {
        Exception ex{AnsiString(e.what())};
        if (OnException) OnException(sender, ex);
        else ShowException(ex);
    } catch (...) {
        ShowException(Exception("Unknown error"));
    }
}

// ---- TScreen ----
int TScreen::FormCount() const { return int(AllForms().size()); }
// An index out of range gives nullptr.
TCustomForm* TScreen::Forms(int i) const { return i >= 0 && i < FormCount() ? AllForms()[size_t(i)] : nullptr; }
TCustomForm* TScreen::ActiveForm() const { return dynamic_cast<TCustomForm*>(TControl::FromHandle(GetActiveWindow())); }
TWinControl* TScreen::ActiveControl() const {
    HWND f = GetFocus();
    TControl* c = TControl::FromHandle(f);
    // When focus is in a child window that has no control object, such as a combo box's edit, the
    // parent's control is returned.
    if (!c && f) c = TControl::FromHandle(::GetParent(f));
    return dynamic_cast<TWinControl*>(c);
}
