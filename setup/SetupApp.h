// The application object of setup: everything the setup data block says, read once at start-up,
// and the pictures that the windows share.
#pragma once
#include "AskDlg.h"
#include "BackdropDlg.h"
#include "FileList.h"
#include "afxwin.h"
#include "picture.h"

// A file type that the installation registers: the extension (without the dot) and the program
// path, with a folder key as its first component, that opens it.
struct TypeAssociation {
    char szExt[4];
    char szProgram[255];
};

class CSetupApp : public CWinApp {
public:
    CSetupApp();
    ~CSetupApp() override;

    // The whole program: setup data, splash, backdrop, wizard. FALSE when the wizard has closed.
    BOOL InitInstance() override;
    // No help is shown.
    void WinHelp(DWORD dwData, UINT nCmd = HELP_CONTEXT) override;

    // Fills the members from the data block at the end of the own file and loads the pictures.
    // 1, or 0 when the block cannot be loaded.
    int ReadSetupData();

    // Asks a yes-or-no question in the program's question box. FALSE when button 1 was pressed,
    // TRUE for every other end.
    int Ask(CString message, CString first, CString second);

    char m_szPageText[5][8][256];  // texts 1-8 of each wizard page
    CString m_strAgreement;        // the agreement text (page 2, field 3)
    CFileList m_FileList;
    char m_szTitle[256];
    int m_nSidePictureSize;
    int m_nSidePictureOffset;
    int m_nIconSize;
    int m_nIconOffset;
    char m_szReadme[256];   // folder-key path of the read-me
    char m_szProgram[256];  // folder-key path of the program the finish page can start
    TypeAssociation m_FileTypes[2];
    CString m_strSoftwareKey;  // key name under HKEY_CURRENT_USER\Software
    CString m_strCompany;
    CString m_strRegKey[2];    // "ROOT|key path", for the uninstaller
    CString m_strRegValue[2];  // "ROOT|key path|value name", for the uninstaller
    CPicture m_SidePicture;
    CPicture m_BackdropPicture;
    int m_bBackdrop;
    int m_nBackdropPictureSize;
    int m_nBackdropPictureOffset;
    char m_szBackdropCaption[68];
    COLORREF m_crBackdrop;
    int m_bBackdropCaption;  // 1: the backdrop window keeps its caption bar
    CPicture m_SplashPicture;
    int m_nSplashPictureSize;
    int m_nSplashPictureOffset;
    char m_szPreparingCaption[65];
    char m_szPreparingText[67];
    int m_nSplashTime;  // milliseconds
    CString m_strOwnPath;        // full path of the running program file
    CString m_strInstallFolder;  // set by the destination page

    CAskDlg m_AskDlg;            // the one question box, reused for every question
    CBackdropDlg m_BackdropDlg;  // its window exists while the wizard runs with the backdrop

protected:
    DECLARE_MESSAGE_MAP()
};
