// CCmdTarget, CWnd: the handle map, the window procedure, message-map dispatch and the window
// operations.
#include <strings.h>

#include <algorithm>
#include <unordered_map>

#include "afxcmn.h"
#include "internal.h"

namespace afxw {

// The window being created, named in internal.h for the dialog procedure's first call.
CWnd* g_pWndInit = nullptr;
// OnCommand drops control notifications aimed at this window while it is set.
HWND g_hLockout = nullptr;  // the window whose control notifications UpdateData is holding back

// Heap-made and never destroyed; AfxWndProc pushes each message it routes and pops it after, so
// nested sends stack up.
std::vector<CurrentMessage>& MessageStack() {
    static auto* s = new std::vector<CurrentMessage>;
    return *s;
}

namespace {
// Maps live for the whole run (never destroyed, so nothing depends on the order of static
// destruction): permanent objects, temporary wrappers, and the procedures windows had before an
// object took them.
std::unordered_map<HWND, CWnd*>& Permanent() {
    // At most one object per handle: Attach refuses a handle that is already here.
    static auto* m = new std::unordered_map<HWND, CWnd*>;
    return *m;
}
// Owns the wrappers FromHandle makes; DeleteTempMap frees them all at once.
std::unordered_map<HWND, std::unique_ptr<CWnd>>& Temporary() {
    static auto* m = new std::unordered_map<HWND, std::unique_ptr<CWnd>>;
    return *m;
}
// Kept apart from the objects so AfxWndProc can still forward a window's messages after its object
// lets go without restoring the procedure.
std::unordered_map<HWND, WNDPROC>& Supers() {
    static auto* m = new std::unordered_map<HWND, WNDPROC>;
    return *m;
}
}  // namespace

bool AttachAndSubclass(CWnd* pWnd, HWND hWnd) { return pWnd->SubclassWindow(hWnd) != FALSE; }

// The text is read into a buffer of length + 1, and the kept length is clamped to 0..n by what
// GetWindowTextA actually copied.
CString WindowText(HWND hWnd) {
    CString s;
    int n = ::GetWindowTextLengthA(hWnd);
    if (n <= 0) return s;
    LPSTR p = s.GetBuffer(n + 1);
    int got = ::GetWindowTextA(hWnd, p, n + 1);
    s.ReleaseBuffer(std::max(0, std::min(got, n)));
    return s;
}

// The window that a top-level window of this program is owned by, or the parent of a child.
static HWND ParentOwner(HWND h) {
    // A child answers with its parent, a top-level window with its owner.
    if (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) return ::GetParent(h);
    return ::GetWindow(h, GW_OWNER);
}

// Climbs parents and owners until none is left; a window with neither is its own top, and a null
// handle gives null.
HWND TopLevelParent(HWND h) {
    HWND t = h;
    for (HWND p; t && (p = ParentOwner(t)) != nullptr;) t = p;
    return t;
}

}  // namespace afxw

using namespace afxw;

// ---------------------------------------------------------------- CRect

void CRect::NormalizeRect() {
    // {10, 5, 2, 8} becomes {2, 5, 10, 8}: each pair is swapped only when reversed.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}
BOOL CRect::IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
BOOL CRect::UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }

// ---------------------------------------------------------------- CCmdTarget

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() {
    // An entry with a null pfn ends the scan in FindEntry.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    // The null base ends the chain of maps.
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// The class's own map is searched first, then each base map, and the first match wins, so a
// derived entry hides a base one. IDs match inclusively: an entry for 100..105 takes 103.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode, UINT nID) {
    for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e && e->pfn; ++e)
            if (e->nMessage == nMsg && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID) return e;
    return nullptr;
}

// The handler gets WM_COMMAND with wParam rebuilt from id and code and lParam 0. FALSE means no
// map entry matched.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void*, void*) {
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_COMMAND, UINT(nCode), nID);
    if (!e) return FALSE;
    e->pfn(this, WM_COMMAND, MAKEWPARAM(nID, nCode), 0);
    return TRUE;
}

