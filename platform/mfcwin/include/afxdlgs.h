// Property sheets and pages (wizard mode included) over the window system's PropertySheetA, and
// the open-file dialog over GetOpenFileNameA.
#pragma once
#include <vector>

#include "afxwin.h"
#include "prsht.h"
#if __has_include("commdlg.h")
#include "commdlg.h"
#define AFX_HAVE_FILEDIALOG 1
#endif

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    explicit CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption = 0);

    PROPSHEETPAGEA m_psp{};

    void CancelToClose();
    void SetModified(BOOL bChanged = TRUE);

    // Page activation: every activation but the first writes the members to the controls.
    virtual BOOL OnSetActive();
    // Leaving the page: reads the controls back (UpdateData); FALSE keeps the page.
    virtual BOOL OnKillActive();
    void OnOK() override;
    void OnCancel() override;
    virtual BOOL OnApply();
    virtual void OnReset();
    // TRUE lets a cancel of the sheet go on.
    virtual BOOL OnQueryCancel();
    // 0: the previous / next page; -1: stay; else the template id of the page to go to.
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    // TRUE lets the wizard end.
    virtual BOOL OnWizardFinish();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // The dialog procedure of pages: attaches the page at WM_INITDIALOG.
    static INT_PTR CALLBACK AfxPageDlgProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

    CPropertySheet* m_pSheet = nullptr;
    BOOL m_bFirstSetActive = TRUE;
    CString m_strCaption;

protected:
    void CommonConstruct(LPCSTR lpszTemplateName, UINT nIDCaption);
    friend class CPropertySheet;
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet() { CommonConstruct(nullptr, 0); }
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    PROPSHEETHEADERA m_psh{};

    void AddPage(CPropertyPage* pPage);
    void RemovePage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);
    void SetTitle(LPCSTR lpszText, UINT nStyle = 0);
    void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
    // Posts PSM_SETWIZBUTTONS: the sheet applies it after the current handler has returned.
    void SetWizardButtons(DWORD dwFlags);
    void SetFinishText(LPCSTR lpszText);
    void PressButton(int nButton);
    void EndDialog(int nEndID);

    // Runs the sheet modally over the owner (the main window when no parent was given). Result:
    // ID_WIZFINISH (wizard) or IDOK after Finish/OK, IDCANCEL after a cancel, -1 when the sheet
    // could not be made.
    virtual INT_PTR DoModal();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CWnd* m_pParentWnd = nullptr;
    CString m_strCaption;

protected:
    void CommonConstruct(CWnd* pParentWnd, UINT iSelectPage);
    void BuildPropPageArray();
    static int CALLBACK AfxPropSheetCallback(HWND hWnd, UINT message, LPARAM lParam);
    void AttachSheet(HWND hWnd);
    std::vector<CPropertyPage*> m_pages;
    std::vector<PROPSHEETPAGEA> m_ppsp;
    BOOL m_bRunning = FALSE;
    BOOL m_bSized = FALSE;      // a WM_SIZE came since the window was attached
    BOOL m_bShownOnce = FALSE;
    BOOL m_bEnded = FALSE;      // EndDialog gave the result
    friend class CPropertyPage;
};

#ifdef AFX_HAVE_FILEDIALOG
class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);

    OPENFILENAMEA m_ofn{};

    // IDOK when a file was chosen, IDCANCEL otherwise.
    INT_PTR DoModal() override;
    CString GetPathName() const { return CString(m_szFileName); }
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) ? TRUE : FALSE; }

protected:
    BOOL m_bOpenFileDialog;
    CString m_strFilter;
    CString m_strDefExt;
    char m_szFileName[_MAX_PATH] = {};
    char m_szFileTitle[64] = {};
};
#endif
