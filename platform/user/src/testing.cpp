// Test and automation hooks, and the script runner (WIN_SCRIPT).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <strings.h>

#include "cp936.h"
#include "internal.h"
#include "user_testing.h"

namespace usr {

// Recorded message boxes, returned by MessageBoxes, scanned by expect-box and emptied by
// ClearMessageBoxes.
std::vector<user_testing::BoxRecord> g_boxes;

namespace {

// Removes mnemonic ampersands: the character after '&' is kept as is, so "&&" becomes "&" and
// "Save &As" becomes "Save As". A CP936 lead byte takes its trail byte along, so a trail byte that
// equals '&' is not treated as a marker. A lone '&' at the end is kept.
std::string StripAmp(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            r += s[++i];
            continue;
        }
        r += s[i];
        if (IsCp936Lead((unsigned char)s[i]) && i + 1 < s.size()) r += s[++i];
    }
    return r;
}

// Depth-first, parent before children; the first match wins. The root itself is not tested, and
// dead windows are skipped together with their subtrees.
HWND FindIn(Window* w, const std::function<bool(Window*)>& pred) {
    for (Window* c : w->children) {
        if (c->dead) continue;
        if (pred(c)) return c->hwnd;
        if (HWND h = FindIn(c, pred)) return h;
    }
    return nullptr;
}

// Base 0 accepts "0x10" as 16 and "010" as 8. Empty text and any trailing character fail, so "12 "
// is rejected. The long value is cut to int.
bool ParseInt(const std::string& s, int* v) {
    if (s.empty()) return false;
    char* end = nullptr;
    long x = strtol(s.c_str(), &end, 0);
    if (*end) return false;
    *v = int(x);
    return true;
}

// ---- the script ----
struct Script {
    std::vector<std::string> lines;  // UTF-8
    size_t next = 0;
    int line_no = 0;
    std::string error;
    bool loaded = false;
    uint64_t wait_start = 0;
    bool waiting = false;
};
Script g_script;
// Ensures the WIN_SCRIPT variable is consulted at most once.
bool g_script_checked = false;

// Ends the process with status 2, so callers can rely on a failed check not continuing.
void ScriptFail(const std::string& why) {
    g_script.error = "script line " + std::to_string(g_script.line_no) + ": " + why;
    fprintf(stderr, "%s\n", g_script.error.c_str());
    fflush(stderr);
    std::exit(2);
}

// Takes the next word off the front of `rest`. Quoted words may contain blanks and end at the next
// quote or at end of line. For `  "OK now" x` it returns `OK now` and leaves ` x`. Only spaces and
// tabs separate words.
std::string Word(std::string& rest) {
    size_t i = rest.find_first_not_of(" \t");
    if (i == std::string::npos) {
        rest.clear();
        return "";
    }
    rest.erase(0, i);
    std::string w;
    if (rest[0] == '"') {
        size_t e = rest.find('"', 1);
        w = rest.substr(1, e == std::string::npos ? std::string::npos : e - 1);
        rest.erase(0, e == std::string::npos ? rest.size() : e + 1);
        return w;
    }
    size_t e = rest.find_first_of(" \t");
    w = rest.substr(0, e);
    rest.erase(0, e == std::string::npos ? rest.size() : e);
    return w;
}

// Also drops one pair of surrounding quotes, so `"a b"` becomes `a b`.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    std::string r = s.substr(a, b - a + 1);
    if (r.size() >= 2 && r.front() == '"' && r.back() == '"') r = r.substr(1, r.size() - 2);
    return r;
}

// The active modal window is searched first, so its control wins over a same-named control
// elsewhere. Visible top-levels are tried after it in list order.
HWND FindAnywhere(const std::string& name) {
    if (HWND m = user_testing::ActiveModal())
        if (HWND h = user_testing::FindByName(m, name)) return h;
    for (HWND t : user_testing::TopLevelWindows())
        if (HWND h = user_testing::FindByName(t, name)) return h;
    return nullptr;
}

