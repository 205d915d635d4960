// The copying page: on its first paint it runs the whole installation (every file of the list, the
// controls' registration, setup.bat, the uninstaller, the file types and the registry values) and
// then moves the wizard on to the finish page.
#pragma once
#include "Step1.h"
#include "FileList.h"
#include "afxcmn.h"

// Set at start; cleared by the copying page's first paint, which runs the installation.
extern BOOL g_bFirstInstallPaint;

// The remaining-time estimate of the installation run, on the program's clock (GetTickCount). The
// rate is the average since Start; the rate the estimate uses is held until the average swings by
// more than four times either way.
class CRemainingTime {
public:
    void Start();
    // After an entry: done of total bytes handled. The new text, or "" when the held rate gives no
    // estimate (the caller keeps the text it shows).
    CString Update(int total, int done);
    // The text for a number of milliseconds left (not negative).
    static CString Format(int ms);

    double m_dHeldRate = 0;  // bytes per millisecond
    DWORD m_dwBaseTick = 0;
};

class CStep4 : public CStepPage {
    DECLARE_DYNCREATE(CStep4)
public:
    enum { IDD = 132, IDR_COPY_AVI = 131 };
    CStep4();
    ~CStep4() override;

    CString m_strWindowsFolder;  // no trailing backslash, except for a drive root
    CString m_strSystemFolder;   // likewise
    CString m_strInstallFolder;  // ends with a backslash; taken at the first paint
    CStatic m_TimeText;          // 1026
    CProgressCtrl m_Progress;    // 1002, 0..1000
    CStatic m_StepText;          // 1025
    CAnimateCtrl m_Animate;      // 1004
    CString m_strText;           // static 1021

    void RunInstall();
    // The full path of entry i below its folder; creates the folders along it.
    CString GetTargetPath(int i);
    // Writes entry i under its copy mode and registers it when it is a control. 1 when the file was
    // written into place, 0 when the existing target was kept or the writing failed.
    int InstallFile(int i);
    // The real path of a setup-data path whose first component is a folder key.
    CString ResolveFolderPath(CString path);
    void RunSetupBatch();
    int CreateUninstaller();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnQueryCancel() override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // Writes the bytes of entry into target through a file beside it; 1 when the whole entry is in place.
    int WriteEntry(const FileEntry& entry, const CString& target);
    // Sets 1026 to text unless it already shows exactly that.
    void ShowRemainingTime(const CString& text);
};
