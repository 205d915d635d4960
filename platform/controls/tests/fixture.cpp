// The test window and input helpers of the controls' tests.
#include "fixture.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "gdi_surface.h"

namespace {

std::vector<Notice> g_notices;
std::vector<UINT> g_requests;
struct Answer {
    HBRUSH brush;
    COLORREF text, bk;
};
std::map<UINT, Answer> g_answers;

// Each message from a child control lands here. WM_COMMAND notices are queued in arrival order for
// TakeNotices. Colour requests are logged for TakeColourRequests, then answered from g_answers
// when the test has set one.
LRESULT CALLBACK TestParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND:
        g_notices.push_back({int(LOWORD(wp)), int(HIWORD(wp))});
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
        g_requests.push_back(msg);
        auto it = g_answers.find(msg);
        if (it == g_answers.end()) return 0;  // the control's own colours
        // For WM_CTLCOLOR* messages the wParam carries the control's device context. Setting its
        // colours here is what makes the control draw with the test's colours.
        HDC dc = reinterpret_cast<HDC>(wp);
        SetTextColor(dc, it->second.text);
        SetBkColor(dc, it->second.bk);
        return reinterpret_cast<LRESULT>(it->second.brush);
    }
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

std::vector<int> g_commands;
std::vector<HWND> g_dialogs;

// Returning TRUE for WM_INITDIALOG lets the dialog manager set the initial focus. Only BN_CLICKED
// commands are recorded, so other notifications from the dialog's controls leave g_commands alone.
INT_PTR CALLBACK RecordingDialog(HWND, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
        g_commands.push_back(LOWORD(wp));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

COLORREF Sys(int index) { return GetSysColor(index); }

// The controls' classes are registered on every call, but the parent class only once per process.
// All three recorders are emptied so no test sees another's leftovers.
void ControlsTest::SetUp() {
    controls_register_classes();
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = TestParentProc;
        // COLOR_3DFACE + 1 is the usual way of naming a system-colour background brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
        wc.lpszClassName = "ControlsTestParent";
        RegisterClassA(&wc);
        registered = true;
    }
    g_notices.clear();
    g_requests.clear();
    g_answers.clear();
    controls::ClearClipboard();
    parent = CreateWindowExA(0, "ControlsTestParent", "controls", WS_POPUP | WS_VISIBLE, 0, 0, 480, 320, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
}

// Dialogs and the parent are destroyed before the brushes are deleted, so no control is left
// asking for a brush that is gone.
void ControlsTest::TearDown() {
    for (HWND d : g_dialogs) DestroyWindow(d);
    g_dialogs.clear();
    if (parent) DestroyWindow(parent);
    for (auto& a : g_answers) DeleteObject(a.second.brush);
    g_answers.clear();
}

HWND ControlsTest::Make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id, DWORD ex) {
    // For a child window the menu slot carries the control id, which comes back as LOWORD(wParam)
    // in its WM_COMMAND notices.
    HWND c = CreateWindowExA(ex, cls, text, style, x, y, w, h, parent, reinterpret_cast<HMENU>(intptr_t(id)), nullptr,
                             nullptr);
    EXPECT_NE(c, nullptr) << cls;
    // Painting at once means Pixel and CountColour see the drawn control without a Pump.
    if (c) UpdateWindow(c);
    return c;
}

HWND ControlsTest::MakeDialog(const std::string& script) {
    // Commands are cleared before creation so DialogCommands reports only clicks made in this
    // dialog.
    g_commands.clear();
    HWND d = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(script.c_str()), nullptr,
                                        RecordingDialog, 0);
    if (d) g_dialogs.push_back(d);
    Pump();
    return d;
}

std::vector<int> ControlsTest::DialogCommands() {
    // Pumping first delivers queued notifications before the list is taken. The swap leaves the
    // recorder empty, so each call returns only what came since the last one.
    Pump();
    std::vector<int> c;
    c.swap(g_commands);
    return c;
}

std::vector<Notice> ControlsTest::TakeNotices() {
    Pump();
    std::vector<Notice> n;
    n.swap(g_notices);
    return n;
}

void ControlsTest::AnswerColour(UINT msg, COLORREF brush, COLORREF text) {
    // The text background is set to the brush colour. For example, AnswerColour(WM_CTLCOLORSTATIC,
    // RGB(255,0,0), RGB(0,0,255)) gives blue text on red behind it.
    g_answers[msg] = Answer{CreateSolidBrush(brush), text, brush};
}

std::vector<UINT> ControlsTest::TakeColourRequests() {
    // Unlike TakeNotices this does not pump, so only requests already delivered are returned.
    std::vector<UINT> r;
    r.swap(g_requests);
    return r;
}

