// Edit controls typed into as a person types: byte limits, double-byte characters, passwords,
// read-only fields, multi-line wrapping and scrolling, selection, clipboard and notifications.
#include "cp936.h"
#include "fixture.h"

namespace {

// Fixture for edit-control tests with helpers that make single-line and multi-line fields and read
// back their selection and notifications.
class EditTest : public ControlsTest {
protected:
    // Makes a single-line field 200 wide and 20 high at (10, 10); extra styles are ORed in. The
    // default id 1000 is the one later tests pass to Codes.
    HWND Single(DWORD extra = 0, int id = 1000) {
        return Make("EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | extra, 10, 10, 200, 20, id, WS_EX_CLIENTEDGE);
    }
    // Every multi-line field gets id 1006, so when a test makes two of them, Codes(1006) cannot
    // tell their notices apart.
    HWND Multi(DWORD extra = 0, int w = 150, int h = 60) {
        return Make("EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | extra, 10, 40, w, h, 1006, WS_EX_CLIENTEDGE);
    }
    // EM_GETSEL writes the start and end byte offsets into the two DWORDs, so the pair is (start,
    // end). An empty selection gives start == end, the caret position.
    std::pair<DWORD, DWORD> Sel(HWND e) {
        DWORD a = 0, b = 0;
        SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {a, b};
    }
    // Keeps only the notification codes from the control with this id, in the order TakeNotices
    // returns them.
    std::vector<int> Codes(int id) {
        std::vector<int> out;
        for (const Notice& n : TakeNotices())
            if (n.id == id) out.push_back(n.code);
        return out;
    }
};

}  // namespace

TEST_F(EditTest, TypingStopsAtTheByteLimitWithoutSplittingACharacter) {
    HWND e = Single();
    SendMessageA(e, EM_LIMITTEXT, 5, 0);
    SetFocus(e);
    // Taken here so that the notices from creating and focusing the field are set aside before
    // typing starts.
    TakeNotices();
    // "ab" takes 2 of the 5 bytes and 中 takes 2 more, making 4. 文 would need bytes 5 and 6, so it
    // is refused whole rather than cut to one byte.
    Type(e, std::string("ab") + A936("中文"));  // 2 + 2 + 2 bytes: the last character does not fit
    EXPECT_EQ(Text(e), std::string("ab") + A936("中"));
    // Only 1 byte is left, so "c" fills the field to exactly 5 bytes and "d" is refused.
    Type(e, "cd");
    EXPECT_EQ(Text(e), std::string("ab") + A936("中") + "c");
    std::vector<int> codes = Codes(1000);
    EXPECT_NE(std::find(codes.begin(), codes.end(), EN_MAXTEXT), codes.end());
    // Typing up to the limit leaves the limit itself unchanged.
    EXPECT_EQ(SendMessageA(e, EM_GETLIMITTEXT, 0, 0), 5);

    // WM_SETTEXT is never cut by the limit and reads back byte for byte
    std::string agreement(4097, 'x');
    // A 2-byte character replaces 2 single bytes, so the string stays 4097 bytes long with a
    // double-byte character at offsets 100–101.
    agreement.replace(100, 2, A936("协"));
    SetWindowTextA(e, agreement.c_str());
    // The length is far past the limit of 5 and one past 4096.
    EXPECT_EQ(GetWindowTextLengthA(e), 4097);
    EXPECT_EQ(Text(e), agreement);
    EXPECT_FALSE(SendMessageA(e, EM_GETMODIFY, 0, 0)) << "a text set by the program is no modification";
}

// Offsets in "a中文b": a is 0, 中 is 1–2, 文 is 3–4 and b is 5, so the text is 6 bytes.
TEST_F(EditTest, DoubleByteCharactersMoveAndDeleteAsOneUnit) {
    HWND e = Single();
    SetFocus(e);
    Type(e, std::string("a") + A936("中文") + "b");
    EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
    Key(e, VK_BACK);  // removes "b"
    Key(e, VK_BACK);  // removes the whole of "文"
    EXPECT_EQ(Text(e), std::string("a") + A936("中"));
    // From the end of "a中" (offset 3), one step left skips both bytes of 中 and lands on 1, not 2.
    Key(e, VK_LEFT);  // before "中"
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{1, 1}));
    Key(e, VK_DELETE);
    EXPECT_EQ(Text(e), "a");
    Key(e, VK_HOME);
    Type(e, A936("你"));
    EXPECT_EQ(Text(e), std::string(A936("你")) + "a");
    Key(e, VK_END);
    // "你a" is 3 bytes, so End puts the caret at offset 3.
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{3, 3}));
    // EM_SETSEL inside a character lands on its start
    SendMessageA(e, EM_SETSEL, 1, 1);
    // Offset 1 falls between the two bytes of 你, so the caret moves back to 0.
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{0, 0}));
    // a whole character in one WM_CHAR (as an input method sends it)
    const unsigned char* z = reinterpret_cast<const unsigned char*>(A936("字"));
    // The lead byte goes in the high byte of wParam and the trail byte in the low byte; lParam 1
    // is the repeat count. The character is inserted at the caret, which is at 0.
    SendMessageA(e, WM_CHAR, (WPARAM(z[0]) << 8) | z[1], 1);
    EXPECT_EQ(Text(e), std::string(A936("字")) + A936("你") + "a");
}

