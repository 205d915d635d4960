// Window classes, windows, the window tree, Z order, geometry, text, window data, focus and
// activation.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <strings.h>

#include "internal.h"

#if __has_include("controls.h") && defined(USER_HAVE_CONTROLS)
#include "controls.h"
// Set only when the controls header exists and USER_HAVE_CONTROLS is defined.
// EnsureClassesRegistered tests it to decide whether the control classes are registered along with
// the dialog class.
#define USER_CALL_CONTROLS 1
#endif

namespace usr {

// Guards the window map, the class list, the top-level Z list and the timers. It is recursive
// because functions that hold it call W() and others that lock it again.
std::recursive_mutex g_mu;
// A condition_variable_any is needed because a plain condition_variable cannot wait on a
// recursive_mutex such as g_mu.
std::condition_variable_any g_cv;
// Holds shared ownership of every window by handle. Entries outlive the dead flag until EraseDead
// removes them, which is why W() checks dead as well as presence.
std::map<HWND, std::shared_ptr<Window>> g_windows;
// Windows without a parent, in Z order with the front as the top. Windows with BandOf 0 (top-most)
// come before all others.
std::vector<Window*> g_toplevels;
std::vector<Timer> g_timers;
// Set by ActivateTop together with g_active and cleared by DestroyWindow when that window goes.
HWND g_foreground = nullptr;

namespace {

// Held through unique_ptr so each WndClass keeps its address as the vector grows, because windows
// keep a raw cls pointer into it.
std::vector<std::unique_ptr<WndClass>> g_classes;
// CreateWindowExA adds 4 before using the value, so the first window gets 0x10004, the next
// 0x10008, and so on.
uintptr_t g_next_handle = 0x10000;
// Each thread takes the next number the first time it calls CurrentQueue, starting at 1. It is
// atomic because several threads may make their queues at once.
std::atomic<uint32_t> g_next_thread{1};
// A separate plain mutex that guards only g_queues, so queue registration does not need g_mu.
std::mutex g_queues_mu;
std::vector<Queue*> g_queues;

// Compares without regard to case, so a class registered as "Edit" is found by "EDIT".
bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Looks up by atom when the name is an integer resource, else by case-insensitive name. A null
// name finds nothing. The callers in this file hold g_mu while calling it.
WndClass* FindClass(LPCSTR name) {
    if (!name) return nullptr;
    for (auto& c : g_classes) {
        if (IS_INTRESOURCE(name)) {
            if (c->atom == (ATOM)(uintptr_t)name) return c.get();
        } else if (SameName(c->name, name)) {
            return c.get();
        }
    }
    return nullptr;
}

// Returns 0 for a missing name or window procedure, and for a name already registered. An
// integer-resource name keeps its number as the atom and gets the name "#<n>", so 5 gives "#5". A
// string name gets 0xC000 plus the present class count: with two classes registered, the atom is
// 0xC002.
ATOM AddClass(const WNDCLASSEXA& wc) {
    std::lock_guard<std::recursive_mutex> g(g_mu);
    if (!wc.lpszClassName || !wc.lpfnWndProc) return 0;
    if (FindClass(wc.lpszClassName)) return 0;  // already registered
    auto c = std::make_unique<WndClass>();
    if (IS_INTRESOURCE(wc.lpszClassName)) {
        c->atom = (ATOM)(uintptr_t)wc.lpszClassName;
        c->name = "#" + std::to_string(c->atom);
    } else {
        c->name = wc.lpszClassName;
        c->atom = ATOM(0xC000 + g_classes.size());
    }
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->cls_extra = wc.cbClsExtra;
    c->wnd_extra = wc.cbWndExtra;
    c->inst = wc.hInstance;
    c->icon = wc.hIcon;
    c->icon_small = wc.hIconSm;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    ATOM a = c->atom;
    g_classes.push_back(std::move(c));
    return a;
}

// Gives 0 for top-most windows and 1 for the rest, so an ascending sort puts the top-most band at
// the front.
int BandOf(Window* w) { return (w->exstyle & WS_EX_TOPMOST) ? 0 : 1; }

// Owned windows stay above their owners; windows owned by a top-most window are top-most.
void NormalizeZ() {
    // First spreads WS_EX_TOPMOST down every owner chain, so a window whose owner (at any depth)
    // is top-most becomes top-most too. The flag is only ever added here, never removed.
    for (Window* w : g_toplevels)
        for (Window* o = w->owner; o; o = o->owner)
            if (o->exstyle & WS_EX_TOPMOST) w->exstyle |= WS_EX_TOPMOST;
    // A stable sort keeps each band's internal order while grouping the bands.
    std::stable_sort(g_toplevels.begin(), g_toplevels.end(), [](Window* a, Window* b) { return BandOf(a) < BandOf(b); });
    // Moves owned windows in front of their owners, repeating until a pass changes nothing or 8
    // passes have run. For example, with [A, B] where B is owned by A: at i = 1 the owner index is
    // 0, so B is erased and inserted at 0, giving [B, A].
    for (int pass = 0; pass < 8; ++pass) {
        bool moved = false;
        for (size_t i = 0; i < g_toplevels.size(); ++i) {
            Window* w = g_toplevels[i];
            if (!w->owner) continue;
            auto oi = std::find(g_toplevels.begin(), g_toplevels.end(), w->owner);
            if (oi == g_toplevels.end()) continue;
            size_t o = size_t(oi - g_toplevels.begin());
            if (o < i) {  // owner above its owned window: put the owned window right above it
                g_toplevels.erase(g_toplevels.begin() + i);
                g_toplevels.insert(g_toplevels.begin() + o, w);
                moved = true;
            }
        }
        if (!moved) break;
    }
}

// Appends every top-level window owned by w, directly or through other owned windows, depth first,
// in Z order at each level.
void OwnedTree(Window* w, std::vector<Window*>& out) {
    for (Window* t : g_toplevels)
        if (t->owner == w) {
            out.push_back(t);
            OwnedTree(t, out);
        }
}

// Moves w and everything it owns, as one block, to the place named by after, then lets NormalizeZ
// restore band and owner order. An after-window that is not found in the list sends the block to
// the front.
void RaiseTop(Window* w, HWND after) {
    std::vector<Window*> group{w};
    OwnedTree(w, group);
    // keep their present order among themselves, the window itself at the bottom of the group
    std::vector<Window*> owned;
    // The owned windows are collected in their present Z order so the block keeps its internal
    // stacking.
    for (Window* t : g_toplevels)
        if (t != w && std::find(group.begin(), group.end(), t) != group.end()) owned.push_back(t);
    // The whole group is removed before the position is computed, so pos indexes the list without
    // them.
    for (Window* t : group) g_toplevels.erase(std::remove(g_toplevels.begin(), g_toplevels.end(), t), g_toplevels.end());
    size_t pos = 0;
    // HWND_BOTTOM goes to the last slot of w's own band, stepping back past windows of a higher
    // band number. A top-most w therefore stops just after the last top-most window.
    if (after == HWND_BOTTOM) {
        pos = g_toplevels.size();
        while (pos > 0 && BandOf(g_toplevels[pos - 1]) > BandOf(w)) --pos;
    } else if (after && after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
        auto it = std::find(g_toplevels.begin(), g_toplevels.end(), W(after));
        pos = it == g_toplevels.end() ? 0 : size_t(it - g_toplevels.begin()) + 1;
    } else {
        while (pos < g_toplevels.size() && BandOf(g_toplevels[pos]) < BandOf(w)) ++pos;
    }
    // The owned windows go first and w last, so w sits directly below everything it owns.
    std::vector<Window*> ins(owned.begin(), owned.end());
    ins.push_back(w);
    // The min keeps the insert position inside the list.
    g_toplevels.insert(g_toplevels.begin() + std::min(pos, g_toplevels.size()), ins.begin(), ins.end());
    NormalizeZ();
}

// Detaches w from its parent's children, or from the top-level list, without touching g_windows.
void Unlink(Window* w) {
    if (w->parent) {
        auto& c = w->parent->children;
        c.erase(std::remove(c.begin(), c.end(), w), c.end());
    } else {
        g_toplevels.erase(std::remove(g_toplevels.begin(), g_toplevels.end(), w), g_toplevels.end());
    }
}

// Builds the WINDOWPOS from the stored rect, which is relative to the parent's client area for
// children and in screen coordinates for top-levels. The struct lives on this stack frame, so the
// receiver can only use it during the Send.
void PostWindowPosChanged(Window* w, UINT flags) {
    WINDOWPOS wp{w->hwnd, nullptr, int(w->rect.left), int(w->rect.top), int(w->rect.right - w->rect.left),
                 int(w->rect.bottom - w->rect.top), flags};
    Send(w->hwnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
}

}  // namespace

// Icons of the program's resources (RT_GROUP_ICON holds a whole .ico file).
static HICON IconFromResource(HINSTANCE inst, LPCSTR name, int cx, int cy) {
    // Each step depends on the one before: find the group-icon resource, load it, then lock it. If
    // any step fails the result is null. Otherwise the bytes and their size go to gdi to pick an
    // image of cx by cy.
    HRSRC r = FindResourceA(inst, name, RT_GROUP_ICON);
    HGLOBAL g = r ? LoadResource(inst, r) : nullptr;
    const void* p = g ? LockResource(g) : nullptr;
    if (!p) return nullptr;
    return gdi::IconFromIcoBytes(p, SizeofResource(inst, r), cx, cy);
}

// Installs the resource icon loader into gdi once per process.
static void EnsureIconLoader() {
    static std::once_flag once;
    std::call_once(once, [] { gdi::SetIconResourceLoader(IconFromResource); });
}

// Registers the dialog class once, with DefDlgProcA as its procedure and DLGWINDOWEXTRA extra
// bytes. CreateWindowExA and GetClassInfoExA call it first, so built-in classes exist before any
// lookup.
void EnsureClassesRegistered() {
    EnsureIconLoader();
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS | CS_SAVEBITS;
        wc.lpfnWndProc = DefDlgProcA;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.lpszClassName = WC_DIALOG;
        AddClass(wc);
#ifdef USER_CALL_CONTROLS
        controls_register_classes();
#endif
    });
}

