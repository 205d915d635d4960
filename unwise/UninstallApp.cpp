// The start-up: the data block, then either the self-copy (first process) or the dialog (the copy).
#include "UninstallApp.h"

#include <cstdlib>

#include <mbstring.h>
#include <shellapi.h>

#include "UninstallDlg.h"
#include "afxdlgs.h"
#include "cp936.h"
#include "fieldtable.h"
#include "scramble.h"
#include "setuphelpers.h"

BEGIN_MESSAGE_MAP(CUninstallApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

namespace {

// The text of a path up to, not including, its last backslash; empty when it holds none.
CString FolderPart(const CString& path) {
    const int slash = path.ReverseFind('\\');
    return slash < 0 ? CString() : path.Left(slash);
}

CString ModulePath() {
    char buffer[256] = {};
    GetModuleFileNameA(nullptr, buffer, 255);
    return CString(buffer);
}

}  // namespace

CString StripEnclosingQuotes(CString text) {
    if (!text.IsEmpty() && text[0] == '"') text = text.Mid(1);
    if (!text.IsEmpty() && text[text.GetLength() - 1] == '"') text = text.Left(text.GetLength() - 1);
    return text;
}

CUninstallApp::CUninstallApp()
    : CWinApp(nullptr), m_nSidePictureSize(0), m_nSidePictureOffset(0), m_nIconSize(0), m_nIconOffset(0) {}

int CUninstallApp::LoadUninstallData() {
    m_nSidePictureSize = 0;
    m_nIconSize = 0;
    const CString ownPath = ModulePath();

    CFieldTable table;
    if (!LoadDataBlock(ownPath, g_pszDataBlockKey, table)) return 0;
    m_strTitle = table.NextField();
    m_nSidePictureSize = static_cast<int>(atol(table.NextField()));
    m_nSidePictureOffset = static_cast<int>(atol(table.NextField()));
    m_nIconSize = static_cast<int>(atol(table.NextField()));
    m_nIconOffset = static_cast<int>(atol(table.NextField()));
    m_strRegKey[0] = table.NextField();
    m_strRegKey[1] = table.NextField();
    m_strRegValue[0] = table.NextField();
    m_strRegValue[1] = table.NextField();
    m_strSoftwareKey = table.NextField();
    DeleteFileA(TempFilePath());
    return 1;
}

BOOL CUninstallApp::InitInstance() {
    AfxEnableControlContainer();
    Enable3dControls();

    if (!LoadUninstallData()) {
        AfxMessageBox(A936("初始化数据失败!"), MB_OK);
        return TRUE;
    }

    char buffer[256] = {};
    GetTempPathA(255, buffer);
    const CString tempFolder(buffer);
    const CString ownPath = ModulePath();
    const int slash = ownPath.ReverseFind('\\');
    const CString ownFolder = slash < 0 ? CString() : ownPath.Left(slash + 1);

    const CString name = StripEnclosingQuotes(CString(m_pszExeName ? m_pszExeName : ""));
    if (_mbsicmp(reinterpret_cast<const unsigned char*>(static_cast<LPCSTR>(name)),
                 reinterpret_cast<const unsigned char*>(kCopyBaseName)) != 0) {
        // The copy in the temporary folder does the work, so that this file can be deleted.
        if (!StartCopy(tempFolder, ownPath, ownFolder)) AfxMessageBox(A936("初始化数据失败!"), MB_OK);
        return TRUE;
    }

    if (!FindLogPath()) return TRUE;
    CUninstallDlg dlg(nullptr);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

BOOL CUninstallApp::StartCopy(const CString& tempFolder, const CString& ownPath, const CString& ownFolder) {
    CString copyPath = tempFolder;
    if (!EndsWithBackslash(copyPath)) copyPath += '\\';
    copyPath += kCopyFileName;
    SetFileAttributesA(copyPath, FILE_ATTRIBUTE_NORMAL);
    // A copy that was not written must not be started: an older one left there is another
    // installation's uninstaller.
    if (!CopyFileA(ownPath, copyPath, FALSE)) return FALSE;
    m_strLogPath = ownFolder + kLogFileName;

    SHELLEXECUTEINFOA info{};
    info.cbSize = 60;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = nullptr;
    info.lpVerb = nullptr;
    info.lpFile = copyPath;
    info.lpParameters = m_strLogPath;
    info.lpDirectory = tempFolder;
    info.nShow = SW_SHOW;
    ShellExecuteExA(&info);
    return TRUE;
}

BOOL CUninstallApp::FindLogPath() {
    m_strCmdLinePath = StripEnclosingQuotes(CString(m_lpCmdLine ? m_lpCmdLine : ""));
    m_strLogPath = m_strCmdLinePath;
    if (GetFileAttributesA(m_strLogPath) != INVALID_FILE_ATTRIBUTES) {
        // A path given relative to the current folder is taken in full, so that the log's folder
        // (where unwise.exe and setup.log are deleted and what is left is listed) is the folder
        // that holds the log, never the root of the current drive.
        char full[MAX_PATH] = {};
        const DWORD n = GetFullPathNameA(m_strLogPath, MAX_PATH, full, nullptr);
        if (n > 0 && n < MAX_PATH) m_strLogPath = full;
        return TRUE;
    }

    CFileDialog dialog(TRUE, kLogFileName, kLogFileName, 0, "", nullptr);
    const CString folder = FolderPart(m_strLogPath);
    if (!folder.IsEmpty()) dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK) return FALSE;
    m_strLogPath = dialog.GetPathName();
    const int slash = m_strLogPath.ReverseFind('\\');
    const CString chosen = slash < 0 ? m_strLogPath : m_strLogPath.Mid(slash + 1);
    return _mbsicmp(reinterpret_cast<const unsigned char*>(static_cast<LPCSTR>(chosen)),
                    reinterpret_cast<const unsigned char*>(kLogFileName)) == 0;
}
