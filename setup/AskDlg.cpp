/*
 * Shows one question and turns the way the box ended into 0 or 1. AskWithBox fills the box's
 * fields and calls DoModal; DoDataExchange then binds static 1027 and puts the message into
 * control 1000, and OnInitDialog sets the icon, caption and button texts. Icon and caption are
 * loaded only while m_hIcon is null, so one box object reused by CSetupApp::Ask keeps them after
 * the first success.
 */
#include "AskDlg.h"

#include "SetupApp.h"
#include "setuphelpers.h"

CAskDlg::CAskDlg(CWnd* pParent) : CDialog(IDD, pParent), m_strMessage(""), m_hIcon(nullptr) {}

void CAskDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1027, m_Icon);
    DDX_Text(pDX, 1000, m_strMessage);
}

BOOL CAskDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // m_Icon is bound only once CDialog::OnInitDialog has run the data exchange, so this call has
    // to come after it.
    m_Icon.SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(m_hIcon), 0);
    SetWindowText(m_strCaption);
    SetDlgItemText(IDOK, m_strFirst);
    SetDlgItemText(IDCANCEL, m_strSecond);
    return TRUE;
}

// The setup icon from the own file, or NULL when it cannot be read or is no icon.
static HICON SetupIconFromOwnFile(CSetupApp& app) {
    LONG length = app.m_nIconSize;
    BYTE* bytes = ReadFileRange(app.m_strOwnPath, length, app.m_nIconOffset);
    if (!bytes) return nullptr;
    HICON icon = LoadIconFromBytes(bytes, static_cast<DWORD>(length));
    delete[] bytes;
    return icon;
}

int AskWithBox(CSetupApp& app, CAskDlg& box, const CString& message, const CString& first, const CString& second) {
    if (!box.m_hIcon) {
        // A size above 0 means the setup data carries its own icon; if reading it fails the icon
        // stays null and the next question tries again.
        if (app.m_nIconSize > 0)
            box.m_hIcon = SetupIconFromOwnFile(app);
        else
            box.m_hIcon = app.LoadIcon(128);
        box.m_strCaption = app.m_szTitle;
    }
    box.m_strMessage = message;
    box.m_strFirst = first;
    box.m_strSecond = second;
    // IDOK gives 0; IDCANCEL or a failed DoModal give 1.
    return box.DoModal() == IDOK ? 0 : 1;
}

int CSetupApp::Ask(CString message, CString first, CString second) {
    return AskWithBox(*this, m_AskDlg, message, first, second);
}