// Returns null for an unknown handle and for a window marked dead, whose map entry stays until
// EraseDead. The pointer is handed back after the lock is released.
Window* W(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> g(g_mu);
    auto it = g_windows.find(hwnd);
    if (it == g_windows.end() || it->second->dead) return nullptr;
    return it->second.get();
}

// Gives each thread one Queue, made on its first call, numbered from g_next_thread and recorded in
// g_queues.
Queue* CurrentQueue() {
    thread_local Queue* q = nullptr;
    if (!q) {
        q = new Queue();  // lives as long as the program
        q->thread_id = g_next_thread++;
        std::lock_guard<std::mutex> g(g_queues_mu);
        g_queues.push_back(q);
    }
    return q;
}

// Follows parent links up to the window with no parent. A null w stays null.
Window* TopLevelOf(Window* w) {
    while (w && w->parent) w = w->parent;
    return w;
}

// True only when w and every parent up the chain have WS_VISIBLE. Owners are not considered.
bool IsVisibleChain(Window* w) {
    for (; w; w = w->parent)
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

// A single WS_DISABLED anywhere up the parent chain makes the window count as disabled.
bool IsEnabledChain(Window* w) {
    for (; w; w = w->parent)
        if (w->style & WS_DISABLED) return false;
    return true;
}

// A fixed caption height, used by ComputeInsets and StripRect.
int CaptionHeight() { return 18; }

// The border width comes from the strongest frame style present, plus 2 for a client edge and 1
// for a static edge. The caption is added only when all WS_CAPTION bits are set. Example: thick
// frame, caption and client edge give b = 4 + 2 = 6 and top = 6 + 18, so the insets are {6, 24, 6,
// 6}.
RECT ComputeInsets(DWORD style, DWORD exstyle, bool child) {
    int b = 0;
    if (style & WS_THICKFRAME)
        b = 4;
    else if ((style & WS_DLGFRAME) || (exstyle & WS_EX_DLGMODALFRAME))
        b = 3;
    else if (style & WS_BORDER)
        b = 1;
    if (exstyle & WS_EX_CLIENTEDGE) b += 2;
    if (exstyle & WS_EX_STATICEDGE) b += 1;
    int cap = ((style & WS_CAPTION) == WS_CAPTION) ? CaptionHeight() : 0;
    (void)child;
    return RECT{b, b + cap, b, b};
}

// A window's rect is kept relative to its parent's client area. Recursing through the parent's
// ClientRectScreen adds each ancestor's client origin in turn.
RECT WindowRectScreen(Window* w) {
    RECT r = w->rect;
    if (w->parent) {
        RECT pc = ClientRectScreen(w->parent);
        OffsetRect(&r, pc.left, pc.top);
    }
    return r;
}

// A minimised window has an empty client rect at its top-left corner. Otherwise the rect shrinks
// by the insets and is clamped: a window 5 wide with side insets of 4 and 4 gets right set equal
// to left, so its width is 0, not negative.
RECT ClientRectScreen(Window* w) {
    RECT r = WindowRectScreen(w);
    if (w->minimized) return RECT{r.left, r.top, r.left, r.top};
    r.left += w->insets.left;
    r.top += w->insets.top;
    r.right -= w->insets.right;
    r.bottom -= w->insets.bottom;
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// ---- focus and activation ----

HWND g_focus = nullptr;
// The top-level window that is active, or null.
HWND g_active = nullptr;
// The window holding mouse capture, or null.
HWND g_capture = nullptr;

// A null top deactivates the current window and drops the focus. Otherwise top is raised to the
// front of its band and the backend is told, even when top is already active. Only on a real
// change does the old window get deactivation messages, and then the new window gets activation
// messages.
void ActivateTop(Window* top, bool by_click) {
    HWND old = g_active;
    if (!top) {
        if (old) {
            g_active = nullptr;
            if (W(old)) {
                Send(old, WM_NCACTIVATE, FALSE, 0);
                Send(old, WM_ACTIVATE, WA_INACTIVE, 0);
            }
            if (g_focus) SetFocus(nullptr);
        }
        return;
    }
    HWND h = top->hwnd;
    {
        std::lock_guard<std::recursive_mutex> g(g_mu);
        // RaiseTop edits g_toplevels, so it runs under g_mu.
        RaiseTop(top, HWND_TOP);
    }
    BackendWindowChanged(top);
    // Activating the window that is already active stops here, after the raise, so it only raises.
    if (old == h) return;
    // The new state is stored before any message, so the old window's handlers already see h as
    // active.
    g_active = h;
    g_foreground = h;
    if (old && W(old)) {
        Send(old, WM_NCACTIVATE, FALSE, (LPARAM)h);
        Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), (LPARAM)h);
    }
    // A handler of the old window may have destroyed h or activated another window; in that case h
    // gets no activation messages.
    if (!W(h) || g_active != h) return;
    Send(h, WM_NCACTIVATE, TRUE, (LPARAM)old);
    // The high word of wParam is 1 when the window being activated is minimised.
    Send(h, WM_ACTIVATE, MAKEWPARAM(by_click ? WA_CLICKACTIVE : WA_ACTIVE, top->minimized ? 1 : 0), (LPARAM)old);
}

// The window to activate when w stops being active: its owner when it can take it, else the top
// visible window of the thread.
static Window* NextToActivate(Window* w) {
    // Owners come first, nearest owner first. They need only be visible, live, not being destroyed
    // and enabled; the no-activate and tool-window styles do not rule them out.
    for (Window* o = w->owner; o; o = o->owner)
        if ((o->style & WS_VISIBLE) && !o->dead && !o->destroying && !(o->style & WS_DISABLED)) return o;
    // Otherwise the first top-level in Z order passing the same checks is chosen, skipping
    // no-activate and tool windows.
    for (Window* t : g_toplevels)
        if (t != w && (t->style & WS_VISIBLE) && !t->dead && !t->destroying && !(t->style & WS_DISABLED) &&
            !(t->exstyle & WS_EX_NOACTIVATE) && !(t->exstyle & WS_EX_TOOLWINDOW))
            return t;
    return nullptr;
}

