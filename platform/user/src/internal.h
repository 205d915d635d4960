// The window system's own state: windows, classes, queues, timers and the screen.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gdi_surface.h"
#include "windows.h"

namespace usr {

struct Queue;
struct DialogInfo;

struct WndClass {
    std::string name;  // as registered
    UINT style = 0;
    WNDPROC proc = nullptr;
    int cls_extra = 0;
    int wnd_extra = 0;
    HINSTANCE inst = nullptr;
    HICON icon = nullptr;
    HICON icon_small = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    ATOM atom = 0;
};

struct Window {
    HWND hwnd = nullptr;
    WndClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exstyle = 0;
    HINSTANCE inst = nullptr;
    LONG_PTR id = 0;  // child id (GWL_ID)
    LONG_PTR userdata = 0;
    std::vector<uint8_t> extra;
    std::map<std::string, HANDLE> props;
    std::string text;
    std::string name;  // what a framework calls the window (scripts find it by this too)
    Window* parent = nullptr;  // children only
    Window* owner = nullptr;   // top-level windows only
    std::vector<Window*> children;  // Z order, top first
    RECT rect{};       // window rectangle: screen for top-level windows, parent client for children
    RECT insets{};     // non-client widths (left, top, right, bottom), fixed until the next size change
    RECT restore{};    // rectangle before minimising
    bool minimized = false;
    HICON icon_big = nullptr;
    HICON icon_small = nullptr;
    // painting
    RECT update{};       // invalid part of the client area (client coordinates), empty when none
    bool erase = false;  // the next BeginPaint erases
    bool nc_dirty = false;
    bool internal_paint = false;
    std::unique_ptr<gdi::Surface> surface;  // top-level windows
    // lifetime
    bool destroying = false;
    bool dead = false;
    bool created = false;  // WM_CREATE passed
    Queue* queue = nullptr;
    HWND last_focus = nullptr;  // top-level windows: focus to give back on activation
    std::unique_ptr<DialogInfo> dlg;
};

// Dialog state (windows of the dialog class).
struct DialogInfo {
    DLGPROC proc = nullptr;
    LONG_PTR msgresult = 0;
    LONG_PTR user = 0;
    HFONT font = nullptr;
    bool own_font = false;
    int base_x = 4;  // dialog base units of the template font (pixels per 4 x 8 DLU)
    int base_y = 8;
    int def_id = IDOK;
    bool has_def_id = false;
    bool ended = false;
    INT_PTR result = 0;
    bool modal = false;
    HWND focus_save = nullptr;
};

// One thread's messages.
struct SentMessage {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT result = 0;
    bool done = false;
};

struct InputEvent {
    UINT msg;         // WM_LBUTTONDOWN..., WM_KEYDOWN, WM_KEYUP, WM_CHAR (typed text), WM_SYSKEYDOWN...
    WPARAM wp = 0;    // key code or character
    POINT pt{};       // screen point of mouse events
    bool shift = false, ctrl = false, alt = false;
};

struct Queue {
    uint32_t thread_id = 0;
    std::deque<MSG> posted;
    std::deque<InputEvent> input;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quit = false;
    int quit_code = 0;
    int in_send = 0;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    MSG last{};
    std::vector<std::function<void()>> idle_actions;  // test actions run when a loop is idle
    int modal_depth = 0;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT interval;
    uint64_t due;
    TIMERPROC proc;
    Queue* queue;
    bool pending = false;  // a WM_TIMER of it is being delivered
};

// ---- global state; g_mu guards windows, classes, queues and timers ----
extern std::recursive_mutex g_mu;
extern std::condition_variable_any g_cv;
extern std::map<HWND, std::shared_ptr<Window>> g_windows;
extern std::vector<Window*> g_toplevels;  // Z order, top first
extern std::vector<Timer> g_timers;
extern HWND g_foreground;
extern HWND g_focus;
extern HWND g_active;
extern HWND g_capture;
extern POINT g_cursor;
Window* ChildAt(Window* w, POINT screen_pt);
Window* TopAt(POINT screen_pt);

Window* W(HWND hwnd);  // live window or nullptr
Queue* CurrentQueue();
Window* TopLevelOf(Window* w);
bool IsVisibleChain(Window* w);  // visible with every ancestor
bool IsEnabledChain(Window* w);

// geometry (screen coordinates)
RECT WindowRectScreen(Window* w);
RECT ClientRectScreen(Window* w);
RECT ComputeInsets(DWORD style, DWORD exstyle, bool child);
int CaptionHeight();

// screen and clock
int ScreenW();
int ScreenH();
uint64_t Now();

// messages
LRESULT Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
void WakeAll();

// painting
void InvalidateScreenRect(Window* w, RECT rc_client, bool erase, bool children);
void PaintNow(Window* w);  // paint every pending part of w and its children, synchronously
void PaintNonClient(Window* w);
void EnsureSurface(Window* w);
void Present(Window* top);  // after drawing into a top-level surface
void ExposeUnder(Window* w, RECT screen_rc);  // a window left (part of) the screen: repaint what was under it
gdi::Surface ComposeScreen();

// focus / activation
void ActivateTop(Window* top, bool by_click);
void FocusAfterHide(Window* w);

// dialogs
bool IsDialog(Window* w);
LRESULT DialogDefault(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// backends
void BackendInit();
void BackendPresent(Window* top, const RECT* screen_rc);
void BackendWindowChanged(Window* top);  // shown, hidden, moved, resized, Z order
bool BackendPoll(bool wait, int timeout_ms);  // reads host input into the queue; true when something came
bool X11Snapshot(const std::string& host_path);  // the X window's own pixels read back

// A display the composed screen is shown on (the headless build has none).
struct Backend {
    virtual ~Backend() = default;
    virtual void Present(Window* top, const RECT* rc) = 0;
    virtual void Changed(Window* top) = 0;
    virtual bool Poll(bool wait, int timeout_ms) = 0;
};
Backend* MakeX11Backend();  // nullptr when no display can be opened

// idle work (test actions, the script runner); true when something was done
bool RunIdleWork(Queue* q);
bool ScriptActive();
void ScriptInit();

// input
void InputToQueue(Queue* q, const InputEvent& ev);
bool DeliverInput(Queue* q, MSG* out);  // turns the next input event into a message; false when none
extern BYTE g_keys[256];

// creation helper used by dialogs and boxes
void EnsureClassesRegistered();

}  // namespace usr
