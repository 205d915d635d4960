// The wizard sheet: pages made on first show, notifications, posted button states, Back/Next/Finish.
#include "fixture.h"

#include <algorithm>

namespace {

// Builds a dialog template script with resource id n: a 285 by 180 dialog holding one edit control
// (id 1000) and one push button (id 1005). PageProc logs a click on 1005 as "browse" plus the page
// index, and RunWizard makes three of these pages, with ids 129, 130 and 131.
std::string PageScript(int n) {
    return std::to_string(n) + " DIALOG 0, 0, 285, 180\nSTYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION\nFONT 9, \"宋体\"\nBEGIN\n"
           "EDITTEXT 1000, 92, 71, 151, 15, ES_AUTOHSCROLL\nPUSHBUTTON \"浏览...\", 1005, 247, 71, 30, 15\nEND\n";
}

// State that one wizard run shares with PageProc through g_w, since the dialog procedure gets no
// pointer of its own. Each test makes one on its stack and points g_w at it before RunWizard. log
// collects the handled notifications in order, and the tests compare it with an expected list.
struct Wiz {
    std::vector<std::string> log;
    int veto_next_on = -1;  // PSN_WIZNEXT answers -1 on this page
    int veto_kill_on = -1;  // PSN_KILLACTIVE answers TRUE on this page
    bool refuse_cancel = false;
    // Counts WM_INITDIALOG across all pages, so a page that is made once adds exactly one.
    int inits = 0;
    // Taken from a page's parent at WM_INITDIALOG; Enabled and Shown look the buttons up in it, so
    // they only work once the first page has been made.
    HWND sheet = nullptr;
    std::function<void(HWND page, int index)> on_set;  // replaces the buttons PSN_SETACTIVE posts
    std::function<void(HWND page, int index)> on_paint;  // runs between BeginPaint and EndPaint
    std::function<bool(HWND page)> ask_cancel;  // answers PSN_QUERYCANCEL: true = stay
};
// Must point at a live Wiz before any page gets a message, because PageProc dereferences it
// without a check.
Wiz* g_w;

// One dialog procedure serves all three pages. The page index comes from the PROPSHEETPAGEA
// lParam, which is stored in DWLP_USER at WM_INITDIALOG. Answers to notifications go through
// DWLP_MSGRESULT, and the procedure returns TRUE to mark them as handled.
INT_PTR CALLBACK PageProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    // The paint hook only runs when it is set; otherwise WM_PAINT falls through to the FALSE
    // return and the default dialog handling paints.
    if (m == WM_PAINT && g_w->on_paint) {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        g_w->on_paint(h, int(GetWindowLongPtrA(h, DWLP_USER)));
        EndPaint(h, &ps);
        return TRUE;
    }
    if (m == WM_INITDIALOG) {
        // At WM_INITDIALOG lp is the page's PROPSHEETPAGEA, whose lParam RunWizard set to the
        // index 0, 1 or 2.
        auto* psp = reinterpret_cast<PROPSHEETPAGEA*>(lp);
        SetWindowLongPtrA(h, DWLP_USER, psp->lParam);
        ++g_w->inits;
        g_w->sheet = GetParent(h);
        return TRUE;
    }
    int page = int(GetWindowLongPtrA(h, DWLP_USER));
    // Only a click on the page's 1005 button is logged; any other command ends at the FALSE return
    // below.
    if (m == WM_COMMAND && LOWORD(wp) == 1005 && HIWORD(wp) == BN_CLICKED) {
        g_w->log.push_back("browse" + std::to_string(page));
        return TRUE;
    }
    if (m != WM_NOTIFY) return FALSE;
    auto* nm = reinterpret_cast<NMHDR*>(lp);
    LONG_PTR r = 0;
    std::string n = std::to_string(page);
    // Each handled case logs its short name plus the index, so PSN_WIZNEXT on page 1 becomes
    // "next1".
    switch (nm->code) {
    case PSN_SETACTIVE:
        g_w->log.push_back("set" + n);
        // on_set takes over completely: the break skips the default PropSheet_SetWizButtons.
        if (g_w->on_set) {
            g_w->on_set(h, page);
            break;
        }
        // Default states: page 0 gets Next alone, page 1 gets Back and Next, page 2 gets Back and
        // Finish.
        PropSheet_SetWizButtons(nm->hwndFrom, page == 0 ? PSWIZB_NEXT : page == 2 ? (PSWIZB_BACK | PSWIZB_FINISH) : (PSWIZB_BACK | PSWIZB_NEXT));
        break;
    // r is 1 only on the veto page, which keeps the sheet on that page; every other page answers 0
    // and lets it go.
    case PSN_KILLACTIVE: g_w->log.push_back("kill" + n); r = page == g_w->veto_kill_on; break;
    // -1 refuses the move and 0 lets the sheet go on. In the veto test a refused Next logs "next0"
    // with no "kill0" after it.
    case PSN_WIZNEXT: g_w->log.push_back("next" + n); r = page == g_w->veto_next_on ? -1 : 0; break;
    case PSN_WIZBACK: g_w->log.push_back("back" + n); break;
    case PSN_WIZFINISH: g_w->log.push_back("finish" + n); break;
    case PSN_QUERYCANCEL:
        g_w->log.push_back("cancel" + n);
        // A nonzero result keeps the wizard open; when ask_cancel is set it decides, and
        // refuse_cancel is ignored.
        r = g_w->ask_cancel ? g_w->ask_cancel(h) : g_w->refuse_cancel;
        break;
    // Unlisted notifications return FALSE and leave DWLP_MSGRESULT untouched.
    default: return FALSE;
    }
    // For PSN_SETACTIVE r stays 0, which lets the page accept the activation.
    SetWindowLongPtrA(h, DWLP_MSGRESULT, r);
    return TRUE;
}

