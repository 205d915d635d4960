// The destination page: the installation folder, typed or chosen in the folder browser.
#pragma once
#include "Step1.h"

class CStep3 : public CStepPage {
    DECLARE_DYNCREATE(CStep3)
public:
    enum { IDD = 131, kMaxFolder = 255 };
    CStep3();
    ~CStep3() override;

    CString m_strText1;  // static 1017
    CString m_strText2;  // static 1018
    CString m_strText3;  // static 1019
    CString m_strText4;  // static 1020
    CString m_strFolder;  // edit 1000

    // True when the text will do as the parent of the installation folder; when false the
    // page has shown why, in a box captioned with the given caption.
    BOOL CheckFolder(CString text, LPCSTR caption);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnQueryCancel() override;
    LRESULT OnWizardNext() override;
    afx_msg void OnPaint();
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()
};