// The password field uses id 1. The comparison field uses id 2 and holds two literal stars, the
// same number of characters as the typed "密x".
TEST_F(EditTest, PasswordShowsStarsAndKeepsTheTextOffTheClipboard) {
    HWND pw = Single(ES_PASSWORD, 1);
    // This field has no ES_PASSWORD, so its "**" is drawn as plain text and serves as the
    // reference for the star width.
    HWND stars = Make("EDIT", "**", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 40, 200, 20, 2, WS_EX_CLIENTEDGE);
    SetFocus(pw);
    Type(pw, std::string(A936("密")) + "x");
    EXPECT_EQ(Text(pw), std::string(A936("密")) + "x");
    EXPECT_EQ(SendMessageA(pw, EM_GETPASSWORDCHAR, 0, 0), '*');
    SetFocus(stars);  // no caret in either while comparing
    SetFocus(nullptr);
    // Both ink boxes are measured against the window colour. Equal width and height mean the
    // password field draws exactly two stars, not the three bytes of its text.
    RECT a = InkBox(pw, Sys(COLOR_WINDOW));
    RECT b = InkBox(stars, Sys(COLOR_WINDOW));
    EXPECT_EQ(a.right - a.left, b.right - b.left) << "one star per character";
    EXPECT_EQ(a.bottom - a.top, b.bottom - b.top);

    // The clipboard is filled with a known string first, so the test can tell that neither the
    // copy nor the cut replaced it.
    controls::SetClipboardText("before");
    SendMessageA(pw, EM_SETSEL, 0, -1);
    SendMessageA(pw, WM_COPY, 0, 0);
    // The cut must leave the text in place as well.
    SendMessageA(pw, WM_CUT, 0, 0);
    std::string clip;
    ASSERT_TRUE(controls::GetClipboardText(clip));
    EXPECT_EQ(clip, "before");
    EXPECT_EQ(Text(pw), std::string(A936("密")) + "x");
}