// Builds a three-page wizard from in-memory templates, queues the steps, and runs the modal
// PropertySheetA. The tests expect its result to be 1 after Finish and 0 after a cancel. proc
// replaces PageProc on every page; a callback, when given, also sets PSH_USECALLBACK.
INT_PTR RunWizard(const std::vector<std::function<void()>>& steps, DLGPROC proc = PageProc,
                  PFNPROPSHEETCALLBACK callback = nullptr) {
    // Static, so the template text is built once and outlives every run.
    static std::string s0 = PageScript(129), s1 = PageScript(130), s2 = PageScript(131);
    PROPSHEETPAGEA pages[3]{};
    const std::string* scripts[3] = {&s0, &s1, &s2};
    for (int i = 0; i < 3; ++i) {
        pages[i].dwSize = sizeof pages[i];
        pages[i].dwFlags = PSP_DLGINDIRECT;
        // PSP_DLGINDIRECT makes the sheet read the template that Script returns from memory rather
        // than from a resource.
        pages[i].pResource = Script(*scripts[i]);
        pages[i].pfnDlgProc = proc;
        // The index reaches WM_INITDIALOG through this lParam.
        pages[i].lParam = i;
    }
    PROPSHEETHEADERA h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE | (callback ? PSH_USECALLBACK : 0);
    h.pszCaption = "setup";
    h.nPages = 3;
    h.ppsp = pages;
    h.pfnCallback = callback;
    // The steps are queued before PropertySheetA because that call does not return until the sheet
    // closes; the steps then run in order from its loop's idle moments.
    for (auto& s : steps) ut::WhenIdle(s);
    return PropertySheetA(&h);
}

// Both helpers look in the sheet rather than the page, since the wizard buttons belong to the
// sheet.
bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(g_w->sheet, id)) != 0; }
bool Shown(int id) { return IsWindowVisible(GetDlgItem(g_w->sheet, id)) != 0; }

}  // namespace

class WizardTest : public UserTest {};

