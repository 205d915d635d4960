// Message queues, sending and posting, retrieval order, timers and the clock, input delivery and
// the default window procedure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "internal.h"
#include "kernel.h"
#include "user_testing.h"

namespace usr {

// Key state table indexed by virtual key code: DeliverInput writes 0x80 for a key or left button
// that is down and 0 when it comes up, and rewrites the shift, control and alt entries from every
// event it takes.
BYTE g_keys[256];

namespace {

// Cached screen size; zero width means not read yet, so InitSettings fills both on first use
// unless user_testing::SetScreenSize set them earlier.
int g_screen_w = 0, g_screen_h = 0;
// When true, Now returns g_virtual_now instead of real elapsed time. That value only moves through
// VirtualSleep, AdvanceClock and Idle jumping to the next timer.
bool g_virtual = false;
bool g_clock_init = false;
uint64_t g_virtual_now = 0;
// Origin of the real clock, taken when the program loads, so real Now counts milliseconds since
// load.
const auto g_start = std::chrono::steady_clock::now();
// Called by Idle when a loop on the virtual clock would otherwise wait forever; when it is empty,
// Idle quits the loop instead.
std::function<void()> g_stall;
// Unhooking clears proc but keeps the entry in place, so the handle (index + 1) of every later
// hook stays valid.
struct Hook {
    int id;
    HOOKPROC proc;
};
std::vector<Hook> g_hooks;

// The default is 1024x768. WIN_SCREEN overrides it only when it parses as two positive numbers:
// "800x600" gives 800 and 600, while "800" or "0x600" keeps the default. The size is also passed
// on to the drawing layer.
void InitSettings() {
    if (g_screen_w) return;
    g_screen_w = 1024, g_screen_h = 768;
    if (const char* s = getenv("WIN_SCREEN")) {
        int w = 0, h = 0;
        if (sscanf(s, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) g_screen_w = w, g_screen_h = h;
    }
    gdi::SetScreenSize(g_screen_w, g_screen_h);
}

// On the virtual clock the kernel's GetTickCount reads it and Sleep moves it on, so a program's own
// ticks and pauses keep step with its timers.
DWORD VirtualTick() { return DWORD(g_virtual_now); }
void VirtualSleep(DWORD ms) { g_virtual_now += ms; }
// Without the hooks the kernel falls back to its own real clock and sleep.
void ApplyKernelClock() {
    if (g_virtual) kernel::set_clock(VirtualTick, VirtualSleep);
    else kernel::set_clock(nullptr, nullptr);
}

// Runs once. The clock is virtual when WIN_CLOCK is "virtual", or when WIN_SCRIPT is set and
// WIN_CLOCK is not "real". With WIN_SCRIPT set and no WIN_CLOCK it is virtual; with WIN_CLOCK=real
// it stays real.
void InitClock() {
    if (g_clock_init) return;
    g_clock_init = true;
    const char* c = getenv("WIN_CLOCK");
    if (c && strcmp(c, "virtual") == 0) g_virtual = true;
    if (getenv("WIN_SCRIPT") && !(c && strcmp(c, "real") == 0)) g_virtual = true;
    ApplyKernelClock();
}
// The settings are read at load time, before the program's first tick.
[[maybe_unused]] const bool g_clock_read = (InitClock(), true);

// A filter window matches itself and any descendant; the range 0..0 means every message.
bool Matches(const MSG& m, HWND filter, UINT lo, UINT hi) {
    if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd)) return false;
    if (lo == 0 && hi == 0) return true;
    return m.message >= lo && m.message <= hi;
}

// The same range rule as Matches, without the window check.
bool InRange(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }

// Deliver sent messages from other threads.
void DrainSent(Queue* q) {
    // Takes one message at a time under the lock but calls the procedure with the lock released,
    // so the procedure may itself send or post. in_send is raised so InSendMessage answers true
    // meanwhile. done is set even when the window is gone (result 0), which releases the sender
    // waiting in Send.
    for (;;) {
        std::shared_ptr<SentMessage> s;
        {
            std::lock_guard<std::recursive_mutex> g(g_mu);
            if (q->sent.empty()) return;
            s = q->sent.front();
            q->sent.pop_front();
        }
        Window* w = W(s->hwnd);
        LRESULT r = 0;
        if (w) {
            ++q->in_send;
            r = CallWindowProcA(w->proc, s->hwnd, s->msg, s->wp, s->lp);
            --q->in_send;
        }
        std::lock_guard<std::recursive_mutex> g(g_mu);
        s->result = r;
        s->done = true;
        g_cv.notify_all();
    }
}

// Depth-first, parent before children, children in Z order. A hidden or dead window hides its
// whole subtree. A window qualifies only if it belongs to q, passes the filter and has an update
// region, an internal paint request or a dirty frame.
Window* FindPaint(Window* w, Queue* q, HWND filter) {
    if (!(w->style & WS_VISIBLE) || w->dead) return nullptr;
    bool mine = w->queue == q && (!filter || w->hwnd == filter || IsChild(filter, w->hwnd));
    if (mine && (!IsRectEmpty(&w->update) || w->internal_paint || w->nc_dirty)) return w;
    for (Window* c : w->children)
        if (Window* p = FindPaint(c, q, filter)) return p;
    return nullptr;
}

// Retrieval order: sent messages are handled first (never returned), then posted messages,
// keyboard and mouse input, quit, paint and timers. A later kind is only reached when no earlier
// one matched.
bool Fetch(Queue* q, MSG* out, HWND filter, UINT lo, UINT hi, UINT flags) {
    bool remove = (flags & PM_REMOVE) != 0;
    DrainSent(q);
    {
        std::unique_lock<std::recursive_mutex> g(g_mu);
        for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
            // Takes messages for the filter window or its descendants, or thread messages (null
            // hwnd) when there is no filter.
            if (!Matches(*it, filter, lo, hi) && !(it->hwnd == nullptr && InRange(it->message, lo, hi) && !filter))
                continue;
            *out = *it;
            // The iterator is erased only right before returning, so it is never used after
            // erasure.
            if (remove) q->posted.erase(it);
            return true;
        }
    }
    // Input is never returned under a window filter. DeliverInput may drop events that yield no
    // message (eaten clicks, nothing focused); when it runs dry, retrieval falls through to quit,
    // paint and timers.
    if (!filter && !q->input.empty()) {
        MSG m{};
        if (remove) {
            if (DeliverInput(q, &m)) {
                *out = m;
                return true;
            }
        } else {
            // peeking without removal: report that input is waiting
            const InputEvent& ev = q->input.front();
            *out = MSG{GetFocus(), ev.msg, ev.wp, 0, DWORD(Now()), ev.pt};
            return true;
        }
    }
    // Quit is a flag, so it appears only after posted messages and input are exhausted. Clearing
    // it on removal makes the next GetMessage wait again.
    if (q->quit && !filter && InRange(WM_QUIT, lo, hi)) {
        *out = MSG{nullptr, WM_QUIT, WPARAM(q->quit_code), 0, DWORD(Now()), g_cursor};
        if (remove) q->quit = false;
        return true;
    }
    if (InRange(WM_PAINT, lo, hi)) {
        std::vector<Window*> tops;
        {
            std::lock_guard<std::recursive_mutex> g(g_mu);
            // A copy, because painting sends messages that may create or destroy top-level
            // windows.
            tops = g_toplevels;
        }
        for (Window* t : tops) {
            Window* p = FindPaint(t, q, filter);
            if (!p) continue;
            // Only the frame needs drawing, which produces no WM_PAINT. nc_dirty is cleared before
            // the send so the retry through Fetch does not pick the same window again. The W check
            // skips Present if WM_NCPAINT destroyed the window.
            if (IsRectEmpty(&p->update) && !p->internal_paint) {
                // only the frame needs drawing
                p->nc_dirty = false;
                Send(p->hwnd, WM_NCPAINT, 1, 0);
                if (W(p->hwnd)) Present(TopLevelOf(p));
                return Fetch(q, out, filter, lo, hi, flags);
            }
            // A peek leaves the internal request set, so the next GetMessage still reports this
            // window.
            if (remove) p->internal_paint = false;
            *out = MSG{p->hwnd, WM_PAINT, 0, 0, DWORD(Now()), g_cursor};
            return true;
        }
    }
    // The earliest-due ready timer wins. lParam carries the TIMERPROC, so DispatchMessageA calls
    // it instead of the window.
    if (InRange(WM_TIMER, lo, hi)) {
        std::lock_guard<std::recursive_mutex> g(g_mu);
        uint64_t now = Now();
        Timer* best = nullptr;
        for (Timer& t : g_timers)
            if (t.queue == q && t.due <= now && (!filter || t.hwnd == filter || IsChild(filter, t.hwnd)))
                if (!best || t.due < best->due) best = &t;
        if (best) {
            *out = MSG{best->hwnd, WM_TIMER, best->id, (LPARAM)best->proc, DWORD(now), g_cursor};
            // Rescheduled from now, not from the old due time: with interval 100 and due 1000
            // fetched at 1350, the next due is 1450, and the ticks for 1100..1300 are lost. A peek
            // leaves due as it is.
            if (remove) best->due = now + std::max<UINT>(best->interval, 1);  // missed ticks are not queued
            return true;
        }
    }
    return false;
}

