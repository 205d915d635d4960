/*
 * A full-screen dialog that shows the backdrop picture and its colour and ignores input. Its
 * settings come from the application object through AfxGetApp: whether to keep a caption and the
 * picture to draw. The brush is made from m_crColour in OnInitDialog, so the colour must be set
 * before the box opens.
 */
#include "BackdropDlg.h"

#include "SetupApp.h"

BEGIN_MESSAGE_MAP(CBackdropDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CBackdropDlg::CBackdropDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_crColour(RGB(0, 128, 128)), m_hBrush(nullptr) {}

CBackdropDlg::~CBackdropDlg() {
    if (m_hBrush) ::DeleteObject(m_hBrush);
}

void CBackdropDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

BOOL CBackdropDlg::PreTranslateMessage(MSG* pMsg) {
    // Only painting gets through; clicks and keys on the backdrop are dropped.
    if (pMsg->message == WM_PAINT) return CDialog::PreTranslateMessage(pMsg);
    // TRUE marks the message as handled, so it is never dispatched.
    return TRUE;
}

BOOL CBackdropDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CSetupApp* app = static_cast<CSetupApp*>(AfxGetApp());
    if (!app->m_bBackdropCaption) ModifyStyle(WS_CAPTION, 0);
    // SWP_FRAMECHANGED applies the caption removal above; SWP_NOMOVE keeps the position while the
    // size becomes the screen's.
    SetWindowPos(&wndTop, 0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
                 SWP_NOMOVE | SWP_FRAMECHANGED);
    // A second opening of the same object replaces the brush rather than leaking the first.
    if (m_hBrush) ::DeleteObject(m_hBrush);
    m_hBrush = ::CreateSolidBrush(m_crColour);
    SetWindowText(m_strCaption);
    return TRUE;
}

HBRUSH CBackdropDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // The same brush serves every control and the background; the dialog owns it and deletes it in
    // the destructor.
    return m_hBrush;
}

void CBackdropDlg::OnPaint() {
    CPaintDC dc(this);
    CRect rect;
    GetWindowRect(&rect);
    CSetupApp* app = static_cast<CSetupApp*>(AfxGetApp());
    if (app->m_BackdropPicture.m_bLoaded)
        app->m_BackdropPicture.Render(dc.m_hDC, rect.left, rect.top, rect.Width(), rect.Height());
}