TEST_F(WizardTest, NextBackFinishWithNotificationsAndPostedButtons) {
    Wiz w;
    g_w = &w;
    bool first_ok = false, last_ok = false;
    std::string next_caption;
    // Each lambda runs at a later idle moment of the sheet's loop.
    INT_PTR r = RunWizard({
        [&] {
            // the posted PSM_SETWIZBUTTONS of page 0 has been applied: Back off, Next on
            first_ok = !Enabled(ID_WIZBACK) && Enabled(ID_WIZNEXT) && !Shown(ID_WIZFINISH) && Shown(IDHELP);
            // The caption is read before any button is pressed.
            next_caption = ut::Text(GetDlgItem(w.sheet, ID_WIZNEXT));
            // Answer presses a button by its caption; this press produces "next0" and "kill0" in
            // the log.
            ut::Answer(A936("下一步(N) >"));
        },
        [&] {
            // a focused push button of the page is what Enter presses; then the default button, Next
            SetFocus(GetDlgItem(PropSheet_GetCurrentPageHwnd(w.sheet), 1005));
            ut::PressKeyName("Enter");
            ut::PressKeyName("Shift+Tab");
            ut::PressKeyName("Enter");
        },
        [&] { ut::Answer(A936("< 上一步(B)")); },
        [&] { ut::Answer(A936("下一步(N) >")); },
        [&] {
            last_ok = Shown(ID_WIZFINISH) && !Shown(ID_WIZNEXT) && Enabled(ID_WIZBACK);
            ut::Answer(A936("完成"));
        },
    });
    // 1 means the wizard ended through Finish.
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(first_ok);
    EXPECT_TRUE(last_ok);
    EXPECT_EQ(next_caption, A936("下一步(N) >"));
    // Page 1 is shown twice but counted once: a page shown again is not made again.
    EXPECT_EQ(w.inits, 3);  // each page made once, when first shown
    // Back sends PSN_WIZBACK before PSN_KILLACTIVE, the same order that Next uses.
    std::vector<std::string> want = {"set0", "next0", "kill0", "set1", "browse1", "next1", "kill1", "set2",
                                     "back2", "kill2", "set1", "next1", "kill1", "set2", "finish2"};
    EXPECT_EQ(w.log, want);
}

TEST_F(WizardTest, VetoesKeepThePageAndCancelAsksThePage) {
    Wiz w;
    g_w = &w;
    w.veto_next_on = 0;
    INT_PTR r = RunWizard({
        [&] { ut::Answer(A936("下一步(N) >")); },  // refused by PSN_WIZNEXT
        [&] {
            w.veto_next_on = -1;
            w.veto_kill_on = 0;
            ut::Answer(A936("下一步(N) >"));  // refused by PSN_KILLACTIVE
        },
        [&] {
            w.refuse_cancel = true;
            ut::PressKeyName("Esc");
        },
        [&] { ut::ClickClose(w.sheet); },  // the close box asks too
        [&] { ut::PressKeyName("Alt+F4"); },  // and Alt+F4
        [&] {
            w.refuse_cancel = false;
            ut::Answer(A936("取消"));
        },
    });
    EXPECT_EQ(r, 0);
    // The second Next gets past "next0", but "kill0" vetoes it, so "set1" never comes. The four
    // cancel requests (Esc, close box, Alt+F4, the cancel caption) each log "cancel0"; the first
    // three are refused and the last ends the wizard with 0.
    std::vector<std::string> want = {"set0", "next0", "next0", "kill0", "cancel0", "cancel0", "cancel0", "cancel0"};
    EXPECT_EQ(w.log, want);
    // Only page 0 was ever made, since the sheet never left it.
    EXPECT_EQ(w.inits, 1);
}

TEST_F(WizardTest, SetCurSelFromAPageLeavesItLikeNext) {
    Wiz w;
    g_w = &w;
    INT_PTR r = RunWizard({
        [&] { SendMessageA(w.sheet, PSM_SETCURSEL, 2, 0); },
        [&] { ut::Answer(A936("完成")); },
    });
    EXPECT_EQ(r, 1);
    // PSM_SETCURSEL sends "kill0" and then "set2", with no PSN_WIZNEXT.
    std::vector<std::string> want = {"set0", "kill0", "set2", "finish2"};
    EXPECT_EQ(w.log, want);
}