// Includes overdue timers; UINT64_MAX when this queue has none.
uint64_t NextTimerDue(Queue* q) {
    std::lock_guard<std::recursive_mutex> g(g_mu);
    uint64_t best = UINT64_MAX;
    for (Timer& t : g_timers)
        if (t.queue == q) best = std::min(best, t.due);
    return best;
}

// Wait for something to do; false when nothing can ever come (virtual clock, no timers, no script).
bool Idle(Queue* q) {
    // Idle work counts as activity, so the caller retries Fetch at once.
    if (RunIdleWork(q)) return true;
    uint64_t due = NextTimerDue(q);
    // Virtual time never passes by itself. With a timer pending the clock jumps to its due time,
    // so the next Fetch finds it: at 500 with a timer due at 800, the clock becomes 800.
    if (g_virtual) {
        if (BackendPoll(false, 0)) return true;
        if (due != UINT64_MAX) {
            if (due > g_virtual_now) g_virtual_now = due;
            return true;
        }
        // another thread may still post: give it a moment of real time before calling it a stall
        std::unique_lock<std::recursive_mutex> g(g_mu);
        // The sizes before and after the wait show whether another thread posted or sent
        // meanwhile; new input or quit also counts as something to do.
        size_t before = q->posted.size() + q->sent.size();
        g_cv.wait_for(g, std::chrono::milliseconds(200));
        if (q->posted.size() + q->sent.size() != before || q->quit || !q->input.empty()) return true;
        g.unlock();
        if (g_stall) {
            g_stall();
            return true;
        }
        fprintf(stderr, "window system: a message loop waits for input that never comes; quitting it\n");
        // Sets quit on this queue, so the waiting GetMessage returns FALSE and its loop ends.
        PostQuitMessage(3);
        return true;
    }
    uint64_t now = Now();
    // Waits until the next timer is due but at most 50 ms, and 0 when it is already overdue: a
    // timer due in 20 ms gives 20, no timer gives 50.
    int wait_ms = due == UINT64_MAX ? 50 : int(std::min<uint64_t>(due > now ? due - now : 0, 50));
    if (BackendPoll(true, wait_ms)) return true;
    // Sleeps only if the queue is still empty after the host poll; posts, sends and input wake it
    // through g_cv.
    std::unique_lock<std::recursive_mutex> g(g_mu);
    if (q->posted.empty() && q->sent.empty() && q->input.empty() && !q->quit)
        g_cv.wait_for(g, std::chrono::milliseconds(wait_ms));
    return true;
}

}  // namespace

