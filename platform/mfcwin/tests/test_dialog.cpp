// CDialog: modal and modeless dialogs from templates, the dialog keys, data exchange and its
// limits, timers inside the modal loop, and the application's message boxes.
#include <vector>

#include "fixture.h"

namespace {

// The edit 1000 comes first, so it is the first tab stop and takes the focus; IDs 1 and 2 are IDOK
// and IDCANCEL, which Enter and Esc reach.
const char kDdxTemplate[] = R"(601 DIALOG 0, 0, 200, 90
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "数据"
FONT 9, "宋体"
BEGIN
    EDITTEXT 1000, 10, 10, 120, 14, ES_AUTOHSCROLL
    LTEXT "占位", 1001, 10, 30, 120, 8
    AUTOCHECKBOX "选项", 1002, 10, 44, 80, 10
    DEFPUSHBUTTON "确定", 1, 140, 10, 50, 14
    PUSHBUTTON "取消", 2, 140, 30, 50, 14
END
)";
// Subtracting one leaves the terminating NUL out of the registered template text.
SUITE_RESOURCE(RT_DIALOG, 601, kDdxTemplate, sizeof kDdxTemplate - 1);

// The style has no WS_VISIBLE, so the timer test can check that the modal loop shows the dialog
// itself.
const char kTimerTemplate[] = R"(602 DIALOG 0, 0, 100, 40
STYLE WS_POPUP | WS_BORDER
FONT 10, "System"
BEGIN
END
)";
SUITE_RESOURCE(RT_DIALOG, 602, kTimerTemplate, sizeof kTimerTemplate - 1);

// WS_VISIBLE here lets Create show the modeless dialog without a ShowWindow call.
const char kModelessTemplate[] = R"(603 DIALOG 200, 10, 120, 50
STYLE WS_POPUP | WS_CAPTION | WS_VISIBLE
CAPTION "无模式"
FONT 9, "宋体"
BEGIN
    EDITTEXT 1000, 5, 5, 80, 14
    DEFPUSHBUTTON "确定", 1, 5, 25, 40, 14
END
)";
SUITE_RESOURCE(RT_DIALOG, 603, kModelessTemplate, sizeof kModelessTemplate - 1);

// A dialog that exchanges a limited text, a static's text and a check box, in that order.
class CDdxDlg : public CDialog {
public:
    explicit CDdxDlg(CWnd* parent = nullptr) : CDialog(601, parent) {}
    CString m_name = "start";
    CString m_label = A936("标签");
    int m_check = 0;
    // The limit given to DDV_MaxChars; the tests change it between exchanges, and loading also
    // turns it into the edit's typing limit.
    int m_max = 8;
    int exchanges = 0, inits = 0, oks = 0, cancels = 0;
    // The order matters: if DDV_MaxChars refuses the text, the exchange stops there, so m_check
    // and m_label are left unsaved.
    void DoDataExchange(CDataExchange* pDX) override {
        ++exchanges;
        DDX_Text(pDX, 1000, m_name);
        // The limit counts bytes: with 8, "12345678" passes and "123456789" is refused, as are
        // five two-byte CP936 characters while four pass.
        DDV_MaxChars(pDX, m_name, m_max);
        DDX_Check(pDX, 1002, m_check);
        DDX_Text(pDX, 1001, m_label);
    }
    BOOL OnInitDialog() override {
        ++inits;
        return CDialog::OnInitDialog();
    }
    // Counts the call first; the base OnOK ends the dialog only when saving succeeds, so a refused
    // save still counts here.
    void OnOK() override {
        ++oks;
        CDialog::OnOK();
    }
    void OnCancel() override {
        ++cancels;
        CDialog::OnCancel();
    }
};

class MfcDialogTest : public AppTest {};