TEST_F(WizardTest, APageThatRefusesActivationIsSkipped) {
    Wiz w;
    g_w = &w;
    // Static, so that the captureless Skip::Proc can read it as a plain function pointer.
    static bool skip_middle = true;
    // page 1 answers PSN_SETACTIVE with -1: Next from page 0 goes on to page 2, Back from 2 to 0
    struct Skip {
        static INT_PTR CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
            // Page 1 is still made, since WM_INITDIALOG goes on to PageProc, but it answers -1 to
            // every activation, so the sheet carries on past it in the direction it was moving.
            if (m == WM_NOTIFY && GetWindowLongPtrA(h, DWLP_USER) == 1 &&
                reinterpret_cast<NMHDR*>(lp)->code == PSN_SETACTIVE && skip_middle) {
                g_w->log.push_back("skip1");
                SetWindowLongPtrA(h, DWLP_MSGRESULT, -1);
                return TRUE;
            }
            return PageProc(h, m, wp, lp);
        }
    };
    INT_PTR r = RunWizard({[] { ut::Answer(A936("下一步(N) >")); }, [] { ut::Answer(A936("< 上一步(B)")); },
                           [] { ut::Answer(A936("取消")); }},
                          Skip::Proc);
    EXPECT_EQ(r, 0);
    std::vector<std::string> want = {"set0", "next0", "kill0", "skip1", "set2", "back2", "kill2", "skip1", "set0", "cancel0"};
    EXPECT_EQ(w.log, want);
}

