/*
 * The agreement page. It shows the app's agreement text in a taller edit box and keeps Next
 * enabled only while the accept radio is chosen. m_bAccepted survives leaving and returning to the
 * page, and OnSetActive restores both the radio check and the buttons from it. The two click
 * handlers change the flag and post the matching buttons.
 */
#include "Step2.h"

#include "SetupApp.h"
#include "cp936.h"

IMPLEMENT_DYNCREATE(CStep2, CStepPage)

BEGIN_MESSAGE_MAP(CStep2, CStepPage)
    ON_WM_PAINT()
    ON_BN_CLICKED(1001, OnAccept)
    ON_BN_CLICKED(1002, OnDecline)
END_MESSAGE_MAP()

CStep2::CStep2() : CStepPage(IDD), m_bAccepted(0) {}
CStep2::~CStep2() = default;

void CStep2::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, 1006, m_Agreement);
    ExchangePageText(pDX, 1015, m_strText1);
    ExchangePageText(pDX, 1016, m_strText2);
    DDX_Text(pDX, 1006, m_strAgreement);
    // On load, MFC limits the edit box to 4096 characters. On save, longer text fails the
    // exchange.
    DDV_MaxChars(pDX, m_strAgreement, kMaxAgreement);
}

BOOL CStep2::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    CSetupApp& app = App();
    m_strText1 = app.m_szPageText[1][0];
    m_strText2 = app.m_szPageText[1][1];
    m_strAgreement = app.m_strAgreement;
    if (CWnd* box = GetDlgItem(1006)) {
        CRect r;
        box->GetWindowRect(&r);
        ScreenToClient(&r);
        // Only the height changes: the box grows 25 pixels downward, and its left, top and width
        // stay the same.
        box->MoveWindow(r.left, r.top, r.Width(), r.Height() + 25, TRUE);
    }
    UpdateData(FALSE);
    return TRUE;
}

BOOL CStep2::OnSetActive() {
    // Brings back the Next label that the destination page replaces, for when the user returns
    // with Back.
    if (CWnd* next = SheetButton(ID_WIZNEXT)) next->SetWindowText(A936("下一步"));
    PostWizardButtons(m_bAccepted ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK);
    if (CWnd* back = SheetButton(ID_WIZBACK)) back->ShowWindow(SW_SHOW);
    // The check follows m_bAccepted, which starts at 0. The first visit therefore checks the
    // decline radio and leaves Next off.
    if (HWND radio = ::GetDlgItem(m_hWnd, m_bAccepted ? 1001 : 1002)) {
        CButton button;
        // A temporary CButton is attached only to send the check message. Detaching it again
        // leaves the radio unchanged when the object goes away.
        button.SubclassWindow(radio);
        button.SendMessage(BM_SETCHECK, 1, 0);
        button.UnsubclassWindow();
    }
    return CPropertyPage::OnSetActive();
}

BOOL CStep2::OnQueryCancel() { return AskCancel(A936("安装程序尚未进行,您真得要取消安装吗?")); }

void CStep2::OnPaint() {
    CPaintDC dc(this);
    // Every paint shows the agreement from its beginning.
    m_Agreement.SendMessage(EM_SETSEL, 0, 0);
    m_Agreement.SendMessage(EM_SCROLLCARET, 0, 0);
    PaintSidePicture(dc);
}

void CStep2::OnAccept() {
    m_bAccepted = 1;
    PostWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
}

void CStep2::OnDecline() {
    m_bAccepted = 0;
    PostWizardButtons(PSWIZB_BACK);
}