// Each Then step runs at an idle moment of the modal loop that DoModal starts, so the checks see
// the dialog after OnInitDialog has loaded it.
TEST_F(MfcDialogTest, ModalDialogWritesMembersAndReadsThemBackOnEnter) {
    CDdxDlg dlg;
    HWND seen = nullptr;
    Then([&] {
        seen = ut::ActiveModal();
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(ut::Text(seen), A936("数据"));
        EXPECT_EQ(ut::Text(GetDlgItem(seen, 1000)), "start");
        EXPECT_EQ(ut::Text(GetDlgItem(seen, 1001)), A936("标签"));   // statics take the exchange too
        EXPECT_EQ(SendDlgItemMessageA(seen, 1000, EM_GETLIMITTEXT, 0, 0), 8);  // the maximum limits typing
        EXPECT_EQ(GetFocus(), GetDlgItem(seen, 1000));                      // first tab stop
        // Clearing the edit first means the typed text alone ends up in m_name, not appended to
        // "start".
        SetDlgItemTextA(seen, 1000, "");
        ut::TypeText(A936("张三abcd"));
        ut::Click(GetDlgItem(seen, 1002));
    });
    // Enter is its own idle step, so it comes after the typing and the click have been handled.
    Then([&] { ut::PressKeyName("Enter"); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_name, A936("张三abcd"));
    EXPECT_EQ(dlg.m_check, 1);
    EXPECT_EQ(dlg.inits, 1);
    EXPECT_EQ(dlg.oks, 1);
    EXPECT_EQ(dlg.exchanges, 2);  // once in OnInitDialog, once in OnOK
    EXPECT_FALSE(IsWindow(seen));
    // After DoModal returns, the window is gone and the object no longer holds its handle.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(MfcDialogTest, TextOverTheMaximumIsRefusedWithMessageAndFocus) {
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {{"12345678", true}, {"123456789", false}, {A936("一二三四"), true}, {A936("一二三四五"), false}};
    for (const Case& c : cases) {
        // The box list is cleared for each case, because a refused case expects exactly one box.
        ut::ClearMessageBoxes();
        CDdxDlg dlg;
        HWND box_owner = nullptr, focus_after = nullptr, edit = nullptr;
        int check_after_refusal = -1;
        Then([&] {
            HWND d = ut::ActiveModal();
            edit = GetDlgItem(d, 1000);
            SetWindowTextA(edit, c.text);  // a program's text is not cut by the typing limit
            // The check box is set, so a refused save can show it was never read back.
            CheckDlgButton(d, 1002, BST_CHECKED);
            ut::PressKeyName("Enter");
        });
        // A refused case takes two more idle steps: the first runs inside the message box's own
        // loop and dismisses it; the second runs back in the dialog and ends it with Esc.
        if (!c.accepted) {
            Then([&] {
                HWND box = ut::ActiveModal();
                box_owner = GetWindow(box, GW_OWNER);
                ut::PressKeyName("Enter");  // OK
            });
            Then([&] {
                focus_after = GetFocus();
                check_after_refusal = dlg.m_check;  // the exchange stopped before the check box
                ut::PressKeyName("Esc");
            });
        }
        // Runs every step queued above in order; for "123456789": Enter, box, OK, focus check,
        // Esc, then IDCANCEL.
        INT_PTR r = dlg.DoModal();
        if (c.accepted) {
            EXPECT_EQ(r, IDOK) << c.text;
            EXPECT_EQ(dlg.m_name, c.text);
            EXPECT_EQ(dlg.m_check, 1);
            EXPECT_TRUE(ut::MessageBoxes().empty());
        } else {
            EXPECT_EQ(r, IDCANCEL) << c.text;
            ASSERT_EQ(ut::MessageBoxes().size(), 1u) << c.text;
            EXPECT_EQ(ut::MessageBoxes()[0].text, std::string(AfxTooLongText(8)));
            EXPECT_EQ(ut::MessageBoxes()[0].text, A936("输入的内容不能超过 8 个字符。"));
            EXPECT_EQ(ut::MessageBoxes()[0].caption, std::string(AfxGetAppName()));
            EXPECT_TRUE(ut::MessageBoxes()[0].type & MB_ICONEXCLAMATION);
            EXPECT_EQ(focus_after, edit);
            EXPECT_EQ(check_after_refusal, 0);
            // OnOK ran once without ending the dialog; only Esc then ended it through OnCancel.
            EXPECT_EQ(dlg.oks, 1);
            EXPECT_EQ(dlg.cancels, 1);
        }
    }
}

TEST_F(MfcDialogTest, UpdateDataBothWaysAndItsResult) {
    CDdxDlg dlg;
    BOOL saved = TRUE, refused = TRUE;
    Then([&] {
        dlg.m_name = "xy";
        dlg.m_check = 1;
        // FALSE loads the members into the controls and TRUE saves them back; both return whether
        // the exchange finished.
        EXPECT_TRUE(dlg.UpdateData(FALSE));
        EXPECT_EQ(ut::Text(dlg.GetDlgItem(1000)->m_hWnd), "xy");
        EXPECT_EQ(dlg.IsDlgButtonChecked(1002), 1u);
        dlg.SetDlgItemText(1000, "abc");
        dlg.CheckDlgButton(1002, BST_UNCHECKED);
        saved = dlg.UpdateData(TRUE);
        // a long text comes back whole, byte for byte
        std::string long_text;
        // 1000 repetitions of one two-byte character and one ASCII letter make 3000 bytes.
        for (int i = 0; i < 1000; ++i) long_text += A936("长a");
        dlg.SetDlgItemText(1000, long_text.c_str());
        // The limit is raised before saving so the 3000 bytes pass; with the default 8 they would
        // be refused.
        dlg.m_max = 4000;
        EXPECT_TRUE(dlg.UpdateData(TRUE));
        EXPECT_EQ(std::string(dlg.m_name), long_text);
        dlg.SetDlgItemText(1000, "abc");
        // Saving "abc" here leaves m_name as "abc", which the later refused save does not change.
        EXPECT_TRUE(dlg.UpdateData(TRUE));
        // With a limit of 2, the 3 bytes of "abc" are refused, which raises the test's only
        // message box.
        dlg.m_max = 2;
        // Queued before the save, because the box's loop runs this step while UpdateData waits.
        Then([&] { ut::Answer(A936("确定")); });
        refused = dlg.UpdateData(TRUE);  // the box runs inside this call
        // DoModal returns whatever EndDialog was given, here 77.
        dlg.EndDialog(77);
    });
    EXPECT_EQ(dlg.DoModal(), 77);
    EXPECT_TRUE(saved);
    EXPECT_FALSE(refused);
    EXPECT_EQ(dlg.m_name, "abc");
    EXPECT_EQ(dlg.m_check, 0);
    EXPECT_EQ(ut::MessageBoxes().size(), 1u);
}

// Enter goes through OnOK, while Esc, the close box, Alt+F4 and the Cancel button all reach
// OnCancel.
TEST_F(MfcDialogTest, EnterEscAndCloseBoxEndTheDialog) {
    struct Case {
        const char* how;
        INT_PTR result;
        int oks, cancels;
    } cases[] = {{"Enter", IDOK, 1, 0}, {"Esc", IDCANCEL, 0, 1}, {"close", IDCANCEL, 0, 1}, {"Alt+F4", IDCANCEL, 0, 1},
                 {"cancel-button", IDCANCEL, 0, 1}};
    for (const Case& c : cases) {
        CDdxDlg dlg;
        Then([&] {
            std::string how = c.how;
            if (how == "close")
                ut::ClickClose(ut::ActiveModal());
            else if (how == "cancel-button")
                ut::Click(GetDlgItem(ut::ActiveModal(), IDCANCEL));
            else
                ut::PressKeyName(how);
        });
        EXPECT_EQ(dlg.DoModal(), c.result) << c.how;
        EXPECT_EQ(dlg.oks, c.oks) << c.how;
        EXPECT_EQ(dlg.cancels, c.cancels) << c.how;
    }
}

TEST_F(MfcDialogTest, ModalDialogDisablesTheMainWindowAndGivesItBack) {
    // Attach makes the CWnd the owner object of a window created outside it; DestroyWindow at the
    // end removes it.
    CWnd main;
    ASSERT_TRUE(main.Attach(MakePlainWindow("main")));
    app.m_pMainWnd = &main;
    HWND owner = nullptr;
    BOOL enabled_during = TRUE;
    CDdxDlg dlg;
    Then([&] {
        owner = GetWindow(ut::ActiveModal(), GW_OWNER);
        enabled_during = main.IsWindowEnabled();
        ut::PressKeyName("Esc");
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(owner, main.m_hWnd);
    EXPECT_FALSE(enabled_during);
    EXPECT_TRUE(main.IsWindowEnabled());
    // The pointer is cleared before the window is destroyed, so the application never refers to a
    // destroyed main window.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

// Ends itself from its timer, as a splash window does.
class CTimerDlg : public CDialog {
public:
    CTimerDlg() : CDialog(602) {}
    int ticks = 0;
    BOOL shown_at_first_tick = FALSE;
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // 10 ms on the virtual clock; five ticks later the dialog ends.
        SetTimer(1224, 10, nullptr);
        return TRUE;
    }
    afx_msg void OnTimer(UINT nIDEvent) {
        if (++ticks == 1) shown_at_first_tick = IsWindowVisible();
        // The timer is killed before EndDialog, so no sixth tick arrives and ticks stays at 5.
        if (ticks == 5) {
            KillTimer(nIDEvent);
            EndDialog(IDOK);
        }
        // The tick is still passed to the base handler after being counted.
        CDialog::OnTimer(nIDEvent);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTimerDlg, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(MfcDialogTest, TimerInsideTheModalLoopEndsTheDialog) {
    CTimerDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.ticks, 5);
    EXPECT_TRUE(dlg.shown_at_first_tick);  // a template without WS_VISIBLE is shown when the loop idles
}

// A modeless dialog: its keys work inside another dialog's modal loop.
class CModelessDlg : public CDialog {
public:
    int oks = 0, inits = 0;
    BOOL OnInitDialog() override {
        ++inits;
        return CDialog::OnInitDialog();
    }
    void OnOK() override { ++oks; }  // stays open
};

TEST_F(MfcDialogTest, ModelessDialogGetsItsKeysInsideAModalLoop) {
    CModelessDlg modeless;
    ASSERT_TRUE(modeless.Create(603, nullptr));
    EXPECT_EQ(modeless.inits, 1);
    EXPECT_TRUE(modeless.IsWindowVisible());
    // Create puts the object into the permanent map, so its handle leads back to this object.
    EXPECT_EQ(CWnd::FromHandlePermanent(modeless.m_hWnd), &modeless);

    CDdxDlg modal;
    // The focus moves to the modeless edit, so Enter goes to that dialog and not to the modal one.
    Then([&] {
        ::SetActiveWindow(modeless.m_hWnd);
        ::SetFocus(modeless.GetDlgItem(1000)->m_hWnd);
        ut::PressKeyName("Enter");  // taken by the modeless dialog's pre-translation
    });
    // A separate step ends the modal dialog after Enter has been handled; modal.oks staying 0
    // shows Enter never reached it.
    Then([&] { modal.EndDialog(IDCANCEL); });
    EXPECT_EQ(modal.DoModal(), IDCANCEL);
    EXPECT_EQ(modeless.oks, 1);
    EXPECT_EQ(modal.oks, 0);
    HWND h = modeless.m_hWnd;
    EXPECT_TRUE(modeless.DestroyWindow());
    EXPECT_FALSE(IsWindow(h));
    // DestroyWindow also clears m_hWnd, so the object can outlive its window.
    EXPECT_EQ(modeless.m_hWnd, nullptr);
}

TEST_F(MfcDialogTest, AfxMessageBoxTakesAppNameAndMainWindowAsOwner) {
    // without a main window: no owner
    HWND owner_without = reinterpret_cast<HWND>(1);
    Then([&] {
        owner_without = GetWindow(ut::ActiveModal(), GW_OWNER);
        ut::PressKeyName("Enter");
    });
    EXPECT_EQ(AfxMessageBox(A936("初始化数据失败!")), IDOK);
    EXPECT_EQ(owner_without, nullptr);

    CWnd main;
    ASSERT_TRUE(main.Attach(MakePlainWindow("main")));
    app.m_pMainWnd = &main;
    HWND owner = nullptr;
    BOOL main_enabled = TRUE;
    Then([&] {
        HWND box = ut::ActiveModal();
        owner = GetWindow(box, GW_OWNER);
        main_enabled = main.IsWindowEnabled();
        // The box is answered by its button text, which gives IDNO for a MB_YESNO box.
        ut::Answer(A936("否(N)"));
    });
    EXPECT_EQ(AfxMessageBox("?", MB_YESNO), IDNO);
    EXPECT_EQ(owner, main.m_hWnd);
    EXPECT_FALSE(main_enabled);
    EXPECT_TRUE(main.IsWindowEnabled());

    // CWnd::MessageBox: a child's box belongs to its top-level window; NULL caption = the app name
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, main.m_hWnd, (HMENU)9, nullptr, nullptr);
    HWND child_box_owner = nullptr;
    Then([&] {
        child_box_owner = GetWindow(ut::ActiveModal(), GW_OWNER);
        ut::PressKeyName("Enter");
    });
    CWnd::FromHandle(child)->MessageBox(A936("打开 setup.log 失败!"));
    EXPECT_EQ(child_box_owner, main.m_hWnd);

    // Three boxes in call order: the OK box, the yes/no box and the child's box.
    const auto& boxes = ut::MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& b : boxes) EXPECT_EQ(b.caption, std::string(AfxGetAppName()));
    EXPECT_EQ(std::string(AfxGetAppName()), "test_mfcwin");
    EXPECT_TRUE(boxes[0].type & MB_ICONEXCLAMATION);  // the library's default icon for an OK box
    EXPECT_TRUE(boxes[1].type & MB_ICONEXCLAMATION);
    EXPECT_FALSE(boxes[2].type & MB_ICONMASK);        // CWnd::MessageBox adds none
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

// A dialog that makes a list box at run time and colours it, leaving the rest to the platform.
class CListDlg : public CDialog {
public:
    CListDlg() : CDialog(603) {}
    CListBox m_list;
    // Created with the object and deleted in the destructor; returned to paint only the run-time
    // list box.
    HBRUSH m_brush = CreateSolidBrush(RGB(214, 211, 206));
    HBRUSH m_platformBrush = nullptr;
    int m_listAsks = 0;
    ~CListDlg() override { DeleteObject(m_brush); }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // The list is created without WS_VISIBLE, so it is not coloured until the test shows it;
        // without LBS_SORT the strings keep insertion order.
        m_list.Create(WS_CHILD | WS_VSCROLL | WS_BORDER, CRect(5, 5, 100, 45), this, 1224);
        m_list.AddString("b");
        m_list.AddString("a");
        return TRUE;
    }
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
        // The base handler is asked first, so the dialog's background brush is recorded from the
        // platform, and every other control keeps that default.
        HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
        if (nCtlColor == CTLCOLOR_DLG) m_platformBrush = hbr;
        if (nCtlColor == CTLCOLOR_LISTBOX && pWnd == &m_list) {
            ++m_listAsks;
            pDC->SetTextColor(RGB(0, 0, 160));
            pDC->SetBkColor(RGB(214, 211, 206));
            return m_brush;
        }
        return hbr;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CListDlg, CDialog)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST_F(MfcDialogTest, RunTimeListBoxIsColouredByItsDialog) {
    CListDlg dlg;
    Then([&] {
        EXPECT_EQ(CWnd::FromHandle(::GetDlgItem(dlg.m_hWnd, 1224)), &dlg.m_list);
        EXPECT_EQ(dlg.m_list.GetCount(), 2);
        CString first;
        dlg.m_list.GetText(0, first);
        EXPECT_EQ(first, "b");  // unsorted: call order
        dlg.m_list.ShowWindow(SW_SHOW);
        // UpdateWindow paints at once, so the list's colour request happens before the count is
        // checked.
        dlg.m_list.UpdateWindow();
        EXPECT_GE(dlg.m_listAsks, 1);
        EXPECT_NE(dlg.m_platformBrush, nullptr);  // the dialog background: the platform's brush
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The child list is destroyed with its dialog, which clears the list object's handle.
    EXPECT_EQ(dlg.m_list.m_hWnd, nullptr);  // went with the dialog
}

TEST_F(MfcDialogTest, MissingTemplateFailsCleanly) {
    CWnd main;
    ASSERT_TRUE(main.Attach(MakePlainWindow("main")));
    app.m_pMainWnd = &main;
    // Template 9999 is never registered.
    CDialog modal(9999);
    EXPECT_EQ(modal.DoModal(), -1);
    // DoModal returns -1 and leaves no window behind, even though it was about to disable the main
    // window.
    EXPECT_TRUE(main.IsWindowEnabled());  // the owner is not left disabled
    EXPECT_EQ(modal.m_hWnd, nullptr);
    CDialog modeless;
    EXPECT_FALSE(modeless.Create(9999));
    EXPECT_EQ(modeless.m_hWnd, nullptr);
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

// Group one starts at 1101; the static 1103 stays in that group but is skipped, so 1104 is the
// third button (index 2); group two starts at 1201.
const char kRadioTemplate[] = R"(604 DIALOG 0, 0, 160, 80
STYLE WS_POPUP | WS_CAPTION
CAPTION "单选"
FONT 9, "宋体"
BEGIN
    AUTORADIOBUTTON "甲", 1101, 5, 5, 50, 10, WS_GROUP
    AUTORADIOBUTTON "乙", 1102, 5, 17, 50, 10
    LTEXT "说明", 1103, 5, 29, 50, 8, NOT WS_GROUP
    AUTORADIOBUTTON "丙", 1104, 5, 41, 50, 10
    AUTORADIOBUTTON "丁", 1201, 80, 5, 50, 10, WS_GROUP
    AUTORADIOBUTTON "戊", 1202, 80, 17, 50, 10
END
)";
SUITE_RESOURCE(RT_DIALOG, 604, kRadioTemplate, sizeof kRadioTemplate - 1);

class CRadioDlg : public CDialog {
public:
    CRadioDlg() : CDialog(604) {}
    // 2 loads as the check on 1104; -1 leaves every button of the second group unchecked.
    int m_first = 2, m_second = -1;
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Radio(pDX, 1101, m_first);
        DDX_Radio(pDX, 1201, m_second);
    }
};

TEST_F(MfcDialogTest, RadioExchangeCountsTheButtonsOfOneGroup) {
    CRadioDlg dlg;
    Then([&] {
        HWND d = dlg.m_hWnd;
        // the third radio button of the first group (the static between does not count); none of the second
        EXPECT_EQ(IsDlgButtonChecked(d, 1104), 1u);
        EXPECT_EQ(IsDlgButtonChecked(d, 1101) + IsDlgButtonChecked(d, 1102), 0u);
        EXPECT_EQ(IsDlgButtonChecked(d, 1201) + IsDlgButtonChecked(d, 1202), 0u);
        ut::Click(GetDlgItem(d, 1102));
        ut::Click(GetDlgItem(d, 1202));
    });
    Then([&] { ut::PressKeyName("Enter"); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Clicking 1102 saves index 1 for the first group, and clicking 1202 saves index 1 for the
    // second.
    EXPECT_EQ(dlg.m_first, 1);
    EXPECT_EQ(dlg.m_second, 1);
}

}  // namespace