// The first call reads WIN_SCREEN.
int ScreenW() {
    InitSettings();
    return g_screen_w;
}
int ScreenH() {
    InitSettings();
    return g_screen_h;
}

// InitClock here makes sure the environment was read before the first time value is given.
uint64_t Now() {
    InitClock();
    if (g_virtual) return g_virtual_now;
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start).count());
}

void WakeAll() { g_cv.notify_all(); }

// Same queue: a direct call. Other queue: the message joins the target's sent list and this thread
// waits, handling messages sent to itself in between so two threads sending to each other do not
// deadlock. It checks every 20 ms and gives up when the target window disappears, then returning
// whatever result is set (0 if not handled).
LRESULT Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(hwnd);
    if (!w) return 0;
    Queue* me = CurrentQueue();
    if (w->queue != me) {
        auto s = std::make_shared<SentMessage>();
        s->hwnd = hwnd, s->msg = msg, s->wp = wp, s->lp = lp;
        Queue* target = w->queue;
        std::unique_lock<std::recursive_mutex> g(g_mu);
        target->sent.push_back(s);
        g_cv.notify_all();
        while (!s->done) {
            g.unlock();
            DrainSent(me);
            g.lock();
            if (!s->done) g_cv.wait_for(g, std::chrono::milliseconds(20));
            if (!W(hwnd)) break;
        }
        return s->result;
    }
    ++me->in_send;
    LRESULT r = CallWindowProcA(w->proc, hwnd, msg, wp, lp);
    --me->in_send;
    return r;
}

void InputToQueue(Queue* q, const InputEvent& ev) {
    std::lock_guard<std::recursive_mutex> g(g_mu);
    q->input.push_back(ev);
    g_cv.notify_all();
}