TEST_F(WizardTest, PostedButtonStatesAndTheDefaultButton) {
    Wiz w;
    g_w = &w;
    // The expected state of each button after one PSM_SETWIZBUTTONS.
    struct Case {
        LPARAM flags;
        bool back, next_shown, next, finish_shown, finish;
    };
    // 0 disables Back and Next and shows no Finish; Finish takes Next's place; Cancel never changes
    const Case cases[] = {{0, false, true, false, false, false},
                          {PSWIZB_BACK, true, true, false, false, false},
                          {PSWIZB_BACK | PSWIZB_FINISH, true, false, false, true, true},
                          {PSWIZB_DISABLEDFINISH, false, false, false, true, false},
                          {0, false, true, false, false, false}};
    std::vector<std::string> wrong;
    INT_PTR r = RunWizard({
        [&] {
            // the focused Next button is disabled under the focus, as when the copying page starts
            SetFocus(GetDlgItem(w.sheet, ID_WIZNEXT));
            // Each flag set is sent synchronously and checked at once. A mismatch is recorded with
            // its flag value in front, for example "0 next".
            for (const Case& c : cases) {
                SendMessageA(w.sheet, PSM_SETWIZBUTTONS, 0, c.flags);
                std::string n = std::to_string(c.flags);
                if (Enabled(ID_WIZBACK) != c.back) wrong.push_back(n + " back");
                if (Shown(ID_WIZNEXT) != c.next_shown || Enabled(ID_WIZNEXT) != c.next) wrong.push_back(n + " next");
                // Whether Finish is enabled is only checked when Finish is shown.
                if (Shown(ID_WIZFINISH) != c.finish_shown || (c.finish_shown && Enabled(ID_WIZFINISH) != c.finish))
                    wrong.push_back(n + " finish");
                if (!Shown(IDCANCEL) || !Enabled(IDCANCEL)) wrong.push_back(n + " cancel");
                // Enter is pressed only when neither Next nor Finish is enabled; the final log
                // shows no "next0" or "finish0" from these presses.
                if (!c.next && !c.finish) {
                    ut::PressKeyName("Enter");  // the default button is disabled: nothing happens
                    ut::PumpUntilIdle();
                }
            }
            w.refuse_cancel = true;
            // This press logs "cancel0", and refuse_cancel turns it down.
            ut::PressKeyName("Esc");  // Esc still reaches the sheet without a focused control
        },
        [&] {
            // Next is enabled and focused first, and then Finish takes its place; the Enter that
            // follows logs "finish0" and ends the run with 1.
            SendMessageA(w.sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT);
            SetFocus(GetDlgItem(w.sheet, ID_WIZNEXT));
            SendMessageA(w.sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_FINISH);
            ut::PressKeyName("Enter");  // the focused Next made way for Finish, which Enter presses
        },
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(wrong, std::vector<std::string>{});
    EXPECT_EQ(w.log, (std::vector<std::string>{"set0", "cancel0", "finish0"}));
}

TEST_F(WizardTest, ButtonsAPageSetStayAcrossPageChangesAndTheCloseBoxStillAsks) {
    Wiz w;
    g_w = &w;
    // Besides setting the states, on_set hides, shows and renames buttons, so the test can check
    // that these changes outlast the page changes.
    w.on_set = [](HWND, int page) {
        HWND s = g_w->sheet;
        switch (page) {
        case 0:
            PropSheet_SetWizButtons(s, PSWIZB_NEXT);
            ShowWindow(GetDlgItem(s, IDHELP), SW_HIDE);
            ShowWindow(GetDlgItem(s, ID_WIZBACK), SW_HIDE);
            break;
        case 1:
            PropSheet_SetWizButtons(s, PSWIZB_BACK | PSWIZB_NEXT);
            ShowWindow(GetDlgItem(s, ID_WIZBACK), SW_SHOW);
            SetWindowTextA(GetDlgItem(s, ID_WIZNEXT), A936("安装"));
            break;
        default:
            PropSheet_SetWizButtons(s, PSWIZB_FINISH);
            ShowWindow(GetDlgItem(s, IDCANCEL), SW_HIDE);
            ShowWindow(GetDlgItem(s, ID_WIZBACK), SW_HIDE);
        }
    };
    std::vector<std::string> seen;
    auto look = [&] {
        std::string v;
        // One digit per button, in the order Back, Next, Finish, Cancel, Help; "01010" means only
        // Next and Cancel are shown.
        for (int id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDCANCEL, IDHELP}) v += Shown(id) ? "1" : "0";
        seen.push_back(v + " " + ut::Text(GetDlgItem(w.sheet, ID_WIZNEXT)));
    };
    INT_PTR r = RunWizard({
        [&] {
            look();
            ut::Answer(A936("下一步(N) >"));
        },
        [&] {
            look();
            ut::Answer(A936("< 上一步(B)"));
        },
        [&] {
            look();  // page 0 again: Next keeps the caption page 1 gave it
            // Next is pressed by the caption that page 1 gave it.
            ut::Answer(A936("安装"));
        },
        [&] { ut::Answer(A936("安装")); },
        [&] {
            look();
            w.refuse_cancel = true;
            ut::ClickClose(w.sheet);  // Cancel is hidden; the close box and Esc ask the page all the same
        },
        [&] { ut::PressKeyName("Esc"); },
        [&] {
            w.refuse_cancel = false;
            ut::ClickClose(w.sheet);
        },
    });
    EXPECT_EQ(r, 0);
    // Page 1 shows Back; page 0 hides Back again but leaves Next's new caption in place; page 2
    // shows only Finish. Help stays hidden from page 0 onwards.
    std::vector<std::string> want = {std::string("01010 ") + A936("下一步(N) >"), std::string("11010 ") + A936("安装"),
                                     std::string("01010 ") + A936("安装"), std::string("00100 ") + A936("安装")};
    EXPECT_EQ(seen, want);
    // Three cancel requests on page 2: close box refused, Esc refused, close box accepted.
    EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "cancel2"), 3);
}

