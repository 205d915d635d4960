// The uninstall dialog: the side picture, the product's title, a heading and a status line, the
// animation, the progress bar and two buttons. Its OK button runs the whole uninstall.
#pragma once
#include "afxcmn.h"
#include "afxwin.h"
#include "picture.h"

class CUninstallApp;

// Resource ids of the program.
constexpr UINT IDD_UNINSTALL = 102;
constexpr UINT IDR_UNINSTALL_AVI = 129;
constexpr UINT IDI_APP = 128;
constexpr UINT IDC_LEFT_FILES = 1224;

class CUninstallDlg : public CDialog {
public:
    enum { IDD = IDD_UNINSTALL };
    explicit CUninstallDlg(CWnd* pParent = nullptr);
    ~CUninstallDlg() override;

    // Adds the full path of every file below the folder to the list of files left.
    void ListLeftFiles(LPCSTR folder);
    // Removes the folder with everything in it.
    void RemoveFolder(LPCSTR folder);

    CButton m_OK;          // control 1, attached at each press of OK
    CPicture m_Picture;    // the side picture from the own file
    CListBox m_LeftFiles;  // IDC_LEFT_FILES, made hidden by OnInitDialog
    CButton m_Cancel;      // control 2
    CProgressCtrl m_Progress;  // control 1002, 0 to 1000
    CStatic m_Heading;     // control 1001
    CStatic m_Status;      // control 1000
    CAnimateCtrl m_Animate;    // control 1004
    CString m_strHeading;  // exchanged with control 1001
    HICON m_hIcon;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    // The uninstall run of the first press; the dialog stays open afterwards.
    void RunUninstall(CUninstallApp& app, const CString& logFolder);
    // Turns the dialog into its end state: nothing left, or the list of what is left.
    void ShowNothingLeft(const CString& logFolder, bool removeFolder);
    void ShowFilesLeft(bool offerDeleteAll);
};