// Turns the next input event into a message for its window; mouse clicks activate and may be eaten.
bool DeliverInput(Queue* q, MSG* out) {
    // Events that produce no message are dropped and the next one is tried.
    for (;;) {
        InputEvent ev;
        {
            std::lock_guard<std::recursive_mutex> g(g_mu);
            if (q->input.empty()) return false;
            ev = q->input.front();
            q->input.pop_front();
        }
        // Modifier state comes from each event alone, not from earlier key events.
        g_keys[VK_SHIFT] = ev.shift ? 0x80 : 0;
        g_keys[VK_CONTROL] = ev.ctrl ? 0x80 : 0;
        g_keys[VK_MENU] = ev.alt ? 0x80 : 0;
        DWORD now = DWORD(Now());
        if (ev.msg == WM_KEYDOWN || ev.msg == WM_KEYUP || ev.msg == WM_CHAR) {
            // Keys go to the focus, else the active window; with neither, or a disabled window or
            // ancestor, the event is dropped.
            HWND target = GetFocus();
            if (!target) target = GetActiveWindow();
            if (!target) continue;
            Window* w = W(target);
            if (!w || !IsEnabledChain(w)) continue;
            UINT m = ev.msg;
            LPARAM lp = 1;
            // Alt turns the message into its SYS form and sets bit 29: WM_KEYDOWN with alt becomes
            // WM_SYSKEYDOWN with lParam 1 | 1<<29.
            if (ev.alt) {
                lp |= LPARAM(1) << 29;
                if (m == WM_KEYDOWN) m = WM_SYSKEYDOWN;
                else if (m == WM_KEYUP) m = WM_SYSKEYUP;
                else m = WM_SYSCHAR;
            }
            // A key up also sets bits 30 and 31 (previous state and transition); the repeat count
            // is always 1.
            if (ev.msg == WM_KEYUP) lp |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
            if (ev.msg == WM_KEYDOWN) g_keys[ev.wp & 0xFF] = 0x80;
            if (ev.msg == WM_KEYUP) g_keys[ev.wp & 0xFF] = 0;
            *out = MSG{target, m, ev.wp, lp, now, g_cursor};
            return true;
        }
        // mouse
        g_cursor = ev.pt;
        Window* target = nullptr;
        LRESULT hit = HTCLIENT;
        // With capture set every mouse event goes to the capture window as a client message, with
        // no hit test and no activation.
        if (HWND cap = GetCapture()) {
            target = W(cap);
        } else {
            Window* top = TopAt(ev.pt);
            if (!top) continue;
            // A click on a disabled window activates the first visible, enabled window it owns in
            // Z order; the click itself is dropped.
            if (top->style & WS_DISABLED) {
                // a window disabled by a modal box: the box comes forward instead
                if (ev.msg == WM_LBUTTONDOWN)
                    for (Window* t : std::vector<Window*>(g_toplevels))
                        if (t->owner == top && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED)) {
                            ActivateTop(t, true);
                            break;
                        }
                continue;
            }
            hit = Send(top->hwnd, WM_NCHITTEST, 0, MAKELPARAM(ev.pt.x, ev.pt.y));
            // WM_NCHITTEST may destroy the window, hence the recheck.
            if (!W(top->hwnd)) continue;
            target = hit == HTCLIENT ? ChildAt(top, ev.pt) : top;
            bool down = ev.msg == WM_LBUTTONDOWN || ev.msg == WM_RBUTTONDOWN || ev.msg == WM_MBUTTONDOWN;
            // A button press on an inactive window asks WM_MOUSEACTIVATE. The NOACTIVATE answers
            // skip activation and the ANDEAT answers drop the click.
            if (down && GetActiveWindow() != top->hwnd) {
                LRESULT ma = Send(target->hwnd, WM_MOUSEACTIVATE, (WPARAM)top->hwnd, MAKELPARAM(hit, ev.msg));
                if (ma != MA_NOACTIVATE && ma != MA_NOACTIVATEANDEAT && W(top->hwnd)) ActivateTop(top, true);
                if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) continue;
                if (!W(target->hwnd)) continue;
            }
        }
        if (!target) continue;
        // Only the left button is tracked in g_keys, updated by this event before the flags are
        // built.
        WPARAM keys = (ev.shift ? MK_SHIFT : 0) | (ev.ctrl ? MK_CONTROL : 0);
        if (ev.msg == WM_LBUTTONDOWN) g_keys[VK_LBUTTON] = 0x80;
        if (ev.msg == WM_LBUTTONUP) g_keys[VK_LBUTTON] = 0;
        if (g_keys[VK_LBUTTON]) keys |= MK_LBUTTON;
        UINT m = ev.msg;
        // wp 2 marks a second click; it becomes WM_LBUTTONDBLCLK only for classes with CS_DBLCLKS.
        if (ev.wp == 2 && m == WM_LBUTTONDOWN && (target->cls->style & CS_DBLCLKS)) m = WM_LBUTTONDBLCLK;
        // Outside the client area the message moves into the non-client range by the same offset:
        // WM_LBUTTONDOWN becomes WM_NCLBUTTONDOWN, wParam is the hit code and lParam stays in
        // screen coordinates.
        if (hit != HTCLIENT && !GetCapture()) {
            *out = MSG{target->hwnd, UINT(m - WM_MOUSEMOVE + WM_NCMOUSEMOVE), WPARAM(hit), MAKELPARAM(ev.pt.x, ev.pt.y), now, ev.pt};
            return true;
        }
        // Client messages carry client coordinates of the target in lParam, while pt stays in
        // screen coordinates.
        POINT c = ev.pt;
        ScreenToClient(target->hwnd, &c);
        *out = MSG{target->hwnd, m, keys, MAKELPARAM(c.x, c.y), now, ev.pt};
        return true;
    }
}

}  // namespace usr

using namespace usr;

