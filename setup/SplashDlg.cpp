/*
 * Shows the splash picture in a window over the middle of the screen and closes it after the
 * configured time, driven by a 10 ms timer. OnInitDialog places the window, creates the preparing
 * box as a child when a preparing caption is set, and starts the timer. Each tick adds 10 to the
 * process-wide counter, moves the preparing box's bar and ends the dialog with IDOK once the
 * counter reaches the duration. OnPaint stretches the app's splash picture over the window.
 */
#include "SplashDlg.h"

#include <climits>

#include "SetupApp.h"

int g_nSplashCounter = 0;

BEGIN_MESSAGE_MAP(CSplashDlg, CDialog)
    ON_WM_TIMER()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CSplashDlg::CSplashDlg(CWnd* pParent) : CDialog(IDD, pParent), m_Prepare(nullptr), m_nDuration(0) {}

void CSplashDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

BOOL CSplashDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CSetupApp* app = static_cast<CSetupApp*>(AfxGetApp());
    const int sx = ::GetSystemMetrics(SM_CXSCREEN);
    const int sy = ::GetSystemMetrics(SM_CYSCREEN);
    // On a 1024x768 screen the window goes to x 266, y 128, with width 512 and height 364.
    SetWindowPos(&wndTop, sx / 4 + 10, sy / 6, sx / 2, sy / 2 - 20, 0);
    if (app->m_szPreparingCaption[0] != '\0') {
        m_Prepare.m_hWndSplash = m_hWnd;
        m_Prepare.Create(CPrepareDlg::IDD, this);
    }
    m_nDuration = app->m_nSplashTime;
    SetTimer(IDT_SPLASH, 10, nullptr);
    return TRUE;
}

void CSplashDlg::OnTimer(UINT_PTR nIDEvent) {
    // The preparing box is shown on the first tick only, while the counter is still 0.
    if (g_nSplashCounter == 0 && m_Prepare.m_hWndSplash) ::ShowWindow(m_Prepare.m_hWnd, SW_SHOW);
    // The counter stops short of overflowing; the bar's position is taken in 64 bits and clamped.
    g_nSplashCounter = g_nSplashCounter > INT_MAX - 10 ? INT_MAX : g_nSplashCounter + 10;
    if (m_Prepare.m_hWndSplash && m_nDuration > 0) {
        // The bar position is elapsed × 1000 / duration. With a 3000 ms duration, a counter of
        // 1500 gives 500.
        long long pos = static_cast<long long>(g_nSplashCounter) * 1000 / m_nDuration;
        if (pos > INT_MAX) pos = INT_MAX;
        ::SendMessageA(m_Prepare.m_Progress.m_hWnd, PBM_SETPOS, static_cast<WPARAM>(pos), 0);
    }
    // With a duration of 0 or less, the first tick ends the splash, because the counter is already
    // 10.
    if (g_nSplashCounter >= m_nDuration) {
        KillTimer(IDT_SPLASH);
        EndDialog(IDOK);
    }
    CDialog::OnTimer(nIDEvent);
}

void CSplashDlg::OnPaint() {
    CPaintDC dc(this);
    CRect rect;
    GetWindowRect(&rect);
    // The window rectangle, frame included, is moved into client coordinates. Its left and top can
    // therefore be negative, and the picture covers the whole window size.
    ScreenToClient(&rect);
    CSetupApp* app = static_cast<CSetupApp*>(AfxGetApp());
    if (app->m_SplashPicture.m_bLoaded)
        app->m_SplashPicture.Render(dc.m_hDC, rect.left, rect.top, rect.Width(), rect.Height());
}
