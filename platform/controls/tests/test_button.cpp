// Buttons driven by mouse and keyboard: radio groups, check boxes, push buttons and their looks.
#include "fixture.h"

namespace {

class ButtonTest : public ControlsTest {};

// Returns BST_CHECKED, BST_UNCHECKED or another BST_ state.
int Check(HWND b) { return int(SendMessageA(b, BM_GETCHECK, 0, 0)); }

}  // namespace

TEST_F(ButtonTest, AutoRadioClickChecksItAndUnchecksOnlyItsGroup) {
    // A starts a group, and B and C join it. The WS_GROUP label closes that group, and D starts a
    // new one.
    HWND a = Make("BUTTON", "A", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 10, 10, 80, 16, 1001);
    HWND b = Make("BUTTON", "B", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 30, 80, 16, 1002);
    HWND c = Make("BUTTON", "C", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 50, 80, 16, 1003);
    HWND label = Make("STATIC", "next group", WS_CHILD | WS_VISIBLE | WS_GROUP, 10, 70, 80, 16, 1004);
    HWND d = Make("BUTTON", "D", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 10, 90, 80, 16, 1005);
    (void)label;
    SendMessageA(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(d, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(TakeNotices().empty()) << "BM_SETCHECK notifies nobody";

    // The click at (5,8) lands on the button's mark, inside its 80 × 16 area.
    Click(b, 5, 8);
    EXPECT_EQ(Check(a), BST_UNCHECKED);
    EXPECT_EQ(Check(b), BST_CHECKED);
    EXPECT_EQ(Check(c), BST_UNCHECKED);
    EXPECT_EQ(Check(d), BST_CHECKED) << "another group keeps its mark";
    EXPECT_EQ(TakeNotices(), (std::vector<Notice>{{1002, BN_CLICKED}}));

    Click(c, 5, 8);
    EXPECT_EQ(Check(b), BST_UNCHECKED);
    EXPECT_EQ(Check(c), BST_CHECKED);
    // A second click gives a second notice even though the mark does not change.
    Click(c, 5, 8);  // clicking the marked one keeps it marked and still notifies
    EXPECT_EQ(Check(c), BST_CHECKED);
    EXPECT_EQ(TakeNotices(), (std::vector<Notice>{{1003, BN_CLICKED}, {1003, BN_CLICKED}}));

    // the radio kinds answer the dialog manager as radio buttons
    EXPECT_EQ(SendMessageA(a, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
    Snapshot(parent, "radios");
}

TEST_F(ButtonTest, CheckBoxTogglesByClickAndSpaceAndKeepsStateWhenDisabled) {
    HWND box = Make("BUTTON", "&Readme", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 10, 120, 16, 1003);
    Click(box, 4, 8);
    EXPECT_EQ(Check(box), BST_CHECKED);
    // The space key goes through the keyboard path, so the box needs focus; Key moves it there.
    Key(box, VK_SPACE);
    EXPECT_EQ(Check(box), BST_UNCHECKED);
    SendMessageA(box, BM_CLICK, 0, 0);
    EXPECT_EQ(Check(box), BST_CHECKED);
    // The click, the space key and BM_CLICK each produce one BN_CLICKED notice.
    EXPECT_EQ(TakeNotices(), (std::vector<Notice>{{1003, BN_CLICKED}, {1003, BN_CLICKED}, {1003, BN_CLICKED}}));
    EnableWindow(box, FALSE);
    EXPECT_EQ(Check(box), BST_CHECKED);
    SendMessageA(box, BM_CLICK, 0, 0);
    EXPECT_EQ(Check(box), BST_CHECKED) << "a disabled box is not clicked";
    // A check box answers as a plain button, without the radio bit.
    EXPECT_EQ(SendMessageA(box, WM_GETDLGCODE, 0, 0), DLGC_BUTTON);
}

TEST_F(ButtonTest, PressReleasedOutsideIsNoClick) {
    HWND ok = Make("BUTTON", "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 75, 23, IDOK);
    PressMouse(ok, 20, 10);
    EXPECT_TRUE(SendMessageA(ok, BM_GETSTATE, 0, 0) & BST_PUSHED);
    // (200,10) lies outside the 75-pixel-wide button. MoveMouse sends the move to whichever window
    // holds the capture.
    MoveMouse(ok, 200, 10);
    EXPECT_FALSE(SendMessageA(ok, BM_GETSTATE, 0, 0) & BST_PUSHED) << "pops up when the mouse leaves";
    ReleaseMouse(ok, 200, 10);
    // A release outside the button produces no notice, while a full click inside produces one.
    EXPECT_TRUE(TakeNotices().empty());
    Click(ok, 20, 10);
    EXPECT_EQ(TakeNotices(), (std::vector<Notice>{{IDOK, BN_CLICKED}}));
}

TEST_F(ButtonTest, DefaultButtonHasTheBlackFrameAndFollowsSetStyle) {
    HWND yes = Make("BUTTON", "Yes", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 10, 10, 75, 23, 1);
    HWND no = Make("BUTTON", "No", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 100, 10, 75, 23, 2);
    COLORREF black = RGB(0, 0, 0);
    // The default button's frame is the outermost pixel, so its raised edge starts at x = 2. A
    // plain button's edge starts at x = 1.
    EXPECT_EQ(Pixel(yes, 0, 11), black);
    EXPECT_EQ(Pixel(yes, 2, 11), Sys(COLOR_3DHILIGHT)) << "raised edge inside the frame";
    EXPECT_EQ(Pixel(no, 1, 11), Sys(COLOR_3DHILIGHT));
    EXPECT_NE(Pixel(no, 0, 11), black);
    EXPECT_EQ(SendMessageA(yes, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessageA(no, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);

    // the dialog manager moves the default
    SendMessageA(yes, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    SendMessageA(no, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_NE(Pixel(yes, 0, 11), black);
    EXPECT_EQ(Pixel(no, 0, 11), black);
    EXPECT_EQ(SendMessageA(no, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_TRUE(GetWindowLongA(no, GWL_STYLE) & WS_VISIBLE) << "other style bits stay";
    Snapshot(parent, "buttons_default");
}

TEST_F(ButtonTest, DisabledTextIsGreyAndFocusShowsARectangle) {
    HWND on = Make("BUTTON", "Next", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 75, 23, 1);
    HWND off = Make("BUTTON", "Next", WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON, 100, 10, 75, 23, 2);
    // The rectangle lies within the 75 × 23 button, clear of its edges.
    RECT inner{4, 4, 71, 19};
    EXPECT_GT(CountColour(on, inner, Sys(COLOR_BTNTEXT)), 0);
    EXPECT_EQ(CountColour(off, inner, Sys(COLOR_BTNTEXT)), 0);
    EXPECT_GT(CountColour(off, inner, Sys(COLOR_3DSHADOW)), 0) << "embossed grey text";
    // a focus rectangle is a dotted line 3 pixels in
    RECT focus_row{4, 3, 71, 4};
    int before = CountColour(on, focus_row, Sys(COLOR_3DFACE));
    SetFocus(on);
    EXPECT_LT(CountColour(on, focus_row, Sys(COLOR_3DFACE)), before);
}

TEST_F(ButtonTest, CheckBoxAndGroupBoxAskTheParentForStaticColours) {
    AnswerColour(WM_CTLCOLORSTATIC, RGB(255, 0, 0), RGB(0, 0, 255));
    HWND box = Make("BUTTON", "WWW", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 100, 16, 5);
    HWND group = Make("BUTTON", "Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 40, 150, 60, 6);
    // (95,8) lies right of the short caption, in the background filled with the parent's brush.
    EXPECT_EQ(Pixel(box, 95, 8), RGB(255, 0, 0));
    EXPECT_GT(CountColour(box, RECT{17, 0, 100, 16}, RGB(0, 0, 255)), 0) << "text in the parent's colour";
    EXPECT_EQ(Pixel(group, 75, 30), RGB(255, 0, 0));
    std::vector<UINT> asked = TakeColourRequests();
    EXPECT_NE(std::find(asked.begin(), asked.end(), UINT(WM_CTLCOLORSTATIC)), asked.end());
    // A push button asks with WM_CTLCOLORBTN rather than WM_CTLCOLORSTATIC.
    HWND push = Make("BUTTON", "P", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 110, 60, 20, 7);
    (void)push;
    asked = TakeColourRequests();
    EXPECT_NE(std::find(asked.begin(), asked.end(), UINT(WM_CTLCOLORBTN)), asked.end());
    Snapshot(parent, "check_and_group");
}

TEST_F(ButtonTest, MnemonicIsUnderlinedAndDoubledAmpersandShowsOne) {
    HWND marked = Make("BUTTON", "&W", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 60, 24, 1);
    HWND plain = Make("BUTTON", "W", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 80, 10, 60, 24, 2);
    HWND amp = Make("BUTTON", "&&", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 150, 10, 60, 24, 3);
    RECT all{3, 3, 57, 21};
    // The same letter with and without & differs only by the underline, so the marked button has
    // more text-coloured pixels.
    int m = CountColour(marked, all, Sys(COLOR_BTNTEXT));
    int p = CountColour(plain, all, Sys(COLOR_BTNTEXT));
    EXPECT_GT(m, p) << "the underline adds ink";
    // "&&" shows one ampersand rather than nothing.
    EXPECT_GT(CountColour(amp, all, Sys(COLOR_BTNTEXT)), 0);
}