// ---------------------------------------------------------------- CWnd: handle map

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// The base link makes FindEntry go on to CCmdTarget's map.
const AFX_MSGMAP* PASCAL CWnd::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}
const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

// A temporary wrapper never destroys its window. A permanent object still mapped to its handle
// destroys the window with it.
CWnd::~CWnd() {
    if (m_nFlags & WF_TEMPORARY) return;
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        // The object goes before its window: the window goes with it.
        DestroyWindow();
    }
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) {
    if (!hWnd) return nullptr;
    auto it = Permanent().find(hWnd);
    return it == Permanent().end() ? nullptr : it->second;
}

// The permanent object wins, then an existing wrapper, then a new one. Wrappers live until
// DeleteTempMap, so the pointer must not be kept past it.
CWnd* PASCAL CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd)) return p;
    auto& temps = Temporary();
    auto it = temps.find(hWnd);
    if (it != temps.end()) return it->second.get();
    // The wrapper is of the control's own class, so that the usual cast of GetDlgItem's result to
    // CButton*, CEdit*... names an object of that class.
    char cls[32] = {};
    ::GetClassNameA(hWnd, cls, int(sizeof cls));
    std::unique_ptr<CWnd> p;
    if (strcasecmp(cls, "BUTTON") == 0)
        p = std::make_unique<CButton>();
    else if (strcasecmp(cls, "EDIT") == 0)
        p = std::make_unique<CEdit>();
    else if (strcasecmp(cls, "STATIC") == 0)
        p = std::make_unique<CStatic>();
    else if (strcasecmp(cls, "LISTBOX") == 0)
        p = std::make_unique<CListBox>();
    else if (strcasecmp(cls, PROGRESS_CLASSA) == 0)
        p = std::make_unique<CProgressCtrl>();
    else if (strcasecmp(cls, ANIMATE_CLASSA) == 0)
        p = std::make_unique<CAnimateCtrl>();
    else
        p = std::make_unique<CWnd>();
    p->m_hWnd = hWnd;
    // WF_TEMPORARY makes ~CWnd leave the window alone.
    p->m_nFlags |= WF_TEMPORARY;
    CWnd* raw = p.get();
    temps.emplace(hWnd, std::move(p));
    return raw;
}

void PASCAL CWnd::DeleteTempMap() { Temporary().clear(); }

// Refuses a null handle, a second handle for this object, and a handle another object already
// owns.
BOOL CWnd::Attach(HWND hWndNew) {
    if (!hWndNew || m_hWnd || FromHandlePermanent(hWndNew)) return FALSE;
    Permanent()[hWndNew] = this;
    m_hWnd = hWndNew;
    return TRUE;
}

// The map entry is erased only when it names this object, so detaching a temporary wrapper never
// removes the owner's entry.
HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h) {
        auto it = Permanent().find(h);
        if (it != Permanent().end() && it->second == this) Permanent().erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

// Attach comes first, so a handle already owned by another object is refused before its procedure
// is touched.
BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!::IsWindow(hWnd) || !Attach(hWnd)) return FALSE;
    InstallMessageFilter();
    WNDPROC old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)&CWnd::AfxWndProc));
    // If the window already runs AfxWndProc, the procedure found in Supers is used. Storing
    // AfxWndProc as its own super would make DefWindowProc call back into itself.
    if (old != &CWnd::AfxWndProc) {
        m_pfnSuper = old;
        Supers()[hWnd] = old;
    } else {
        // routed through us before (an object detached without giving the procedure back)
        auto it = Supers().find(hWnd);
        m_pfnSuper = it != Supers().end() ? it->second : nullptr;
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent) return FALSE;
    HWND h = ::GetDlgItem(pParent->m_hWnd, int(nID));
    return h ? SubclassWindow(h) : FALSE;
}

