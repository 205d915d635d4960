// The shell's folder browser, opened on a folder and with a caption of our choosing.
#pragma once
#include "afxwin.h"

class CFolderBrowser {
public:
    CFolderBrowser();
    virtual ~CFolderBrowser();

    void SetCaption(LPCSTR text) { m_strCaption = text; }
    void SetInstruction(LPCSTR text) { m_strInstruction = text; }
    void SetInitialFolder(LPCSTR text) { m_strInitialFolder = text; }

    // 1 when the user chose a folder that has a file-system path, else 0.
    int Browse(CWnd* pOwner);
    CString GetPath() const { return m_strPath; }

    // Called by the shell while the browser is open; data is the browser object. Always 0.
    static int CALLBACK BrowseCallback(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

    CString m_strCaption;        // empty: the shell's own caption
    CString m_strPath;           // the chosen folder
    CString m_strInitialFolder;  // selected when the browser opens; empty: none
    CString m_strInstruction;    // shown above the folder tree
};
