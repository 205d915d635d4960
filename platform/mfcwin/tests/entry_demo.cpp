// A program on the class library, for the entry tests: it reports what the framework gave it and
// how it ran. Its command line picks the path: "window" runs a main window until a timer closes it,
// "nowindow" returns TRUE without a main window, anything else returns FALSE.
#include <cstdio>

#include "afxwin.h"

namespace {

class CClosingWnd : public CWnd {
public:
    afx_msg void OnTimer(UINT nIDEvent) {
        KillTimer(nIDEvent);
        printf("timer\n");
        DestroyWindow();
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CClosingWnd, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

class CDemoApp : public CWinApp {
public:
    CClosingWnd m_wnd;
    BOOL InitInstance() override {
        printf("init %s|%s|%s|%d\n", m_pszExeName, m_lpCmdLine, AfxGetAppName(), AfxGetApp() == this);
        CString cmd(m_lpCmdLine);
        if (cmd == "window") {
            WNDCLASSA wc{};
            wc.lpfnWndProc = DefWindowProcA;
            wc.lpszClassName = "DemoMain";
            RegisterClassA(&wc);
            if (!m_wnd.CreateEx(0, "DemoMain", "main", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr)) return FALSE;
            m_wnd.SetTimer(1, 10, nullptr);
            m_pMainWnd = &m_wnd;
            return TRUE;
        }
        return cmd == "nowindow";
    }
    int Run() override {
        printf("run\n");
        return CWinApp::Run();
    }
    int ExitInstance() override {
        printf("exit %d main=%d\n", CWinApp::ExitInstance(), m_pMainWnd != nullptr);
        fflush(stdout);
        return 7;
    }
};

CDemoApp theApp;

}  // namespace
