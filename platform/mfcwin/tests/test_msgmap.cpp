// Message maps through the class hierarchy, the handle map, subclassing and pre-translation.
#include <cstring>
#include <vector>

#include "afxcmn.h"
#include "fixture.h"

namespace {

std::vector<std::string> g_log;

class CBaseWnd : public CWnd {
public:
    UINT_PTR lastTimer = 0;
    afx_msg LRESULT OnUser1(WPARAM w, LPARAM) {
        g_log.push_back("base-user1");
        return LRESULT(w + 10);
    }
    afx_msg LRESULT OnUser2(WPARAM, LPARAM) {
        g_log.push_back("base-user2");
        return 2;
    }
    afx_msg void OnTimer(UINT_PTR nIDEvent) {
        lastTimer = nIDEvent;
        g_log.push_back("timer");
        KillTimer(nIDEvent);
        CWnd::OnTimer(nIDEvent);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_MESSAGE(WM_USER + 1, OnUser1)
    ON_MESSAGE(WM_USER + 2, OnUser2)
    ON_WM_TIMER()
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
public:
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    UINT lastCtlColor = 99;
    HWND lastCtlWnd = nullptr;
    int posts = 0;
    ~CDerivedWnd() override { DeleteObject(brush); }
    afx_msg LRESULT OnUser2(WPARAM, LPARAM) {
        g_log.push_back("derived-user2");
        return 22;
    }
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
        lastCtlColor = nCtlColor;
        lastCtlWnd = pWnd ? pWnd->m_hWnd : nullptr;
        pDC->SetTextColor(RGB(9, 9, 9));
        return brush;
    }
    afx_msg void OnClicked() { g_log.push_back("clicked"); }
    afx_msg void OnCommandFive() { g_log.push_back("command5"); }
    void PostNcDestroy() override { ++posts; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
    ON_MESSAGE(WM_USER + 2, OnUser2)
    ON_WM_CTLCOLOR()
    ON_BN_CLICKED(300, OnClicked)
    ON_COMMAND(5, OnCommandFive)
END_MESSAGE_MAP()

class MfcMessageMapTest : public MfcTest {};

TEST_F(MfcMessageMapTest, DispatchesThroughDerivedThenBaseMapThenDefault) {
    g_log.clear();
    CDerivedWnd w;
    ASSERT_TRUE(w.CreateEx(0, kPlainClass, "w", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    EXPECT_EQ(CWnd::FromHandlePermanent(w.m_hWnd), &w);

    EXPECT_EQ(w.SendMessage(WM_USER + 1, 5, 0), 15);  // only the base has it
    EXPECT_EQ(w.SendMessage(WM_USER + 2), 22);        // the derived entry wins
    EXPECT_EQ(w.SendMessage(WM_USER + 3), 0);         // nobody: the window procedure's default
    EXPECT_EQ(g_log, (std::vector<std::string>{"base-user1", "derived-user2"}));

    // unhandled messages reach the window's own procedure
    w.SetWindowText(A936("标题"));
    CString text;
    w.GetWindowText(text);
    EXPECT_EQ(text, A936("标题"));

    // commands: a control's click and a plain command, by id and code
    HWND button = CreateWindowExA(0, "BUTTON", "b", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, w.m_hWnd, (HMENU)300, nullptr, nullptr);
    g_log.clear();
    w.SendMessage(WM_COMMAND, MAKEWPARAM(300, BN_CLICKED), (LPARAM)button);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(300, BN_DOUBLECLICKED), (LPARAM)button);  // no entry for this code
    w.SendMessage(WM_COMMAND, MAKEWPARAM(5, 0), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"clicked", "command5"}));
}

TEST_F(MfcMessageMapTest, CtlColorKindsReachOneHandler) {
    CDerivedWnd w;
    ASSERT_TRUE(w.CreateEx(0, kPlainClass, "w", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    HWND list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD, 0, 0, 40, 40, w.m_hWnd, (HMENU)7, nullptr, nullptr);
    HDC dc = GetDC(w.m_hWnd);
    struct Case {
        UINT msg;
        UINT kind;
    } cases[] = {{WM_CTLCOLORDLG, CTLCOLOR_DLG}, {WM_CTLCOLORLISTBOX, CTLCOLOR_LISTBOX},
                 {WM_CTLCOLORSTATIC, CTLCOLOR_STATIC}, {WM_CTLCOLOREDIT, CTLCOLOR_EDIT},
                 {WM_CTLCOLORBTN, CTLCOLOR_BTN}, {WM_CTLCOLORMSGBOX, CTLCOLOR_MSGBOX}};
    for (const Case& c : cases) {
        w.lastCtlColor = 99;
        LRESULT r = w.SendMessage(c.msg, (WPARAM)dc, (LPARAM)list);
        EXPECT_EQ(w.lastCtlColor, c.kind) << c.msg;
        EXPECT_EQ(reinterpret_cast<HBRUSH>(r), w.brush) << c.msg;
        EXPECT_EQ(w.lastCtlWnd, list);
    }
    EXPECT_EQ(GetTextColor(dc), RGB(9, 9, 9));  // the handler's DC is the message's DC
    ReleaseDC(w.m_hWnd, dc);
}

TEST_F(MfcMessageMapTest, TimerReachesHandlerAndDefault) {
    CBaseWnd w;
    ASSERT_TRUE(w.CreateEx(0, kPlainClass, "w", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    g_log.clear();
    w.SetTimer(1224, 10, nullptr);
    ut::AdvanceClock(20);
    ut::PumpUntilIdle();
    EXPECT_EQ(w.lastTimer, 1224u);
    EXPECT_EQ(g_log, std::vector<std::string>{"timer"});
}

TEST_F(MfcMessageMapTest, HandleMapPermanentTemporaryAndDestruction) {
    HWND foreign = MakePlainWindow("foreign");
    CWnd* t1 = CWnd::FromHandle(foreign);
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->m_hWnd, foreign);
    EXPECT_EQ(CWnd::FromHandle(foreign), t1);  // the same wrapper until the clean-up
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);

    // a control's wrapper is of the control's class, so the usual casts of GetDlgItem name real objects
    struct Kind {
        const char* cls;
        bool (*is)(CWnd*);
    } kinds[] = {{"BUTTON", [](CWnd* p) { return dynamic_cast<CButton*>(p) != nullptr; }},
                 {"EDIT", [](CWnd* p) { return dynamic_cast<CEdit*>(p) != nullptr; }},
                 {"STATIC", [](CWnd* p) { return dynamic_cast<CStatic*>(p) != nullptr; }},
                 {"LISTBOX", [](CWnd* p) { return dynamic_cast<CListBox*>(p) != nullptr; }},
                 {"msctls_progress32", [](CWnd* p) { return dynamic_cast<CProgressCtrl*>(p) != nullptr; }},
                 {"SysAnimate32", [](CWnd* p) { return dynamic_cast<CAnimateCtrl*>(p) != nullptr; }}};
    int id = 100;
    for (const Kind& k : kinds) {
        DWORD style = WS_CHILD | (strcmp(k.cls, "BUTTON") == 0 ? BS_AUTOCHECKBOX : 0);
        HWND c = CreateWindowExA(0, k.cls, "", style, 0, 0, 10, 10, foreign, (HMENU)(intptr_t)++id, nullptr, nullptr);
        ASSERT_NE(c, nullptr) << k.cls;
        CWnd* item = CWnd::FromHandle(foreign)->GetDlgItem(id);
        ASSERT_NE(item, nullptr) << k.cls;
        EXPECT_TRUE(k.is(item)) << k.cls;
    }
    static_cast<CButton*>(CWnd::FromHandle(foreign)->GetDlgItem(101))->SetCheck(BST_CHECKED);
    EXPECT_EQ(SendMessageA(GetDlgItem(foreign, 101), BM_GETCHECK, 0, 0), BST_CHECKED);

    auto* w = new CDerivedWnd;
    ASSERT_TRUE(w->CreateEx(0, kPlainClass, "w", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    HWND h = w->m_hWnd;
    EXPECT_EQ(CWnd::FromHandle(h), w);  // the permanent object comes first
    ::DestroyWindow(h);                 // from outside: the object hears the end and lets go
    EXPECT_EQ(w->m_hWnd, nullptr);
    EXPECT_EQ(w->posts, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    delete w;

    // an object that goes before its window takes the window with it
    HWND h2;
    {
        CDerivedWnd w2;
        ASSERT_TRUE(w2.CreateEx(0, kPlainClass, "w2", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        h2 = w2.m_hWnd;
    }
    EXPECT_FALSE(IsWindow(h2));
}

// A button that counts the clicks it gets while it is subclassed.
class CCountButton : public CButton {
public:
    int presses = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == BM_SETCHECK) ++presses;
        return CButton::WindowProc(message, wParam, lParam);
    }
};

TEST_F(MfcMessageMapTest, SubclassUnsubclassAndAttachAgain) {
    HWND parent = MakePlainWindow("parent");
    HWND box = CreateWindowExA(0, "BUTTON", "c", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 0, 60, 20, parent, (HMENU)1003,
                               nullptr, nullptr);
    LONG_PTR original = GetWindowLongPtrA(box, GWLP_WNDPROC);
    CWnd* parentWnd = CWnd::FromHandle(parent);
    for (int round = 0; round < 2; ++round) {
        CCountButton b;
        ASSERT_TRUE(b.SubclassDlgItem(1003, parentWnd)) << round;
        EXPECT_FALSE(CCountButton().SubclassWindow(box));  // one object per window
        b.SetCheck(round == 0 ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(b.presses, 1);
        EXPECT_EQ(b.GetCheck(), round == 0 ? BST_CHECKED : BST_UNCHECKED);  // the button's own behaviour still runs
        EXPECT_EQ(b.UnsubclassWindow(), box);
        EXPECT_EQ(GetWindowLongPtrA(box, GWLP_WNDPROC), original);
        EXPECT_EQ(CWnd::FromHandlePermanent(box), nullptr);
    }
    // let go with Detach only (the procedure stays ours): the control keeps working and can be
    // taken again on a later press
    for (int round = 0; round < 2; ++round) {
        CCountButton b;
        ASSERT_TRUE(b.SubclassDlgItem(1003, parentWnd)) << round;
        b.SetCheck(round == 0 ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(b.Detach(), box);
        EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), round == 0 ? BST_CHECKED : BST_UNCHECKED) << round;
    }
    // an attached control whose parent goes: the object is told and the handle is dropped
    CCountButton kept;
    ASSERT_TRUE(kept.SubclassDlgItem(1003, parentWnd));
    DestroyWindow(parent);
    EXPECT_EQ(kept.m_hWnd, nullptr);
}

// Pre-translation walks from the target up through its parents.
class CFilterWnd : public CWnd {
public:
    std::vector<UINT> seen;
    BOOL swallow = FALSE;
    BOOL PreTranslateMessage(MSG* pMsg) override {
        seen.push_back(pMsg->message);
        return swallow;
    }
};

TEST_F(MfcMessageMapTest, PreTranslateWalksTargetThenParents) {
    CFilterWnd top, child;
    ASSERT_TRUE(top.CreateEx(0, kPlainClass, "top", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(child.CreateEx(0, kPlainClass, "child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top.m_hWnd, (HMENU)1));
    HWND grandchild = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, child.m_hWnd, (HMENU)2, nullptr, nullptr);
    MSG m{grandchild, WM_KEYDOWN, VK_SPACE, 0, 0, {}};
    EXPECT_FALSE(CWnd::WalkPreTranslateTree(nullptr, &m));
    EXPECT_EQ(child.seen, std::vector<UINT>{WM_KEYDOWN});
    EXPECT_EQ(top.seen, std::vector<UINT>{WM_KEYDOWN});

    child.swallow = TRUE;  // the first that takes it ends the walk
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &m));
    EXPECT_EQ(top.seen.size(), 1u);

    child.swallow = FALSE;  // the walk stops at the stop window
    EXPECT_FALSE(CWnd::WalkPreTranslateTree(child.m_hWnd, &m));
    EXPECT_EQ(top.seen.size(), 1u);
}

}  // namespace