// The old procedure is put back only when one was saved; either way the handle is released.
HWND CWnd::UnsubclassWindow() {
    if (!m_hWnd) return nullptr;
    if (m_pfnSuper) {
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
        Supers().erase(m_hWnd);
    }
    m_pfnSuper = nullptr;
    return Detach();
}

// ---------------------------------------------------------------- CWnd: window procedure

LRESULT CALLBACK CWnd::AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    // A window with no object forwards to the procedure it had before, or to DefWindowProcA. Its
    // Supers entry goes at WM_NCDESTROY, so a reused handle value does not inherit it.
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (!pWnd) {
        // No object (any more): the window keeps the procedure it had before one took it.
        auto it = Supers().find(hWnd);
        WNDPROC super = it != Supers().end() ? it->second : nullptr;
        if (nMsg == WM_NCDESTROY && it != Supers().end()) Supers().erase(it);
        return super ? ::CallWindowProcA(super, hWnd, nMsg, wParam, lParam) : ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    }
    auto& stack = MessageStack();
    stack.push_back({hWnd, nMsg, wParam, lParam});
    LRESULT r = pWnd->WindowProc(nMsg, wParam, lParam);
    stack.pop_back();
    // The object may have let go of the handle during the message, so cleanup happens only if it
    // still owns it.
    if (nMsg == WM_NCDESTROY && FromHandlePermanent(hWnd) == pWnd) {
        // The window is gone: the main window's end quits the thread's loop; the object lets go of
        // the handle and hears PostNcDestroy (after which it may be gone itself).
        if (CWinThread* t = AfxGetThread(); t && t->m_pMainWnd == pWnd) {
            t->m_pMainWnd = nullptr;
            AfxPostQuitMessage(0);
        }
        Supers().erase(hWnd);
        pWnd->m_pfnSuper = nullptr;
        // Detach runs before PostNcDestroy because PostNcDestroy may delete the object; pWnd is
        // not used after it.
        pWnd->Detach();
        pWnd->PostNcDestroy();
    }
    return r;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT r = 0;
    if (!OnWndMsg(message, wParam, lParam, &r)) r = DefWindowProc(message, wParam, lParam);
    return r;
}

// WM_COMMAND counts as handled, with result 1, when OnCommand says so. WM_NOTIFY needs a non-null
// header. Other messages are looked up in the message map with code 0 and id 0.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT dummy = 0;
    if (!pResult) pResult = &dummy;
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        if (lParam && OnNotify(wParam, lParam, pResult)) return TRUE;
        return FALSE;
    }
    UINT look = message;
    // Each WM_CTLCOLOR* message finds the single WM_CTLCOLOR entry, and the handler still receives
    // the real message number.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        look = WM_CTLCOLOR;
    else if (message == WM_CTLCOLOR)
        return FALSE;  // the old combined form is never dispatched
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), look, 0, 0);
    if (!e) return FALSE;
    *pResult = e->pfn(this, message, wParam, lParam);
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages go on to the procedure the window had before it was subclassed, or to
    // DefWindowProcA if there was none.
    if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Gives the innermost routed message default handling; called outside any routed message it
// returns 0.
LRESULT CWnd::Default() {
    auto& stack = MessageStack();
    if (stack.empty()) return 0;
    CurrentMessage m = stack.back();
    return DefWindowProc(m.msg, m.wp, m.lp);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT nID = LOWORD(wParam);
    HWND hCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    // A null lParam marks a menu or accelerator command, and both are looked up as CN_COMMAND.
    // From a control, HIWORD is its notification code.
    if (!hCtrl) {
        nCode = CN_COMMAND;  // a menu command or an accelerator
    } else if (g_hLockout && g_hLockout == m_hWnd) {
        // Returning TRUE reports the notification as handled, so it goes neither to the map nor to
        // the default procedure.
        return TRUE;  // UpdateData is writing the controls: their notifications are not handled
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::PostNcDestroy() {}

// Each permanent object from the message's window up through its parents gets a chance; hWndStop
// is asked too, then the walk stops. A null stop walks to the top.
BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        if (CWnd* p = FromHandlePermanent(h))
            if (p->PreTranslateMessage(pMsg)) return TRUE;
        if (h == hWndStop) break;
    }
    return FALSE;
}