// Acts only when w is a top-level that is active. When no other window qualifies, ActivateTop gets
// null, which deactivates and clears the focus.
void FocusAfterHide(Window* w) {
    Window* top = TopLevelOf(w);
    if (top == w && g_active == w->hwnd) {
        ActivateTop(NextToActivate(w), false);
    }
}

}  // namespace usr

using namespace usr;

// ---- classes ----

ATOM RegisterClassA(const WNDCLASSA* c) {
    // Widens the plain structure to the extended form with no small icon, then registers through
    // AddClass.
    if (!c) return 0;
    WNDCLASSEXA e{sizeof(WNDCLASSEXA), c->style, c->lpfnWndProc, c->cbClsExtra, c->cbWndExtra, c->hInstance,
                  c->hIcon, c->hCursor, c->hbrBackground, c->lpszMenuName, c->lpszClassName, nullptr};
    return AddClass(e);
}

ATOM RegisterClassExA(const WNDCLASSEXA* c) { return c ? AddClass(*c) : 0; }

// Fails when the name is unknown, or when any live window still uses the class, since windows
// point straight at their WndClass. The instance argument is ignored.
BOOL UnregisterClassA(LPCSTR name, HINSTANCE) {
    std::lock_guard<std::recursive_mutex> g(g_mu);
    WndClass* c = FindClass(name);
    if (!c) return FALSE;
    for (auto& [h, w] : g_windows)
        if (w->cls == c && !w->dead) return FALSE;
    g_classes.erase(std::remove_if(g_classes.begin(), g_classes.end(), [c](auto& p) { return p.get() == c; }),
                    g_classes.end());
    return TRUE;
}

// lpszClassName echoes the caller's pointer, the menu name is always null, and cbSize is left as
// the caller set it.
BOOL GetClassInfoExA(HINSTANCE, LPCSTR name, LPWNDCLASSEXA out) {
    EnsureClassesRegistered();
    std::lock_guard<std::recursive_mutex> g(g_mu);
    WndClass* c = FindClass(name);
    if (!c || !out) return FALSE;
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->cls_extra;
    out->cbWndExtra = c->wnd_extra;
    out->hInstance = c->inst;
    out->hIcon = c->icon;
    out->hIconSm = c->icon_small;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    out->lpszMenuName = nullptr;
    out->lpszClassName = name;
    return TRUE;
}

// Fetches the extended form and copies the shared fields into the plain structure, dropping cbSize
// and the small icon.
BOOL GetClassInfoA(HINSTANCE inst, LPCSTR name, LPWNDCLASSA out) {
    WNDCLASSEXA e{};
    if (!out || !GetClassInfoExA(inst, name, &e)) return FALSE;
    *out = WNDCLASSA{e.style, e.lpfnWndProc, e.cbClsExtra, e.cbWndExtra, e.hInstance, e.hIcon, e.hCursor,
                     e.hbrBackground, e.lpszMenuName, e.lpszClassName};
    return TRUE;
}

// Copies at most max - 1 characters, always adds the terminator, and returns the number copied.
// For example, "Button" with max 4 yields "But" and returns 3. A class whose atom is 0x8002
// reports "#32770" in place of its stored name.
int GetClassNameA(HWND hwnd, LPSTR buf, int max) {
    Window* w = W(hwnd);
    if (!w || !buf || max <= 0) return 0;
    std::string n = w->cls->atom == 0x8002 ? "#32770" : w->cls->name;
    int len = std::min<int>(int(n.size()), max - 1);
    memcpy(buf, n.data(), size_t(len));
    buf[len] = 0;
    return len;
}

// Only five indexes are known. Any other index returns 0, which cannot be told apart from a stored
// 0.
ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
    Window* w = W(hwnd);
    if (!w) return 0;
    switch (index) {
    case GCLP_HBRBACKGROUND: return (ULONG_PTR)w->cls->background;
    case GCLP_HICON: return (ULONG_PTR)w->cls->icon;
    case GCLP_HICONSM: return (ULONG_PTR)w->cls->icon_small;
    case GCLP_WNDPROC: return (ULONG_PTR)w->cls->proc;
    case GCL_STYLE: return w->cls->style;
    default: return 0;
    }
}

// Truncates the pointer-sized value to 32 bits.
DWORD GetClassLongA(HWND hwnd, int index) { return DWORD(GetClassLongPtrA(hwnd, index)); }

// Changes the shared WndClass, so every window of that class sees the new value. The old value is
// read first. GCLP_WNDPROC can be read but not set here: it returns 0 and changes nothing.
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR v) {
    Window* w = W(hwnd);
    if (!w) return 0;
    ULONG_PTR old = GetClassLongPtrA(hwnd, index);
    switch (index) {
    case GCLP_HBRBACKGROUND: w->cls->background = (HBRUSH)v; break;
    case GCLP_HICON: w->cls->icon = (HICON)v; break;
    case GCLP_HICONSM: w->cls->icon_small = (HICON)v; break;
    case GCL_STYLE: w->cls->style = UINT(v); break;
    default: return 0;
    }
    return old;
}

// ---- creation and destruction ----

HWND CreateWindowExA(DWORD ex, LPCSTR cls_name, LPCSTR name, DWORD style, int x, int y, int cx, int cy,
                     HWND parent_h, HMENU menu, HINSTANCE inst, LPVOID param) {
    // The Window is built and linked under g_mu. WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE and
    // WM_PARENTNOTIFY follow in that order, then a show if WS_VISIBLE was asked for. After each
    // send W(h) is checked, because a handler may have destroyed the window.
    EnsureClassesRegistered();
    std::shared_ptr<Window> sp = std::make_shared<Window>();
    Window* w = sp.get();
    {
        std::lock_guard<std::recursive_mutex> g(g_mu);
        WndClass* cls = FindClass(cls_name);
        // An unknown class returns before any shared state changes.
        if (!cls) return nullptr;
        // A missing handle or HWND_MESSAGE means no parent, and a WS_CHILD window needs a live
        // parent.
        Window* parent = parent_h && parent_h != HWND_MESSAGE ? W(parent_h) : nullptr;
        if ((style & WS_CHILD) && !parent) return nullptr;
        w->hwnd = (HWND)(g_next_handle += 4);
        w->cls = cls;
        w->proc = cls->proc;
        w->inst = inst;
        // The extra bytes are sized by the class and zero-filled; a negative class size counts as
        // 0.
        w->extra.assign(size_t(std::max(0, cls->wnd_extra)), 0);
        w->queue = CurrentQueue();
        if (style & WS_CHILD) {
            w->parent = parent;
            // For a child, the menu argument is its control id.
            w->id = (LONG_PTR)menu;
        } else {
            // For a window that is not a child, the given parent becomes its owner, reduced to
            // that window's top-level.
            w->owner = TopLevelOf(parent);
            if (!(style & WS_POPUP)) style |= WS_CAPTION;  // overlapped windows always have a caption
        }
        // WS_VISIBLE is held back so the window is not shown before WM_CREATE. It is applied by
        // the ShowWindow call at the end.
        w->style = style & ~WS_VISIBLE;
        w->exstyle = ex;
        // CW_USEDEFAULT for x places the window at 40,40, ignoring y.
        if (x == CW_USEDEFAULT) x = y = 40;
        // A default size is 3/5 of the screen, so a 1920×1080 screen gives 1152×648.
        if (cx == CW_USEDEFAULT) {
            cx = ScreenW() * 3 / 5;
            cy = ScreenH() * 3 / 5;
        }
        // Negative sizes are clamped to zero width or height.
        w->rect = RECT{x, y, x + std::max(0, cx), y + std::max(0, cy)};
        w->insets = ComputeInsets(w->style, ex, w->parent != nullptr);
        g_windows[w->hwnd] = sp;
        if (w->parent) {
            w->parent->children.push_back(w);  // new children go to the bottom: template order is tab order
        } else {
            // A new top-level is inserted at the front, then RaiseTop settles it into its band and
            // owner order. EnsureSurface then gives it a drawing surface.
            g_toplevels.insert(g_toplevels.begin(), w);
            RaiseTop(w, HWND_TOP);
            EnsureSurface(w);
        }
    }
    HWND h = w->hwnd;
    // The CREATESTRUCTA carries the style as the caller meant it, with WS_VISIBLE kept and any
    // caption added above.
    CREATESTRUCTA cs{param, inst, menu, parent_h, cy, cx, y, x, LONG(style), name, cls_name, ex};
    // A zero from WM_NCCREATE, or -1 from WM_CREATE, destroys the half-made window and fails the
    // creation.
    if (!Send(h, WM_NCCREATE, 0, (LPARAM)&cs)) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!W(h)) return nullptr;
    if (Send(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!W(h)) return nullptr;
    // The window is marked created only once both creation messages have succeeded.
    w->created = true;
    {
        // WM_SIZE carries the client size. WM_MOVE carries the client origin, made relative to the
        // parent's client area for children and kept in screen coordinates for top-levels.
        RECT c = ClientRectScreen(w);
        Send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
        if (!W(h)) return nullptr;
        if (w->parent) {
            RECT pc = ClientRectScreen(w->parent);
            OffsetRect(&c, -pc.left, -pc.top);
        }
        Send(h, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
        if (!W(h)) return nullptr;
    }
    // The parent is told unless WS_EX_NOPARENTNOTIFY is set. The low word is WM_CREATE and the
    // high word is the child's id.
    if (w->parent && !(ex & WS_EX_NOPARENTNOTIFY) && W(h))
        Send(w->parent->hwnd, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, w->id), (LPARAM)h);
    // Uses the style argument, since w->style had WS_VISIBLE removed.
    if ((style & WS_VISIBLE) && W(h)) ShowWindow(h, SW_SHOW);
    return W(h) ? h : nullptr;
}

