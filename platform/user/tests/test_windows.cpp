// Windows, messages, Z order, painting, timers and input.
#include "fixture.h"

#include <algorithm>
#include <functional>

class WindowTest : public UserTest {};

// A window class whose windows paint their whole client area in one colour: red for a child, blue
// for a top-level window.
const char* ColourBoxClass() {
    struct P {
        static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
            if (m == WM_PAINT) {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(h, &ps);
                HBRUSH brush = CreateSolidBrush(GetParent(h) ? RGB(255, 0, 0) : RGB(0, 0, 255));
                RECT rc;
                GetClientRect(h, &rc);
                FillRect(dc, &rc, brush);
                DeleteObject(brush);
                EndPaint(h, &ps);
                return 0;
            }
            return DefWindowProcA(h, m, wp, lp);
        }
    };
    static const bool registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = P::Proc;
        wc.lpszClassName = "ColourBox";
        return RegisterClassA(&wc) != 0;
    }();
    return registered ? "ColourBox" : nullptr;
}

TEST_F(WindowTest, CreateShowDestroySendTheDocumentedSequence) {
    HWND top = MakeWindow("top", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    HWND kid = MakeWindow("kid", WS_CHILD | WS_VISIBLE, top, 0, 5, 5, 50, 20, 7);
    ASSERT_TRUE(top && kid);
    std::vector<std::string> want = {"top:NCCREATE", "top:CREATE", "top:SIZE", "top:MOVE", "top:SHOWWINDOW",
                                     "top:NCACTIVATE", "top:ACTIVATE", "top:SETFOCUS", "kid:NCCREATE", "kid:CREATE"};
    int at = 0;
    for (auto& w : want) {
        int i = IndexOf(w, at);
        ASSERT_GE(i, 0) << w << " missing or out of order";
        at = i;
    }
    EXPECT_EQ(GetDlgItem(top, 7), kid);
    EXPECT_EQ(GetParent(kid), top);
    Log().clear();
    ASSERT_TRUE(DestroyWindow(top));
    // WM_DESTROY goes to the parent first, WM_NCDESTROY to the child first
    EXPECT_LT(IndexOf("top:DESTROY"), IndexOf("kid:DESTROY"));
    EXPECT_LT(IndexOf(":NCDESTROY"), int(Log().size()));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(kid));
    // a message to a destroyed window is harmless
    EXPECT_EQ(SendMessageA(kid, WM_SETTEXT, 0, (LPARAM) "x"), 0);
    EXPECT_FALSE(PostMessageA(top, WM_USER + 1, 0, 0));
}

TEST_F(WindowTest, PostedMessagesComeAfterTheSentOneAndBeforePaintAndTimers) {
    HWND w = MakeWindow("w", WS_POPUP | WS_VISIBLE);
    ut::PumpUntilIdle();
    Log().clear();
    SetTimer(w, 1, 10, nullptr);
    ut::AdvanceClock(10);
    InvalidateRect(w, nullptr, TRUE);
    PostMessageA(w, WM_USER + 1, 0, 0);
    SendMessageA(w, WM_USER + 2, 0, 0);  // synchronous: at once
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "w:USER2");
    ut::PumpUntilIdle();
    std::vector<std::string> got(Log().begin(), Log().end());
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[1], "w:USER1");
    EXPECT_LT(IndexOf("w:PAINT"), IndexOf("w:TIMER"));
    EXPECT_EQ(Count("w:PAINT"), 1);  // the paint validated the window
}

TEST_F(WindowTest, TheProgramsTicksAndPausesFollowTheVirtualClock) {
    HWND w = MakeWindow("w", WS_POPUP);
    ASSERT_EQ(SetTimer(w, 7, 500, nullptr), 7u);
    const DWORD start = GetTickCount();
    EXPECT_EQ(start, DWORD(ut::ClockNow()));
    ut::AdvanceClock(40);
    EXPECT_EQ(GetTickCount() - start, 40u);
    Sleep(460);  // a pause of the program moves the clock, so the timer is due without real waiting
    EXPECT_EQ(GetTickCount() - start, 500u);
    ut::PumpUntilIdle();
    EXPECT_EQ(Count("w:TIMER"), 1);
    ut::UseVirtualClock(false);  // back on the host's clock: ticks move by themselves
    const DWORD real = GetTickCount();
    Sleep(30);
    EXPECT_GE(GetTickCount() - real, 30u);
    ut::UseVirtualClock(true);
}

