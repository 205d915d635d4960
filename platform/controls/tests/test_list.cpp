// List boxes and combo boxes: contents, sorting, selection by mouse and keyboard, colours, the
// dropped list.
#include "cp936.h"
#include "fixture.h"

namespace {

// Fixture for list and combo box tests with helpers that read and add items on either kind, chosen
// by the combo flag.
class ListTest : public ControlsTest {
protected:
    // Asks for the length first and gives the buffer one extra byte for the terminator, then trims
    // it back. A negative length (LB_ERR or CB_ERR for a bad index) gives "<err>".
    std::string Item(HWND w, int i, bool combo = false) {
        LRESULT n = SendMessageA(w, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, i, 0);
        if (n < 0) return "<err>";
        std::string s(size_t(n) + 1, '\0');
        SendMessageA(w, combo ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(s.data()));
        s.resize(size_t(n));
        return s;
    }
    // The index returned by the add message is ignored.
    void Add(HWND w, const char* s, bool combo = false) {
        SendMessageA(w, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
};

}  // namespace

TEST_F(ListTest, ListBoxKeepsCallOrderOrSortsAndEditsItsItems) {
    HWND plain = Make("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER, 10, 10, 150, 100, 1224);
    HWND sorted = Make("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_SORT, 170, 10, 150, 100, 2);
    // Added in this order, the sorted box places "c:\A.txt" first because it compares without
    // regard to letter case.
    for (const char* s : {"C:\\b.txt", "c:\\A.txt", "C:\\c.txt"}) {
        Add(plain, s);
        Add(sorted, s);
    }
    EXPECT_EQ(SendMessageA(plain, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Item(plain, 0), "C:\\b.txt");
    EXPECT_EQ(Item(plain, 2), "C:\\c.txt");
    EXPECT_EQ(Item(sorted, 0), "c:\\A.txt") << "sorting ignores letter case";
    EXPECT_EQ(Item(sorted, 1), "C:\\b.txt");
    // Inserting at index 1 gives b.txt, 中文, A.txt, c.txt.
    SendMessageA(plain, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(A936("中文")));
    EXPECT_EQ(Item(plain, 1), A936("中文"));
    // The length is in bytes: 4 for the two double-byte characters.
    EXPECT_EQ(SendMessageA(plain, LB_GETTEXTLEN, 1, 0), 4);
    // LB_DELETESTRING returns the number of items left.
    EXPECT_EQ(SendMessageA(plain, LB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(SendMessageA(plain, LB_DELETESTRING, 7, 0), LB_ERR);
    EXPECT_EQ(Item(plain, 9), "<err>");
    // After the delete, index 1 is "c:\A.txt".
    EXPECT_EQ(SendMessageA(plain, LB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendMessageA(plain, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageA(plain, LB_SETCURSEL, 5, 0), LB_ERR);
    // A wParam of -1 searches from the start. The exact match ignores case, so "c:\C.TXT" finds
    // "C:\c.txt" at index 2.
    EXPECT_EQ(SendMessageA(plain, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("c:\\C.TXT")), 2);
    SendMessageA(plain, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(plain, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(plain, LB_GETCURSEL, 0, 0), LB_ERR);
}

// Only the box with LBS_NOTIFY sends LBN_SELCHANGE, and it sends one for each selection change,
// whether by click or by key.
TEST_F(ListTest, ClickAndKeysSelectAndNotifyOnlyWithTheNotifyStyle) {
    HWND quiet = Make("LISTBOX", "", WS_CHILD | WS_VISIBLE, 10, 10, 150, 100, 1);
    HWND loud = Make("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 170, 10, 150, 100, 2);
    for (HWND w : {quiet, loud})
        for (const char* s : {"one", "two", "three"}) Add(w, s);
    int h = int(SendMessageA(loud, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(h, 0);
    TakeNotices();
    // y = h + h/2 is the middle of the second item, which has index 1.
    Click(quiet, 20, h + h / 2);
    EXPECT_EQ(SendMessageA(quiet, LB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(TakeNotices().empty());
    Click(loud, 20, 2 * h + h / 2);
    EXPECT_EQ(SendMessageA(loud, LB_GETCURSEL, 0, 0), 2);
    Key(loud, VK_UP);
    EXPECT_EQ(SendMessageA(loud, LB_GETCURSEL, 0, 0), 1);
    Key(loud, VK_HOME);
    EXPECT_EQ(SendMessageA(loud, LB_GETCURSEL, 0, 0), 0);
    std::vector<Notice> n = TakeNotices();
    // The three changes are the click, Up and Home. Notice must compare equal by id and code for
    // the count to work.
    EXPECT_EQ(std::count(n.begin(), n.end(), Notice{2, LBN_SELCHANGE}), 3);
}

TEST_F(ListTest, ParentColoursSystemFontAndScrollBar) {
    // From here on, the parent answers WM_CTLCOLORLISTBOX with a grey background and a dark blue
    // text colour.
    AnswerColour(WM_CTLCOLORLISTBOX, RGB(214, 211, 206), RGB(0, 0, 160));
    HWND list = Make("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER, 10, 10, 200, 80, 1224);
    // Twenty items do not fit in 80 pixels, so the box can scroll and the down-arrow click below
    // has an effect.
    for (int i = 0; i < 20; ++i) Add(list, (std::string("C:\\Program Files\\left") + std::to_string(i) + ".txt").c_str());
    // x = 150 is past the end of the item text, so this pixel shows only the background.
    EXPECT_EQ(Pixel(list, 150, 2), RGB(214, 211, 206));
    EXPECT_GT(CountColour(list, RECT{0, 0, 150, 80}, RGB(0, 0, 160)), 0) << "items in the parent's text colour";
    // no font set: the system font's height
    HDC dc = CreateCompatibleDC(nullptr);
    // With no font set on the box, its item height must equal the height of this stock font.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    DeleteDC(dc);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0), tm.tmHeight);
    // the bar's down arrow scrolls
    RECT rc;
    GetClientRect(list, &rc);
    Click(list, rc.right - 3, rc.bottom - 3);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 1);
    Snapshot(parent, "listbox");
}

TEST_F(ListTest, DropDownListSelectsByKeyAndByTheDroppedList) {
    // The 150-pixel height includes room for the dropped list; the closed combo is checked below
    // to be only one field high.
    HWND combo = Make("COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 10, 10, 100, 150, 3);
    RECT rc;
    GetWindowRect(combo, &rc);
    EXPECT_LT(rc.bottom - rc.top, 40) << "the combo is one field high";
    for (const char* s : {"2003", "2004", "2005"}) Add(combo, s, true);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
    // Adding items selects none of them, and the field stays empty.
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(Text(combo), "");
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(Text(combo), "2004");
    EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("2005")), 2);
    EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("200")), CB_ERR);
    // Returns the index of the matched item and shows its text.
    EXPECT_EQ(SendMessageA(combo, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("2003")), 0);
    EXPECT_EQ(Text(combo), "2003");
    TakeNotices();
    SetFocus(combo);
    // Down moves the selection from 0 to 1 without opening the list.
    Key(combo, VK_DOWN);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    std::vector<Notice> keyed = TakeNotices();
    EXPECT_NE(std::find(keyed.begin(), keyed.end(), Notice{3, CBN_SELCHANGE}), keyed.end()) << "a choice by key notifies";
    // open the list with a click, choose the last item with a click in the list
    Click(combo, 10, 5);
    EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    // While the list is open it holds the mouse capture, so the capturing window is the list to
    // click in.
    HWND drop = GetCapture();
    ASSERT_NE(drop, nullptr);
    int ih = int(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0));
    // The middle of the third item, in the list's own coordinates.
    Click(drop, 10, 2 * ih + ih / 2);
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(combo), "2005");
    std::vector<Notice> n = TakeNotices();
    EXPECT_NE(std::find(n.begin(), n.end(), Notice{3, CBN_SELCHANGE}), n.end());
    EXPECT_NE(std::find(n.begin(), n.end(), Notice{3, CBN_DROPDOWN}), n.end());
    // F4 drops the list; the arrows move in it; Esc keeps the choice, Enter takes the new one
    Key(combo, VK_F4);
    EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    Key(combo, VK_UP);
    // Up moved the highlight to 1, but Esc closes the list and keeps the choice made earlier, 2.
    Key(combo, VK_ESCAPE);
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    Key(combo, VK_F4);
    Key(combo, VK_UP);
    Key(combo, VK_UP);
    // From 2, two steps up reach 0, and Enter takes it, so the field shows "2003".
    Key(combo, VK_RETURN);
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Text(combo), "2003");
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Text(combo), "");
}

TEST_F(ListTest, DropDownTakesTypedTextAndChosenItems) {
    HWND combo = Make("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 10, 66, 120, 4);
    for (const char* s : {"1", "2", "12"}) Add(combo, s, true);
    SetFocus(combo);
    // For a CBS_DROPDOWN combo, focus lands on its edit child, so typing and keys go to that
    // child.
    HWND edit = GetFocus();
    ASSERT_NE(edit, combo) << "typing goes to the combo's edit field";
    TakeNotices();
    Type(edit, "31");
    EXPECT_EQ(Text(combo), "31");
    std::vector<Notice> n = TakeNotices();
    EXPECT_NE(std::find(n.begin(), n.end(), Notice{4, CBN_EDITCHANGE}), n.end());
    // "31" matches no item, so there is no selection, and Down chooses item 0.
    Key(edit, VK_DOWN);
    EXPECT_EQ(Text(combo), "1");
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
    SetWindowTextA(combo, "");
    EXPECT_EQ(Text(combo), "");
    SetWindowTextA(combo, "12");
    // Setting text equal to an item's text makes that item current: "12" gives index 2, not "1" at
    // index 0.
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
}

// Combo 21 is a drop-down list and combo 22 is a drop-down with an edit field; both run through
// the same steps.
TEST_F(ListTest, InADialogEnterAndEscCloseTheDroppedListFirst) {
    HWND dlg = MakeDialog(
        "1 DIALOG 0, 0, 160, 100\nSTYLE WS_POPUP | WS_VISIBLE\nBEGIN\n"
        "    COMBOBOX 21, 5, 5, 60, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP\n"
        "    COMBOBOX 22, 70, 5, 60, 80, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP\n"
        "    DEFPUSHBUTTON \"OK\", 1, 5, 70, 50, 14\n"
        "END\n");
    ASSERT_NE(dlg, nullptr);
    for (int id : {21, 22})
        for (const char* s : {"2001", "2002"}) Add(GetDlgItem(dlg, id), s, true);
    for (int id : {21, 22}) {
        HWND combo = GetDlgItem(dlg, id);
        SetFocus(combo);
        // Keys go to whatever window holds focus: the combo itself, or its edit child for id 22.
        HWND focus = GetFocus();
        Key(focus, VK_F4);
        ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0)) << id;
        Key(focus, VK_ESCAPE);
        EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0)) << id;
        Key(focus, VK_F4);
        // Down in the freshly opened list, with nothing chosen before, highlights the first item,
        // "2001".
        Key(focus, VK_DOWN);
        Key(focus, VK_RETURN);
        EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0)) << id;
        EXPECT_EQ(Text(combo), "2001") << id;
        // While the list was open, Esc and Enter only closed it; no IDCANCEL or IDOK reached the
        // dialog.
        EXPECT_TRUE(DialogCommands().empty()) << "the dialog saw neither key, " << id;
        Key(focus, VK_RETURN);  // closed: Enter is the dialog's again
        EXPECT_EQ(DialogCommands(), (std::vector<int>{IDOK})) << id;
    }
}