TEST_F(EditTest, ReadOnlyRefusesEditingButTakesProgramText) {
    // ES_WANTRETURN is set so that the "\r" typed below is a real attempt to add a line break.
    HWND e = Multi(ES_READONLY | ES_WANTRETURN | WS_VSCROLL);
    SetWindowTextA(e, "agreement");
    SetFocus(e);
    Key(e, VK_END);
    Type(e, "x\r");
    Key(e, VK_BACK);
    Key(e, VK_DELETE);
    controls::SetClipboardText("pasted");
    SendMessageA(e, WM_PASTE, 0, 0);
    SendMessageA(e, EM_SETSEL, 0, -1);
    SendMessageA(e, WM_CUT, 0, 0);
    SendMessageA(e, WM_CLEAR, 0, 0);
    // Every attempt above — typing, Backspace, Delete, paste, cut and clear — has left the text
    // unchanged.
    EXPECT_EQ(Text(e), "agreement");
    SendMessageA(e, WM_COPY, 0, 0);  // copying is allowed
    std::string clip;
    controls::GetClipboardText(clip);
    EXPECT_EQ(clip, "agreement");
    // Taken here so only the requests made by the repaint below are checked.
    TakeColourRequests();
    InvalidateRect(e, nullptr, TRUE);
    // InvalidateRect with erase and then UpdateWindow paint the field now, without a message loop.
    UpdateWindow(e);
    std::vector<UINT> asked = TakeColourRequests();
    EXPECT_NE(std::find(asked.begin(), asked.end(), UINT(WM_CTLCOLORSTATIC)), asked.end());
    // A read-only field asks its parent for static colours, never for edit colours.
    EXPECT_EQ(std::find(asked.begin(), asked.end(), UINT(WM_CTLCOLOREDIT)), asked.end());

    // Clearing the read-only flag takes effect at once; the caret must still be moved to the end
    // before typing.
    SendMessageA(e, EM_SETREADONLY, FALSE, 0);
    Key(e, VK_END);
    Type(e, "!");
    EXPECT_EQ(Text(e), "agreement!");
}

TEST_F(EditTest, MultiLineWrapsScrollsAndKeepsTheCaretInView) {
    HWND e = Multi(ES_WANTRETURN | WS_VSCROLL);
    std::string text;
    // The sentence is 19 double-byte characters (38 bytes) and the text has no line breaks, so
    // every line beyond the first comes from wrapping in the 150-pixel width.
    for (int i = 0; i < 12; ++i) text += A936("本协议是您与本软件作者之间的法律协议。");
    SetWindowTextA(e, text.c_str());
    int lines = int(SendMessageA(e, EM_GETLINECOUNT, 0, 0));
    EXPECT_GT(lines, 12) << "long lines wrap";
    EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // every line starts on a character boundary
    for (int i = 0; i < lines; ++i) {
        LRESULT at = SendMessageA(e, EM_LINEINDEX, i, 0);
        ASSERT_GE(at, 0);
        // Every character in the text is 2 bytes, so each character boundary is an even offset; an
        // odd line start would mean a line began in the middle of a character.
        EXPECT_EQ(at % 2, 0) << "line " << i;
    }

    // wParam 0 means no horizontal scroll; lParam 3 scrolls down three lines.
    SendMessageA(e, EM_LINESCROLL, 0, 3);
    EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
    SendMessageA(e, EM_SETSEL, 0, 0);
    SendMessageA(e, EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);

    // the scroll bar's down arrow at the bottom right scrolls one line
    RECT rc;
    GetClientRect(e, &rc);
    // The point 4 pixels in from the bottom-right corner of the client rectangle is expected to
    // hit the down arrow.
    Click(e, rc.right - 4, rc.bottom - 4);
    EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    Click(e, rc.right - 4, 4);
    EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);

    // typing at the end scrolls the caret into view
    SetFocus(e);
    // Ctrl+End moves the caret to the end of the text, and the view follows it down.
    KeyWith(e, VK_CONTROL, VK_END);
    EXPECT_GT(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // With ES_WANTRETURN, "\r" inserts CR LF, which adds exactly one line.
    Type(e, "\rok");
    EXPECT_EQ(Text(e), text + "\r\nok") << "Enter breaks the line";
    EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), lines + 1);
    Snapshot(parent, "edit_multiline");

    // no wrapping with automatic horizontal scrolling
    HWND flat = Make("EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL, 200, 40, 100, 60, 7);
    SetWindowTextA(flat, (text + "\r\n" + text).c_str());
    EXPECT_EQ(SendMessageA(flat, EM_GETLINECOUNT, 0, 0), 2);
}