TEST_F(WizardTest, APageThatPaintsCanAskAndMoveTheSheetOn) {
    Wiz w;
    g_w = &w;
    bool sheet_disabled = false, box_above_sheet = false, pages_swapped = false;
    int answer = 0;
    // page 1 does its work in its first paint: a box owned by the page, then on to the last page
    w.on_paint = [&](HWND page, int index) {
        // The answer guard makes the work happen only in the first paint of page 1.
        if (index != 1 || answer) return;
        // Queued before MessageBoxA, so it runs in the box's own loop. It records whether the
        // sheet is disabled and whether the box lies above the sheet, and then answers the box.
        ut::WhenIdle([&] {
            sheet_disabled = !IsWindowEnabled(w.sheet);
            box_above_sheet = ZPos(ut::ActiveModal()) < ZPos(w.sheet);
            ut::Answer(A936("确定"));
        });
        // Blocks inside the page's WM_PAINT until the box is answered.
        answer = MessageBoxA(page, A936("创建 unwise.exe 失败!"), "setup", MB_OK);
        w.log.push_back("box");
        // "kill1" and "set2" come before "moved" in the log, so the page switch is finished before
        // SendMessageA returns.
        SendMessageA(GetParent(page), PSM_SETCURSEL, 2, 0);
        w.log.push_back("moved");
        // Runs after the move: page 1 must now be hidden and a different page visible and current
        // before Finish is pressed.
        ut::WhenIdle([&] {
            HWND left = (HWND)SendMessageA(w.sheet, PSM_INDEXTOHWND, 1, 0);
            pages_swapped = left && !IsWindowVisible(left) && IsWindowVisible(PropSheet_GetCurrentPageHwnd(w.sheet)) &&
                            PropSheet_GetCurrentPageHwnd(w.sheet) != left;
            ut::Answer(A936("完成"));
        });
    };
    INT_PTR r = RunWizard({[&] {
        // With the sheet top-most, the box has to be placed above a top-most window.
        SetWindowPos(w.sheet, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ut::Answer(A936("下一步(N) >"));
    }});
    EXPECT_EQ(r, 1);
    EXPECT_EQ(answer, IDOK);
    EXPECT_TRUE(sheet_disabled);
    EXPECT_TRUE(box_above_sheet);
    EXPECT_TRUE(pages_swapped);
    std::vector<std::string> want = {"set0", "next0", "kill0", "set1", "box", "kill1", "set2", "moved", "finish2"};
    EXPECT_EQ(w.log, want);
}

namespace {
std::vector<std::string> g_sheet_log;
WNDPROC g_sheet_proc;
LRESULT CALLBACK SheetSpy(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SIZE) g_sheet_log.push_back(IsWindowVisible(h) ? "size shown" : "size hidden");
    // A nonzero wp means the window is being shown.
    if (m == WM_SHOWWINDOW && wp) g_sheet_log.push_back("show");
    return CallWindowProcA(g_sheet_proc, h, m, wp, lp);
}
int CALLBACK SubclassSheet(HWND h, UINT msg, LPARAM) {
    // At PSCB_INITIALIZED the sheet window exists. Its old procedure is saved before SheetSpy can
    // get any message, so that SheetSpy can forward to it.
    if (msg == PSCB_INITIALIZED) g_sheet_proc = (WNDPROC)SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)SheetSpy);
    return 0;
}
}  // namespace

TEST_F(WizardTest, TheSheetHearsOfItsSizeBeforeItIsShown) {
    Wiz w;
    g_w = &w;
    g_sheet_log.clear();
    INT_PTR r = RunWizard({[] { ut::Answer(A936("取消")); }}, PageProc, SubclassSheet);
    EXPECT_EQ(r, 0);
    ASSERT_FALSE(g_sheet_log.empty());
    // The first logged event is a size change while the sheet is still hidden.
    EXPECT_EQ(g_sheet_log[0], "size hidden");
    EXPECT_NE(std::find(g_sheet_log.begin(), g_sheet_log.end(), "show"), g_sheet_log.end());
}

namespace {
HWND g_backdrop;
std::vector<UINT> g_filtered;
// Sees the messages that a dialog loop (MSGF_DIALOGBOX) takes for the backdrop and records each
// one. A nonzero return swallows the message; messages for other windows or from other loops pass
// with FALSE.
LRESULT CALLBACK BackdropFilter(int code, WPARAM, LPARAM lp) {
    auto* m = reinterpret_cast<MSG*>(lp);
    if (code != MSGF_DIALOGBOX || m->hwnd != g_backdrop) return FALSE;
    g_filtered.push_back(m->message);
    return m->message != WM_PAINT;  // the backdrop takes nothing from the sheet's loop but its paint
}
int CALLBACK SheetOnTop(HWND h, UINT msg, LPARAM) {
    // Puts the sheet in the top-most band as soon as it exists.
    if (msg == PSCB_INITIALIZED) SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return 0;
}
}  // namespace

