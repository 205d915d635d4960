// The wizard sheet: pages made on first show, notifications, posted button states, Back/Next/Finish.
#include "fixture.h"

namespace {

std::string PageScript(int n) {
    return std::to_string(n) + " DIALOG 0, 0, 285, 180\nSTYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION\nFONT 9, \"宋体\"\nBEGIN\n"
           "EDITTEXT 1000, 92, 71, 151, 15, ES_AUTOHSCROLL\nEND\n";
}

struct Wiz {
    std::vector<std::string> log;
    int veto_next_on = -1;  // PSN_WIZNEXT answers -1 on this page
    int veto_kill_on = -1;  // PSN_KILLACTIVE answers TRUE on this page
    bool refuse_cancel = false;
    int inits = 0;
    HWND sheet = nullptr;
};
Wiz* g_w;

INT_PTR CALLBACK PageProc(HWND h, UINT m, WPARAM, LPARAM lp) {
    if (m == WM_INITDIALOG) {
        auto* psp = reinterpret_cast<PROPSHEETPAGEA*>(lp);
        SetWindowLongPtrA(h, DWLP_USER, psp->lParam);
        ++g_w->inits;
        g_w->sheet = GetParent(h);
        return TRUE;
    }
    if (m != WM_NOTIFY) return FALSE;
    int page = int(GetWindowLongPtrA(h, DWLP_USER));
    auto* nm = reinterpret_cast<NMHDR*>(lp);
    LONG_PTR r = 0;
    std::string n = std::to_string(page);
    switch (nm->code) {
    case PSN_SETACTIVE:
        g_w->log.push_back("set" + n);
        PropSheet_SetWizButtons(nm->hwndFrom, page == 0 ? PSWIZB_NEXT : page == 2 ? (PSWIZB_BACK | PSWIZB_FINISH) : (PSWIZB_BACK | PSWIZB_NEXT));
        break;
    case PSN_KILLACTIVE: g_w->log.push_back("kill" + n); r = page == g_w->veto_kill_on; break;
    case PSN_WIZNEXT: g_w->log.push_back("next" + n); r = page == g_w->veto_next_on ? -1 : 0; break;
    case PSN_WIZBACK: g_w->log.push_back("back" + n); break;
    case PSN_WIZFINISH: g_w->log.push_back("finish" + n); break;
    case PSN_QUERYCANCEL: g_w->log.push_back("cancel" + n); r = g_w->refuse_cancel; break;
    default: return FALSE;
    }
    SetWindowLongPtrA(h, DWLP_MSGRESULT, r);
    return TRUE;
}

INT_PTR RunWizard(const std::vector<std::function<void()>>& steps) {
    static std::string s0 = PageScript(129), s1 = PageScript(130), s2 = PageScript(131);
    PROPSHEETPAGEA pages[3]{};
    const std::string* scripts[3] = {&s0, &s1, &s2};
    for (int i = 0; i < 3; ++i) {
        pages[i].dwSize = sizeof pages[i];
        pages[i].dwFlags = PSP_DLGINDIRECT;
        pages[i].pResource = Script(*scripts[i]);
        pages[i].pfnDlgProc = PageProc;
        pages[i].lParam = i;
    }
    PROPSHEETHEADERA h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE;
    h.pszCaption = "setup";
    h.nPages = 3;
    h.ppsp = pages;
    for (auto& s : steps) ut::WhenIdle(s);
    return PropertySheetA(&h);
}

bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(g_w->sheet, id)) != 0; }
bool Shown(int id) { return IsWindowVisible(GetDlgItem(g_w->sheet, id)) != 0; }

}  // namespace

class WizardTest : public UserTest {};

TEST_F(WizardTest, NextBackFinishWithNotificationsAndPostedButtons) {
    Wiz w;
    g_w = &w;
    bool first_ok = false, last_ok = false;
    std::string next_caption;
    INT_PTR r = RunWizard({
        [&] {
            // the posted PSM_SETWIZBUTTONS of page 0 has been applied: Back off, Next on
            first_ok = !Enabled(ID_WIZBACK) && Enabled(ID_WIZNEXT) && !Shown(ID_WIZFINISH) && Shown(IDHELP);
            next_caption = ut::Text(GetDlgItem(w.sheet, ID_WIZNEXT));
            ut::Answer(A936("下一步(N) >"));
        },
        [&] { ut::PressKeyName("Enter"); },  // the default button is Next
        [&] { ut::Answer(A936("< 上一步(B)")); },
        [&] { ut::Answer(A936("下一步(N) >")); },
        [&] {
            last_ok = Shown(ID_WIZFINISH) && !Shown(ID_WIZNEXT) && Enabled(ID_WIZBACK);
            ut::Answer(A936("完成"));
        },
    });
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(first_ok);
    EXPECT_TRUE(last_ok);
    EXPECT_EQ(next_caption, A936("下一步(N) >"));
    EXPECT_EQ(w.inits, 3);  // each page made once, when first shown
    std::vector<std::string> want = {"set0", "next0", "kill0", "set1", "next1", "kill1", "set2",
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
        [&] {
            w.refuse_cancel = false;
            ut::Answer(A936("取消"));
        },
    });
    EXPECT_EQ(r, 0);
    std::vector<std::string> want = {"set0", "next0", "next0", "kill0", "cancel0", "cancel0", "cancel0"};
    EXPECT_EQ(w.log, want);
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
    std::vector<std::string> want = {"set0", "kill0", "set2", "finish2"};
    EXPECT_EQ(w.log, want);
}

TEST_F(WizardTest, APageThatRefusesActivationIsSkipped) {
    Wiz w;
    g_w = &w;
    static bool skip_middle = true;
    // page 1 answers PSN_SETACTIVE with -1: Next from page 0 goes on to page 2, Back from 2 to 0
    struct Skip {
        static INT_PTR CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
            if (m == WM_NOTIFY && GetWindowLongPtrA(h, DWLP_USER) == 1 &&
                reinterpret_cast<NMHDR*>(lp)->code == PSN_SETACTIVE && skip_middle) {
                g_w->log.push_back("skip1");
                SetWindowLongPtrA(h, DWLP_MSGRESULT, -1);
                return TRUE;
            }
            return PageProc(h, m, wp, lp);
        }
    };
    static std::string s0 = PageScript(129), s1 = PageScript(130), s2 = PageScript(131);
    PROPSHEETPAGEA pages[3]{};
    const std::string* scripts[3] = {&s0, &s1, &s2};
    for (int i = 0; i < 3; ++i) {
        pages[i].dwSize = sizeof pages[i];
        pages[i].dwFlags = PSP_DLGINDIRECT;
        pages[i].pResource = Script(*scripts[i]);
        pages[i].pfnDlgProc = Skip::Proc;
        pages[i].lParam = i;
    }
    PROPSHEETHEADERA h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE;
    h.nPages = 3;
    h.ppsp = pages;
    ut::WhenIdle([] { ut::Answer(A936("下一步(N) >")); });
    ut::WhenIdle([] { ut::Answer(A936("< 上一步(B)")); });
    ut::WhenIdle([] { ut::Answer(A936("取消")); });
    EXPECT_EQ(PropertySheetA(&h), 0);
    std::vector<std::string> want = {"set0", "next0", "kill0", "skip1", "set2", "back2", "kill2", "skip1", "set0", "cancel0"};
    EXPECT_EQ(w.log, want);
}