// ---- input ----
// Clicks, keys and typing go through the window system's input path (queued, then delivered by the
// message loop). A press held while the mouse moves has no hook of its own: those are sent to the
// window under the mouse (or the one that captured it) directly.

void ControlsTest::Click(HWND w, int x, int y) {
    POINT pt{x, y};
    // The test hook takes screen coordinates, so the client point is converted first; Pump then
    // delivers the queued click.
    ClientToScreen(w, &pt);
    user_testing::ClickAt(pt);
    Pump();
}

void ControlsTest::PressMouse(HWND w, int x, int y) {
    // The message is sent straight to w and nothing is pumped, so the press is handled before this
    // returns.
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}

namespace {
// The window that gets mouse messages for a point of w, and the point in its client coordinates.
HWND MouseTarget(HWND w, POINT& pt) {
    // A window holding the mouse capture gets the messages, whatever lies under the point. Its
    // point is found by going through screen coordinates; when no capture is held, w gets the
    // point unchanged.
    HWND target = GetCapture() ? GetCapture() : w;
    if (target != w) {
        ClientToScreen(w, &pt);
        ScreenToClient(target, &pt);
    }
    return target;
}
}  // namespace

void ControlsTest::MoveMouse(HWND w, int x, int y) {
    POINT pt{x, y};
    HWND target = MouseTarget(w, pt);
    // MK_LBUTTON marks the button as still held during the move.
    SendMessageA(target, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
}

void ControlsTest::ReleaseMouse(HWND w, int x, int y) {
    POINT pt{x, y};
    HWND target = MouseTarget(w, pt);
    SendMessageA(target, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}

void ControlsTest::Key(HWND w, int vk) {
    // Keys reach the focused window, so focus is moved to w first when it lies elsewhere.
    if (GetFocus() != w) SetFocus(w);
    user_testing::PressKey(UINT(vk));
    Pump();
}

void ControlsTest::KeyWith(HWND w, int modifier_vk, int vk) {
    if (GetFocus() != w) SetFocus(w);
    // Only one modifier can be given; any other value presses none.
    user_testing::PressKey(UINT(vk), modifier_vk == VK_SHIFT, modifier_vk == VK_CONTROL, modifier_vk == VK_MENU);
    Pump();
}

void ControlsTest::Type(HWND w, const std::string& cp936) {
    if (GetFocus() != w) SetFocus(w);
    user_testing::TypeText(cp936);
    Pump();
}

void ControlsTest::Pump() { user_testing::PumpUntilIdle(); }

// ---- looking ----

COLORREF ControlsTest::Pixel(HWND w, int x, int y) {
    // Reads what is on the window's surface now, not what a later repaint would draw.
    HDC dc = GetDC(w);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(w, dc);
    return c;
}

int ControlsTest::CountColour(HWND w, const RECT& r, COLORREF c) {
    HDC dc = GetDC(w);
    int n = 0;
    // The rectangle is half-open, so RECT{4,3,71,4} scans 67 pixels of one row.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (GetPixel(dc, x, y) == c) ++n;
    ReleaseDC(w, dc);
    return n;
}

RECT ControlsTest::InkBox(HWND w, COLORREF bg) {
    RECT rc;
    GetClientRect(w, &rc);
    HDC dc = GetDC(w);
    // The box starts inverted, so the first differing pixel sets all four edges. Right and bottom
    // are exclusive: a lone pixel at (5,2) gives {5,2,6,3}.
    RECT box{rc.right, rc.bottom, 0, 0};
    for (int y = 0; y < rc.bottom; ++y)
        for (int x = 0; x < rc.right; ++x)
            if (GetPixel(dc, x, y) != bg) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    ReleaseDC(w, dc);
    // A right edge still at 0 means no pixel differed, and the result is the empty rect.
    if (box.right == 0) box = RECT{0, 0, 0, 0};
    return box;
}

void ControlsTest::Snapshot(HWND w, const std::string& name) {
    const char* dir = std::getenv("CONTROLS_SNAPSHOTS");
    // Snapshots are taken only when CONTROLS_SNAPSHOTS names a directory.
    if (!dir || !*dir) return;
    // Pending paints are handled before the image is saved.
    Pump();
    user_testing::SaveWindowPng(w, std::string(dir) + "/" + name + ".png");
}

std::string ControlsTest::Text(HWND w) {
    int n = GetWindowTextLengthA(w);
    // One extra byte holds the terminating null. A negative length is treated as zero.
    std::string s(size_t(std::max(n, 0)) + 1, '\0');
    int got = GetWindowTextA(w, s.data(), n + 1);
    // The string is cut to the count actually copied, since it may be shorter than the length
    // asked for.
    s.resize(size_t(std::max(got, 0)));
    return s;
}
