/*
 * The destination page. It proposes a folder under Program Files on the Windows drive and lets the
 * user type a folder or pick one in the folder browser. On Next it checks the parent of the chosen
 * folder, creates the folder and stores it in the app's m_strInstallFolder, which the install page
 * reads. CheckFolder refuses an empty parent, a bare drive that is missing, removable or a CD-ROM,
 * and a longer path that does not exist, and shows the reason in a box.
 */
#include "Step3.h"

#include "FolderBrowser.h"
#include "SetupApp.h"
#include "cp936.h"
#include "setuphelpers.h"

IMPLEMENT_DYNCREATE(CStep3, CStepPage)

BEGIN_MESSAGE_MAP(CStep3, CStepPage)
    ON_WM_PAINT()
    ON_BN_CLICKED(1005, OnBrowse)
END_MESSAGE_MAP()

CStep3::CStep3() : CStepPage(IDD) {
    // The root of the drive that holds the Windows folder, "Program Files\" and the setup title.
    char windows[255] = "";
    GetWindowsDirectoryA(windows, sizeof windows);
    CString folder = windows;
    const int slash = folder.Find('\\');
    // For "C:\WINDOWS" the first backslash is at 2, which leaves "C:\" and the proposal
    // "C:\Program Files\<title>". If the Windows folder cannot be read, the text is empty and the
    // proposal becomes "Program Files\<title>".
    if (slash >= 0) folder = folder.Left(slash + 1);
    m_strFolder = folder + "Program Files\\" + App().m_szTitle;
}

CStep3::~CStep3() = default;

void CStep3::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    ExchangePageText(pDX, 1017, m_strText1);
    ExchangePageText(pDX, 1018, m_strText2);
    ExchangePageText(pDX, 1019, m_strText3);
    ExchangePageText(pDX, 1020, m_strText4);
    DDX_Text(pDX, 1000, m_strFolder);
    DDV_MaxChars(pDX, m_strFolder, kMaxFolder);
}

BOOL CStep3::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    CSetupApp& app = App();
    m_strText1 = app.m_szPageText[2][0];
    m_strText2 = app.m_szPageText[2][1];
    m_strText3 = app.m_szPageText[2][2];
    m_strText4 = app.m_szPageText[2][3];
    UpdateData(FALSE);
    return TRUE;
}

BOOL CStep3::OnSetActive() {
    PostWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    if (CWnd* next = SheetButton(ID_WIZNEXT)) next->SetWindowText(A936("安装"));
    return CPropertyPage::OnSetActive();
}

BOOL CStep3::OnQueryCancel() { return AskCancel(A936("安装即将开始,您真得要取消安装吗?")); }

void CStep3::OnPaint() {
    CPaintDC dc(this);
    PaintSidePicture(dc);
}

void CStep3::OnBrowse() {
    // The typed text is saved first, so the browser starts from what the user typed.
    UpdateData(TRUE);
    CFolderBrowser browser;
    browser.SetCaption(App().m_szTitle);
    browser.SetInstruction(A936("请选择安装目录"));
    browser.SetInitialFolder(m_strFolder);
    // Only a result of 1 takes the browser's path; any other result leaves the typed folder as it
    // is.
    if (browser.Browse(this) == 1) {
        m_strFolder = browser.GetPath();
        UpdateData(FALSE);
    }
}

LRESULT CStep3::OnWizardNext() {
    // A folder the controls cannot give back (too long) is not used: the page stays.
    if (!UpdateData(TRUE)) return -1;
    // The trailing backslash is needed because the parent is found by dropping it and cutting at
    // the previous backslash. It also stays on the folder handed to the app.
    if (!EndsWithBackslash(m_strFolder)) m_strFolder += '\\';
    CString parent = m_strFolder.Left(m_strFolder.GetLength() - 1);
    const int slash = parent.ReverseFind('\\');
    // "D:\Apps\Tool" gives the parent "D:\Apps", and "D:\Tool" gives "D:", which is checked as a
    // drive. "Tool" has no second backslash, so its parent is empty and it is refused.
    parent = slash >= 0 ? parent.Left(slash) : CString();
    CSetupApp& app = App();
    if (!CheckFolder(parent, app.m_szTitle)) return -1;
    // Only the last level is made; the check above has already accepted its parent. A folder that
    // already exists does not stop the step.
    CreateDirectoryA(m_strFolder, nullptr);
    // From here on the install page's folder comes from this value.
    app.m_strInstallFolder = m_strFolder;
    return CPropertyPage::OnWizardNext();
}

BOOL CStep3::CheckFolder(CString text, LPCSTR caption) {
    const char* refusal = nullptr;
    if (text.IsEmpty()) {
        refusal = A936("无效的驱动器");
    } else {
        if (EndsWithBackslash(text)) text = text.Left(text.GetLength() - 1);
        // Exactly two characters, such as "C:", are checked as a drive. Anything longer must exist
        // as a file-system entry.
        if (text.GetLength() == 2) {
            switch (GetDriveTypeA(text)) {
            case DRIVE_NO_ROOT_DIR:
                // A missing A: or B: gets the floppy message; any other missing drive gets the
                // invalid-drive message.
                refusal = text.CompareNoCase("a:") == 0 || text.CompareNoCase("b:") == 0 ? A936("软盘驱动器")
                                                                                        : A936("无效的驱动器");
                break;
            case DRIVE_REMOVABLE: refusal = A936("软盘驱动器"); break;
            // CD-ROM drives are refused under this message; network drives pass.
            case DRIVE_CDROM: refusal = A936("网络驱动器"); break;
            default: break;
            }
        } else {
            CFileStatus status;
            if (!CFile::GetStatus(text, status)) refusal = A936("无效的文件夹");
        }
    }
    if (!refusal) return TRUE;
    MessageBox(refusal, caption, MB_OK);
    return FALSE;
}
