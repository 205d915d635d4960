// CWinThread, CWinApp, the program entry, the global helpers and the application's message box.
#include "internal.h"
#include "kernel.h"

namespace afxw {

// The one application object. The CWinApp constructor sets it, and the destructor clears it only
// if it still points at the object being destroyed. AfxGetApp and AfxGetThread both return it, so
// the application object is also the thread object.
CWinApp* g_pApp = nullptr;

namespace {
bool g_oleInit = false;
bool g_controlContainer = false;
// When null, AfxGetResourceHandle falls back to the instance handle, so resources come from the
// program itself until AfxSetResourceHandle sets another module.
HINSTANCE g_hResource = nullptr;
// The filter hook's handle. InstallMessageFilter tests it so that the hook is set up only once.
HHOOK g_filter = nullptr;

// Gets each message that the system's modal loops take. A nonzero return tells the loop the
// message was handled. With a thread object, the decision goes to ProcessMessageFilter. Without
// one, dialog-box messages still walk the pretranslate tree with no main window to stop at.
LRESULT CALLBACK MessageFilterHook(int code, WPARAM, LPARAM lParam) {
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    if (code < 0 || !msg) return 0;
    if (CWinThread* t = AfxGetThread()) return t->ProcessMessageFilter(code, msg);
    if (code == MSGF_DIALOGBOX) return CWnd::WalkPreTranslateTree(nullptr, msg);
    return 0;
}
}  // namespace

void InstallMessageFilter() {
    if (!g_filter) g_filter = ::SetWindowsHookExA(WH_MSGFILTER, &MessageFilterHook, nullptr, 0);
}

}  // namespace afxw

using namespace afxw;

// ---------------------------------------------------------------- CWinThread

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
    // Messages with no window, such as thread messages, are never pretranslated.
    if (!pMsg->hwnd) return FALSE;
    CWnd* main = GetMainWnd();
    HWND hMain = main ? main->m_hWnd : nullptr;
    // The message's window and its parents, up to the main window, get the first chance.
    if (CWnd::WalkPreTranslateTree(hMain, pMsg)) return TRUE;
    // a window outside the main window's family: the main window has a last say
    if (hMain && ::IsWindow(pMsg->hwnd)) {
        // Climbs to the outermost ancestor: a child window goes to its parent and a top-level
        // window to its owner, until neither exists.
        HWND top = pMsg->hwnd;
        for (;;) {
            HWND up = (::GetWindowLongA(top, GWL_STYLE) & WS_CHILD) ? ::GetParent(top) : ::GetWindow(top, GW_OWNER);
            if (!up) break;
            top = up;
        }
        // The main window pretranslates the message only when it comes from another top-level
        // family. It must also still be the permanent wrapper of its handle.
        if (top != hMain && CWnd::FromHandlePermanent(hMain) == main) return main->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

// Returns FALSE only when GetMessage returns zero, that is, on WM_QUIT. The quit message stays in
// m_msgCur so that ExitInstance can return its wParam.
BOOL CWinThread::PumpMessage() {
    if (!::GetMessageA(&m_msgCur, nullptr, 0, 0)) return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

// A count of 0 asks for one more round. From count 1 on, the temporary wrappers are freed and
// FALSE stops idle work. Example: Run calls OnIdle(0), which returns TRUE, then OnIdle(1), which
// frees the maps and returns FALSE.
BOOL CWinThread::OnIdle(LONG lCount) {
    if (lCount <= 0) return TRUE;  // one more round
    // the temporary wrappers handed out since the last idle time go now
    CWnd::DeleteTempMap();
    DeleteTempGdiMaps();
    return FALSE;
}

// Paint, timer and mouse-move messages come often, so they do not start a new idle phase. Any
// other message does.
BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118 && pMsg->message != WM_TIMER &&
           pMsg->message != WM_MOUSEMOVE && pMsg->message != WM_NCMOUSEMOVE;
}

int CWinThread::Run() {
    bool idle = true;
    LONG idleCount = 0;
    for (;;) {
        // Idle work runs only while the queue is empty. The count grows with each call until
        // OnIdle returns FALSE.
        while (idle && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE))
            if (!OnIdle(idleCount++)) idle = false;
        do {
            // WM_QUIT ends the loop, and ExitInstance's result becomes Run's result.
            if (!PumpMessage()) return ExitInstance();
            // A message that counts as idle re-arms idle work from count 0, so OnIdle runs again
            // once the queue drains.
            if (IsIdleMessage(&m_msgCur)) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

int CWinThread::ExitInstance() { return int(m_msgCur.wParam); }

BOOL CWinThread::ProcessMessageFilter(int code, LPMSG lpMsg) {
    // The window system's own modal loops (dialog boxes, the property sheet) ask here for each
    // message they take; message boxes keep their own keys.
    if (code != MSGF_DIALOGBOX || !lpMsg) return FALSE;
    // Pretranslating here lets accelerators and dialog keys work inside those loops too.
    return PreTranslateMessage(lpMsg);
}

// ---------------------------------------------------------------- CWinApp

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR lpszAppName) {
    if (lpszAppName) {
        // The name is copied into m_strAppName, so m_pszAppName points at storage the object owns.
        // With a null name, AfxWinInit fills it in from the executable's name.
        m_strAppName = lpszAppName;
        m_pszAppName = m_strAppName.c_str();
    }
    // If several CWinApp objects are built, the last one becomes the application.
    g_pApp = this;
}

CWinApp::~CWinApp() {
    if (g_pApp == this) g_pApp = nullptr;
}

int CWinApp::Run() {
    // The quit message is posted before the loop starts, so the first PumpMessage sees it and Run
    // returns ExitInstance's result.
    if (!m_pMainWnd) AfxPostQuitMessage(0);  // nothing to run for: end at once
    return CWinThread::Run();
}

int CWinApp::ExitInstance() { return CWinThread::ExitInstance(); }

int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT) {
    // an OK or Yes/No box without an icon of its own gets the exclamation mark
    if ((nType & MB_ICONMASK) == 0) {
        // Types such as abort-retry-ignore and retry-cancel get no icon added.
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
        case MB_YESNO:
        case MB_YESNOCANCEL: nType |= MB_ICONEXCLAMATION; break;
        default: break;
        }
    }
    HWND top = nullptr;
    // GetSafeOwner_ may hand back in top a window that must be enabled again once the box closes,
    // which is done after MessageBoxA returns.
    HWND owner = CWnd::GetSafeOwner_(nullptr, &top);
    int r = ::MessageBoxA(owner, lpszPrompt, m_pszAppName, nType);
    if (top) ::EnableWindow(top, TRUE);
    return r;
}