namespace user_testing {
// Setting a nonzero size here also means InitSettings never reads WIN_SCREEN afterwards.
void SetScreenSize(int w, int h) {
    g_screen_w = w;
    g_screen_h = h;
    gdi::SetScreenSize(w, h);
}
void UseVirtualClock(bool on) {
    if (on && !g_virtual) {
        g_clock_init = true;
        // Now still reads the real clock here (g_virtual is false and init is marked done), so
        // virtual time starts at least at the current real time and due times set on the real
        // clock keep their distance.
        g_virtual_now = std::max(g_virtual_now, Now());  // timers keep their due times
    }
    g_clock_init = true;
    g_virtual = on;
    ApplyKernelClock();
}
bool VirtualClock() {
    InitClock();
    return g_virtual;
}
// Moves virtual time on; timers now due are found by the next Fetch.
void AdvanceClock(uint32_t ms) {
    InitClock();
    g_virtual_now += ms;
}
uint64_t ClockNow() { return Now(); }
void SetStallHandler(std::function<void()> handler) { g_stall = std::move(handler); }
}  // namespace user_testing

// ---- metrics ----

int GetSystemMetrics(int i) {
    // Fixed metrics, apart from the screen size and those built on CaptionHeight; anything unknown
    // is 0. With a 768-pixel screen, SM_CYFULLSCREEN is 768 minus the caption height.
    switch (i) {
    case SM_CXSCREEN: case SM_CXFULLSCREEN: case SM_CXVIRTUALSCREEN: case SM_CXMAXIMIZED: return ScreenW();
    case SM_CYSCREEN: case SM_CYVIRTUALSCREEN: case SM_CYMAXIMIZED: return ScreenH();
    case SM_CYFULLSCREEN: return ScreenH() - CaptionHeight();
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 16;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return CaptionHeight();
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 15;
    case SM_CXSIZE: case SM_CYSIZE: return 16;
    case SM_CXSMSIZE: case SM_CYSMSIZE: return 13;
    case SM_CYMENU: return 19;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 24;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 24;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return CaptionHeight() + 6;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 13;
    case SM_CMONITORS: return 1;
    default: return 0;
    }
}

BOOL SystemParametersInfoA(UINT action, UINT, PVOID pv, UINT) {
    // The work area is the whole screen; every other action returns FALSE.
    if (action == SPI_GETWORKAREA && pv) {
        *static_cast<RECT*>(pv) = RECT{0, 0, ScreenW(), ScreenH()};
        return TRUE;
    }
    return FALSE;
}

// ---- sending and posting ----

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The top-level list is copied under the lock and each window is sent to outside it; the
    // broadcast itself returns 0.
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> all;
        {
            std::lock_guard<std::recursive_mutex> g(g_mu);
            for (Window* t : g_toplevels) all.push_back(t->hwnd);
        }
        for (HWND h : all) Send(h, msg, wp, lp);
        return 0;
    }
    return Send(hwnd, msg, wp, lp);
}

// The timeout and flags are ignored: Send waits until the message is handled, and the call returns
// 1 whenever the window exists.
LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT, UINT, DWORD_PTR* result) {
    if (!IsWindow(hwnd)) return 0;
    LRESULT r = Send(hwnd, msg, wp, lp);
    if (result) *result = DWORD_PTR(r);
    return 1;
}

BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(hwnd);
    if (!w) return FALSE;
    // On the window's own thread the message is handled at once; otherwise it is posted and the
    // call does not wait.
    if (w->queue == CurrentQueue()) {
        Send(hwnd, msg, wp, lp);
        return TRUE;
    }
    return PostMessageA(hwnd, msg, wp, lp);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Queue* q;
    {
        std::lock_guard<std::recursive_mutex> g(g_mu);
        if (hwnd == HWND_BROADCAST) {
            // Each top-level window gets the message in its own queue.
            for (Window* t : g_toplevels) t->queue->posted.push_back(MSG{t->hwnd, msg, wp, lp, DWORD(Now()), g_cursor});
            g_cv.notify_all();
            return TRUE;
        }
        if (hwnd) {
            Window* w = W(hwnd);
            if (!w) return FALSE;
            q = w->queue;
        } else {
            q = CurrentQueue();
        }
        q->posted.push_back(MSG{hwnd, msg, wp, lp, DWORD(Now()), g_cursor});
    }
    g_cv.notify_all();
    return TRUE;
}

// The thread id is ignored: the message always goes to the calling thread.
BOOL PostThreadMessageA(DWORD, UINT msg, WPARAM wp, LPARAM lp) { return PostMessageA(nullptr, msg, wp, lp); }

void PostQuitMessage(int code) {
    Queue* q = CurrentQueue();
    std::lock_guard<std::recursive_mutex> g(g_mu);
    // Only a flag, not a queued message, so a second call replaces the code.
    q->quit = true;
    q->quit_code = code;
    g_cv.notify_all();
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT lo, UINT hi, UINT flags) {
    Queue* q = CurrentQueue();
    MSG m{};
    // A non-blocking poll first, so host input already waiting reaches the queue before the fetch.
    BackendPoll(false, 0);
    if (!Fetch(q, &m, hwnd, lo, hi, flags)) return FALSE;
    if (msg) *msg = m;
    // Recorded even when msg is null, for GetMessagePos and GetMessageTime.
    q->last = m;
    return TRUE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT lo, UINT hi) {
    Queue* q = CurrentQueue();
    MSG m{};
    while (!Fetch(q, &m, hwnd, lo, hi, PM_REMOVE)) Idle(q);
    if (msg) *msg = m;
    q->last = m;
    return m.message != WM_QUIT;
}

