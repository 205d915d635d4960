/*
 * The finish page reads the user's shortcut, read-me and run choices. On Finish it writes
 * setup.log in the installation folder, creates the chosen shortcuts, then opens the read-me and
 * the program when asked. RecordFolders takes the Windows, system and installation folders and the
 * title once per run. OnSetActive, OnPaint and OnWizardFinish all call it, so these values exist
 * before any path is built. When the log cannot be written, a message is shown and Finish goes on
 * without opening the read-me or the program.
 */
#include "Step5.h"

#include <shellapi.h>
#include <shlobj.h>

#include "SetupApp.h"
#include "cp936.h"
#include "setuphelpers.h"

BOOL g_bFirstFinishPaint = TRUE;
BOOL g_bFirstGroupShortcut = TRUE;

IMPLEMENT_DYNCREATE(CStep5, CStepPage)

BEGIN_MESSAGE_MAP(CStep5, CStepPage)
    ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

// Adds a backslash only when EndsWithBackslash finds none, so "C:\" stays as it is and "C:\Games"
// becomes "C:\Games\".
CString WithSlash(CString s) {
    if (!EndsWithBackslash(s)) s += '\\';
    return s;
}

// The link file name of an installed file: its name up to and including the first dot, then "lnk".
CString LinkName(const char* name) {
    CString s = name;
    const int dot = s.Find('.');
    // For "game.exe" this gives "game.lnk", for "my.app.exe" it gives "my.lnk", and for "README"
    // with no dot it gives "README.lnk".
    return (dot >= 0 ? s.Left(dot + 1) : s + ".") + "lnk";
}

// Leaves the list's cursor at entry i. The result can be null, which every caller checks.
const FileEntry* Entry(CFileList& list, int i) {
    list.Seek(i);
    return list.GetCursorEntry();
}

// One line of setup.log: the text, then CR CR LF.
bool WriteLine(HANDLE log, const CString& text) {
    CString line = text + "\r\r\n";
    DWORD written = 0;
    return WriteFile(log, (LPCSTR)line, (DWORD)line.GetLength(), &written, nullptr) &&
           written == (DWORD)line.GetLength();
}
}  // namespace

CStep5::CStep5()
    : CStepPage(IDD), m_bDesktop(0), m_bGroup(1), m_bStartMenu(0), m_bReadme(0), m_bRun(0) {}

CStep5::~CStep5() = default;

void CStep5::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, 1005, m_btnStartMenu);
    DDX_Control(pDX, 1004, m_btnGroup);
    DDX_Control(pDX, 1003, m_btnDesktop);
    DDX_Control(pDX, 1007, m_btnRun);
    DDX_Control(pDX, 1006, m_btnReadme);
    ExchangePageText(pDX, 1022, m_strText1);
    ExchangePageText(pDX, 1023, m_strText2);
    ExchangePageText(pDX, 1024, m_strText3);
    DDX_Check(pDX, 1003, m_bDesktop);
    DDX_Check(pDX, 1004, m_bGroup);
    DDX_Check(pDX, 1005, m_bStartMenu);
    DDX_Check(pDX, 1006, m_bReadme);
    DDX_Check(pDX, 1007, m_bRun);
}