// Has an empty body, so OnHelp has no effect.
void CWinApp::WinHelp(DWORD, UINT) {}

void CWinApp::OnHelp() { WinHelp(0, HELP_CONTENTS); }

// Icons are loaded from the resource handle, so AfxSetResourceHandle redirects them as well.
HICON CWinApp::LoadIcon(UINT nIDResource) const { return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource)); }
HICON CWinApp::LoadIcon(LPCSTR lpszResourceName) const { return ::LoadIconA(AfxGetResourceHandle(), lpszResourceName); }

// ---------------------------------------------------------------- global helpers

CWinApp* AFXAPI AfxGetApp() { return g_pApp; }
CWinThread* AFXAPI AfxGetThread() { return g_pApp; }

CWnd* AFXAPI AfxGetMainWnd() {
    CWinThread* t = AfxGetThread();
    return t ? t->GetMainWnd() : nullptr;
}

LPCSTR AFXAPI AfxGetAppName() {
    if (g_pApp && g_pApp->m_pszAppName) return g_pApp->m_pszAppName;
    // The name is computed once and kept in a function-static string, so the returned pointer
    // stays valid.
    static const std::string name = kernel::program_name();
    return name.c_str();
}

HINSTANCE AFXAPI AfxGetInstanceHandle() {
    if (g_pApp && g_pApp->m_hInstance) return g_pApp->m_hInstance;
    return reinterpret_cast<HINSTANCE>(::GetModuleHandleA(nullptr));
}

HINSTANCE AFXAPI AfxGetResourceHandle() { return g_hResource ? g_hResource : AfxGetInstanceHandle(); }
void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource) { g_hResource = hInstResource; }

int AFXAPI AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp) {
    if (g_pApp) return g_pApp->DoMessageBox(lpszText, nType, nIDHelp);
    // no application object: the same box with the program's name
    if ((nType & MB_ICONMASK) == 0 && ((nType & MB_TYPEMASK) <= MB_YESNO) && (nType & MB_TYPEMASK) != MB_ABORTRETRYIGNORE)
        nType |= MB_ICONEXCLAMATION;
    HWND top = nullptr;
    HWND owner = CWnd::GetSafeOwner_(nullptr, &top);
    int r = ::MessageBoxA(owner, lpszText, AfxGetAppName(), nType);
    if (top) ::EnableWindow(top, TRUE);
    return r;
}

// Only records flags; no further setup happens here.
void AFXAPI AfxEnableControlContainer() { g_controlContainer = true; }
BOOL AFXAPI AfxOleInit() {
    g_oleInit = true;
    return TRUE;
}
BOOL AFXAPI AfxOleIsInitialized() { return g_oleInit; }
void AFXAPI AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }

// Installs the filter hook even when there is no application object. The command line is copied
// into m_strCmdLine, and m_lpCmdLine points into that copy. The application name defaults to the
// executable's name only when the constructor got none.
BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    InstallMessageFilter();
    CWinApp* app = AfxGetApp();
    if (!app) return TRUE;
    app->m_hInstance = hInstance ? hInstance : reinterpret_cast<HINSTANCE>(::GetModuleHandleA(nullptr));
    app->m_hPrevInstance = hPrevInstance;
    app->m_strCmdLine = lpCmdLine ? lpCmdLine : "";
    app->m_lpCmdLine = app->m_strCmdLine.data();
    app->m_nCmdShow = nCmdShow;
    app->m_strExeName = kernel::program_name();
    app->m_pszExeName = app->m_strExeName.c_str();
    if (!app->m_pszAppName) {
        app->m_strAppName = app->m_strExeName;
        app->m_pszAppName = app->m_strAppName.c_str();
    }
    return TRUE;
}

// Calls run in a fixed order: AfxWinInit, InitApplication, InitInstance, then Run. A failed
// InitApplication returns -1 without calling ExitInstance. A failed InitInstance destroys any main
// window it made and returns ExitInstance's code.
int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    CWinApp* app = AfxGetApp();
    if (!app || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) return -1;
    int code = -1;
    if (!app->InitApplication()) return code;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}
