/*
 * Backs the UserTest fixture with a window class named Recorder, which logs each message named by
 * MsgName as "text:name" into one shared list that the helpers count and search. SetUp switches to
 * a virtual clock, turns a stalled message loop into a quit with code 99 plus a flag that TearDown
 * checks, registers the class once per process, and clears the log and recorded message boxes.
 * TearDown destroys every window. Only windows from MakeWindow add to the log.
 */
#include "fixture.h"

#include <algorithm>
#include <map>

namespace {
std::vector<std::string> g_log;
bool g_registered = false;

LRESULT CALLBACK RecordProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    const char* n = MsgName(msg);
    if (n) {
        char text[64] = "";
        // Window text is not read during NCCREATE or NCDESTROY; at creation the name comes from
        // the CREATESTRUCT instead, and NCDESTROY logs an empty name such as ":NCDESTROY".
        if (msg != WM_NCCREATE && msg != WM_NCDESTROY) GetWindowTextA(hwnd, text, sizeof text);
        if (msg == WM_NCCREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
            snprintf(text, sizeof text, "%s", cs->lpszName ? cs->lpszName : "");
        }
        g_log.push_back(std::string(text) + ":" + n);
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}
}  // namespace

const char* MsgName(UINT msg) {
    static const std::map<UINT, const char*> names = {
        {WM_NCCREATE, "NCCREATE"}, {WM_CREATE, "CREATE"}, {WM_SIZE, "SIZE"}, {WM_MOVE, "MOVE"},
        {WM_SHOWWINDOW, "SHOWWINDOW"}, {WM_ACTIVATE, "ACTIVATE"}, {WM_NCACTIVATE, "NCACTIVATE"},
        {WM_SETFOCUS, "SETFOCUS"}, {WM_KILLFOCUS, "KILLFOCUS"}, {WM_DESTROY, "DESTROY"}, {WM_NCDESTROY, "NCDESTROY"},
        {WM_PAINT, "PAINT"}, {WM_TIMER, "TIMER"}, {WM_USER + 1, "USER1"}, {WM_USER + 2, "USER2"},
        {WM_LBUTTONDOWN, "LBUTTONDOWN"}, {WM_LBUTTONUP, "LBUTTONUP"}, {WM_CLOSE, "CLOSE"}, {WM_ENABLE, "ENABLE"},
        {WM_CHAR, "CHAR"}, {WM_KEYDOWN, "KEYDOWN"}, {WM_MOUSEMOVE, "MOUSEMOVE"}};
    auto it = names.find(msg);
    // Unlisted messages give null, and RecordProc then skips logging them.
    return it == names.end() ? nullptr : it->second;
}

void UserTest::SetUp() {
    ut::UseVirtualClock(true);
    // A stall ends the loop with quit code 99 and sets stalled_, so the test fails in TearDown
    // instead of hanging.
    ut::SetStallHandler([this] {
        stalled_ = true;
        PostQuitMessage(99);
    });
    // The class stays registered across tests, so this flag makes registration happen once per
    // process.
    if (!g_registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecordProc;
        wc.lpszClassName = "Recorder";
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        RegisterClassA(&wc);
        g_registered = true;
    }
    g_log.clear();
    ut::ClearMessageBoxes();
}

void UserTest::TearDown() {
    ut::DestroyAllWindows();
    EXPECT_FALSE(stalled_) << "a message loop waited for something that never came";
}

std::vector<std::string>& UserTest::Log() { return g_log; }

HWND UserTest::MakeWindow(const char* text, DWORD style, HWND parent, DWORD ex, int x, int y, int w, int h, int id) {
    return CreateWindowExA(ex, "Recorder", text, style, x, y, w, h, parent, (HMENU)(intptr_t)id, nullptr, nullptr);
}

int UserTest::Count(const std::string& e) {
    int n = 0;
    for (auto& s : g_log) n += s == e;
    return n;
}

int UserTest::IndexOf(const std::string& e, int from) {
    for (size_t i = size_t(from); i < g_log.size(); ++i)
        if (g_log[i] == e) return int(i);
    return -1;
}

long UserTest::ZPos(HWND top) {
    auto order = ut::TopLevelWindows();
    // A window missing from the order gives order.size(), one past the last index.
    return std::find(order.begin(), order.end(), top) - order.begin();
}