BOOL CStep5::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    CSetupApp& app = App();
    m_strText1 = app.m_szPageText[4][0];
    m_strText2 = app.m_szPageText[4][1];
    m_strText3 = app.m_szPageText[4][2];
    UpdateData(FALSE);

    // The union of every entry's shortcut kinds: a box whose kind no entry asks for is disabled,
    // so it cannot be checked.
    int flags = 0;
    for (int i = 0; i < app.m_FileList.m_nCount; ++i)
        if (const FileEntry* e = Entry(App().m_FileList, i)) flags |= e->nShortcuts;
    if (!(flags & ShortcutDesktop)) m_btnDesktop.EnableWindow(FALSE);
    if (!(flags & ShortcutStartMenu)) m_btnStartMenu.EnableWindow(FALSE);
    if (!(flags & ShortcutGroup)) m_btnGroup.EnableWindow(FALSE);
    // Boxes without a read-me or program are hidden instead of disabled; OnWizardFinish tests the
    // same fields again before opening anything.
    if (app.m_szReadme[0] == '\0') m_btnReadme.ShowWindow(SW_HIDE);
    if (app.m_szProgram[0] == '\0') m_btnRun.ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CStep5::OnSetActive() {
    // Finish may come before the first paint: the folders are needed then.
    RecordFolders();
    PostWizardButtons(PSWIZB_FINISH);
    if (CWnd* cancel = SheetButton(IDCANCEL)) cancel->ShowWindow(SW_HIDE);
    if (CWnd* back = SheetButton(ID_WIZBACK)) back->ShowWindow(SW_HIDE);
    return CPropertyPage::OnSetActive();
}

BOOL CStep5::OnQueryCancel() { return AskCancel(A936("安装即将完成,您真得要取消安装吗?")); }

void CStep5::OnPaint() {
    CPaintDC dc(this);
    PaintSidePicture(dc);
    RecordFolders();
}

void CStep5::RecordFolders() {
    // The global flag makes this run once per program run, whichever of paint, activation or
    // Finish comes first.
    if (!g_bFirstFinishPaint) return;
    g_bFirstFinishPaint = FALSE;
    char buffer[255] = "";
    GetWindowsDirectoryA(buffer, sizeof buffer);
    m_strWindowsFolder = buffer;
    buffer[0] = '\0';
    GetSystemDirectoryA(buffer, sizeof buffer);
    m_strSystemFolder = buffer;
    CSetupApp& app = App();
    m_strInstallFolder = app.m_strInstallFolder;
    m_strTitle = app.m_szTitle;
}

// Splits at the first backslash. "SYSTEM_FOLDER\x.txt" gives the system folder plus "\x.txt", and
// "x.txt" with no backslash gives the installation folder plus "x.txt". "docs\x.txt" takes "docs"
// as an unknown key and also gives the installation folder plus "x.txt".
CString CStep5::ResolveFolderPath(CString path) {
    const int slash = path.Find('\\');
    const CString key = slash >= 0 ? path.Left(slash) : CString();
    const CString rest = slash >= 0 ? path.Mid(slash + 1) : path;
    CString folder = m_strInstallFolder;
    if (key == "WINDOWS_FOLDER") folder = m_strWindowsFolder;
    else if (key == "SYSTEM_FOLDER") folder = m_strSystemFolder;
    return WithSlash(folder) + rest;
}

CString CStep5::GetTargetPath(int i) {
    const FileEntry* e = Entry(App().m_FileList, i);
    if (!e) return CString();
    CString path = e->nFolder == WindowsFolder  ? m_strWindowsFolder
                   : e->nFolder == SystemFolder ? m_strSystemFolder
                                                : m_strInstallFolder;
    // With an empty subfolder the second WithSlash adds nothing, so the result is the folder, one
    // backslash, then the name.
    path = WithSlash(path) + e->szSubFolder;
    return WithSlash(path) + e->szName;
}

CString CStep5::GetShortcutPath(int i, int kind) {
    const FileEntry* e = Entry(App().m_FileList, i);
    if (!e) return CString();
    const CString name = LinkName(e->szName);
    if (kind == ShortcutDesktop) return GetSpecialFolder(CSIDL_DESKTOPDIRECTORY) + name;
    if (kind == ShortcutStartMenu) return GetSpecialFolder(CSIDL_STARTMENU) + name;
    // Group shortcuts go under the title's folder in the Programs menu, then under the entry's own
    // shortcut folder when it has one.
    CString path = GetSpecialFolder(CSIDL_PROGRAMS) + m_strTitle + "\\";
    if (e->szShortcutFolder[0] != '\0') path += CString(e->szShortcutFolder) + "\\";
    return path + name;
}