// Sends WM_DESTROY to the parent before its children, top down. Child handles are copied first
// because handlers may change the children list. Each child is marked destroying, so a
// DestroyWindow call on it returns early.
static void SendDestroy(Window* w) {
    HWND h = w->hwnd;
    Send(h, WM_DESTROY, 0, 0);
    std::vector<HWND> kids;
    for (Window* c : w->children) kids.push_back(c->hwnd);
    for (HWND k : kids)
        if (Window* c = W(k)) {
            c->destroying = true;
            SendDestroy(c);
        }
}

// Runs bottom up: children get WM_NCDESTROY before their parent. Each window is marked dead only
// after its message, so its handler can still reach it through W. Its timers and any capture it
// held are dropped at the same time.
static void SendNcDestroy(Window* w) {
    std::vector<HWND> kids;
    for (Window* c : w->children) kids.push_back(c->hwnd);
    for (HWND k : kids)
        if (Window* c = W(k)) SendNcDestroy(c);
    HWND h = w->hwnd;
    Send(h, WM_NCDESTROY, 0, 0);
    std::lock_guard<std::recursive_mutex> g(g_mu);
    w->dead = true;
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(), [h](const Timer& t) { return t.hwnd == h; }),
                   g_timers.end());
    if (g_capture == h) g_capture = nullptr;
}

// Removes the whole subtree from g_windows, which releases the map's ownership of each Window. The
// root stays alive through DestroyWindow's keep until that function returns.
static void EraseDead(Window* w) {
    for (Window* c : w->children) EraseDead(c);
    w->children.clear();
    g_windows.erase(w->hwnd);
}

// A second call while the window is already being destroyed returns TRUE and does nothing.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w || w->destroying) return w ? TRUE : FALSE;
    w->destroying = true;
    std::shared_ptr<Window> keep;
    {
        std::lock_guard<std::recursive_mutex> g(g_mu);
        // keep holds the Window alive through the sends and through EraseDead, which drops the
        // map's reference.
        keep = g_windows[hwnd];
    }
    // windows it owns go first
    if (!w->parent) {
        std::vector<HWND> owned;
        for (Window* t : g_toplevels)
            if (t->owner == w) owned.push_back(t->hwnd);
        for (HWND o : owned) DestroyWindow(o);
    }
    // The window is hidden first, so the area beneath is repainted. That area is exposed only if
    // the whole parent chain was visible.
    if (w->style & WS_VISIBLE) {
        RECT old = WindowRectScreen(w);
        bool was_visible = IsVisibleChain(w);
        w->style &= ~WS_VISIBLE;
        if (was_visible) ExposeUnder(w, old);
        if (!w->parent) BackendWindowChanged(w);
    }
    // focus and activation leave it
    if (g_focus && (g_focus == hwnd || IsChild(hwnd, g_focus))) {
        if (w->parent) {
            HWND p = w->parent->hwnd;
            g_focus = nullptr;
            if (IsWindowVisible(p) && IsWindowEnabled(p)) SetFocus(p);
        } else {
            g_focus = nullptr;
        }
    }
    // g_active is cleared before ActivateTop, so the dying window gets no deactivation messages.
    // The next window is chosen before the destroy messages go out.
    if (!w->parent && g_active == hwnd) {
        Window* next = NextToActivate(w);
        g_active = nullptr;
        if (next) ActivateTop(next, false);
    }
    SendDestroy(w);
    SendNcDestroy(w);
    // The parent is read before Unlink, which is needed for the repaint afterwards.
    Window* parent = w->parent;
    {
        std::lock_guard<std::recursive_mutex> g(g_mu);
        Unlink(w);
        EraseDead(w);
        if (g_foreground == hwnd) g_foreground = nullptr;
    }
    // what the child covered shows again at once
    if (parent && !parent->destroying && !parent->dead && IsVisibleChain(parent)) PaintNow(parent);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return W(hwnd) != nullptr; }

// Takes the lock so the parent chain does not change during the walk.
BOOL IsWindowVisible(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> g(g_mu);
    Window* w = W(hwnd);
    return w && IsVisibleChain(w);
}

// Tests only the window's own flag, unlike IsEnabledChain, which SetFocus uses.
BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = W(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd) {
    Window* w = W(hwnd);
    return w && w->minimized;
}

BOOL IsZoomed(HWND) { return FALSE; }

// Walks parent links only, never owners. A window is not counted as its own child.
BOOL IsChild(HWND parent, HWND child) {
    Window* c = W(child);
    for (Window* p = c ? c->parent : nullptr; p; p = p->parent)
        if (p->hwnd == parent) return TRUE;
    return FALSE;
}

// ---- visibility and enabling ----

static RECT StripRect(Window* w) {
    // Minimised top-levels are laid out in 160-wide slots along the bottom of the screen. The slot
    // number is the count of other minimised windows. With two already minimised, the new one
    // spans x 320 to 480, and its height is 18 + 6 = 24.
    int slot = 0;
    for (Window* t : g_toplevels)
        if (t != w && t->minimized) ++slot;
    int h = CaptionHeight() + 6;
    return RECT{slot * 160, ScreenH() - h, slot * 160 + 160, ScreenH()};
}

// Child windows are left unchanged. Minimising saves rect into restore, which restoring puts back.
static void SetMinimized(Window* w, bool mini) {
    if (w->minimized == mini || w->parent) return;
    HWND h = w->hwnd;
    if (mini) {
        w->restore = w->rect;
        w->rect = StripRect(w);
        w->minimized = true;
    } else {
        w->rect = w->restore;
        w->minimized = false;
    }
    EnsureSurface(w);
    // The 100000 rectangle covers any window size, so the whole window and its frame are redrawn.
    InvalidateScreenRect(w, RECT{0, 0, 100000, 100000}, true, true);
    w->nc_dirty = true;
    BackendWindowChanged(w);
    // WM_SIZE carries 0 when minimising, and the client size from the restored rect and insets
    // when restoring.
    Send(h, WM_SIZE, mini ? SIZE_MINIMIZED : SIZE_RESTORED,
         mini ? 0 : MAKELPARAM(w->rect.right - w->rect.left - w->insets.left - w->insets.right,
                               w->rect.bottom - w->rect.top - w->insets.top - w->insets.bottom));
    // A minimised window that was active hands activation to NextToActivate's choice.
    if (mini && g_active == h) ActivateTop(NextToActivate(w), false);
}