// ---------------------------------------------------------------- CWnd: creation

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
    // A window is made only for an object that has none.
    if (m_hWnd) return FALSE;
    HWND h = ::CreateWindowExA(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent,
                               nIDorHMenu, AfxGetInstanceHandle(), lpParam);
    if (!h) return FALSE;
    // Messages sent while CreateWindowExA runs, such as WM_CREATE, go to the class procedure
    // because the object takes the window only after it returns. If subclassing fails, the new
    // window is destroyed and FALSE returned.
    if (!SubclassWindow(h)) {
        ::DestroyWindow(h);
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    // {10, 20, 110, 70} becomes x 10, y 20, width 100, height 50.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, int(rect.left), int(rect.top),
                    int(rect.right - rect.left), int(rect.bottom - rect.top), pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(UINT_PTR(nID)), lpParam);
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void*) {
    // Always a child: WS_POPUP is removed and WS_CHILD added.
    return CreateEx(0, lpszClassName, lpszWindowName, (dwStyle & ~WS_POPUP) | WS_CHILD, rect, pParentWnd, nID);
}

// Whether the object is permanent and routed is worked out before destroying, since a routed
// object is detached, and may be deleted, during WM_NCDESTROY. Only the other cases clear the
// handle here.
BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    HWND h = m_hWnd;
    bool permanent = FromHandlePermanent(h) == this;
    bool routed = permanent && reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(h, GWLP_WNDPROC)) == &CWnd::AfxWndProc;
    BOOL r = ::DestroyWindow(h);
    // A routed object was let go at WM_NCDESTROY (and may be gone); any other lets go here.
    if (!routed) {
        if (permanent)
            Detach();
        else
            m_hWnd = nullptr;
    }
    return r;
}

// ---------------------------------------------------------------- CWnd: state, text, geometry

void CWnd::GetWindowText(CString& rString) const { rString = WindowText(m_hWnd); }

// Returns the length of the text read, 0 for a missing control.
int CWnd::GetDlgItemText(int nID, CString& rString) const {
    rString = WindowText(::GetDlgItem(m_hWnd, nID));
    return rString.GetLength();
}

// Returns FALSE when the style would not change. With nFlags, such as SWP_FRAMECHANGED,
// SetWindowPos is called without moving, sizing or reordering, so only those flags take effect.
BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    DWORD style = DWORD(::GetWindowLongA(hWnd, GWL_STYLE));
    DWORD next = (style & ~dwRemove) | dwAdd;
    if (style == next) return FALSE;
    ::SetWindowLongA(hWnd, GWL_STYLE, LONG(next));
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL PASCAL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    DWORD style = DWORD(::GetWindowLongA(hWnd, GWL_EXSTYLE));
    DWORD next = (style & ~dwRemove) | dwAdd;
    if (style == next) return FALSE;
    ::SetWindowLongA(hWnd, GWL_EXSTYLE, LONG(next));
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags); }
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

// A null font pointer sends a null handle.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    ::SendMessageA(m_hWnd, WM_SETFONT, (WPARAM)(pFont ? pFont->m_hObject : nullptr), LPARAM(bRedraw));
}

// The font comes back as a temporary CFont wrapper, valid until the GDI maps are emptied.
CFont* CWnd::GetFont() const {
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
}

BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd ? ::IsChild(m_hWnd, pWnd->m_hWnd) : FALSE; }

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, (LPARAM)hIcon));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
    return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

