// CPropertySheet in wizard mode with CPropertyPage pages: moves, vetoes, posted button states,
// the sheet's own messages, cancel questions and help.
#include <vector>

#include "afxdlgs.h"
#include "fixture.h"

namespace {

// Builds the resource-script text of one page. The pages differ only in their id, and edit 1000 is
// the field DoDataExchange reads.
#define PAGE_TEMPLATE(id)                                   \
    #id " DIALOG 0, 0, 220, 120\n"                          \
    "STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION\n"         \
    "FONT 9, \"宋体\"\n"                                     \
    "BEGIN\n"                                               \
    "    EDITTEXT 1000, 90, 10, 100, 14, ES_AUTOHSCROLL\n"  \
    "    LTEXT \"x\", 1001, 90, 30, 100, 8\n"               \
    "END\n"
const char kPage0[] = PAGE_TEMPLATE(701);
const char kPage1[] = PAGE_TEMPLATE(702);
const char kPage2[] = PAGE_TEMPLATE(703);
// sizeof minus one drops the terminating null, so each resource is exactly the script text.
SUITE_RESOURCE(RT_DIALOG, 701, kPage0, sizeof kPage0 - 1);
SUITE_RESOURCE(RT_DIALOG, 702, kPage1, sizeof kPage1 - 1);
SUITE_RESOURCE(RT_DIALOG, 703, kPage2, sizeof kPage2 - 1);

// Shared by all pages. Each handler appends its event name plus the page index, for example
// "set1", and the fixture's Take empties it between steps.
std::vector<std::string> g_log;

class CTestPage : public CPropertyPage {
public:
    // Template ids are 701 plus the index, so pages 0, 1 and 2 load 701, 702 and 703.
    CTestPage(int index, DWORD buttons) : CPropertyPage(UINT(701 + index)), m_index(index), m_buttons(buttons) {}
    int m_index;
    DWORD m_buttons;
    CString m_text;
    int m_max = 0;
    // Returned by OnWizardNext. 0 lets the sheet move to the next page, and -1 keeps the current
    // page, as the test shows after setting it to -1.
    LRESULT m_next = 0;
    BOOL m_allowCancel = TRUE;
    BOOL m_backEnabledInHandler = FALSE;
    int m_inits = 0;

