// The program's run, in order: the setup data block, the splash, the backdrop, the wizard, the end.
#include "SetupApp.h"
#include "SplashDlg.h"
#include "WizardSheet.h"
#include "cp936.h"

BEGIN_MESSAGE_MAP(CSetupApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

BOOL CSetupApp::InitInstance() {
    AfxEnableControlContainer();
    AfxOleInit();
    Enable3dControls();

    // ReadSetupData has to run first, because the splash, the backdrop and every page read the
    // members it fills. When it fails, the message box is shown and the program ends before any
    // window opens.
    if (!ReadSetupData()) {
        ::MessageBoxA(nullptr, A936("初始化数据失败!"), "", MB_OK);
        return FALSE;
    }

    if (m_nSplashPictureSize > 0) {
        CSplashDlg splash(nullptr);
        // The splash's own timer ends it with IDOK. Any other end of the splash stops the program
        // before the backdrop and the wizard.
        if (splash.DoModal() == IDCANCEL) return FALSE;
    }

    if (m_bBackdrop) {
        m_BackdropDlg.m_crColour = m_crBackdrop;
        m_BackdropDlg.m_strCaption = m_szBackdropCaption;
        m_BackdropDlg.Create(CBackdropDlg::IDD, nullptr);
        m_BackdropDlg.ShowWindow(SW_SHOW);
    }

    {
        CWizardSheet wizard("setup", nullptr, 0);
        wizard.m_psh.dwFlags |= PSH_WIZARD;
        // m_pMainWnd points at the wizard on the stack only while DoModal runs. It is cleared
        // before the object is destroyed at the closing brace.
        m_pMainWnd = &wizard;
        wizard.DoModal();
        m_pMainWnd = nullptr;
    }

    if (m_bBackdrop) m_BackdropDlg.DestroyWindow();
    // Returning FALSE from InitInstance ends the MFC application without entering a message loop.
    // By this point the wizard and the backdrop window are already gone.
    return FALSE;
}

void CSetupApp::WinHelp(DWORD dwData, UINT nCmd) {}
