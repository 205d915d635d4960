/*
 * The install page. On its first paint it writes each entry of the app's file list from the
 * running program file to its target. It then runs setup.bat, creates the uninstaller, registers
 * the file types, records the company and install path under the software key, and moves the
 * wizard to page index 4. CRemainingTime turns bytes done against elapsed ticks into the
 * remaining-time text and keeps one rate until the measured rate moves more than fourfold. Each
 * entry goes to a free temporary name beside its target and is then renamed over it.
 */
#include "Step4.h"

#include <cmath>
#include <cstdint>

#include <shellapi.h>
#include <winreg.h>

#include "SetupApp.h"
#include "UninstallTail.h"
#include "cp936.h"
#include "kmrw.h"
#include "setuphelpers.h"

BOOL g_bFirstInstallPaint = TRUE;

namespace {

// The pace of the run: after sizing, before the file types, before the finish page.
constexpr DWORD kPauseMs = 500;
// How many names beside a target are tried for the file it is written to first.
constexpr int kPartialNames = 1000;

CString WithSlash(CString s) {
    if (!EndsWithBackslash(s)) s += '\\';
    return s;
}

// Sums in 32 bits as the run counts (wrapping instead of overflowing on nonsense sizes).
int Add32(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

// A double truncated toward zero into an int, held inside the int's range (NaN gives 0).
int TruncateToInt(double v) {
    // Only NaN compares unequal to itself.
    if (!(v == v)) return 0;
    // Values at or beyond the int limits are clamped before the cast, because casting an
    // out-of-range double to int is undefined.
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int>(v);
}

// True when the part of the path after its last dot is "ocx" in any case.
bool IsControlFile(const CString& path) {
    const int dot = path.ReverseFind('.');
    return dot >= 0 && path.Mid(dot + 1).CompareNoCase("ocx") == 0;
}

// A short name in the target's folder that no file has yet ("" when none is free): the entry is
// written there and renamed into place. Short, so that a target whose own name is as long as a path
// allows still gets one; shorter still in a folder whose path leaves no room for the usual name.
CString PartialPath(const CString& target) {
    // For "C:\App\x.exe" the folder is "C:\App\". A target without a backslash gives an empty
    // folder, so the temporary name is relative.
    const CString folder = target.Left(target.ReverseFind('\\') + 1);
    for (int n = 0; n < kPartialNames; ++n) {
        CString path;
        path.Format("%s~setup%d.tmp", (LPCSTR)folder, n);
        // In "C:\App\" the first try is "C:\App\~setup0.tmp". Only when that reaches MAX_PATH is
        // the shorter "C:\App\~0" used. The target itself and any name that already exists are
        // skipped.
        if (path.GetLength() >= MAX_PATH) path.Format("%s~%d", (LPCSTR)folder, n);
        if (path.CompareNoCase(target) != 0 && GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return path;
    }
    return CString();
}

LONGLONG FileSize(LPCSTR path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // Returns -1 when the attributes cannot be read, so a missing partial file fails the size
    // comparison.
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
    return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

// ---- the remaining-time estimate ----

void CRemainingTime::Start() {
    // A held rate of 0 makes the first Update adopt whatever rate it measures.
    m_dHeldRate = 0;
    m_dwBaseTick = GetTickCount();
}

CString CRemainingTime::Update(int total, int done) {
    const DWORD elapsed = GetTickCount() - m_dwBaseTick;  // unsigned: a wrapped tick count still works
    // If no time has passed, the rate is infinite when some bytes are done and NaN when none are.
    // NaN leaves the held rate unusable, so the text stays empty. Infinity gives a remaining time
    // of 0.
    const double rate = static_cast<double>(done) / static_cast<double>(elapsed);
    if (!(m_dHeldRate > 0)) m_dHeldRate = rate;
    const double ratio = rate / m_dHeldRate;
    // The held rate is replaced only on a large jump. If 10 bytes/ms is held, a new rate of 30
    // keeps 10, while a new rate of 50 is adopted.
    if (!(ratio <= 4.0 && ratio >= 0.25)) m_dHeldRate = rate;
    if (!(m_dHeldRate > 0)) return CString();
    // A quotient beyond 32 bits shows the largest time the hours format can give.
    const double left = static_cast<double>(static_cast<LONGLONG>(total) - done) / m_dHeldRate;
    return Format(left < 0 ? 0 : TruncateToInt(left));
}

CString CRemainingTime::Format(int ms) {
    // For 3,725,000 ms, s is 3725, which shows as 1 hour, 2 minutes and 5 seconds.
    const int s = ms / 1000;
    CString text;
    if (s < 60)
        text.Format(A936("估计剩余时间%d秒."), s);
    else if (s < 3600)
        text.Format(A936("估计剩余时间%d分%d秒."), s / 60, s % 60);
    else
        text.Format(A936("估计剩余时间%d小时%d分%d秒."), s / 3600, s % 3600 / 60, s % 60);
    return text;
}

// ---- the page ----

IMPLEMENT_DYNCREATE(CStep4, CStepPage)

BEGIN_MESSAGE_MAP(CStep4, CStepPage)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CStep4::CStep4() : CStepPage(IDD) {}

CStep4::~CStep4() {
    if (m_Animate.m_hWnd) m_Animate.Close();
}

void CStep4::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, 1026, m_TimeText);
    DDX_Control(pDX, 1002, m_Progress);
    DDX_Control(pDX, 1025, m_StepText);
    DDX_Control(pDX, 1004, m_Animate);
    ExchangePageText(pDX, 1021, m_strText);
}

BOOL CStep4::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_strText = App().m_szPageText[3][0];
    UpdateData(FALSE);
    return TRUE;
}

BOOL CStep4::OnSetActive() {
    if (CWnd* next = SheetButton(ID_WIZNEXT)) next->SetWindowText(A936("下一步"));
    // No Back or Next is allowed while the run goes on.
    PostWizardButtons(0);
    // The copy animation plays all its frames, repeating without end, until RunInstall stops it.
    m_Animate.Open(IDR_COPY_AVI);
    m_Animate.Play(0, 0xFFFF, static_cast<UINT>(-1));
    return CPropertyPage::OnSetActive();
}

BOOL CStep4::OnQueryCancel() { return AskCancel(A936("安装程序正在进行,您真得要取消安装吗?")); }

void CStep4::OnPaint() {
    CPaintDC dc(this);
    PaintSidePicture(dc);
    // The global flag makes the whole run happen once per process, however often the page is
    // painted again.
    if (!g_bFirstInstallPaint) return;
    g_bFirstInstallPaint = FALSE;
    char folder[255] = "";
    GetWindowsDirectoryA(folder, sizeof folder);
    m_strWindowsFolder = folder;
    folder[0] = '\0';
    GetSystemDirectoryA(folder, sizeof folder);
    m_strSystemFolder = folder;
    m_strInstallFolder = App().m_strInstallFolder;
    // With a range of 0 to 1000, each bar unit is one thousandth of the total bytes.
    m_Progress.SetRange(0, 1000);
    RunInstall();
}

void CStep4::ShowRemainingTime(const CString& text) {
    CString shown;
    m_TimeText.GetWindowText(shown);
    if (shown != text) m_TimeText.SetWindowText(text);
}

void CStep4::RunInstall() {
    CSetupApp& app = App();
    CFileList& list = app.m_FileList;
    m_TimeText.SetWindowText(A936("估计剩余时间..."));
    m_StepText.SetWindowText(A936("正在获取文件信息..."));

    int total = 0;
    // The list has one cursor. Each entry is reached by Seek and then read through GetCursorEntry.
    for (int i = 0; i < list.m_nCount; ++i) {
        list.Seek(i);
        if (const FileEntry* e = list.GetCursorEntry()) total = Add32(total, e->nSize);
    }
    // A total of 2,000,000 bytes gives a scale of 2000, so 500,000 bytes done puts the bar at 250.
    const double scale = total * 0.001;
    CRemainingTime estimate;

    // The pause comes before Start, so it is not counted in the rate.
    Sleep(kPauseMs);
    estimate.Start();

    int done = 0;
    for (int i = 0; i < list.m_nCount; ++i) {
        CString status;
        status.Format(A936("正在拷贝至 %s "), (LPCSTR)ShortenPath(GetTargetPath(i), 36));
        m_StepText.SetWindowText(status);
        const int written = InstallFile(i);
        // InstallFile moves the cursor, so seeking again makes sure the written flag lands on
        // entry i.
        list.Seek(i);
        FileEntry* e = list.GetCursorEntry();
        if (!e) continue;
        e->bWritten = written;
        // An entry's size is counted whether it was written, skipped or failed, so the bar and the
        // estimate still reach the end.
        done = Add32(done, e->nSize);
        const CString left = estimate.Update(total, done);
        if (!left.IsEmpty()) ShowRemainingTime(left);
        // With nothing to copy at all the bar stays empty.
        m_Progress.SetPos(scale > 0 ? TruncateToInt(done / scale) : 0);
    }

    RunSetupBatch();

    // A failure is reported, and the run goes on.
    if (!CreateUninstaller()) MessageBox(CreateUninstallerFailedText(), nullptr, MB_OK);

    // The status text and the pause appear only when at least one of the two types has an
    // extension.
    if (app.m_FileTypes[0].szExt[0] || app.m_FileTypes[1].szExt[0]) {
        m_StepText.SetWindowText(A936("正在创建文件类型关联..."));
        Sleep(kPauseMs);
    }
    for (const TypeAssociation& type : app.m_FileTypes)
        if (type.szExt[0]) RegisterFileType(type.szExt, ResolveFolderPath(type.szProgram));

    if (!app.m_strSoftwareKey.IsEmpty()) {
        const CString keyPath = "Software\\" + app.m_strSoftwareKey;
        HKEY key = nullptr;
        // The key is opened, or created when it is missing, and then opened again below for
        // setting values.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            RegCloseKey(key);
        } else {
            DWORD disposition = 0;
            char noClass[1] = "";
            if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, noClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                nullptr, &key, &disposition) == ERROR_SUCCESS)
                RegCloseKey(key);
        }
        key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            auto set = [key](LPCSTR name, const CString& text) {
                // The length includes the terminating zero that REG_SZ data carries.
                RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>((LPCSTR)text),
                               static_cast<DWORD>(text.GetLength() + 1));
            };
            if (!app.m_strCompany.IsEmpty()) set("Company", app.m_strCompany);
            set("Install_Path", m_strInstallFolder);
            RegCloseKey(key);
        }
    }

    m_StepText.SetWindowText(A936("安装完成"));
    m_TimeText.SetWindowText(A936("估计剩余时间0秒."));
    m_Progress.SetPos(1000);
    m_Animate.Play(1000, 1000, 0);
    Sleep(kPauseMs);
    // The index is zero-based, so the wizard moves to its fifth page without Next being pressed.
    if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent())) sheet->SetActivePage(4);
}

