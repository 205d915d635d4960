// The application object of unwise: the uninstall data block read from the program's own tail, the
// self-copy that the first process starts, and the uninstall dialog that the copy shows.
#pragma once
#include "afxwin.h"

// The running copy's base name and file name, and the log's file name.
constexpr const char* kCopyBaseName = "glb1a2b";
constexpr const char* kCopyFileName = "glb1a2b.exe";
constexpr const char* kLogFileName = "setup.log";

class CUninstallApp : public CWinApp {
public:
    CUninstallApp();

    // The whole program. FALSE once the dialog has closed, TRUE on every other end (there is no
    // main window then, so the program ends too).
    BOOL InitInstance() override;

    // Reads the uninstall data block at the end of the own file into the members. 1, or 0 when it
    // cannot be read; no message.
    int LoadUninstallData();

    int m_nSidePictureSize;    // 0 or less: no side picture
    int m_nSidePictureOffset;  // offset of its bytes in the own file
    int m_nIconSize;           // 0 or less: icon group 128
    int m_nIconOffset;
    CString m_strCmdLinePath;  // the command line without one pair of enclosing quotes (the copy)
    CString m_strLogPath;      // the setup.log the run reads
    CString m_strTitle;        // the installed product's title
    CString m_strRegKey[2];    // "ROOT|key path"
    CString m_strRegValue[2];  // "ROOT|key path|value name"
    CString m_strSoftwareKey;  // key name under HKEY_CURRENT_USER\Software; empty: none

protected:
    // First process: copies the own file to the temporary folder and starts the copy with the log
    // path. FALSE when the copy could not be written (nothing is started then).
    BOOL StartCopy(const CString& tempFolder, const CString& ownPath, const CString& ownFolder);
    // The copy: the log path from the command line, else from the open-file dialog. FALSE when the
    // user gave none that may be used.
    BOOL FindLogPath();

    DECLARE_MESSAGE_MAP()
};

// The path with one enclosing pair of double quotes taken off: a leading quote, then a trailing one.
CString StripEnclosingQuotes(CString text);