BOOL WaitMessage() {
    Queue* q = CurrentQueue();
    MSG m{};
    while (!Fetch(q, &m, nullptr, 0, 0, PM_NOREMOVE)) Idle(q);
    return TRUE;
}

DWORD GetQueueStatus(UINT flags) {
    Queue* q = CurrentQueue();
    std::lock_guard<std::recursive_mutex> g(g_mu);
    DWORD s = 0;
    if (!q->posted.empty()) s |= QS_POSTMESSAGE;
    if (!q->input.empty()) s |= QS_INPUT;
    if (!q->sent.empty()) s |= QS_SENDMESSAGE;
    for (Timer& t : g_timers)
        if (t.queue == q && t.due <= Now()) s |= QS_TIMER;
    // The high word repeats the low word, so "new since last check" and "present" always agree;
    // paint is never reported.
    return (s & flags) | ((s & flags) << 16);
}

BOOL InSendMessage() { return CurrentQueue()->in_send > 0; }

DWORD GetMessagePos() {
    const MSG& m = CurrentQueue()->last;
    // Each coordinate is cut to 16 bits, so negative positions wrap.
    return DWORD(MAKELONG(WORD(m.pt.x), WORD(m.pt.y)));
}
LONG GetMessageTime() { return LONG(CurrentQueue()->last.time); }

UINT RegisterWindowMessageA(LPCSTR name) {
    static std::map<std::string, UINT> names;
    std::lock_guard<std::recursive_mutex> g(g_mu);
    if (!name) return 0;
    auto it = names.find(name);
    if (it != names.end()) return it->second;
    // The first new name gets 0xC000, the next 0xC001. The same exact name (case included) returns
    // the same id, and a null name returns 0.
    UINT id = UINT(0xC000 + names.size());
    names[name] = id;
    return id;
}

BOOL TranslateMessage(const MSG* m) {
    // Only letters, digits and space, enter, backspace, tab and escape produce characters; caps
    // lock and shifted symbols are not considered.
    if (!m || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN)) return FALSE;
    UINT vk = UINT(m->wParam);
    int ch = -1;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // With ctrl a letter becomes its control code ('C' gives 3); with shift it stays upper case,
    // otherwise it becomes lower case. Ctrl with a digit gives nothing.
    if (vk >= 'A' && vk <= 'Z') ch = ctrl ? int(vk - 'A' + 1) : shift ? int(vk) : int(vk - 'A' + 'a');
    else if (vk >= '0' && vk <= '9' && !ctrl) ch = int(vk);
    else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_TAB || vk == VK_ESCAPE) ch = int(vk);
    if (ch < 0) return FALSE;
    // The character is posted, not sent, and keeps the key's lParam, so it arrives after the
    // current key message.
    PostMessageA(m->hwnd, m->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, WPARAM(ch), m->lParam);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* m) {
    if (!m) return 0;
    // A timer with a procedure calls that procedure instead of the window, with the current time.
    if (m->message == WM_TIMER && m->lParam) {
        reinterpret_cast<TIMERPROC>(m->lParam)(m->hwnd, WM_TIMER, UINT_PTR(m->wParam), DWORD(Now()));
        return 0;
    }
    // Thread messages (null hwnd) are not dispatched.
    if (!m->hwnd) return 0;
    Window* w = W(m->hwnd);
    if (!w) return 0;
    LRESULT r = CallWindowProcA(w->proc, m->hwnd, m->message, m->wParam, m->lParam);
    // The internal paint request is cleared after the procedure even if it never painted; W is
    // checked again since the procedure may destroy the window.
    if (m->message == WM_PAINT && (w = W(m->hwnd))) w->internal_paint = false;
    return r;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (!proc) return 0;
    return proc(hwnd, msg, wp, lp);
}

// ---- hooks: message filters called by the layer's modal loops ----

HHOOK SetWindowsHookExA(int id, HOOKPROC proc, HINSTANCE, DWORD) {
    if (!proc) return nullptr;
    std::lock_guard<std::recursive_mutex> g(g_mu);
    g_hooks.push_back(Hook{id, proc});
    // The handle is the 1-based position in g_hooks; positions are never reused.
    return (HHOOK)(uintptr_t)(g_hooks.size());
}

BOOL UnhookWindowsHookEx(HHOOK h) {
    std::lock_guard<std::recursive_mutex> g(g_mu);
    size_t i = (uintptr_t)h;
    if (i == 0 || i > g_hooks.size() || !g_hooks[i - 1].proc) return FALSE;
    g_hooks[i - 1].proc = nullptr;
    return TRUE;
}

