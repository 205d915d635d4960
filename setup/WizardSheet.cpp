/*
 * The setup wizard sheet adds its five pages in order and loads its icon in the constructor. The
 * first WM_SIZE then gives the window a minimize box, that icon and, when the backdrop shows, a
 * place above other windows.
 */
#include "WizardSheet.h"

#include "SetupApp.h"
#include "setuphelpers.h"

BOOL g_bFirstSize = TRUE;

IMPLEMENT_DYNAMIC(CWizardSheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CWizardSheet, CPropertySheet)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CWizardSheet::CWizardSheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage), m_hIcon(nullptr) {
    AddPage(&m_Step1);
    AddPage(&m_Step2);
    AddPage(&m_Step3);
    AddPage(&m_Step4);
    AddPage(&m_Step5);

    CSetupApp& app = *static_cast<CSetupApp*>(AfxGetApp());
    // A custom icon is read from the program's own file. When that read fails, m_hIcon stays null
    // and resource 128 is not used.
    if (app.m_nIconSize > 0) {
        LONG length = app.m_nIconSize;
        if (BYTE* bytes = ReadFileRange(app.m_strOwnPath, length, app.m_nIconOffset)) {
            m_hIcon = LoadIconFromBytes(bytes, static_cast<DWORD>(length));
            delete[] bytes;
        }
    } else {
        m_hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(128));
    }
}

CWizardSheet::~CWizardSheet() = default;

void CWizardSheet::OnSize(UINT nType, int cx, int cy) {
    CPropertySheet::OnSize(nType, cx, cy);
    // The flag is global, so this runs once per program run.
    if (!g_bFirstSize) return;
    g_bFirstSize = FALSE;
    ModifyStyle(0, WS_MINIMIZEBOX);
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    // Above the full-screen backdrop, when it shows.
    if (static_cast<CSetupApp*>(AfxGetApp())->m_bBackdrop)
        SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}