bool CStep5::WriteLogAndShortcuts(HANDLE log) {
    CSetupApp& app = App();
    CFileList& list = app.m_FileList;
    // Three sections, each a header line then one line per item; the first two end with an empty
    // line. Any failed write stops at once, and shortcuts already made stay in place.
    if (!WriteLine(log, "[FILELIST]")) return false;
    for (int i = 0; i < list.m_nCount; ++i) {
        const FileEntry* e = Entry(App().m_FileList, i);
        // Only entries the copying marked as written are listed.
        if (e && e->bWritten && !WriteLine(log, GetTargetPath(i))) return false;
    }
    if (!WriteLine(log, "")) return false;
    if (!WriteLine(log, "[TYPELIST]")) return false;
    for (const TypeAssociation& type : app.m_FileTypes)
        if (type.szExt[0] != '\0' && !WriteLine(log, type.szExt)) return false;
    if (!WriteLine(log, "")) return false;
    if (!WriteLine(log, "[SHORTCUTLIST]")) return false;

    for (int i = 0; i < list.m_nCount; ++i) {
        const FileEntry* e = Entry(App().m_FileList, i);
        if (!e) continue;
        const int flags = e->nShortcuts;
        const CString description = e->szDescription;
        const struct {
            int chosen, kind;
        } kinds[] = {{m_bDesktop, ShortcutDesktop}, {m_bStartMenu, ShortcutStartMenu}, {m_bGroup, ShortcutGroup}};
        for (const auto& k : kinds) {
            if (!k.chosen || !(flags & k.kind)) continue;
            // The first group shortcut of the run also makes the group folder and a link to the
            // installation folder's unwise.exe; the flag keeps this to once per run.
            if (k.kind == ShortcutGroup && g_bFirstGroupShortcut) {
                g_bFirstGroupShortcut = FALSE;
                const CString group = GetSpecialFolder(CSIDL_PROGRAMS) + m_strTitle;
                CreateDirectoryA(group, nullptr);
                CreateShortcut(m_strInstallFolder + "unwise.exe", group + "\\unwise.lnk", "");
            }
            const CString link = GetShortcutPath(i, k.kind);
            // Makes the folders along the link path, such as the entry's shortcut folder inside
            // the group.
            MakePathDirs(link);
            CreateShortcut(GetTargetPath(i), link, description);
            if (!WriteLine(log, link)) return false;
        }
    }
    return true;
}

BOOL CStep5::OnWizardFinish() {
    RecordFolders();
    // Reads the check boxes into the m_b members before they are used.
    UpdateData(TRUE);
    const CString logPath = m_strInstallFolder + "setup.log";
    // A read-only or hidden earlier log would make CREATE_ALWAYS fail, so its attributes are reset
    // first.
    if (GetFileAttributesA(logPath) != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesA(logPath, FILE_ATTRIBUTE_NORMAL);
    HANDLE log = CreateFileA(logPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = log != INVALID_HANDLE_VALUE;
    if (ok) {
        ok = WriteLogAndShortcuts(log);
        if (!CloseHandle(log)) ok = false;
    }
    if (!ok) {
        MessageBox(A936("创建 setup.log 文件失败!"), nullptr, MB_OK);
        // Returning TRUE lets the sheet finish, without opening the read-me or the program.
        return TRUE;
    }
    CSetupApp& app = App();
    if (m_bReadme && app.m_szReadme[0] != '\0')
        ShellExecuteA(nullptr, nullptr, ResolveFolderPath(app.m_szReadme), nullptr, nullptr, SW_SHOW);
    if (m_bRun && app.m_szProgram[0] != '\0')
        ShellExecuteA(nullptr, nullptr, ResolveFolderPath(app.m_szProgram), nullptr, nullptr, SW_SHOW);
    return CPropertyPage::OnWizardFinish();
}