    std::string N() const { return std::to_string(m_index); }
    // Runs when the page is left. With m_max set to 5, the text "abcdef" fails DDV_MaxChars, a
    // message box follows and the page stays active.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 1000, m_text);
        if (m_max) DDV_MaxChars(pDX, m_text, m_max);
    }
    BOOL OnInitDialog() override {
        ++m_inits;
        g_log.push_back("init" + N());
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override {
        g_log.push_back("set" + N());
        // The button states are posted, so the check below still sees the old Back state. On page
        // 0 it reads enabled, although Back ends up disabled once the handler returns.
        m_pSheet->SetWizardButtons(m_buttons);
        // posted: the buttons change only after this handler has returned
        m_backEnabledInHandler = ::IsWindowEnabled(::GetDlgItem(m_pSheet->m_hWnd, ID_WIZBACK));
        // Page 1 renames the sheet's Next button. The caption is not reset when page 0 becomes
        // active again.
        if (m_index == 1) GetParent()->GetDlgItem(ID_WIZNEXT)->SetWindowText(A936("安装"));
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override {
        g_log.push_back("kill" + N());
        return CPropertyPage::OnKillActive();
    }
    LRESULT OnWizardNext() override {
        g_log.push_back("next" + N());
        return m_next;
    }
    LRESULT OnWizardBack() override {
        g_log.push_back("back" + N());
        return CPropertyPage::OnWizardBack();
    }
    BOOL OnWizardFinish() override {
        g_log.push_back("finish" + N());
        return CPropertyPage::OnWizardFinish();
    }
    BOOL OnQueryCancel() override {
        g_log.push_back("query" + N());
        return m_allowCancel;
    }
    // Moves the sheet to the page whose index is in wParam. It goes through SetActivePage
    // directly, so OnWizardNext of the current page is not called.
    afx_msg LRESULT OnJump(WPARAM wParam, LPARAM) {
        g_log.push_back("jump");
        m_pSheet->SetActivePage(int(wParam));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestPage, CPropertyPage)
    ON_MESSAGE(WM_USER + 7, OnJump)
END_MESSAGE_MAP()

class CTestSheet : public CPropertySheet {
public:
    // The caption is "setup", the sheet has no parent window, and page 0 is active first.
    CTestSheet() : CPropertySheet("setup", nullptr, 0) {}
    int sizes = 0;
    BOOL visibleAtFirstSize = TRUE;
    afx_msg void OnSize(UINT nType, int cx, int cy) {
        CPropertySheet::OnSize(nType, cx, cy);
        // Only the first WM_SIZE is acted on. It records whether the sheet was already visible,
        // then adds a minimize box and makes the sheet topmost.
        if (sizes++ == 0) {
            visibleAtFirstSize = IsWindowVisible();
            ModifyStyle(0, WS_MINIMIZEBOX);
            SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestSheet, CPropertySheet)
    ON_WM_SIZE()
END_MESSAGE_MAP()

class MfcWizardTest : public AppTest {
protected:
    // p0 offers only Next, p1 Back and Next, and p2 Back and Finish, so Finish replaces Next on
    // the last page.
    CTestPage p0{0, PSWIZB_NEXT}, p1{1, PSWIZB_BACK | PSWIZB_NEXT}, p2{2, PSWIZB_BACK | PSWIZB_FINISH};
    CTestSheet sheet;
    void SetUp() override {
        AppTest::SetUp();
        g_log.clear();
        sheet.AddPage(&p0);
        sheet.AddPage(&p1);
        sheet.AddPage(&p2);
        sheet.m_psh.dwFlags |= PSH_WIZARD;
        // Making the sheet the main window lets message boxes raised from page handlers be owned
        // by the sheet. The sheet's end also clears m_pMainWnd and posts WM_QUIT.
        app.m_pMainWnd = &sheet;  // as the programs run it: boxes of the pages belong to the sheet
    }
    HWND Button(int id) const { return ::GetDlgItem(sheet.m_hWnd, id); }
    // Takes what the log got since the last call.
    static std::vector<std::string> Take() {
        std::vector<std::string> r;
        r.swap(g_log);
        return r;
    }
    using Steps = std::vector<std::string>;
};

TEST_F(MfcWizardTest, NextBackFinishWithVetoesAndPostedButtons) {
    Then([&] {
        EXPECT_EQ(Take(), (Steps{"init0", "set0"}));
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(sheet.GetActivePage(), &p0);
        EXPECT_NE(p0.m_hWnd, nullptr);
        EXPECT_EQ(p1.m_hWnd, nullptr);  // made when first shown
        EXPECT_TRUE(p0.m_backEnabledInHandler);
        EXPECT_FALSE(::IsWindowEnabled(Button(ID_WIZBACK)));  // applied after the handler
        EXPECT_TRUE(::IsWindowEnabled(Button(ID_WIZNEXT)));
        ut::Click(Button(ID_WIZNEXT));
    });
    Then([&] {
        // OnWizardNext of page 0 runs before its OnKillActive. OnInitDialog of page 1 runs only
        // here, at its first showing.
        EXPECT_EQ(Take(), (Steps{"next0", "kill0", "init1", "set1"}));
        EXPECT_TRUE(::IsWindowEnabled(Button(ID_WIZBACK)));
        EXPECT_EQ(ut::Text(Button(ID_WIZNEXT)), A936("安装"));
        ut::Click(Button(ID_WIZBACK));
    });
    Then([&] {
        EXPECT_EQ(Take(), (Steps{"back1", "kill1", "set0"}));
        EXPECT_EQ(ut::Text(Button(ID_WIZNEXT)), A936("安装"));  // a caption set by a page stays
        ut::PressKeyName("Enter");                               // the default button: Next
    });
    Then([&] {
        // Page 1's window already exists, so the second visit logs no "init1".
        EXPECT_EQ(Take(), (Steps{"next0", "kill0", "set1"}));
        p1.m_max = 5;
        ::SetWindowTextA(::GetDlgItem(p1.m_hWnd, 1000), "abcdef");
        ut::Click(Button(ID_WIZNEXT));  // the exchange refuses: a box, then the page stays
    });
    // Dismisses the box raised by the failed DDV_MaxChars check.
    Then([&] { EXPECT_TRUE(ut::Answer(A936("确定"))); });
    Then([&] {
        // OnKillActive fails on the data exchange, so no "set" follows, the index stays 1 and
        // focus goes back to the edit box.
        EXPECT_EQ(Take(), (Steps{"next1", "kill1"}));
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(GetFocus(), ::GetDlgItem(p1.m_hWnd, 1000));
        ::SetWindowTextA(::GetDlgItem(p1.m_hWnd, 1000), "abc");
        p1.m_next = -1;  // OnWizardNext keeps the page
        ut::Click(Button(ID_WIZNEXT));
    });
    Then([&] {
        EXPECT_EQ(Take(), (Steps{"next1"}));
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        p1.m_next = 0;
        ::PostMessageA(p1.m_hWnd, WM_USER + 7, 2, 0);  // a handler of the page moves the sheet
    });
    Then([&] {
        // The jump leaves page 1 without "next1". Page 2 is created and initialised at this first
        // activation.
        EXPECT_EQ(Take(), (Steps{"jump", "kill1", "init2", "set2"}));
        EXPECT_EQ(sheet.GetActiveIndex(), 2);
        EXPECT_TRUE(::IsWindowVisible(Button(ID_WIZFINISH)));
        EXPECT_FALSE(::IsWindowVisible(Button(ID_WIZNEXT)));
        ut::Click(Button(ID_WIZFINISH));
    });
    // After Finish, every window is destroyed. m_text keeps "abc", the value from page 1's last
    // successful exchange.
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
    EXPECT_EQ(Take(), (Steps{"finish2"}));
    EXPECT_EQ(p1.m_text, "abc");
    EXPECT_EQ(p0.m_inits, 1);
    EXPECT_EQ(p1.m_inits, 1);
    EXPECT_EQ(p2.m_inits, 1);
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    EXPECT_EQ(p0.m_hWnd, nullptr);
    EXPECT_EQ(p2.m_hWnd, nullptr);
}

// Esc, the Cancel button and the close box each ask the active page through OnQueryCancel. While
// it returns FALSE the sheet stays open.
TEST_F(MfcWizardTest, CancelAsksThePageFirst) {
    p0.m_allowCancel = FALSE;
    Then([&] {
        Take();
        ut::PressKeyName("Esc");
    });
    Then([&] {
        EXPECT_EQ(Take(), (Steps{"query0"}));
        EXPECT_TRUE(::IsWindowVisible(sheet.m_hWnd));
        ut::Click(Button(IDCANCEL));
    });
    Then([&] {
        EXPECT_EQ(Take(), (Steps{"query0"}));
        p0.m_allowCancel = TRUE;
        ut::ClickClose(sheet.m_hWnd);  // the close box asks as well
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(Take(), (Steps{"query0"}));
}

TEST_F(MfcWizardTest, SheetIsTheMainWindowAndHearsItsSizeBeforeItShows) {
    HWND box_owner = nullptr, sheet_hwnd = nullptr;
    BOOL sheet_enabled_under_box = TRUE;
    Then([&] {
        sheet_hwnd = sheet.m_hWnd;
        EXPECT_GE(sheet.sizes, 1);
        EXPECT_FALSE(sheet.visibleAtFirstSize);
        EXPECT_TRUE(sheet.GetStyle() & WS_MINIMIZEBOX);
        EXPECT_TRUE(sheet.GetExStyle() & WS_EX_TOPMOST);
        EXPECT_EQ(ut::Text(sheet.m_hWnd), "setup");
        Then([&] {
            box_owner = GetWindow(ut::ActiveModal(), GW_OWNER);
            sheet_enabled_under_box = ::IsWindowEnabled(sheet.m_hWnd);
            ut::PressKeyName("Enter");
        });
        // The message box runs while a Then step is running. The nested Then above reads its owner
        // and the sheet's disabled state, then presses Enter.
        AfxMessageBox("page box");  // from a page's handler: owned by the sheet
        EXPECT_TRUE(::IsWindowEnabled(sheet.m_hWnd));
        ut::Click(Button(IDCANCEL));
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_NE(box_owner, nullptr);
    EXPECT_EQ(box_owner, sheet_hwnd);
    EXPECT_FALSE(sheet_enabled_under_box);
    // The sheet was the main window, so closing it clears m_pMainWnd and leaves WM_QUIT in the
    // queue.
    EXPECT_EQ(app.m_pMainWnd, nullptr);  // the main window's end is the end of the main window
    MSG m;
    EXPECT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // ... and quits the program's loop
}

// Maps ID_HELP to CWinApp::OnHelp, and the WinHelp override only counts the calls.
class CHelpApp : public CWinApp {
public:
    CHelpApp() : CWinApp("helpapp") {}
    int helps = 0;
    void WinHelp(DWORD, UINT) override { ++helps; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CHelpApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

TEST_F(MfcWizardTest, HelpButtonReachesTheApplicationsHelp) {
    CHelpApp helpApp;
    Then([&] { ut::Click(Button(IDHELP)); });
    Then([&] {
        EXPECT_EQ(helpApp.helps, 1);
        ut::Click(Button(IDCANCEL));
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // Still 1 after the sheet closes, so cancelling does not call help again.
    EXPECT_EQ(helpApp.helps, 1);
}

// A window behind the wizard that takes no input: its pre-translation swallows every message from
// the queue except WM_PAINT, also inside the sheet's own loop.
class CBehindDlg : public CDialog {
public:
    CBehindDlg() : CDialog(603) {}
    std::vector<UINT> handled;
    int paints = 0;
    // Returns TRUE for every queued message except WM_PAINT, so those messages never reach the
    // message map.
    BOOL PreTranslateMessage(MSG* pMsg) override { return pMsg->message != WM_PAINT; }
    afx_msg LRESULT OnPoke(WPARAM, LPARAM) {
        handled.push_back(WM_USER + 9);
        return 0;
    }
    afx_msg void OnPaint() {
        ++paints;
        CDialog::OnPaint();
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBehindDlg, CDialog)
    ON_MESSAGE(WM_USER + 9, OnPoke)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(MfcWizardTest, PreTranslationRunsInsideTheSheetsLoop) {
    CBehindDlg behind;
    ASSERT_TRUE(behind.Create(603, nullptr));
    Then([&] {
        behind.PostMessage(WM_USER + 9);  // from the queue: swallowed
        behind.Invalidate();              // painting still happens
    });
    Then([&] {
        EXPECT_TRUE(behind.handled.empty());
        EXPECT_GE(behind.paints, 1);
        // SendMessage bypasses the queue and pre-translation, so OnPoke runs at once.
        behind.SendMessage(WM_USER + 9);  // sent, not queued: handled
        EXPECT_EQ(behind.handled.size(), 1u);
        ut::Click(Button(IDCANCEL));
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    behind.DestroyWindow();
}

// There is no resource 9998, so the sheet cannot be built: DoModal returns -1 and leaves no
// window. A sheet with no pages fails the same way.
TEST_F(MfcWizardTest, SheetWithAMissingPageTemplateCannotRun) {
    CPropertyPage missing(9998);
    CPropertySheet broken("broken");
    broken.AddPage(&p0);
    broken.AddPage(&missing);
    broken.m_psh.dwFlags |= PSH_WIZARD;
    EXPECT_EQ(broken.DoModal(), -1);
    EXPECT_EQ(broken.m_hWnd, nullptr);
    EXPECT_EQ(CPropertySheet().DoModal(), -1);  // no pages
}

}  // namespace
