/*
 * Holds what the wizard's pages share, and the welcome page. The base's helpers reach the single
 * CSetupApp for texts and the side picture, post button states to the parent sheet, find the
 * sheet's buttons, and ask the cancel question through the app's question box. The welcome page
 * fills its eight statics from page-text row 0, allows only Next, hides Help and Back, and on its
 * first activation gives the sheet the setup title.
 */
#include "Step1.h"

#include "SetupApp.h"
#include "cp936.h"

BOOL g_bFirstActivation = TRUE;

// ---- what every page does ----

IMPLEMENT_DYNAMIC(CStepPage, CPropertyPage)

CSetupApp& CStepPage::App() { return *static_cast<CSetupApp*>(AfxGetApp()); }

void CStepPage::ExchangePageText(CDataExchange* pDX, int nID, CString& text) {
    DDX_Text(pDX, nID, text);
    DDV_MaxChars(pDX, text, kMaxPageText);
}

void CStepPage::PostWizardButtons(LPARAM buttons) {
    // The message is posted, so the buttons change after the current handler returns. A page
    // without a parent changes nothing.
    if (CWnd* sheet = GetParent()) sheet->PostMessage(PSM_SETWIZBUTTONS, 0, buttons);
}

CWnd* CStepPage::SheetButton(int nID) {
    CWnd* sheet = GetParent();
    return sheet ? sheet->GetDlgItem(nID) : nullptr;
}

void CStepPage::PaintSidePicture(CDC& dc) {
    CSetupApp& app = App();
    if (app.m_SidePicture.m_bLoaded) app.m_SidePicture.Render(dc.m_hDC, 0, 0, 115, 250);
}

BOOL CStepPage::AskCancel(const char* message) {
    // Ask gives FALSE for the first button, which keeps the wizard open. The second button, or any
    // other way of closing the box, lets the base cancel go on.
    if (App().Ask(message, A936("继续安装"), A936("退出安装"))) return CPropertyPage::OnQueryCancel();
    return FALSE;
}

// ---- the welcome page ----

IMPLEMENT_DYNCREATE(CStep1, CStepPage)

BEGIN_MESSAGE_MAP(CStep1, CStepPage)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CStep1::CStep1() : CStepPage(IDD) {}
CStep1::~CStep1() = default;

void CStep1::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    for (int i = 0; i < 8; ++i) ExchangePageText(pDX, 1007 + i, m_strText[i]);
}

BOOL CStep1::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    for (int i = 0; i < 8; ++i) m_strText[i] = App().m_szPageText[0][i];
    UpdateData(FALSE);
    return TRUE;
}

BOOL CStep1::OnSetActive() {
    PostWizardButtons(PSWIZB_NEXT);
    // The global flag makes the caption change happen once per run, even though the welcome page
    // can be activated again through Back.
    if (g_bFirstActivation) {
        g_bFirstActivation = FALSE;
        // The sheet was made with a working caption; the user sees the setup title from the start.
        if (CWnd* sheet = GetParent()) sheet->SetWindowText(App().m_szTitle);
    }
    if (CWnd* help = SheetButton(IDHELP)) help->ShowWindow(SW_HIDE);
    // Back is hidden on the welcome page; the agreement page shows it again.
    if (CWnd* back = SheetButton(ID_WIZBACK)) back->ShowWindow(SW_HIDE);
    return CPropertyPage::OnSetActive();
}

BOOL CStep1::OnQueryCancel() { return AskCancel(A936("安装程序尚未进行,您真得要取消安装吗?")); }

void CStep1::OnPaint() {
    CPaintDC dc(this);
    PaintSidePicture(dc);
}
