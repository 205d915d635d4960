// The finish page: the closing texts, the shortcut, read-me and run choices, and the last part of
// the installation (setup.log, the shortcuts, the read-me and the program).
#pragma once
#include "Step1.h"

// Set at start; cleared by the finish page the first time it records its folders and title.
extern BOOL g_bFirstFinishPaint;
// Set at start; cleared by Finish when it makes the program group and unwise.lnk.
extern BOOL g_bFirstGroupShortcut;

class CStep5 : public CStepPage {
    DECLARE_DYNCREATE(CStep5)
public:
    enum { IDD = 133 };
    CStep5();
    ~CStep5() override;

    CString m_strWindowsFolder;  // no trailing backslash
    CString m_strSystemFolder;   // no trailing backslash
    CString m_strInstallFolder;  // ends with a backslash
    CString m_strTitle;
    CButton m_btnStartMenu;  // 1005
    CButton m_btnGroup;      // 1004
    CButton m_btnDesktop;    // 1003
    CButton m_btnRun;        // 1007
    CButton m_btnReadme;     // 1006
    CString m_strText1;  // static 1022
    CString m_strText2;  // static 1023
    CString m_strText3;  // static 1024
    int m_bDesktop;    // 1003
    int m_bGroup;      // 1004
    int m_bStartMenu;  // 1005
    int m_bReadme;     // 1006
    int m_bRun;        // 1007

    // The real path of a path that begins with a folder key (WINDOWS_FOLDER, SYSTEM_FOLDER, or any
    // other text for the installation folder).
    CString ResolveFolderPath(CString path);
    // The full path that entry i of the file list was installed to; creates no folder.
    CString GetTargetPath(int i);
    // The .lnk path of entry i for ShortcutDesktop, ShortcutStartMenu or (any other kind) ShortcutGroup.
    CString GetShortcutPath(int i, int kind);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnQueryCancel() override;
    BOOL OnWizardFinish() override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void RecordFolders();
    bool WriteLogAndShortcuts(HANDLE log);
};
