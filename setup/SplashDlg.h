// The splash window shown before the wizard: the splash picture for the configured time, with the
// preparing box and its progress bar when a preparing-box caption is set.
#pragma once
#include "PrepareDlg.h"
#include "afxwin.h"

constexpr UINT_PTR IDT_SPLASH = 1224;

// Milliseconds of splash shown in this process, 10 for each splash timer message; never reset.
extern int g_nSplashCounter;

class CSplashDlg : public CDialog {
public:
    enum { IDD = 144 };
    explicit CSplashDlg(CWnd* pParent = nullptr);

    CPrepareDlg m_Prepare;
    int m_nDuration;  // milliseconds

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};
