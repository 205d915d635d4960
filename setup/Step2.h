// The agreement page: the agreement text and the two radio buttons that allow Next.
#pragma once
#include "Step1.h"

class CStep2 : public CStepPage {
    DECLARE_DYNCREATE(CStep2)
public:
    enum { IDD = 130, kMaxAgreement = 4096 };
    CStep2();
    ~CStep2() override;

    int m_bAccepted;
    CEdit m_Agreement;  // control 1006
    CString m_strText1;  // static 1015
    CString m_strText2;  // static 1016
    CString m_strAgreement;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnQueryCancel() override;
    afx_msg void OnPaint();
    afx_msg void OnAccept();
    afx_msg void OnDecline();
    DECLARE_MESSAGE_MAP()
};