CString CStep4::GetTargetPath(int i) {
    CFileList& list = App().m_FileList;
    list.Seek(i);
    const FileEntry* e = list.GetCursorEntry();
    if (!e) return CString();
    CString path = e->nFolder == WindowsFolder  ? m_strWindowsFolder
                   : e->nFolder == SystemFolder ? m_strSystemFolder
                                                : m_strInstallFolder;
    path = WithSlash(path);
    const CString sub = e->szSubFolder;
    path += sub;
    // With install folder "D:\App\", subfolder "bin" and name "x.dll", the target is
    // "D:\App\bin\x.dll". An empty subfolder gives "D:\App\x.dll".
    if (!sub.IsEmpty()) path = WithSlash(path);
    path += e->szName;
    MakePathDirs(path);
    return path;
}

int CStep4::WriteEntry(const FileEntry& entry, const CString& target) {
    CSetupApp& app = App();
    const CString partial = PartialPath(target);
    // With no free temporary name, the entry is not written and 0 comes back.
    if (partial.IsEmpty()) return 0;
    int ok = 0;
    if (entry.bPacked) {
        // Packed entries are extracted from the program file at their offset; other entries are
        // copied as a raw byte range.
        ok = ExtractKmrwMemberAt(app.m_strOwnPath, partial, entry.nOffset, entry.nSize, 0, nullptr);
    } else {
        // A source that ends early gives a short copy, which is no copy of the entry.
        ok = CopyFileRange(partial, app.m_strOwnPath, entry.nOffset, entry.nSize) &&
             FileSize(partial) == static_cast<LONGLONG>(entry.nSize);
    }
    if (ok) {
        // The attributes of an existing target are reset first, so a read-only file does not block
        // the replacing move.
        if (GetFileAttributesA(target) != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL);
        ok = MoveFileExA(partial, target, MOVEFILE_REPLACE_EXISTING) ? 1 : 0;
    }
    // On any failure the temporary file is removed, so no partial copy stays beside the target.
    if (!ok) DeleteFileA(partial);
    return ok;
}