// Returns 0 without calling other hooks; CallMsgFilterA itself walks the whole list.
LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM) { return 0; }

BOOL CallMsgFilterA(LPMSG m, int code) {
    std::vector<Hook> hooks;
    {
        std::lock_guard<std::recursive_mutex> g(g_mu);
        // A copy, so a hook may add or remove hooks while it runs.
        hooks = g_hooks;
    }
    // Newest hook first; the first WH_MSGFILTER hook returning nonzero stops the walk and marks
    // the message as handled.
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        if (it->proc && it->id == WH_MSGFILTER && it->proc(code, 0, (LPARAM)m)) return TRUE;
    return FALSE;
}

// ---- timers ----

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (hwnd && !W(hwnd)) return 0;
    // Intervals below USER_TIMER_MINIMUM are raised to it.
    elapse = std::max<UINT>(elapse, USER_TIMER_MINIMUM);
    std::lock_guard<std::recursive_mutex> g(g_mu);
    Queue* q = hwnd ? W(hwnd)->queue : CurrentQueue();
    // Thread timers (null hwnd) with id 0 get a fresh id counting up from 0x7F01.
    if (!hwnd) {
        static UINT_PTR next = 0x7F00;
        if (id == 0) id = ++next;
    }
    // Setting an existing hwnd and id pair again restarts it with the new interval and procedure
    // instead of adding a second timer.
    for (Timer& t : g_timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.interval = elapse;
            t.due = Now() + elapse;
            t.proc = proc;
            return hwnd ? (id ? id : 1) : id;
        }
    g_timers.push_back(Timer{hwnd, id, elapse, Now() + elapse, proc, q});
    g_cv.notify_all();
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard<std::recursive_mutex> g(g_mu);
    // Removes only the first entry with this hwnd and id.
    auto it = std::find_if(g_timers.begin(), g_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == g_timers.end()) return FALSE;
    g_timers.erase(it);
    return TRUE;
}

// ---- default window procedure ----

