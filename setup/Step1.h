// The base of the wizard's pages and the welcome page.
#pragma once
#include "afxdlgs.h"

class CSetupApp;

// Set at start, cleared by the welcome page's first activation (one value per run of the program).
extern BOOL g_bFirstActivation;

// What all pages of the wizard share.
class CStepPage : public CPropertyPage {
    DECLARE_DYNAMIC(CStepPage)
public:
    enum { kMaxPageText = 47 };  // bytes of a page text static

protected:
    explicit CStepPage(UINT nIDTemplate) : CPropertyPage(nIDTemplate, 0) {}

    static CSetupApp& App();
    // Exchanges a page text member with its static, limited to kMaxPageText bytes.
    static void ExchangePageText(CDataExchange* pDX, int nID, CString& text);
    // Posts PSM_SETWIZBUTTONS with the sum of PSWIZB_* that the page allows.
    void PostWizardButtons(LPARAM buttons);
    // A button of the sheet (Back, Next, Help, Cancel), or NULL.
    CWnd* SheetButton(int nID);
    // Draws the side picture, when it is loaded, into the page's top left corner.
    void PaintSidePicture(CDC& dc);
    // The cancel question: TRUE lets the cancel go on.
    BOOL AskCancel(const char* message);
};

class CStep1 : public CStepPage {
    DECLARE_DYNCREATE(CStep1)
public:
    enum { IDD = 129 };
    CStep1();
    ~CStep1() override;

    CString m_strText[8];  // statics 1007-1014

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnQueryCancel() override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};
