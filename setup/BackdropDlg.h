// The backdrop behind the wizard: the whole screen in one colour with the backdrop picture, with or
// without a caption bar, taking no input.
#pragma once
#include "afxwin.h"

class CBackdropDlg : public CDialog {
public:
    enum { IDD = 139 };
    explicit CBackdropDlg(CWnd* pParent = nullptr);
    ~CBackdropDlg() override;

    COLORREF m_crColour;
    HBRUSH m_hBrush;
    CString m_strCaption;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    afx_msg void OnPaint();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()
};
