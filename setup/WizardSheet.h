// The installation wizard: a property sheet in wizard mode over the pages of setup, and the base
// class of those pages with what every page does alike (side picture, wizard buttons, the cancel
// question, the page texts' data exchange).
#pragma once
#include "Step1.h"
#include "Step2.h"
#include "Step3.h"
#include "Step4.h"
#include "Step5.h"
#include "afxdlgs.h"

// Set at start, cleared by the sheet's first WM_SIZE (one value per run of the program).
extern BOOL g_bFirstSize;

class CWizardSheet : public CPropertySheet {
    DECLARE_DYNAMIC(CWizardSheet)
public:
    // Builds the sheet with its five pages in order, then loads the sheet icon.
    explicit CWizardSheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CWizardSheet() override;

    CStep1 m_Step1;
    CStep2 m_Step2;
    CStep3 m_Step3;
    CStep4 m_Step4;
    CStep5 m_Step5;
    HICON m_hIcon;  // given to the window at the first WM_SIZE; never replaced

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