int CStep4::InstallFile(int i) {
    const CString target = GetTargetPath(i);
    CFileList& list = App().m_FileList;
    list.Seek(i);
    const FileEntry* e = list.GetCursorEntry();
    if (!e) return 0;
    const FileEntry entry = *e;

    bool write = true;
    // A missing target is always written. An existing one with CopyAsk is written only when the
    // user presses the first (overwrite) button. With any other mode, an existing target is
    // written only for CopyAlways.
    if (GetFileAttributesA(target) != INVALID_FILE_ATTRIBUTES) {
        if (entry.nCopyMode == CopyAsk) {
            CString question;
            question.Format(A936("文件 %s 已存在,要覆盖吗?"), (LPCSTR)target);
            write = !App().Ask(question, A936("覆盖"), A936("取消"));
        } else {
            write = entry.nCopyMode == CopyAlways;
        }
    }
    const int written = write ? WriteEntry(entry, target) : 0;
    // An .ocx target is registered even when it was not written in this run.
    if (IsControlFile(target)) RegisterServer(target);
    return written;
}

CString CStep4::ResolveFolderPath(CString path) {
    const int slash = path.Find('\\');
    const CString key = slash >= 0 ? path.Left(slash) : CString();
    const CString rest = slash >= 0 ? path.Mid(slash + 1) : path;
    CString folder = m_strInstallFolder;
    // The part before the first backslash is the key. "WINDOWS_FOLDER\a.exe" becomes "<Windows
    // folder>\a.exe". Any other key selects the install folder, and a path without a backslash is
    // used whole under the install folder.
    if (key == "WINDOWS_FOLDER")
        folder = m_strWindowsFolder;
    else if (key == "SYSTEM_FOLDER")
        folder = m_strSystemFolder;
    return WithSlash(folder) + rest;
}

void CStep4::RunSetupBatch() {
    // No separator is added, because the install folder already ends with a backslash from the
    // destination page.
    const CString path = m_strInstallFolder + "setup.bat";
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return;
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    // The process handle is kept so the run can wait for the batch. Shell error boxes are
    // suppressed.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = m_hWnd;
    info.lpVerb = nullptr;
    info.lpFile = path;
    info.lpParameters = nullptr;
    info.lpDirectory = m_strInstallFolder;
    info.nShow = SW_SHOW;
    if (!ShellExecuteExA(&info) || !info.hProcess) return;
    // The run does not go on until the batch has finished, however long that takes.
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
}

int CStep4::CreateUninstaller() { return CreateUninstallerFile(App(), m_strInstallFolder); }