// Shows or hides without WM_SHOWWINDOW (SetWindowPos flags), returning whether it was visible.
static bool ShowState(Window* w, bool show) {
    // Returns at once when the window is already in the asked state, so no repaint or backend call
    // happens.
    bool was = (w->style & WS_VISIBLE) != 0;
    if (was == show) return was;
    HWND h = w->hwnd;
    if (show) {
        w->style |= WS_VISIBLE;
        w->nc_dirty = true;
        InvalidateScreenRect(w, RECT{0, 0, 100000, 100000}, true, true);
        // A child that becomes visible through its whole chain is painted at once. A top-level
        // instead tells the backend and calls WakeAll.
        if (w->parent) {
            if (IsVisibleChain(w)) PaintNow(w);
        } else {
            BackendWindowChanged(w);
            WakeAll();
        }
    } else {
        // The old screen rect and chain visibility are taken before the flag is cleared, so
        // ExposeUnder gets the area that was really showing.
        RECT old = WindowRectScreen(w);
        bool vis_before = IsVisibleChain(w);
        w->style &= ~WS_VISIBLE;
        if (w->parent) {
            if (vis_before) {
                ExposeUnder(w, old);
                PaintNow(w->parent);
            }
        } else {
            if (vis_before) ExposeUnder(w, old);
            BackendWindowChanged(w);
            // A hidden top-level gives up activation, provided it still exists after the backend
            // call.
            if (W(h)) FocusAfterHide(w);
        }
        // A window that goes hidden while holding the mouse capture releases it.
        if (g_capture == h) ReleaseCapture();
    }
    return was;
}

// Returns whether the window was visible before the call. WM_SHOWWINDOW goes out only when
// visibility actually changes, and the window may be gone afterwards.
BOOL ShowWindow(HWND hwnd, int cmd) {
    Window* w = W(hwnd);
    if (!w) return FALSE;
    bool was = (w->style & WS_VISIBLE) != 0;
    bool show = cmd != SW_HIDE;
    if (show != was) {
        Send(hwnd, WM_SHOWWINDOW, show, 0);
        if (!(w = W(hwnd))) return was;
    }
    // The minimise commands show the window, minimise it and return without activating it here.
    if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE || cmd == SW_FORCEMINIMIZE) {
        ShowState(w, true);
        SetMinimized(w, true);
        return was;
    }
    // Only SW_RESTORE and SW_SHOWNORMAL bring a minimised window back; other show commands leave
    // it minimised.
    if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) && w->minimized) SetMinimized(w, false);
    ShowState(w, show);
    if (show && !w->parent && W(hwnd)) {
        // A top-level shown with an activating command is activated unless it is disabled. A
        // non-activating show only re-sorts the Z list.
        bool activate = cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && !(w->exstyle & WS_EX_NOACTIVATE);
        if (activate && !(w->style & WS_DISABLED))
            ActivateTop(w, false);
        else if (!activate) {
            std::lock_guard<std::recursive_mutex> g(g_mu);
            NormalizeZ();
        }
    }
    // WM_WINDOWPOSCHANGED is sent only when the window goes from hidden to shown.
    if (W(hwnd) && !was && show) PostWindowPosChanged(w, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    return was;
}

// Minimises the window; it does not destroy it.
BOOL CloseWindow(HWND hwnd) { return ShowWindow(hwnd, SW_MINIMIZE), TRUE; }
BOOL OpenIcon(HWND hwnd) { return ShowWindow(hwnd, SW_RESTORE), TRUE; }

// Returns whether the window was disabled before the call. When the state already matches, it
// returns with no WM_ENABLE. Disabling first takes the capture and the focus away from this window
// and its descendants.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = W(hwnd);
    if (!w) return FALSE;
    bool was_disabled = (w->style & WS_DISABLED) != 0;
    if (was_disabled == !enable) return was_disabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        if (g_capture && (g_capture == hwnd || IsChild(hwnd, g_capture))) ReleaseCapture();
        if (g_focus && (g_focus == hwnd || IsChild(hwnd, g_focus))) SetFocus(nullptr);
    }
    Send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    // Only visible child windows are invalidated and repainted here.
    if ((w = W(hwnd)) && w->parent && IsVisibleChain(w)) {
        InvalidateRect(hwnd, nullptr, TRUE);
        PaintNow(w);
    }
    return was_disabled;
}

// ---- tree ----

HWND GetParent(HWND hwnd) {
    // Gives the parent for a child and the owner for a top-level.
    Window* w = W(hwnd);
    if (!w) return nullptr;
    if (w->parent) return w->parent->hwnd;
    return w->owner ? w->owner->hwnd : nullptr;
}

// Works only for windows that already have a parent, and returns null otherwise. The child goes to
// the front of the new parent's children, which is the top of the sibling order. Its rect is kept,
// so it is now read relative to the new parent's client area.
HWND SetParent(HWND child, HWND parent) {
    Window* w = W(child);
    Window* p = W(parent);
    if (!w || !w->parent) return nullptr;
    std::lock_guard<std::recursive_mutex> g(g_mu);
    HWND old = w->parent->hwnd;
    if (!p || p == w) return nullptr;
    Unlink(w);
    w->parent = p;
    p->children.insert(p->children.begin(), w);
    InvalidateScreenRect(w, RECT{0, 0, 100000, 100000}, true, true);
    return old;
}

// GA_ROOTOWNER first climbs parents, then follows owners to the end of the chain.
HWND GetAncestor(HWND hwnd, UINT flags) {
    Window* w = W(hwnd);
    if (!w) return nullptr;
    switch (flags) {
    case GA_PARENT: return w->parent ? w->parent->hwnd : nullptr;
    case GA_ROOT: return TopLevelOf(w)->hwnd;
    case GA_ROOTOWNER: {
        Window* t = TopLevelOf(w);
        while (t->owner) t = t->owner;
        return t->hwnd;
    }
    default: return nullptr;
    }
}