namespace {

// A minimized window is all caption, except an 18-pixel close button at its right edge when it has
// WS_SYSMENU. Otherwise the client area wins. A captioned top-level window then gets a caption
// band: close is the rightmost 18 pixels and, with a minimize box, the next 18 are the minimize
// button. Anything else, frames included, is HTBORDER.
LRESULT HitTest(Window* w, POINT pt) {
    RECT wr = WindowRectScreen(w);
    if (!PtInRect(&wr, pt)) return HTNOWHERE;
    if (w->minimized) {
        RECT close{wr.right - 3 - 18, wr.top + 3, wr.right - 3, wr.bottom - 3};
        if ((w->style & WS_SYSMENU) && PtInRect(&close, pt)) return HTCLOSE;
        return HTCAPTION;
    }
    RECT cr = ClientRectScreen(w);
    if (PtInRect(&cr, pt)) return HTCLIENT;
    if (!w->parent && (w->style & WS_CAPTION) == WS_CAPTION && pt.y < cr.top && pt.y >= wr.top + w->insets.top - CaptionHeight()) {
        int right = wr.right - w->insets.right;
        if (w->style & WS_SYSMENU) {
            if (pt.x >= right - 18) return HTCLOSE;
            right -= 18;
            if ((w->style & WS_MINIMIZEBOX) && pt.x >= right - 18) return HTMINBUTTON;
        }
        return HTCAPTION;
    }
    return HTBORDER;
}

HBRUSH ClassBrush(Window* w) {
    HBRUSH b = w->cls->background;
    // Values 1..32 follow the colour-index-plus-one convention: (HBRUSH)(COLOR_WINDOW + 1) yields
    // the system brush of COLOR_WINDOW.
    if ((uintptr_t)b > 0 && (uintptr_t)b <= 32) return GetSysColorBrush(int((uintptr_t)b - 1));
    return b;
}

}  // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        // Text comes from the create parameters unless the name is an integer resource; the class
        // small icon becomes the window's.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
        if (w->cls->icon_small) w->icon_small = w->cls->icon_small;
        return TRUE;
    }
    case WM_SETTEXT: {
        const char* t = reinterpret_cast<const char*>(lp);
        w->text = t ? t : "";
        // Captioned top-level windows redraw and present their frame at once so the new title
        // shows.
        if (!w->parent && (w->style & WS_CAPTION) == WS_CAPTION) {
            PaintNonClient(w);
            Present(w);
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        // wp is the buffer size including the terminator: text "Hello" with wp 4 copies "Hel" and
        // returns 3.
        if (wp == 0 || !lp) return 0;
        char* buf = reinterpret_cast<char*>(lp);
        size_t n = std::min(w->text.size(), size_t(wp) - 1);
        memcpy(buf, w->text.data(), n);
        buf[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    // Validates the update region without drawing anything.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCPAINT: PaintNonClient(w); return 0;
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: {
        HBRUSH b = ClassBrush(w);
        // Returns 0 when the class has no brush, so the caller knows nothing was erased.
        if (!b) return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect((HDC)wp, &rc, b);
        return 1;
    }
    case WM_NCHITTEST: return HitTest(w, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_NCLBUTTONDOWN:
        // On a minimized window any click outside the close button restores it.
        if (w->minimized) {
            if (wp == HTCLOSE) Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, lp);
            else Send(hwnd, WM_SYSCOMMAND, SC_RESTORE, lp);
        } else if (wp == HTCLOSE) {
            Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, lp);
        } else if (wp == HTMINBUTTON) {
            Send(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lp);
        }
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are masked off before matching; classes with CS_NOCLOSE
        // ignore close requests.
        switch (wp & 0xFFF0) {
        case SC_CLOSE:
            if (w->cls->style & CS_NOCLOSE) return 0;
            Send(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        default: return 0;
        }
    case WM_SYSKEYDOWN:
        // Bit 29 marks alt being held. The close is posted to the top-level window, so it runs
        // from the message loop rather than inside key handling.
        if (wp == VK_F4 && (lp & (LPARAM(1) << 29))) {
            Window* top = TopLevelOf(w);
            PostMessageA(top->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
        if (!pos) return 0;
        // WM_SIZE carries the client size and, for a minimized window, SIZE_MINIMIZED.
        if (!(pos->flags & SWP_NOSIZE)) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            Send(hwnd, WM_SIZE, w->minimized ? SIZE_MINIMIZED : SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
        }
        // The W check is needed because the WM_SIZE handler may destroy the window. WM_MOVE
        // carries the client origin, relative to the parent's client area for children and in
        // screen coordinates for top-level windows.
        if (!(pos->flags & SWP_NOMOVE) && W(hwnd)) {
            RECT c = ClientRectScreen(w);
            if (w->parent) {
                RECT pc = ClientRectScreen(w->parent);
                OffsetRect(&c, -pc.left, -pc.top);
            }
            Send(hwnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
        }
        return 0;
    }
    case WM_ACTIVATE:
        // Only on activation of a window that is not minimized (HIWORD zero), and only when the
        // focus lies outside this window.
        if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) {
            HWND f = GetFocus();
            if (!f || (f != hwnd && !IsChild(hwnd, f))) {
                // the control that had (or was given) the focus gets it back, else the window itself
                HWND last = w->last_focus;
                if (last && IsChild(hwnd, last) && IsWindowVisible(last) && IsWindowEnabled(last)) SetFocus(last);
                else SetFocus(hwnd);
            }
        }
        return 0;
    case WM_NCACTIVATE:
        if (!w->parent) {
            PaintNonClient(w);
            Present(w);
        }
        return TRUE;
    case WM_MOUSEACTIVATE:
        // Children ask their parent first and use any nonzero answer; otherwise the window
        // activates.
        if (w->parent) {
            LRESULT r = Send(w->parent->hwnd, WM_MOUSEACTIVATE, wp, lp);
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
        // Wheel and context menu messages bubble up the parent chain and stop at the top-level
        // window with 0.
        if (w->parent) return Send(w->parent->hwnd, msg, wp, lp);
        return 0;
    case WM_SETICON: {
        HICON old;
        // Any wp other than ICON_BIG sets the small icon; the previous icon is returned.
        if (wp == ICON_BIG) {
            old = w->icon_big;
            w->icon_big = (HICON)lp;
        } else {
            old = w->icon_small;
            w->icon_small = (HICON)lp;
        }
        if (!w->parent) {
            PaintNonClient(w);
            Present(w);
        }
        return (LRESULT)old;
    }
    case WM_GETICON:
        if (wp == ICON_BIG) return (LRESULT)w->icon_big;
        if (wp == ICON_SMALL) return (LRESULT)w->icon_small;
        // Any other wp prefers the small icon and falls back to the big one.
        return (LRESULT)(w->icon_small ? w->icon_small : w->icon_big);
    case WM_QUERYDRAGICON: return (LRESULT)w->cls->icon;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        // Buttons, statics, dialogs and message boxes paint on the 3D face colour, edits and lists
        // on the window colour.
        SetTextColor((HDC)wp, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor((HDC)wp, GetSysColor(COLOR_3DFACE));
        return (LRESULT)GetSysColorBrush(COLOR_3DFACE);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        SetTextColor((HDC)wp, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor((HDC)wp, GetSysColor(COLOR_WINDOW));
        return (LRESULT)GetSysColorBrush(COLOR_WINDOW);
    case WM_CTLCOLORSCROLLBAR: return (LRESULT)GetSysColorBrush(COLOR_SCROLLBAR);
    case WM_CANCELMODE:
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    case WM_SETCURSOR: return 0;
    case WM_SHOWWINDOW: return 0;
    case WM_GETDLGCODE: return 0;
    case WM_NOTIFYFORMAT: return 1;  // NFR_ANSI
    default: return 0;
    }
}