// One step; false when the script waits (or has ended).
bool ScriptStep() {
    while (g_script.next < g_script.lines.size()) {
        std::string line = g_script.lines[g_script.next];
        g_script.line_no = int(g_script.next + 1);
        std::string rest = line;
        std::string cmd = Word(rest);
        // Blank and '#' lines are skipped inside the loop without ending the step.
        if (cmd.empty() || cmd[0] == '#') {
            ++g_script.next;
            continue;
        }
        std::string arg = Trim(rest);
        // Window text is compared in CP936, while `arg` stays UTF-8 for error messages.
        std::string arg936 = utf8_to_cp936(arg);
        // wait and wait-gone stay on the same line until the window's presence matches. The 600000
        // limit on Now() differences is the one reported as 600 s.
        if (cmd == "wait" || cmd == "wait-gone") {
            bool present = user_testing::FindTopLevel(arg936) != nullptr;
            if (present == (cmd == "wait")) {
                g_script.waiting = false;
                ++g_script.next;
                return true;
            }
            if (!g_script.waiting) {
                g_script.waiting = true;
                g_script.wait_start = Now();
            } else if (Now() - g_script.wait_start > 600000) {
                ScriptFail(cmd + " " + arg + ": not within 600 s");
            }
            // False lets other work run; the same line is retried on a later idle pass.
            return false;
        }
        // The line counts as done before its command runs. Each command is one step, so the input
        // it queues is handled before the next line.
        ++g_script.next;
        if (cmd == "click") {
            HWND h = FindAnywhere(arg936);
            if (!h) ScriptFail("click " + arg + ": no such control");
            user_testing::Click(h);
        } else if (cmd == "hover") {
            HWND h = FindAnywhere(arg936);
            RECT r{};
            if (!h || !GetWindowRect(h, &r)) ScriptFail("hover " + arg + ": no such control");
            // The pointer goes to the centre of the control's window rectangle.
            user_testing::MoveMouse(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        } else if (cmd == "close") {
            HWND h = user_testing::FindTopLevel(arg936);
            if (!h) ScriptFail("close " + arg + ": no such window");
            user_testing::ClickClose(h);
        } else if (cmd == "type") {
            // The raw remainder is typed, not the trimmed argument, so quotes and trailing blanks
            // are typed too; only leading blanks are dropped. `type  "hi" ` types `"hi" `.
            user_testing::TypeText(utf8_to_cp936(rest.empty() ? "" : rest.substr(rest.find_first_not_of(" \t") == std::string::npos ? rest.size() : rest.find_first_not_of(" \t"))));
        } else if (cmd == "key") {
            if (!user_testing::PressKeyName(arg)) ScriptFail("key " + arg + ": unknown key");
        } else if (cmd == "answer") {
            if (!user_testing::Answer(arg936)) ScriptFail("answer " + arg + ": no such button in the front window");
        } else if (cmd == "timer") {
            int ms = 0;
            // Negative or non-numeric values fail instead of moving the clock.
            if (!ParseInt(arg, &ms) || ms < 0) ScriptFail("timer " + arg + ": a number of milliseconds was expected");
            user_testing::AdvanceClock(uint32_t(ms));
        } else if (cmd == "snapshot") {
            // The first word is "screen" or a top-level caption, which may be quoted; the rest is
            // the output path.
            std::string r2 = arg;
            std::string which = Word(r2);
            std::string path = Trim(r2);
            bool ok;
            if (which == "screen") {
                ok = user_testing::SaveScreenPng(path);
            } else {
                HWND h = user_testing::FindTopLevel(utf8_to_cp936(which));
                if (!h) ScriptFail("snapshot " + which + ": no such window");
                ok = user_testing::SaveWindowPng(h, path);
            }
            if (!ok) ScriptFail("snapshot: cannot write " + path);
        } else if (cmd == "snapshot-display") {
            if (!X11Snapshot(arg)) ScriptFail("snapshot-display: no X11 display, or cannot write " + arg);
        } else if (cmd == "expect-text") {
            std::string r2 = arg;
            std::string name = Word(r2);
            std::string want = Trim(r2);
            // The name is first looked up as a control anywhere, then as a top-level caption. The
            // text must match exactly, compared in UTF-8.
            HWND h = FindAnywhere(utf8_to_cp936(name));
            if (!h) h = user_testing::FindTopLevel(utf8_to_cp936(name));
            if (!h) ScriptFail("expect-text " + name + ": no such window");
            std::string got = cp936_to_utf8(user_testing::Text(h));
            if (got != want) ScriptFail("expect-text " + name + ": \"" + got + "\" is not \"" + want + "\"");
        } else if (cmd == "expect-box") {
            const auto& boxes = user_testing::MessageBoxes();
            bool found = false;
            // Any recorded box with exactly this text counts, including boxes shown much earlier,
            // since records accumulate until cleared.
            for (const auto& b : boxes)
                if (b.text == arg936) found = true;
            if (!found) ScriptFail("expect-box " + arg + ": no such message box was shown");
        } else if (cmd == "exit") {
            int code = 0;
            // A missing or non-numeric argument leaves the exit code at 0.
            ParseInt(arg, &code);
            fflush(stdout);
            std::exit(code);
        } else {
            ScriptFail("unknown command '" + cmd + "'");
        }
        return true;
    }
    return false;
}

}  // namespace

