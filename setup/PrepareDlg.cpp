/*
 * The preparing box shown while the splash runs. OnInitDialog places it near the lower right, sets
 * the bar's range, loads the icon the same way as the question box and takes caption and text from
 * the application object. Cancel first closes the splash window through m_hWndSplash, so that
 * handle must be set before the box is made.
 */
#include "PrepareDlg.h"

#include "SetupApp.h"
#include "setuphelpers.h"

CPrepareDlg::CPrepareDlg(CWnd* pParent) : CDialog(IDD, pParent), m_hWndSplash(nullptr), m_strText("") {}

void CPrepareDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDCANCEL, m_Cancel);
    DDX_Control(pDX, 1031, m_Icon);
    DDX_Control(pDX, 1002, m_Progress);
    DDX_Text(pDX, 1030, m_strText);
}

BOOL CPrepareDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CSetupApp* app = static_cast<CSetupApp*>(AfxGetApp());
    const int sx = ::GetSystemMetrics(SM_CXSCREEN);
    const int sy = ::GetSystemMetrics(SM_CYSCREEN);
    CRect rect;
    GetWindowRect(&rect);
    const int w = rect.Width(), h = rect.Height();
    // Example: a 1024 by 768 screen and a 300 by 120 box give x 694 and y 768 - 180 - 10 = 578.
    SetWindowPos(&wndTop, sx - w - 30, static_cast<int>(sy - 1.5 * h - 10), 0, 0, SWP_NOSIZE);
    // The bar runs from 0 to 999; whoever steps it must scale to that range.
    m_Progress.SetRange(0, 999);
    HICON icon = nullptr;
    // The icon is not kept in a member; it is only handed to the static control.
    if (app->m_nIconSize > 0) {
        LONG length = app->m_nIconSize;
        BYTE* bytes = ReadFileRange(app->m_strOwnPath, length, app->m_nIconOffset);
        if (bytes) {
            icon = LoadIconFromBytes(bytes, static_cast<DWORD>(length));
            delete[] bytes;
        }
    } else {
        icon = app->LoadIcon(128);
    }
    m_Icon.SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    SetWindowText(app->m_szPreparingCaption);
    SetDlgItemText(1030, app->m_szPreparingText);
    return TRUE;
}

void CPrepareDlg::OnCancel() {
    // The splash hears the close as its own Cancel and ends with IDCANCEL.
    ::SendMessageA(m_hWndSplash, WM_CLOSE, 0, 0);
    CDialog::OnCancel();
}