TEST_F(EditTest, SelectionReplaceUndoAndClipboard) {
    HWND a = Single(0, 1);
    HWND b = Single(0, 2);
    SetWindowTextA(a, "hello world");
    // An end of -1 means the end of the text, which reads back as 11 for "hello world".
    SendMessageA(a, EM_SETSEL, 6, -1);
    EXPECT_EQ(Sel(a), (std::pair<DWORD, DWORD>{6, 11}));
    SendMessageA(a, WM_CUT, 0, 0);
    EXPECT_EQ(Text(a), "hello ");
    SendMessageA(b, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(b), "world");
    // wParam TRUE makes the replacement undoable, so WM_UNDO below can take "there" back out.
    SendMessageA(a, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("there"));
    EXPECT_EQ(Text(a), "hello there");
    EXPECT_TRUE(SendMessageA(a, EM_CANUNDO, 0, 0));
    SendMessageA(a, WM_UNDO, 0, 0);
    EXPECT_EQ(Text(a), "hello ");
    // pasting into a single-line field stops at the line break
    controls::SetClipboardText("one\r\ntwo");
    // Selecting all of "world" makes the paste replace it.
    SendMessageA(b, EM_SETSEL, 0, -1);
    SendMessageA(b, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(b), "one");
    // a paste is cut to the limit on a character boundary
    SendMessageA(b, EM_LIMITTEXT, 4, 0);
    controls::SetClipboardText(A936("中文"));
    SendMessageA(b, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(b), "one");
    SendMessageA(b, EM_SETSEL, 0, -1);
    // With all 3 bytes selected and about to be replaced, the whole limit of 4 is free and 中文 fits
    // exactly.
    SendMessageA(b, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(b), A936("中文"));
}

TEST_F(EditTest, NotificationsAndDialogCodes) {
    HWND e = Single();
    TakeNotices();
    SetFocus(e);
    Type(e, "a");
    SetWindowTextA(e, "b");
    SetFocus(nullptr);
    // Focusing gives EN_SETFOCUS. The typed "a" gives one EN_UPDATE, EN_CHANGE pair, and the
    // program-set "b" gives another. Losing focus gives EN_KILLFOCUS.
    EXPECT_EQ(Codes(1000), (std::vector<int>{EN_SETFOCUS, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_KILLFOCUS}));
    HWND m = Multi(ES_WANTRETURN);
    TakeNotices();
    SetWindowTextA(m, "no notice for a multi-line text set by the program");
    EXPECT_TRUE(Codes(1006).empty());

    // Pairs a field with the WM_GETDLGCODE answer it is expected to give.
    struct Case {
        HWND w;
        LRESULT code;
    };
    // This second multi-line field also has id 1006. It differs from m only by lacking
    // ES_WANTRETURN, and the only difference in the answers is DLGC_WANTALLKEYS.
    HWND plain_multi = Multi();
    const Case cases[] = {
        {e, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS},
        {m, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS},
        {plain_multi, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS},
    };
    for (const Case& c : cases) EXPECT_EQ(SendMessageA(c.w, WM_GETDLGCODE, 0, 0), c.code);
    // Enter does nothing in a single-line field
    SetFocus(e);
    // The field still reads "b" from the SetWindowTextA above.
    Type(e, "\r");
    EXPECT_EQ(Text(e), "b");
}