// Siblings are the parent's children, or the top-level list for windows without a parent. The
// front of either list is the top.
HWND GetWindow(HWND hwnd, UINT cmd) {
    std::lock_guard<std::recursive_mutex> g(g_mu);
    Window* w = W(hwnd);
    if (!w) return nullptr;
    const std::vector<Window*>& sib = w->parent ? w->parent->children : g_toplevels;
    auto it = std::find(sib.begin(), sib.end(), w);
    switch (cmd) {
    case GW_HWNDFIRST: return sib.empty() ? nullptr : sib.front()->hwnd;
    case GW_HWNDLAST: return sib.empty() ? nullptr : sib.back()->hwnd;
    case GW_HWNDNEXT: return (it != sib.end() && it + 1 != sib.end()) ? (*(it + 1))->hwnd : nullptr;
    case GW_HWNDPREV: return (it != sib.end() && it != sib.begin()) ? (*(it - 1))->hwnd : nullptr;
    case GW_OWNER: return w->owner ? w->owner->hwnd : nullptr;
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front()->hwnd;
    // Gives the first visible, enabled top-level in Z order that w owns directly.
    case GW_ENABLEDPOPUP:
        for (Window* t : g_toplevels)
            if (t->owner == w && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED)) return t->hwnd;
        return nullptr;
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) {
    // A null handle asks for the top of the whole top-level Z order.
    if (!hwnd) {
        std::lock_guard<std::recursive_mutex> g(g_mu);
        return g_toplevels.empty() ? nullptr : g_toplevels.front()->hwnd;
    }
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

// No desktop window object exists, so the result is null.
HWND GetDesktopWindow() { return nullptr; }

// A class matches by atom, by case-insensitive name, or as "#32770" for atom 0x8002. A title must
// match exactly, with case. A null class or title matches any window.
static bool TextMatches(Window* w, LPCSTR cls, LPCSTR name) {
    if (cls) {
        if (IS_INTRESOURCE(cls)) {
            if (w->cls->atom != (ATOM)(uintptr_t)cls) return false;
        } else if (!(SameName(w->cls->name, cls) || (w->cls->atom == 0x8002 && strcasecmp(cls, "#32770") == 0))) {
            return false;
        }
    }
    return !name || w->text == name;
}

// Returns the first match in Z order, front first.
HWND FindWindowA(LPCSTR cls, LPCSTR name) {
    std::lock_guard<std::recursive_mutex> g(g_mu);
    for (Window* t : g_toplevels)
        if (!t->dead && TextMatches(t, cls, name)) return t->hwnd;
    return nullptr;
}

// A null parent searches the top-levels. The search starts after the window named by after, so an
// after that is not in the list finds nothing.
HWND FindWindowExA(HWND parent, HWND after, LPCSTR cls, LPCSTR name) {
    std::lock_guard<std::recursive_mutex> g(g_mu);
    Window* p = parent ? W(parent) : nullptr;
    const std::vector<Window*>& list = p ? p->children : g_toplevels;
    bool passed = after == nullptr;
    for (Window* c : list) {
        if (!passed) {
            passed = c->hwnd == after;
            continue;
        }
        if (!c->dead && TextMatches(c, cls, name)) return c->hwnd;
    }
    return nullptr;
}

// Walks depth first, each window before its children. Handles are copied so callbacks may create
// or destroy windows; destroyed ones are skipped. A FALSE from the callback stops the whole walk.
static bool EnumTree(Window* w, WNDENUMPROC fn, LPARAM lp) {
    std::vector<HWND> kids;
    for (Window* c : w->children) kids.push_back(c->hwnd);
    for (HWND k : kids) {
        Window* c = W(k);
        if (!c) continue;
        if (!fn(k, lp)) return false;
        if ((c = W(k)) && !EnumTree(c, fn, lp)) return false;
    }
    return true;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lp) {
    Window* w = W(parent);
    if (!w || !fn) return FALSE;
    // EnumChildWindows returns TRUE even when the callback stopped the walk early.
    EnumTree(w, fn, lp);
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC fn, LPARAM lp) {
    // Handles are copied under the lock and the callbacks run without it, so callbacks may create
    // or destroy windows. Windows destroyed during the walk are skipped.
    std::vector<HWND> all;
    {
        std::lock_guard<std::recursive_mutex> g(g_mu);
        for (Window* t : g_toplevels) all.push_back(t->hwnd);
    }
    for (HWND h : all)
        if (W(h) && !fn(h, lp)) break;
    return TRUE;
}

BOOL EnumThreadWindows(DWORD tid, WNDENUMPROC fn, LPARAM lp) {
    std::vector<HWND> all;
    {
        std::lock_guard<std::recursive_mutex> g(g_mu);
        // Keeps only top-levels whose queue was made by the thread with the given id.
        for (Window* t : g_toplevels)
            if (t->queue->thread_id == tid) all.push_back(t->hwnd);
    }
    for (HWND h : all)
        if (W(h) && !fn(h, lp)) break;
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD pid) {
    Window* w = W(hwnd);
    // The process id is always the current process, even for an unknown handle.
    if (pid) *pid = GetCurrentProcessId();
    return w ? w->queue->thread_id : 0;
}

// ---- hit testing ----

namespace usr {
// The deepest visible child of w under the screen point (w itself when none), skipping children
// that answer HTTRANSPARENT; disabled children pass the point to their parent.
Window* ChildAt(Window* w, POINT pt) {
    // A point outside the client area, such as on the frame, belongs to w itself.
    RECT cr = ClientRectScreen(w);
    if (!PtInRect(&cr, pt)) return w;
    // Works on a copy, since a WM_NCHITTEST handler may change the children. Children are tried
    // front to back, and the first one hit wins.
    for (Window* c : std::vector<Window*>(w->children)) {
        if (!(c->style & WS_VISIBLE) || c->dead) continue;
        RECT r = WindowRectScreen(c);
        if (!PtInRect(&r, pt)) continue;
        if (c->style & WS_DISABLED) return w;
        LRESULT ht = Send(c->hwnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        if (ht == HTTRANSPARENT) continue;
        return ChildAt(c, pt);
    }
    return w;
}

// Top-level rects are already in screen coordinates, so they are tested directly. The first
// visible one in Z order that contains the point wins.
Window* TopAt(POINT pt) {
    std::lock_guard<std::recursive_mutex> g(g_mu);
    for (Window* t : g_toplevels) {
        if (!(t->style & WS_VISIBLE) || t->dead) continue;
        RECT r = t->rect;
        if (PtInRect(&r, pt)) return t;
    }
    return nullptr;
}
}  // namespace usr

HWND WindowFromPoint(POINT pt) {
    Window* t = TopAt(pt);
    if (!t) return nullptr;
    return ChildAt(t, pt)->hwnd;
}

// pt is in the parent's client coordinates. Children are tested without any visibility or enabled
// check. The result is null outside the parent's window rect, and the parent itself when no child
// is hit.
HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    Window* p = W(parent);
    if (!p) return nullptr;
    POINT s = pt;
    ClientToScreen(parent, &s);
    RECT wr = WindowRectScreen(p);
    if (!PtInRect(&wr, s)) return nullptr;
    for (Window* c : p->children) {
        RECT r = WindowRectScreen(c);
        if (PtInRect(&r, s)) return c->hwnd;
    }
    return parent;
}

// ---- position and size ----

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    Window* w = W(hwnd);
    if (!w) return FALSE;
    WINDOWPOS pos{hwnd, after, x, y, cx, cy, flags};
    // Parts the flags say to ignore are filled with current values before WM_WINDOWPOSCHANGING.
    // The handler may then change position, size and flags, and its values are used.
    if (!(flags & SWP_NOSENDCHANGING)) {
        if (flags & SWP_NOMOVE) {
            pos.x = w->rect.left;
            pos.y = w->rect.top;
        }
        if (flags & SWP_NOSIZE) {
            pos.cx = w->rect.right - w->rect.left;
            pos.cy = w->rect.bottom - w->rect.top;
        }
        Send(hwnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos);
        if (!(w = W(hwnd))) return FALSE;
        x = pos.x, y = pos.y, cx = pos.cx, cy = pos.cy, flags = pos.flags;
    }
    // When neither SWP_NOMOVE nor SWP_NOSIZE is given, a minimised window stays in its strip slot
    // and the new geometry goes into restore. For example, restore {10,10,310,210} moved to 50,60
    // becomes {50,60,350,260}.
    if (w->minimized && !(flags & (SWP_NOMOVE | SWP_NOSIZE))) {
        // a minimised window keeps its strip place; the new place is where it comes back
        RECT& r = w->restore;
        if (!(flags & SWP_NOMOVE)) OffsetRect(&r, x - r.left, y - r.top);
        if (!(flags & SWP_NOSIZE)) r.right = r.left + std::max(0, cx), r.bottom = r.top + std::max(0, cy);
        flags |= SWP_NOMOVE | SWP_NOSIZE;
    }
    RECT old_screen = WindowRectScreen(w);
    bool vis_before = IsVisibleChain(w);
    RECT nr = w->rect;
    if (!(flags & SWP_NOMOVE)) OffsetRect(&nr, x - nr.left, y - nr.top);
    if (!(flags & SWP_NOSIZE)) {
        nr.right = nr.left + std::max(0, cx);
        nr.bottom = nr.top + std::max(0, cy);
    }
    // moved and sized compare the new rect with the old one, so asking for the present place
    // counts as no change.
    bool moved = nr.left != w->rect.left || nr.top != w->rect.top;
    bool sized = (nr.right - nr.left) != (w->rect.right - w->rect.left) ||
                 (nr.bottom - nr.top) != (w->rect.bottom - w->rect.top);
    {
        std::lock_guard<std::recursive_mutex> g(g_mu);
        if (!(flags & SWP_NOZORDER)) {
            if (w->parent) {
                auto& c = w->parent->children;
                // A child is reordered only when after is a special value or a live window. An
                // after-window that is not a sibling puts the child at the end.
                if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_BOTTOM || W(after)) {
                    c.erase(std::remove(c.begin(), c.end(), w), c.end());
                    if (after == HWND_BOTTOM)
                        c.push_back(w);
                    else if (after == HWND_TOP || after == HWND_TOPMOST)
                        c.insert(c.begin(), w);
                    else {
                        auto it = std::find(c.begin(), c.end(), W(after));
                        c.insert(it == c.end() ? c.end() : it + 1, w);
                    }
                }
            } else {
                // The top-most flag is updated before RaiseTop, so the window lands in its new
                // band.
                if (after == HWND_TOPMOST) w->exstyle |= WS_EX_TOPMOST;
                if (after == HWND_NOTOPMOST) w->exstyle &= ~WS_EX_TOPMOST;
                RaiseTop(w, after);
            }
        }
        w->rect = nr;
        // Insets are recomputed only on a size change or SWP_FRAMECHANGED.
        if (sized || (flags & SWP_FRAMECHANGED)) {
            w->insets = ComputeInsets(w->style, w->exstyle, w->parent != nullptr);
            w->nc_dirty = true;
        }
    }
    if (!w->parent && sized) EnsureSurface(w);
    bool redraw = !(flags & SWP_NOREDRAW);
    // A moved or resized child exposes its old area and invalidates its new one. A top-level is
    // invalidated only on a size or frame change, since moving alone leaves its surface contents
    // intact.
    if (moved || sized || (flags & SWP_FRAMECHANGED)) {
        if (w->parent) {
            if (vis_before && redraw) ExposeUnder(w, old_screen);
            InvalidateScreenRect(w, RECT{0, 0, 100000, 100000}, true, true);
            w->nc_dirty = true;
        } else if (sized || (flags & SWP_FRAMECHANGED)) {
            InvalidateScreenRect(w, RECT{0, 0, 100000, 100000}, true, true);
            w->nc_dirty = true;
        }
    }
    // Show and hide are applied after the geometry change, and the window may be gone afterwards.
    if (flags & SWP_SHOWWINDOW) ShowState(w, true);
    if (flags & SWP_HIDEWINDOW) ShowState(w, false);
    if (!(w = W(hwnd))) return TRUE;
    if (!w->parent) BackendWindowChanged(w);
    // A top-level is activated only if it is visible and enabled, the call reorders it, activation
    // was not turned off, and it was not sent to the bottom.
    if (!w->parent && !(flags & SWP_NOACTIVATE) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) &&
        !(flags & SWP_NOZORDER) && after != HWND_BOTTOM)
        ActivateTop(w, false);
    // SWP_NOMOVE and SWP_NOSIZE are added when nothing changed. A move to the same spot therefore
    // reports SWP_NOMOVE.
    UINT changed = flags;
    if (!moved) changed |= SWP_NOMOVE;
    if (!sized) changed |= SWP_NOSIZE;
    // WM_WINDOWPOSCHANGED is skipped when nothing moved, resized, reordered, showed, hid or
    // changed frame.
    if (!(changed & SWP_NOMOVE) || !(changed & SWP_NOSIZE) || !(flags & SWP_NOZORDER) ||
        (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)))
        PostWindowPosChanged(w, changed);
    if ((w = W(hwnd)) && w->parent && redraw && IsVisibleChain(w->parent)) PaintNow(w->parent);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    // Never reorders or activates. A repaint of FALSE becomes SWP_NOREDRAW.
    return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL GetWindowRect(HWND hwnd, LPRECT r) {
    std::lock_guard<std::recursive_mutex> g(g_mu);
    Window* w = W(hwnd);
    if (!w || !r) return FALSE;
    *r = WindowRectScreen(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT r) {
    std::lock_guard<std::recursive_mutex> g(g_mu);
    Window* w = W(hwnd);
    if (!w || !r) return FALSE;
    // Gives the client size with its origin at 0,0. A minimised window gives 0×0.
    RECT c = ClientRectScreen(w);
    *r = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT r, DWORD style, BOOL, DWORD ex) {
    if (!r) return FALSE;
    // Grows a client rect by the frame insets; the menu flag is ignored. With WS_THICKFRAME and
    // WS_CAPTION the insets are {4,22,4,4}, so {0,0,200,100} becomes {-4,-22,204,104}.
    RECT in = ComputeInsets(style, ex, (style & WS_CHILD) != 0);
    r->left -= in.left;
    r->top -= in.top;
    r->right += in.right;
    r->bottom += in.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT r, DWORD style, BOOL menu) { return AdjustWindowRectEx(r, style, menu, 0); }

BOOL ScreenToClient(HWND hwnd, LPPOINT p) {
    Window* w = W(hwnd);
    if (!w || !p) return FALSE;
    // Converts through the screen position of the client origin, so the frame and every ancestor
    // are included.
    RECT c = ClientRectScreen(w);
    p->x -= c.left;
    p->y -= c.top;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT p) {
    Window* w = W(hwnd);
    if (!w || !p) return FALSE;
    RECT c = ClientRectScreen(w);
    p->x += c.left;
    p->y += c.top;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT n) {
    // A null handle means screen coordinates. The offset is the from-window's client origin minus
    // the to-window's. Origins (100,50) and (30,20) add (70,30) to each point and return
    // MAKELONG(70,30). An invalid handle returns 0, the same value as a zero offset.
    POINT o{0, 0};
    if (from) {
        Window* w = W(from);
        if (!w) return 0;
        RECT c = ClientRectScreen(w);
        o.x += c.left, o.y += c.top;
    }
    if (to) {
        Window* w = W(to);
        if (!w) return 0;
        RECT c = ClientRectScreen(w);
        o.x -= c.left, o.y -= c.top;
    }
    for (UINT i = 0; i < n; ++i) pts[i].x += o.x, pts[i].y += o.y;
    return MAKELONG(WORD(o.x), WORD(o.y));
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* p) {
    Window* w = W(hwnd);
    if (!w || !p) return FALSE;
    p->flags = 0;
    // A maximised state is never reported, and the minimum and maximum positions are -1.
    p->showCmd = w->minimized ? SW_SHOWMINIMIZED : (w->style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
    // While minimised, the normal position comes from restore, not from the strip slot.
    p->rcNormalPosition = w->minimized ? w->restore : w->rect;
    p->ptMinPosition = POINT{-1, -1};
    p->ptMaxPosition = POINT{-1, -1};
    return TRUE;
}

// ---- text ----

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) { return Send(hwnd, WM_SETTEXT, 0, (LPARAM)(text ? text : "")) ? TRUE : FALSE; }

int GetWindowTextA(HWND hwnd, LPSTR buf, int max) {
    if (!buf || max <= 0) return 0;
    // The buffer is cleared first, so a window that does not answer leaves an empty string. The
    // result is whatever WM_GETTEXT returns.
    buf[0] = 0;
    return int(Send(hwnd, WM_GETTEXT, WPARAM(max), (LPARAM)buf));
}

int GetWindowTextLengthA(HWND hwnd) { return int(Send(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

// ---- window data ----

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    Window* w = W(hwnd);
    if (!w) return 0;
    // For a dialog, non-negative indexes check the dialog slots first, then the extra bytes. A
    // full LONG_PTR is read if it fits, else a 4-byte LONG. With 12 extra bytes on a 64-bit build,
    // index 8 fails 8 + 8 <= 12 but passes 8 + 4 <= 12, so it reads a LONG. memcpy avoids
    // unaligned reads.
    if (index >= 0) {
        if (w->dlg && index == DWLP_MSGRESULT) return w->dlg->msgresult;
        if (w->dlg && index == DWLP_DLGPROC) return (LONG_PTR)w->dlg->proc;
        if (w->dlg && index == DWLP_USER) return w->dlg->user;
        if (size_t(index) + sizeof(LONG_PTR) <= w->extra.size()) {
            LONG_PTR v;
            memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        if (size_t(index) + sizeof(LONG) <= w->extra.size()) {
            LONG v;
            memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        return 0;
    }
    switch (index) {
    // Styles pass through LONG, so a value with the high bit set comes back sign-extended.
    case GWL_STYLE: return LONG(w->style);
    case GWL_EXSTYLE: return LONG(w->exstyle);
    case GWLP_WNDPROC: return (LONG_PTR)w->proc;
    case GWLP_USERDATA: return w->userdata;
    case GWLP_ID: return w->id;
    case GWLP_HINSTANCE: return (LONG_PTR)w->inst;
    case GWLP_HWNDPARENT: return (LONG_PTR)(w->parent ? w->parent->hwnd : w->owner ? w->owner->hwnd : nullptr);
    default: return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR v) {
    Window* w = W(hwnd);
    if (!w) return 0;
    // The old value is read first through the same index rules. Writes to the extra bytes use the
    // same width choice as the read. An index out of range returns 0 and changes nothing.
    LONG_PTR old = GetWindowLongPtrA(hwnd, index);
    if (index >= 0) {
        if (w->dlg && index == DWLP_MSGRESULT) w->dlg->msgresult = v;
        else if (w->dlg && index == DWLP_DLGPROC) w->dlg->proc = (DLGPROC)v;
        else if (w->dlg && index == DWLP_USER) w->dlg->user = v;
        else if (size_t(index) + sizeof(LONG_PTR) <= w->extra.size()) memcpy(w->extra.data() + index, &v, sizeof v);
        else if (size_t(index) + sizeof(LONG) <= w->extra.size()) {
            LONG l = LONG(v);
            memcpy(w->extra.data() + index, &l, sizeof l);
        } else
            return 0;
        return old;
    }
    switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        // WM_STYLECHANGING may rewrite styleNew in the struct, and the value left there is what
        // gets applied.
        STYLESTRUCT ss{DWORD(old), DWORD(v)};
        Send(hwnd, WM_STYLECHANGING, WPARAM(index), (LPARAM)&ss);
        if (!(w = W(hwnd))) return old;
        if (index == GWL_STYLE) {
            DWORD keep = w->style & WS_VISIBLE;  // visibility changes only through ShowWindow
            w->style = (ss.styleNew & ~WS_VISIBLE) | keep;
        } else {
            w->exstyle = ss.styleNew;
            std::lock_guard<std::recursive_mutex> g(g_mu);
            // A changed top-most bit on a top-level needs the Z list re-sorted.
            if (!w->parent) NormalizeZ();
        }
        // Only the frame is marked for redraw here. Insets are recomputed later, when SetWindowPos
        // gets SWP_FRAMECHANGED.
        w->nc_dirty = true;
        Send(hwnd, WM_STYLECHANGED, WPARAM(index), (LPARAM)&ss);
        break;
    }
    case GWLP_WNDPROC: w->proc = (WNDPROC)v; break;
    case GWLP_USERDATA: w->userdata = v; break;
    case GWLP_ID: w->id = v; break;
    case GWLP_HINSTANCE: w->inst = (HINSTANCE)v; break;
    case GWLP_HWNDPARENT:
        if (!w->parent) {
            std::lock_guard<std::recursive_mutex> g(g_mu);
            // The new owner is reduced to its top-level, and an invalid handle clears the owner.
            // The change is ignored for child windows.
            w->owner = TopLevelOf(W((HWND)v));
            NormalizeZ();
        }
        break;
    default: return 0;
    }
    return old;
}

LONG GetWindowLongA(HWND hwnd, int index) { return LONG(GetWindowLongPtrA(hwnd, index)); }
LONG SetWindowLongA(HWND hwnd, int index, LONG v) {
    // Styles are zero-extended through DWORD so a set high bit is not sign-extended. Other values
    // are sign-extended from LONG.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) return LONG(SetWindowLongPtrA(hwnd, index, LONG_PTR(DWORD(v))));
    return LONG(SetWindowLongPtrA(hwnd, index, v));
}

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
    Window* w = W(hwnd);
    if (!w || !name) return FALSE;
    // Atom names are stored under the key "#<n>", so atom 7 and the string "#7" share one slot.
    // Setting an existing name overwrites its value.
    w->props[IS_INTRESOURCE(name) ? "#" + std::to_string((uintptr_t)name) : std::string(name)] = data;
    return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
    Window* w = W(hwnd);
    if (!w || !name) return nullptr;
    auto it = w->props.find(IS_INTRESOURCE(name) ? "#" + std::to_string((uintptr_t)name) : std::string(name));
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
    // Returns the value held before removal, or null when there was none.
    HANDLE h = GetPropA(hwnd, name);
    if (Window* w = W(hwnd)) w->props.erase(IS_INTRESOURCE(name) ? "#" + std::to_string((uintptr_t)name) : std::string(name));
    return h;
}

// ---- focus, activation, capture ----

HWND SetFocus(HWND hwnd) {
    // A null hwnd clears the focus and sends only WM_KILLFOCUS. A window disabled anywhere up its
    // chain is refused.
    HWND old = g_focus;
    if (!hwnd) {
        if (old) {
            g_focus = nullptr;
            if (W(old)) Send(old, WM_KILLFOCUS, 0, 0);
        }
        return old;
    }
    Window* w = W(hwnd);
    if (!w) return nullptr;
    if (!IsEnabledChain(w)) return nullptr;
    Window* top = TopLevelOf(w);
    // The focus itself does not change in this case.
    if (!(top->style & WS_VISIBLE)) {
        // a hidden window takes the focus when it is shown and activated
        top->last_focus = hwnd;
        if (top->dlg && top != w) top->dlg->focus_save = hwnd;
        return old;
    }
    // An inactive top-level is activated first. Its handlers may move the focus, so old is read
    // again afterwards.
    if (g_active != top->hwnd) {
        ActivateTop(top, false);
        if (!(w = W(hwnd))) return nullptr;
        old = g_focus;
    }
    // Setting the focus to the window that already has it sends no messages.
    if (old == hwnd) return old;
    g_focus = hwnd;
    if (old && W(old)) Send(old, WM_KILLFOCUS, (WPARAM)hwnd, 0);
    // If the WM_KILLFOCUS handler moved the focus elsewhere or destroyed hwnd, WM_SETFOCUS is not
    // sent.
    if (g_focus != hwnd || !W(hwnd)) return old;
    top->last_focus = hwnd;
    Send(hwnd, WM_SETFOCUS, (WPARAM)old, 0);
    return old;
}

// A handle whose window has been destroyed reads as null.
HWND GetFocus() { return W(g_focus) ? g_focus : nullptr; }

HWND GetActiveWindow() { return W(g_active) ? g_active : nullptr; }

HWND SetActiveWindow(HWND hwnd) {
    HWND old = GetActiveWindow();
    Window* w = W(hwnd);
    if (!w) return nullptr;
    // Activating a child activates its top-level.
    ActivateTop(TopLevelOf(w), false);
    return old;
}

// There is no foreground state separate from activation.
HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL SetForegroundWindow(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w) return FALSE;
    ActivateTop(TopLevelOf(w), false);
    return TRUE;
}

HWND SetCapture(HWND hwnd) {
    HWND old = g_capture;
    // An invalid handle leaves the capture unchanged and returns the present holder.
    if (!W(hwnd)) return old;
    g_capture = hwnd;
    // The previous holder is told, with the new holder in lParam.
    if (old && old != hwnd && W(old)) Send(old, WM_CAPTURECHANGED, 0, (LPARAM)hwnd);
    return old;
}

HWND GetCapture() { return W(g_capture) ? g_capture : nullptr; }

BOOL ReleaseCapture() {
    HWND old = g_capture;
    g_capture = nullptr;
    if (old && W(old)) Send(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

// The key index is masked to 0–255. Only the down bit is reported, as -128; a toggle state is
// never reported.
SHORT GetKeyState(int vk) { return (g_keys[vk & 0xFF] & 0x80) ? SHORT(-128) : 0; }
SHORT GetAsyncKeyState(int vk) { return GetKeyState(vk); }

namespace usr {
// Only a stored value: SetCursorPos writes it and GetCursorPos reads it back.
POINT g_cursor{0, 0};
}
BOOL GetCursorPos(LPPOINT p) {
    if (!p) return FALSE;
    *p = g_cursor;
    return TRUE;
}
BOOL SetCursorPos(int x, int y) {
    g_cursor = POINT{x, y};
    return TRUE;
}
HCURSOR SetCursor(HCURSOR c) {
    // Keeps the handle in a static and returns the previous one. Nothing is drawn here.
    static HCURSOR cur = nullptr;
    HCURSOR old = cur;
    cur = c;
    return old;
}
// Integer ids come back as the handle value itself, and every string name gives 32512.
HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) { return (HCURSOR)(uintptr_t)(IS_INTRESOURCE(name) ? (uintptr_t)name : 32512); }
// MessageBeep and FlashWindow do nothing and report success.
BOOL MessageBeep(UINT) { return TRUE; }
BOOL FlashWindow(HWND, BOOL) { return TRUE; }

HICON LoadIconA(HINSTANCE inst, LPCSTR name) {
    // The resource icon loader is installed first, so LoadImageA can find icons among the
    // program's resources. The icon is loaded at default size as a shared image.
    EnsureIconLoader();
    return (HICON)LoadImageA(inst, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
}
