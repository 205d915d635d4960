// The preparing box near the lower right of the screen while the splash runs: caption, text, the
// setup icon, a bar that fills as the time runs, and Cancel, which ends setup.
#pragma once
#include "afxcmn.h"
#include "afxwin.h"

class CPrepareDlg : public CDialog {
public:
    enum { IDD = 145 };
    explicit CPrepareDlg(CWnd* pParent = nullptr);

    HWND m_hWndSplash;  // set just before the box is made: the box exists
    CButton m_Cancel;
    CStatic m_Icon;
    CProgressCtrl m_Progress;
    CString m_strText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
};