TEST_F(WindowTest, TimersFollowTheClockWithoutQueuingMissedTicks) {
    HWND w = MakeWindow("w", WS_POPUP);
    ASSERT_EQ(SetTimer(w, 5, 100, nullptr), 5u);
    ut::AdvanceClock(99);
    ut::PumpUntilIdle();
    EXPECT_EQ(Count("w:TIMER"), 0);
    ut::AdvanceClock(1000);  // ten periods pass while nobody pumps
    ut::PumpUntilIdle();
    EXPECT_EQ(Count("w:TIMER"), 1);
    ut::AdvanceClock(100);
    ut::PumpUntilIdle();
    EXPECT_EQ(Count("w:TIMER"), 2);
    EXPECT_TRUE(KillTimer(w, 5));
    ut::AdvanceClock(500);
    ut::PumpUntilIdle();
    EXPECT_EQ(Count("w:TIMER"), 2);
    EXPECT_FALSE(KillTimer(w, 5));
}

TEST_F(WindowTest, ZOrderKeepsTopmostBandAndOwnedWindowsAboveOwners) {
    HWND a = MakeWindow("a", WS_POPUP | WS_VISIBLE);
    HWND topmost = MakeWindow("topmost", WS_POPUP | WS_VISIBLE);
    SetWindowPos(topmost, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HWND owned = MakeWindow("owned", WS_POPUP | WS_VISIBLE, topmost);
    HWND b = MakeWindow("b", WS_POPUP | WS_VISIBLE, nullptr, 0, 400, 400);
    // b was made last but stays below the top-most band; the owned window rides above its owner
    EXPECT_LT(ZPos(owned), ZPos(topmost));
    EXPECT_LT(ZPos(topmost), ZPos(b));
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_LT(ZPos(topmost), ZPos(a));
    EXPECT_LT(ZPos(a), ZPos(b));
    SetWindowPos(topmost, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_LT(ZPos(owned), ZPos(topmost));
    // a click on a lower window raises it only within its band
    ut::Click(b);
    ut::PumpUntilIdle();
    EXPECT_LT(ZPos(topmost), ZPos(b));
    EXPECT_LT(ZPos(b), ZPos(a));
}

TEST_F(WindowTest, DisabledOrHiddenWindowsGetNoClicks) {
    HWND top = MakeWindow("top", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 0, 300, 200);
    HWND kid = MakeWindow("kid", WS_CHILD | WS_VISIBLE, top, 0, 10, 10, 80, 30, 1);
    ut::PumpUntilIdle();
    Log().clear();
    ut::Click(kid);
    ut::PumpUntilIdle();
    EXPECT_EQ(Count("kid:LBUTTONDOWN"), 1);
    EnableWindow(kid, FALSE);
    ut::Click(kid);
    ut::PumpUntilIdle();
    EXPECT_EQ(Count("kid:LBUTTONDOWN"), 1);
    EXPECT_EQ(Count("top:LBUTTONDOWN"), 1);  // the parent under it gets the click
    EnableWindow(kid, TRUE);
    ShowWindow(kid, SW_HIDE);
    ut::Click(kid);
    ut::PumpUntilIdle();
    EXPECT_EQ(Count("kid:LBUTTONDOWN"), 1);
    EXPECT_EQ(Count("top:LBUTTONDOWN"), 2);
    EnableWindow(top, FALSE);
    ShowWindow(kid, SW_SHOW);
    ut::Click(kid);
    ut::PumpUntilIdle();
    EXPECT_EQ(Count("kid:LBUTTONDOWN"), 1);
    EXPECT_EQ(Count("top:LBUTTONDOWN"), 2);
}

TEST_F(WindowTest, FocusChangesTellBothWindows) {
    HWND top = MakeWindow("top", WS_POPUP | WS_VISIBLE);
    HWND a = MakeWindow("a", WS_CHILD | WS_VISIBLE, top, 0, 0, 0, 10, 10, 1);
    HWND b = MakeWindow("b", WS_CHILD | WS_VISIBLE, top, 0, 20, 0, 10, 10, 2);
    SetFocus(a);
    Log().clear();
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0], "a:KILLFOCUS");
    EXPECT_EQ(Log()[1], "b:SETFOCUS");
    EXPECT_EQ(GetFocus(), b);
    EnableWindow(b, FALSE);  // a disabled window loses and refuses the focus
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(SetFocus(b), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTest, TextComesBackByteForByte) {
    HWND w = MakeWindow("", WS_POPUP);
    std::string long_text(4097, 'a');
    long_text[100] = char(0xB0);
    long_text[101] = char(0xB2);
    for (const std::string& t : {std::string(A936("安装程序正在进行,您真得要取消安装吗?")), long_text}) {
        ASSERT_TRUE(SetWindowTextA(w, t.c_str()));
        EXPECT_EQ(GetWindowTextLengthA(w), int(t.size()));
        EXPECT_EQ(ut::Text(w), t);
    }
    char small[5];
    EXPECT_EQ(GetWindowTextA(w, small, sizeof small), 4);
    EXPECT_STREQ(small, "aaaa");
}

TEST_F(WindowTest, ChildPaintsIntoItsPlaceOfTheTopLevelSurface) {
    HWND top = MakeWindow("top", WS_POPUP | WS_BORDER | WS_VISIBLE, nullptr, 0, 100, 100, 200, 100);
    HWND kid = CreateWindowExA(0, ColourBoxClass(), "", WS_CHILD | WS_VISIBLE, 20, 30, 40, 10, top, nullptr, nullptr, nullptr);
    ASSERT_TRUE(kid);
    ut::PumpUntilIdle();
    gdi::Surface s = ut::WindowImage(top);
    ASSERT_EQ(s.width, 200);
    ASSERT_EQ(s.height, 100);
    // the border takes one pixel; the child sits at client (20, 30)
    EXPECT_EQ(s.at(21, 31), 0xFF0000u);
    EXPECT_EQ(s.at(21 + 39, 31 + 9), 0xFF0000u);
    EXPECT_NE(s.at(21 + 40, 31), 0xFF0000u);
    EXPECT_NE(s.at(20, 31), 0xFF0000u);
    // moving the child repaints at once, without a message loop
    MoveWindow(kid, 100, 30, 40, 10, TRUE);
    s = ut::WindowImage(top);
    EXPECT_EQ(s.at(101, 31), 0xFF0000u);
    EXPECT_NE(s.at(21, 31), 0xFF0000u);
    gdi::Surface screen = ut::ScreenImage();
    EXPECT_EQ(screen.at(100 + 101, 100 + 31), 0xFF0000u);
    DestroyWindow(top);
}

// A parent that clips its children paints around them: repainting the parent alone (which does not
// make the children paint again) leaves them standing.
TEST_F(WindowTest, AParentThatClipsItsChildrenPaintsAroundThem) {
    HWND top = CreateWindowExA(0, ColourBoxClass(), "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
    HWND kid = CreateWindowExA(0, ColourBoxClass(), "", WS_CHILD | WS_VISIBLE, 20, 30, 40, 10, top, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top && kid);
    ut::PumpUntilIdle();
    EXPECT_EQ(ut::WindowImage(top).at(25, 35), 0xFF0000u);
    // The whole parent paints again, its child is not asked to.
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_NOCHILDREN);
    gdi::Surface s = ut::WindowImage(top);
    EXPECT_EQ(s.at(25, 35), 0xFF0000u);
    EXPECT_EQ(s.at(5, 5), 0x0000FFu);
    EXPECT_EQ(s.at(70, 35), 0x0000FFu);
    DestroyWindow(top);
}

// A window that a box covered paints the uncovered part again once the box is gone (what a page
// redraws on every paint, such as a caret put back to the start, happens then).
TEST_F(WindowTest, WhatABoxCoveredPaintsAgainWhenTheBoxGoes) {
    HWND top = MakeWindow("under", WS_POPUP | WS_CAPTION | WS_VISIBLE, nullptr, 0, 0, 0, 1024, 768);
    ASSERT_TRUE(top);
    ut::PumpUntilIdle();
    Log().clear();
    ut::WhenIdle([] { ut::Answer(A936("确定")); });
    MessageBoxA(top, "covering", "box", MB_OK);
    const int closed = int(Log().size());
    ut::PumpUntilIdle();
    EXPECT_GE(IndexOf("under:PAINT", closed), closed);
    // Nothing covers it now: no further paint comes by itself.
    Log().clear();
    ut::PumpUntilIdle();
    EXPECT_EQ(Count("under:PAINT"), 0);
    DestroyWindow(top);
}

TEST_F(WindowTest, MinimiseAndRestoreThroughTheSystemCommand) {
    HWND w = MakeWindow("w", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, nullptr, 0, 50, 50, 300, 200);
    RECT before;
    GetWindowRect(w, &before);
    SendMessageA(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(w));
    EXPECT_TRUE(IsWindowVisible(w));
    SendMessageA(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(w));
    RECT after;
    GetWindowRect(w, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    // the close box closes
    Log().clear();
    ASSERT_TRUE(ut::ClickClose(w));
    ut::PumpUntilIdle();
    EXPECT_EQ(Count("w:CLOSE"), 1);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(WindowTest, FocusSetWhileHiddenArrivesWhenShown) {
    HWND top = MakeWindow("top", WS_POPUP | WS_CAPTION);
    HWND a = MakeWindow("a", WS_CHILD | WS_VISIBLE, top, 0, 0, 0, 10, 10, 1);
    HWND b = MakeWindow("b", WS_CHILD | WS_VISIBLE, top, 0, 20, 0, 10, 10, 2);
    (void)a;
    SetFocus(b);
    EXPECT_NE(GetFocus(), b);
    ShowWindow(top, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetFocus(), b);
    // and it comes back after another window was active
    HWND other = MakeWindow("other", WS_POPUP | WS_VISIBLE, nullptr, 0, 500, 500);
    EXPECT_EQ(GetActiveWindow(), other);
    SetActiveWindow(top);
    EXPECT_EQ(GetFocus(), b);
}

TEST_F(WindowTest, AnOwnerMadeTopmostTakesItsOwnedWindowsAlong) {
    HWND sheet = MakeWindow("sheet", WS_POPUP | WS_VISIBLE);
    HWND box = MakeWindow("box", WS_POPUP | WS_VISIBLE, sheet);
    HWND backdrop = MakeWindow("backdrop", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 0, 1024, 768);
    SetWindowPos(sheet, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_LT(ZPos(box), ZPos(sheet));
    EXPECT_LT(ZPos(sheet), ZPos(backdrop));
    EXPECT_TRUE(GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // raising the backdrop (a click, HWND_TOP) keeps it under both
    SetWindowPos(backdrop, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ut::Click(backdrop);
    ut::PumpUntilIdle();
    EXPECT_LT(ZPos(box), ZPos(sheet));
    EXPECT_LT(ZPos(sheet), ZPos(backdrop));
}

TEST_F(WindowTest, TimersKeepFiringWhileAMessageBoxIsUp) {
    HWND form = MakeWindow("form", WS_POPUP | WS_CAPTION | WS_VISIBLE);
    SetTimer(form, 1, 1000, nullptr);
    ut::PumpUntilIdle();
    Log().clear();
    // a second passes at each idle moment of the box's loop; the box is answered after three ticks
    int idles = 0;
    std::function<void()> second = [&] {
        if (Count("form:TIMER") == 3) {
            ut::Answer(A936("确定"));
            return;
        }
        if (++idles > 10) return;
        ut::AdvanceClock(1000);
        ut::WhenIdle(second);
    };
    ut::WhenIdle(second);
    EXPECT_EQ(MessageBoxA(form, A936("保存成功!"), "diary", MB_OK), IDOK);
    EXPECT_EQ(Count("form:TIMER"), 3);
    EXPECT_LE(idles, 4);
    KillTimer(form, 1);
}

TEST_F(WindowTest, ModelessFormsShowHideAndComeBackWithTheirFocus) {
    HWND main = MakeWindow("main", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, nullptr, 0, 220, 140, 118, 330);
    HWND form = MakeWindow("form", WS_POPUP | WS_CAPTION | WS_SYSMENU, nullptr, 0, 433, 134, 384, 340);
    HWND date = MakeWindow("date", WS_CHILD | WS_VISIBLE, form, 0, 250, 5, 63, 21, 1);
    HWND memo = MakeWindow("memo", WS_CHILD | WS_VISIBLE, form, 0, 8, 32, 361, 249, 2);
    SetTimer(form, 1, 1000, nullptr);
    // shown from the main window: the focus given while it was hidden arrives with the activation
    SetFocus(memo);
    ShowWindow(form, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), form);
    EXPECT_EQ(GetFocus(), memo);
    // both stay usable: a click on the main window activates it, one on the form brings its focus back
    ut::Click(main);
    ut::PumpUntilIdle();
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_TRUE(IsWindowVisible(form));
    EXPECT_TRUE(IsWindowEnabled(form));
    ut::Click(date);
    ut::PumpUntilIdle();
    EXPECT_EQ(GetActiveWindow(), form);
    SetFocus(memo);
    // closing the form only hides it: the main window is active again, the form's timer goes on
    ShowWindow(form, SW_HIDE);
    EXPECT_TRUE(IsWindow(form));
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_NE(GetFocus(), memo);
    Log().clear();
    ut::AdvanceClock(1000);
    ut::PumpUntilIdle();
    EXPECT_EQ(Count("form:TIMER"), 1);
    ShowWindow(form, SW_SHOW);
    EXPECT_EQ(GetFocus(), memo);
    // bringing a shown form to the front activates it without showing it again
    SetActiveWindow(main);
    Log().clear();
    BringWindowToTop(form);
    EXPECT_EQ(GetActiveWindow(), form);
    EXPECT_EQ(Count("form:SHOWWINDOW"), 0);
    EXPECT_EQ(ut::TopLevelWindows().front(), form);
    KillTimer(form, 1);
}

TEST_F(WindowTest, HoveringTellsTheWindowUnderTheMouseAndATipDoesNotTakeTheActivation) {
    HWND main = MakeWindow("main", WS_POPUP | WS_CAPTION | WS_VISIBLE, nullptr, 0, 220, 140, 118, 330);
    HWND button = MakeWindow("button", WS_CHILD | WS_VISIBLE, main, 0, 3, 0, 108, 60, 1);
    SetFocus(main);
    ut::PumpUntilIdle();
    Log().clear();
    RECT br;
    GetWindowRect(button, &br);
    POINT at{br.left + 20, br.top + 30};
    ut::MoveMouse(at);
    ut::PumpUntilIdle();
    EXPECT_EQ(Log(), std::vector<std::string>{"button:MOUSEMOVE"});
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, at.x);
    EXPECT_EQ(cursor.y, at.y);
    EXPECT_EQ(WindowFromPoint(at), button);
    // a tip window shown beside the mouse lies on top but leaves the activation and the focus alone
    HWND tip = MakeWindow("tip", WS_POPUP | WS_BORDER, nullptr, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, at.x, at.y + 20, 80, 18);
    ShowWindow(tip, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(ut::TopLevelWindows().front(), tip);
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), main);
    ShowWindow(tip, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), main);
}

TEST_F(WindowTest, StyleChangesReachTheFrame) {
    // the caption taken away, then a resize: no caption and no frame are left
    HWND backdrop = MakeWindow("SETUP", WS_POPUP | WS_CAPTION | WS_VISIBLE, nullptr, 0, 0, 0, 240, 180);
    SetWindowLongA(backdrop, GWL_STYLE, GetWindowLongA(backdrop, GWL_STYLE) & ~WS_CAPTION);
    SetWindowPos(backdrop, HWND_TOP, 0, 0, 1024, 768, SWP_NOMOVE);
    RECT cr, wr;
    GetClientRect(backdrop, &cr);
    GetWindowRect(backdrop, &wr);
    EXPECT_EQ(cr.right, 1024);
    EXPECT_EQ(cr.bottom, 768);
    POINT origin{0, 0};
    ClientToScreen(backdrop, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    EXPECT_EQ(wr.right - wr.left, 1024);
    // a minimise box added without a frame-change flag is there at once
    HWND sheet = MakeWindow("sheet", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, nullptr, 0, 300, 200, 300, 200);
    SetWindowLongA(sheet, GWL_STYLE, GetWindowLongA(sheet, GWL_STYLE) | WS_MINIMIZEBOX);
    ut::PumpUntilIdle();
    GetWindowRect(sheet, &wr);
    POINT top_left{0, 0};
    ClientToScreen(sheet, &top_left);
    int frame = top_left.x - wr.left;
    POINT min_box{wr.right - frame - 18 - 9, top_left.y - GetSystemMetrics(SM_CYCAPTION) / 2};
    EXPECT_EQ(SendMessageA(sheet, WM_NCHITTEST, 0, MAKELPARAM(min_box.x, min_box.y)), HTMINBUTTON);
    ut::ClickAt(min_box);
    ut::PumpUntilIdle();
    EXPECT_TRUE(IsIconic(sheet));
}