TEST_F(WizardTest, AMessageFilterSeesWhatTheSheetsLoopTakesAndCanSwallowIt) {
    Wiz w;
    g_w = &w;
    g_backdrop = MakeWindow("backdrop", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 0, 120, 120);
    g_filtered.clear();
    HHOOK hook = SetWindowsHookExA(WH_MSGFILTER, BackdropFilter, nullptr, 0);
    ASSERT_TRUE(hook);
    // Handles the backdrop's pending messages before the sheet's loop and the filter are involved.
    ut::PumpUntilIdle();
    bool sheet_above = false;
    INT_PTR r = RunWizard(
        {[&] {
             Log().clear();
             // A posted message, a paint, a due timer and a click all reach the backdrop while the
             // sheet's loop is running.
             PostMessageA(g_backdrop, WM_USER + 1, 0, 0);
             InvalidateRect(g_backdrop, nullptr, TRUE);
             SetTimer(g_backdrop, 3, 10, nullptr);
             ut::AdvanceClock(10);
             ut::Click(g_backdrop);
         },
         [&] {
             sheet_above = ZPos(w.sheet) < ZPos(g_backdrop);  // the click did not lift the backdrop over the sheet
             KillTimer(g_backdrop, 3);
             ut::Answer(A936("取消"));
         }},
        PageProc, SheetOnTop);
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(sheet_above);
    // Every one of these kinds of message passed through the filter at least once.
    for (UINT m : {UINT(WM_USER + 1), UINT(WM_PAINT), UINT(WM_TIMER), UINT(WM_LBUTTONDOWN), UINT(WM_LBUTTONUP)})
        EXPECT_NE(std::find(g_filtered.begin(), g_filtered.end(), m), g_filtered.end()) << m;
    // of all that, only the paint reached the backdrop
    std::vector<std::string> got;
    // Activation and focus messages are left out; only the backdrop's other messages are compared.
    for (auto& e : Log())
        if (e.rfind("backdrop:", 0) == 0 && e != "backdrop:NCACTIVATE" && e != "backdrop:ACTIVATE" &&
            e != "backdrop:SETFOCUS" && e != "backdrop:KILLFOCUS")
            got.push_back(e);
    EXPECT_EQ(got, std::vector<std::string>{"backdrop:PAINT"});
}

TEST_F(WizardTest, TheCancelQuestionIsABoxOverTheSheet) {
    Wiz w;
    g_w = &w;
    std::vector<std::string> seen;
    // Runs once the first box has closed. It records whether the sheet is enabled and visible
    // again, then asks a second time through the close box.
    auto close_box = [&] {
        seen.push_back(IsWindowEnabled(w.sheet) && IsWindowVisible(w.sheet) ? "back" : "gone");
        ut::ClickClose(w.sheet);  // answered Yes: the wizard ends
    };
    // Asks with a yes/no box owned by the page, and stays only when the answer is IDNO.
    w.ask_cancel = [&](HWND page) {
        ut::WhenIdle([&] {
            seen.push_back(std::string(IsWindowEnabled(w.sheet) ? "sheet enabled" : "sheet disabled") +
                           (ZPos(ut::ActiveModal()) < ZPos(w.sheet) ? ", box above" : ", box below"));
            // The first question gets the caption that returns IDNO and a further close is queued;
            // the second gets the other caption, which ends the wizard.
            bool first = seen.size() == 1;
            ut::Answer(first ? A936("否(N)") : A936("是(Y)"));
            if (first) ut::WhenIdle(close_box);
        });
        return MessageBoxA(page, A936("安装程序尚未进行,您真得要取消安装吗?"), "setup", MB_YESNO) == IDNO;
    };
    INT_PTR r = RunWizard({[&] {
        SetWindowPos(w.sheet, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ut::PressKeyName("Esc");  // answered No: the wizard stays
    }});
    EXPECT_EQ(r, 0);
    // Both boxes found the sheet disabled and lay above it, even though the sheet is top-most.
    std::vector<std::string> want = {"sheet disabled, box above", "back", "sheet disabled, box above"};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(w.log, (std::vector<std::string>{"set0", "cancel0", "cancel0"}));
}