// A line that is still waiting counts as remaining.
bool ScriptActive() { return g_script.loaded && g_script.next < g_script.lines.size(); }

void ScriptInit() {
    if (g_script_checked) return;
    // LoadScript also sets this flag, so a script loaded directly before the first idle pass is
    // not replaced by WIN_SCRIPT.
    g_script_checked = true;
    if (const char* p = getenv("WIN_SCRIPT")) {
        if (!user_testing::LoadScript(p)) {
            fprintf(stderr, "WIN_SCRIPT: cannot read %s\n", p);
            std::exit(2);
        }
    }
}

// Queued idle actions run first, one per call, oldest first. A script step runs only when none are
// queued. The result tells whether any work was done.
bool RunIdleWork(Queue* q) {
    ScriptInit();
    if (!q->idle_actions.empty()) {
        auto a = std::move(q->idle_actions.front());
        q->idle_actions.erase(q->idle_actions.begin());
        a();
        return true;
    }
    if (ScriptActive()) return ScriptStep();
    return false;
}

}  // namespace usr

using namespace usr;

namespace user_testing {

// Dispatches at most `max` messages and returns how many were taken. WM_QUIT is posted again so
// that an outer loop still sees it.
int PumpUntilIdle(int max) {
    int n = 0;
    MSG m;
    while (n < max && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        ++n;
        if (m.message == WM_QUIT) {
            PostQuitMessage(int(m.wParam));
            break;
        }
        HWND top = m.hwnd ? GetAncestor(m.hwnd, GA_ROOT) : nullptr;
        Window* tw = top ? W(top) : nullptr;
        // Messages for windows whose root is a dialog go through IsDialogMessageA first, so Tab,
        // Enter and Esc behave as in a dialog.
        if (tw && tw->dlg && IsDialogMessageA(top, &m)) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return n;
}

// WakeAll lets a loop that is blocked waiting for messages notice the new action.
void WhenIdle(std::function<void()> action) {
    Queue* q = CurrentQueue();
    q->idle_actions.push_back(std::move(action));
    WakeAll();
}

size_t PendingActions() { return CurrentQueue()->idle_actions.size(); }

std::vector<HWND> TopLevelWindows(bool all) {
    // The list is copied under `g_mu`. `all` includes hidden windows.
    std::lock_guard<std::recursive_mutex> g(g_mu);
    std::vector<HWND> r;
    for (Window* t : g_toplevels)
        if (!t->dead && (all || (t->style & WS_VISIBLE))) r.push_back(t->hwnd);
    return r;
}

// Pending messages are removed and discarded without being dispatched.
void DrainMessages() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

void DestroyAllWindows() {
    // Hidden windows are destroyed too, then the messages the destruction left behind are
    // discarded.
    for (HWND h : TopLevelWindows(true)) DestroyWindow(h);
    DrainMessages();
}

// Only visible top-levels match, by exact CP936 caption; the first in list order wins.
HWND FindTopLevel(const std::string& caption) {
    std::lock_guard<std::recursive_mutex> g(g_mu);
    for (Window* t : g_toplevels)
        if (!t->dead && (t->style & WS_VISIBLE) && t->text == caption) return t->hwnd;
    return nullptr;
}

// Picks the first top-level in list order that is visible, enabled and not a tool window.
HWND ActiveModal() {
    std::lock_guard<std::recursive_mutex> g(g_mu);
    for (Window* t : g_toplevels)
        if (!t->dead && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) && !(t->exstyle & WS_EX_TOOLWINDOW))
            return t->hwnd;
    return nullptr;
}

HWND FindControl(HWND parent, int id) {
    Window* w = W(parent);
    if (!w) return nullptr;
    return FindIn(w, [id](Window* c) { return int(c->id) == id; });
}

HWND FindControlByText(HWND parent, const std::string& text) {
    Window* w = W(parent);
    if (!w) return nullptr;
    // "&OK" and "OK" match each other, because both the wanted text and each control's text are
    // compared with mnemonics removed.
    std::string want = StripAmp(text);
    // visible controls first, so a hidden one of the same text does not hide the shown one
    HWND h = FindIn(w, [&](Window* c) { return IsVisibleChain(c) && (c->text == text || StripAmp(c->text) == want); });
    if (h) return h;
    return FindIn(w, [&](Window* c) { return c->text == text || StripAmp(c->text) == want; });
}

HWND FindByName(HWND top, const std::string& name) {
    int id;
    // A numeric name is a control id, and a visible control is preferred over a hidden one. Other
    // names try control text first, then names set by SetWindowName: the top window itself, then
    // visible descendants, then any descendant. An empty name never matches a set name.
    if (ParseInt(name, &id)) {
        Window* w = W(top);
        if (!w) return nullptr;
        HWND h = FindIn(w, [id](Window* c) { return int(c->id) == id && IsVisibleChain(c); });
        return h ? h : FindControl(top, id);
    }
    if (HWND h = FindControlByText(top, name)) return h;
    Window* w = W(top);
    if (!w || name.empty()) return nullptr;
    if (w->name == name) return top;
    HWND h = FindIn(w, [&](Window* c) { return IsVisibleChain(c) && c->name == name; });
    return h ? h : FindIn(w, [&](Window* c) { return c->name == name; });
}

void SetWindowName(HWND hwnd, const std::string& name) {
    if (Window* w = W(hwnd)) w->name = name;
}

std::string WindowName(HWND hwnd) {
    Window* w = W(hwnd);
    return w ? w->name : std::string();
}

std::string Text(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    // One extra byte for the terminator. The string is then cut to the count actually copied, with
    // a negative count treated as 0.
    std::string s(size_t(n) + 1, '\0');
    int got = GetWindowTextA(hwnd, s.data(), n + 1);
    s.resize(size_t(std::max(0, got)));
    return s;
}

std::string ClassName(HWND hwnd) {
    char buf[256];
    // Class names longer than the buffer come back truncated.
    int n = GetClassNameA(hwnd, buf, sizeof buf);
    return std::string(buf, size_t(n));
}

void ClickAt(POINT pt) {
    Queue* q = CurrentQueue();
    // Input goes to the queue of the top-level window under the point, or to the current thread's
    // queue when there is none.
    if (Window* t = TopAt(pt)) q = t->queue;
    InputEvent down{WM_LBUTTONDOWN, 0, pt};
    InputEvent up{WM_LBUTTONUP, 0, pt};
    InputToQueue(q, down);
    InputToQueue(q, up);
}

void MoveMouse(POINT pt) {
    Queue* q = CurrentQueue();
    if (Window* t = TopAt(pt)) q = t->queue;
    InputToQueue(q, InputEvent{WM_MOUSEMOVE, 0, pt});
}

bool Click(HWND hwnd) {
    RECT r;
    if (!GetWindowRect(hwnd, &r)) return false;
    POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // A window whose centre lies off the screen gets no input and the call returns false.
    if (c.x < 0 || c.y < 0 || c.x >= GetSystemMetrics(SM_CXSCREEN) || c.y >= GetSystemMetrics(SM_CYSCREEN)) return false;
    ClickAt(c);
    return true;
}

bool ClickClose(HWND top) {
    Window* w = W(top);
    if (!w || w->parent || !(w->style & WS_SYSMENU) || (w->style & WS_CAPTION) != WS_CAPTION) return false;
    RECT r = WindowRectScreen(w);
    // The target is 9 pixels inside the frame's right inset, half a caption height above the top
    // of the client inset, which is the middle of the caption bar.
    ClickAt(POINT{r.right - w->insets.right - 9, r.top + w->insets.top - CaptionHeight() / 2});
    return true;
}

void TypeText(const std::string& text) {
    Queue* q = CurrentQueue();
    // Each byte becomes its own WM_CHAR, so a two-byte CP936 character arrives as two messages.
    for (unsigned char c : text) InputToQueue(q, InputEvent{WM_CHAR, WPARAM(c)});
}

void PressKey(UINT vk, bool shift, bool ctrl, bool alt) {
    Queue* q = CurrentQueue();
    InputEvent d{WM_KEYDOWN, vk, {}, shift, ctrl, alt};
    InputEvent u{WM_KEYUP, vk, {}, shift, ctrl, alt};
    InputToQueue(q, d);
    InputToQueue(q, u);
}

bool PressKeyName(const std::string& name0) {
    std::string name = name0;
    bool shift = false, ctrl = false, alt = false;
    // Modifier prefixes may come in any order and any case, as in "ctrl+Shift+F5".
    for (;;) {
        if (strncasecmp(name.c_str(), "Shift+", 6) == 0) shift = true, name.erase(0, 6);
        else if (strncasecmp(name.c_str(), "Ctrl+", 5) == 0) ctrl = true, name.erase(0, 5);
        else if (strncasecmp(name.c_str(), "Alt+", 4) == 0) alt = true, name.erase(0, 4);
        else break;
    }
    static const struct {
        const char* n;
        UINT vk;
    } keys[] = {{"Enter", VK_RETURN}, {"Return", VK_RETURN}, {"Esc", VK_ESCAPE}, {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},
                {"Space", VK_SPACE}, {"Up", VK_UP}, {"Down", VK_DOWN}, {"Left", VK_LEFT}, {"Right", VK_RIGHT},
                {"Home", VK_HOME}, {"End", VK_END}, {"Delete", VK_DELETE}, {"Del", VK_DELETE}, {"Backspace", VK_BACK},
                {"PageUp", VK_PRIOR}, {"PageDown", VK_NEXT}, {"Insert", VK_INSERT}};
    UINT vk = 0;
    for (auto& k : keys)
        if (strcasecmp(k.n, name.c_str()) == 0) vk = k.vk;
    // F1 to F12 are recognised. "F13" maps to nothing and fails. A bare "F" falls through to the
    // single-character rule.
    if (!vk && (name[0] == 'F' || name[0] == 'f') && name.size() >= 2) {
        int n = atoi(name.c_str() + 1);
        if (n >= 1 && n <= 12) vk = UINT(VK_F1 + n - 1);
    }
    // A single letter or digit maps to its upper-case code, so "Ctrl+s" presses Ctrl with 'S'.
    if (!vk && name.size() == 1 && isalnum((unsigned char)name[0])) vk = UINT(toupper((unsigned char)name[0]));
    if (!vk) return false;
    PressKey(vk, shift, ctrl, alt);
    return true;
}

// Follows FindByName's rules inside ActiveModal. Returns false when there is no modal window, no
// match, or the match's centre is off the screen.
bool Answer(const std::string& what) {
    HWND top = ActiveModal();
    if (!top) return false;
    HWND b = FindByName(top, what);
    if (!b) return false;
    return Click(b);
}

const std::vector<BoxRecord>& MessageBoxes() { return g_boxes; }
void ClearMessageBoxes() { g_boxes.clear(); }

gdi::Surface WindowImage(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w) return gdi::Surface();
    Window* top = TopLevelOf(w);
    gdi::Surface s;
    // A top-level without a surface leaves `s` default. The crop below then copies nothing and
    // leaves `part` at its default pixels.
    if (top->surface) s = *top->surface;
    if (top == w) return s;
    RECT r = WindowRectScreen(w);
    // The window's rectangle is moved into the top-level's coordinates. Pixels falling outside the
    // top-level's surface stay at their default in `part`.
    OffsetRect(&r, -top->rect.left, -top->rect.top);
    gdi::Surface part(r.right - r.left, r.bottom - r.top);
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x) {
            int sx = r.left + x, sy = r.top + y;
            if (sx >= 0 && sy >= 0 && sx < s.width && sy < s.height) part.at(x, y) = s.at(sx, sy);
        }
    return part;
}