TEST_F(EditTest, InADialogEnterStaysInAWantReturnEditWhileTabAndEscStayTheDialogs) {
    const std::string script =
        "1 DIALOG 0, 0, 200, 100\nSTYLE WS_POPUP | WS_VISIBLE\nBEGIN\n"
        "    EDITTEXT 1006, 5, 5, 150, 40, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL\n"
        "    EDITTEXT 1000, 5, 50, 150, 12, ES_AUTOHSCROLL\n"
        "    DEFPUSHBUTTON \"OK\", 1, 5, 70, 50, 14\n"
        "END\n";
    HWND dlg = MakeDialog(script);
    ASSERT_NE(dlg, nullptr);
    // The ids come from the dialog script: 1006 is the want-return multi-line field and 1000 is
    // the single-line field.
    HWND agreement = GetDlgItem(dlg, 1006), folder = GetDlgItem(dlg, 1000);
    SetFocus(agreement);
    Type(agreement, "a");
    Key(agreement, VK_RETURN);
    EXPECT_EQ(Text(agreement), "a\r\n");
    // The expectations below show that each DialogCommands call is expected to return only the
    // commands since the previous call.
    EXPECT_TRUE(DialogCommands().empty()) << "Enter went to the edit";
    // Even in a want-return field, Tab moves focus to the next control.
    Key(agreement, VK_TAB);
    EXPECT_EQ(GetFocus(), folder);
    Type(folder, "x");
    Key(folder, VK_RETURN);
    EXPECT_EQ(Text(folder), "x");
    EXPECT_EQ(DialogCommands(), (std::vector<int>{IDOK})) << "Enter in a single-line field presses the default button";
    SetFocus(agreement);
    // Esc is the dialog's even in a want-return field: it sends IDCANCEL and leaves the text
    // alone.
    Key(agreement, VK_ESCAPE);
    EXPECT_EQ(DialogCommands(), (std::vector<int>{IDCANCEL}));
    EXPECT_EQ(Text(agreement), "a\r\n");
    DestroyWindow(dlg);
}

TEST_F(EditTest, MouseSelectsByDraggingAndTheThumbScrolls) {
    HWND e = Single();
    // Offsets: a is 0, b is 1, 中 is 2–3, 文 is 4–5, c is 6 and d is 7.
    SetWindowTextA(e, (std::string("ab") + A936("中文") + "cd").c_str());
    LRESULT at_cd = SendMessageA(e, EM_POSFROMCHAR, 6, 0);  // left edge of "c"
    // The x coordinate is in the low word. It is read as a signed short because it can be negative
    // when the text is scrolled.
    int x_c = short(LOWORD(at_cd));
    // The press at x = 1 lands before "a", so the drag selects from 0 up to the left edge of "c"
    // at 6.
    PressMouse(e, 1, 5);
    MoveMouse(e, x_c, 5);
    ReleaseMouse(e, x_c, 5);
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{0, 6}));
    EXPECT_EQ(GetFocus(), e) << "a press focuses the field";
    // The capture taken by the press is released again by the mouse release.
    EXPECT_EQ(GetCapture(), nullptr);
    // a point inside a double-byte character lands on one of its edges
    LRESULT at_han = SendMessageA(e, EM_POSFROMCHAR, 2, 0);
    LRESULT at_wen = SendMessageA(e, EM_POSFROMCHAR, 4, 0);
    // The point halfway between the left edges of 中 and 文 is the middle of 中. The caret may go to
    // either side of it, but never to offset 3.
    int mid = (short(LOWORD(at_han)) + short(LOWORD(at_wen))) / 2;
    Click(e, mid, 5);
    DWORD p = Sel(e).first;
    EXPECT_TRUE(p == 2 || p == 4) << p;

    HWND m = Multi(WS_VSCROLL, 150, 60);
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r\n";
    SetWindowTextA(m, text.c_str());
    RECT rc;
    GetClientRect(m, &rc);
    int bar_x = rc.right - 4;
    // the thumb starts right under the up arrow; drag it to the bottom
    int arrow = std::min(GetSystemMetrics(SM_CXVSCROLL), int(rc.bottom) / 2);
    PressMouse(m, bar_x, arrow + 2);
    MoveMouse(m, bar_x, rc.bottom + 50);
    ReleaseMouse(m, bar_x, rc.bottom + 50);
    int lines = int(SendMessageA(m, EM_GETLINECOUNT, 0, 0));
    int first = int(SendMessageA(m, EM_GETFIRSTVISIBLELINE, 0, 0));
    // With 40 lines in a 60-pixel field, a thumb dragged to the bottom shows only the last few
    // lines.
    EXPECT_GT(first, 20);
    EXPECT_LT(first, lines);
}