// Both corners are converted, so the rectangle's size is kept.
void CWnd::ScreenToClient(LPRECT r) const {
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ::ScreenToClient(m_hWnd, &a);
    ::ScreenToClient(m_hWnd, &b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ClientToScreen(LPRECT r) const {
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ::ClientToScreen(m_hWnd, &a);
    ::ClientToScreen(m_hWnd, &b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

// A child is centred inside its parent's client area, in parent coordinates. A top-level window is
// centred on its owner when the owner is visible and not minimised, and on the work area
// otherwise.
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    DWORD style = GetStyle();
    HWND hCenter = pAlternateOwner ? pAlternateOwner->m_hWnd
                                   : ((style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
    RECT dlg;
    ::GetWindowRect(m_hWnd, &dlg);
    RECT area, center;
    if (style & WS_CHILD) {
        HWND parent = ::GetParent(m_hWnd);
        ::GetClientRect(parent, &area);
        if (hCenter && hCenter != parent) {
            ::GetWindowRect(hCenter, &center);
            POINT a{center.left, center.top}, b{center.right, center.bottom};
            ::ScreenToClient(parent, &a);
            ::ScreenToClient(parent, &b);
            center = RECT{a.x, a.y, b.x, b.y};
        } else {
            center = area;
        }
        POINT a{dlg.left, dlg.top}, b{dlg.right, dlg.bottom};
        ::ScreenToClient(parent, &a);
        ::ScreenToClient(parent, &b);
        dlg = RECT{a.x, a.y, b.x, b.y};
    } else {
        if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0))
            area = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        if (hCenter && ::IsWindowVisible(hCenter) && !::IsIconic(hCenter))
            ::GetWindowRect(hCenter, &center);
        else
            center = area;
    }
    int w = int(dlg.right - dlg.left), h = int(dlg.bottom - dlg.top);
    // Centre a 200 x 100 window on {0, 0, 800, 600}: x = 400 - 100 = 300 and y = 300 - 50 = 250.
    int x = int((center.left + center.right) / 2) - w / 2;
    int y = int((center.top + center.bottom) / 2) - h / 2;
    // The right edge is clamped before the left, so a window wider than the area ends at
    // area.left. The same holds for top and bottom.
    if (x + w > area.right) x = int(area.right) - w;
    if (x < area.left) x = int(area.left);
    if (y + h > area.bottom) y = int(area.bottom) - h;
    if (y < area.top) y = int(area.top);
    ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------- CWnd: relations

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
// Each of these returns a permanent object or a temporary wrapper from FromHandle.
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(TopLevelParent(m_hWnd)); }
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
    return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
}

// With no parent named, the main window is used. Child windows are climbed past because only a
// top-level window can own a pop-up.
HWND PASCAL CWnd::GetSafeOwner_(HWND hParent, HWND* pWndTop) {
    HWND hWnd = hParent;
    if (!hWnd) {
        if (CWnd* main = AfxGetMainWnd()) hWnd = main->m_hWnd;
    }
    // a pop-up cannot be owned by a child window
    while (hWnd && (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD)) hWnd = ::GetParent(hWnd);
    HWND hWndTop = hWnd;
    // hWndTop follows GetParent to the outermost window.
    for (HWND t = hWnd; t; t = ::GetParent(t)) hWndTop = t;
    // with no parent named: the main window's active pop-up, when one of its own is active
    if (!hParent && hWnd) {
        HWND act = ::GetActiveWindow();
        if (act && act != hWnd && ::IsWindowEnabled(act)) {
            for (HWND o = ::GetWindow(act, GW_OWNER); o; o = ::GetWindow(o, GW_OWNER))
                if (o == hWnd) {
                    hWnd = act;
                    break;
                }
        }
    }
    // The top window is disabled and returned only if it differs from the owner and was enabled.
    // The caller must enable it again, as CPropertySheet::DoModal does.
    if (pWndTop) {
        if (hWndTop && hWndTop != hWnd && ::IsWindowEnabled(hWndTop)) {
            *pWndTop = hWndTop;
            ::EnableWindow(hWndTop, FALSE);
        } else {
            *pWndTop = nullptr;
        }
    }
    return hWnd;
}

CWnd* PASCAL CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop) {
    return FromHandle(GetSafeOwner_(pParent ? pParent->m_hWnd : nullptr, pWndTop));
}

// ---------------------------------------------------------------- CWnd: focus, DCs, boxes

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* PASCAL CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* PASCAL CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
// A null pDC returns 0 and releases nothing.
int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
    // A null caption uses the application name. The box is owned by the first window above this
    // one that is not a child.
    if (!lpszCaption) lpszCaption = AfxGetAppName();
    HWND owner = m_hWnd;
    while (owner && (::GetWindowLongA(owner, GWL_STYLE) & WS_CHILD)) owner = ::GetParent(owner);
    return ::MessageBoxA(owner, lpszText, lpszCaption, nType);
}

