// The question box of setup: the setup title as caption, the setup icon, a message and two buttons
// whose texts the caller gives. The caller learns only whether the first button was pressed.
#pragma once
#include "afxwin.h"

class CSetupApp;

class CAskDlg : public CDialog {
public:
    enum { IDD = 136 };
    explicit CAskDlg(CWnd* pParent = nullptr);

    CString m_strFirst;   // text of button 1
    CString m_strSecond;  // text of button 2
    CStatic m_Icon;       // control 1027
    CString m_strMessage; // exchanged with edit 1000
    HICON m_hIcon;
    CString m_strCaption;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};

// Asks one question in the box: on the first question (and again while the box has no icon) gives
// the box the setup icon, or icon group 128, and the setup title. 0 when button 1 ended the box,
// 1 for every other end (button 2, Esc, the close box, a box that cannot be made).
int AskWithBox(CSetupApp& app, CAskDlg& box, const CString& message, const CString& first, const CString& second);