gdi::Surface ScreenImage() { return ComposeScreen(); }

bool SaveWindowPng(HWND hwnd, const std::string& path) {
    gdi::Surface s = WindowImage(hwnd);
    // A zero width means there is no image to save.
    if (s.width == 0) return false;
    return gdi::SavePng(s, path);
}

bool SaveScreenPng(const std::string& path) { return gdi::SavePng(ComposeScreen(), path); }

bool LoadScript(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    // Loading replaces any earlier script and its position. The '\r' strip below lets CRLF files
    // work.
    g_script = Script{};
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        g_script.lines.push_back(line);
    }
    g_script.loaded = true;
    g_script_checked = true;
    // A script runs on the virtual clock unless the caller asks for real time.
    const char* clock = getenv("WIN_CLOCK");
    // The clock is virtual unless WIN_CLOCK is exactly "real".
    UseVirtualClock(!(clock && strcmp(clock, "real") == 0));
    // On a stall, a script with lines left fails; a finished script ends the message loop with 0.
    SetStallHandler([] {
        if (ScriptActive()) ScriptFail("nothing more happens while the script waits");
        PostQuitMessage(0);
    });
    return true;
}

// The 1-based line last looked at, including skipped comment lines.
int ScriptLine() { return g_script.line_no; }
std::string ScriptError() { return g_script.error; }

}  // namespace user_testing