// ---------------------------------------------------------------- CWnd: modal loop

int CWnd::RunModalLoop(DWORD dwFlags) {
    // The hidden window is shown at the first idle only when MLF_SHOWONIDLE is set and it isn't
    // already visible.
    bool showIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    // Starts true, so the parent hears WM_ENTERIDLE on the first run-dry.
    bool sayIdle = true;  // WM_ENTERIDLE to the parent the next time the queue runs dry
    HWND hWndParent = ::GetParent(m_hWnd);
    HWND self = m_hWnd;
    m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
    MSG msg{};
    for (;;) {
        // what is waiting first; only when nothing is, the idle work and then the wait
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (showIdle) {
                // the window shows the first time the queue runs dry
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                showIdle = false;
            }
            if (sayIdle && !(dwFlags & MLF_NOIDLEMSG) && hWndParent)
                ::SendMessageA(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, (LPARAM)self);
            sayIdle = false;
            if (!::IsWindow(self) || !ContinueModal()) break;
            ::GetMessageA(&msg, nullptr, 0, 0);
        }
        // WM_QUIT is posted again so each outer loop also ends, and this loop returns -1.
        if (msg.message == WM_QUIT) {
            // WM_QUIT ends every loop: it goes on to the next one out
            AfxPostQuitMessage(int(msg.wParam));
            if (FromHandlePermanent(self) == this) m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
            return -1;
        }
        CWinThread* t = AfxGetThread();
        // Without a thread object, the window chain from the message's window is asked instead.
        BOOL taken = t ? t->PreTranslateMessage(&msg) : WalkPreTranslateTree(nullptr, &msg);
        if (!taken) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        if (showIdle && (msg.message == 0x0118 || msg.message == WM_SYSKEYDOWN)) {
            ShowWindow(SW_SHOWNORMAL);
            UpdateWindow();
            showIdle = false;
        }
        // The loop ends when the window is destroyed or EndModalLoop clears WF_CONTINUEMODAL.
        if (!::IsWindow(self) || !ContinueModal()) break;
        // Any message other than WM_PAINT, WM_TIMER and the value also tested above arms
        // WM_ENTERIDLE again for the next run-dry.
        if (msg.message != WM_PAINT && msg.message != 0x0118 && msg.message != WM_TIMER) sayIdle = true;
    }
    // The flags are cleared only if this object still owns the window, since a destroyed window
    // may have taken its object with it.
    if (FromHandlePermanent(self) == this) m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    return m_nModalResult;
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

// The result is always stored. The posted WM_NULL wakes a loop blocked in GetMessageA so that it
// sees the cleared flag; a second call only changes the result.
void CWnd::EndModalLoop(int nResult) {
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
    }
}

// ---------------------------------------------------------------- CWnd: data exchange

void CWnd::DoDataExchange(CDataExchange*) {}

// ---------------------------------------------------------------- CWnd: standard handlers

void CWnd::OnPaint() { Default(); }
// Each standard handler passes the current message on through Default.
void CWnd::OnTimer(UINT_PTR) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnClose() { Default(); }
void CWnd::OnDestroy() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
