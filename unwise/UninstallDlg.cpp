#include "UninstallDlg.h"

#include <cstdint>

#include <shlobj.h>

#include "Deletion.h"
#include "UninstallApp.h"
#include "cp936.h"
#include "setuphelpers.h"

namespace {

// The pace of the run's steps that a person should be able to read.
constexpr DWORD kPauseMs = 500;

CUninstallApp& App() { return *static_cast<CUninstallApp*>(AfxGetApp()); }

CString WithSlash(CString s) {
    if (!EndsWithBackslash(s)) s += '\\';
    return s;
}

// The next line of the log without its line end. Lines of setup.log end with CR CR LF, so text
// mode leaves one CR behind, which goes; a line without it (the last one of a cut log) is kept
// whole. FALSE at the end of the file.
BOOL ReadLogLine(CStdioFile& log, CString& line) {
    if (!log.ReadString(line)) return FALSE;
    if (!line.IsEmpty() && line[line.GetLength() - 1] == '\r') line = line.Left(line.GetLength() - 1);
    return TRUE;
}

// Hands every line of the current section (up to an empty line or the end) to each.
template <typename Each>
int ForEachSectionLine(CStdioFile& log, Each each) {
    int lines = 0;
    CString line;
    while (ReadLogLine(log, line) && !line.IsEmpty()) {
        ++lines;
        each(line);
    }
    return lines;
}

LONG StatusSize(LPCSTR path) {
    CFileStatus status;
    if (!CFile::GetStatus(path, status)) return 0;
    return status.m_size;
}

bool IsControlFile(const CString& path) {
    const int dot = path.ReverseFind('.');
    return dot >= 0 && path.Mid(dot + 1).CompareNoCase("ocx") == 0;
}

// A double truncated toward zero, held inside the int's range (NaN gives 0).
int TruncateToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int>(v);
}

}  // namespace

BEGIN_MESSAGE_MAP(CUninstallDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CUninstallDlg::CUninstallDlg(CWnd* pParent) : CDialog(IDD, pParent), m_hIcon(nullptr) {
    CUninstallApp& app = App();
    char buffer[256] = {};
    GetModuleFileNameA(nullptr, buffer, 255);
    const CString ownPath(buffer);

    if (app.m_nSidePictureSize > 0) {
        LONG length = app.m_nSidePictureSize;
        if (BYTE* bytes = ReadFileRange(ownPath, length, app.m_nSidePictureOffset)) {
            m_Picture.LoadBytes(bytes, length);
            delete[] bytes;
        }
    }
    // The tail's icon when there is one (bytes that hold no icon give none); the program's own
    // icon when the tail has none or its bytes cannot be read.
    bool fromTail = false;
    if (app.m_nIconSize > 0) {
        LONG length = app.m_nIconSize;
        if (BYTE* bytes = ReadFileRange(ownPath, length, app.m_nIconOffset)) {
            m_hIcon = LoadIconFromBytes(bytes, static_cast<DWORD>(length));
            delete[] bytes;
            fromTail = true;
        }
    }
    if (!fromTail) m_hIcon = app.LoadIcon(IDI_APP);
}

CUninstallDlg::~CUninstallDlg() = default;

void CUninstallDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDCANCEL, m_Cancel);
    DDX_Control(pDX, 1002, m_Progress);
    DDX_Control(pDX, 1001, m_Heading);
    DDX_Control(pDX, 1000, m_Status);
    DDX_Control(pDX, 1004, m_Animate);
    DDX_Text(pDX, 1001, m_strHeading);
}

BOOL CUninstallDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    m_Progress.SetRange(0, 1000);
    m_Animate.Open(IDR_UNINSTALL_AVI);
    m_Animate.ShowWindow(SW_HIDE);

    const CUninstallApp& app = App();
    m_strHeading.Format(A936("正在准备卸载%s..."), static_cast<LPCSTR>(app.m_strTitle));
    SetWindowText(app.m_strTitle);
    m_LeftFiles.Create(WS_CHILD | WS_VSCROLL | WS_BORDER, CRect(125, 35, 410, 220), this, IDC_LEFT_FILES);
    // It lies over the animation, the progress bar and the statics.
    m_LeftFiles.SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    UpdateData(FALSE);
    return TRUE;
}

void CUninstallDlg::OnSysCommand(UINT nID, LPARAM lParam) { CDialog::OnSysCommand(nID, lParam); }

void CUninstallDlg::OnPaint() {
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        CRect rect;
        GetClientRect(&rect);
        const int x = (rect.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (rect.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
    } else {
        CDialog::OnPaint();
    }
    CClientDC dc(this);
    if (m_Picture.m_bLoaded) m_Picture.Render(dc.GetSafeHdc(), 10, 10, 110, 240);
}

HCURSOR CUninstallDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

HBRUSH CUninstallDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_LISTBOX && pWnd && pWnd->GetSafeHwnd() == m_LeftFiles.GetSafeHwnd()) {
        static HBRUSH listBrush = CreateSolidBrush(RGB(214, 211, 206));
        pDC->SetTextColor(RGB(0, 0, 160));
        pDC->SetBkColor(RGB(214, 211, 206));
        return listBrush;
    }
    return brush;
}

void CUninstallDlg::ListLeftFiles(LPCSTR folder) {
    ForEachLeftFile(folder, [this](const CString& path) { m_LeftFiles.AddString(path); });
}

void CUninstallDlg::RemoveFolder(LPCSTR folder) { ::RemoveFolder(folder); }

void CUninstallDlg::OnOK() {
    m_OK.SubclassDlgItem(IDOK, this);
    CString caption;
    m_OK.GetWindowText(caption);
    CUninstallApp& app = App();
    const int slash = app.m_strLogPath.ReverseFind('\\');
    const CString logFolder = slash < 0 ? CString() : app.m_strLogPath.Left(slash);

    if (caption == A936("完成")) {
        m_OK.Detach();
        EndDialog(IDOK);
        return;
    }
    if (caption == A936("全部删除")) {
        m_OK.Detach();
        if (!IsProtectedFolder(logFolder)) RemoveFolder(logFolder);
        EndDialog(IDOK);
        return;
    }
    RunUninstall(app, logFolder);
}

void CUninstallDlg::RunUninstall(CUninstallApp& app, const CString& logFolder) {
    m_Animate.ShowWindow(SW_SHOW);
    m_Animate.Play(0, 0xFFFF, static_cast<UINT>(-1));
    m_OK.EnableWindow(FALSE);

    CStdioFile log;
    if (!log.Open(app.m_strLogPath, CFile::modeRead | CFile::typeText)) {
        MessageBox(A936("打开 setup.log 失败!"), nullptr, MB_OK);
        m_Animate.Play(1000, 1000, 0);
        m_OK.EnableWindow(TRUE);
        m_OK.Detach();
        return;
    }

    CString heading;
    heading.Format(A936("正在卸载%s..."), static_cast<LPCSTR>(app.m_strTitle));
    m_Heading.SetWindowText(heading);
    m_Status.SetWindowText(A936("正在读取文件信息..."));
    Sleep(kPauseMs);

    // Sizes first, so that the bar moves by bytes.
    CString line;
    double total = 0;
    ReadLogLine(log, line);
    ForEachSectionLine(log, [&](const CString& path) { total += StatusSize(path); });
    const double step = total * 0.001;
    log.Seek(0, CFile::begin);

    // The installed files.
    double done = 0;
    ReadLogLine(log, line);
    ForEachSectionLine(log, [&](const CString& path) {
        CString status;
        status.Format(A936("正在删除 %s"), static_cast<LPCSTR>(ShortenPath(path, 35)));
        m_Status.SetWindowText(status);
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        done += StatusSize(path);
        if (IsControlFile(path)) UnregisterServer(path);
        DeleteFileA(path);
        if (step > 0) m_Progress.SetPos(TruncateToInt(done / step));
    });

    // The file types.
    ReadLogLine(log, line);
    if (ForEachSectionLine(log, [](const CString& ext) { DeleteFileType(ext.Left(3)); }) > 0) {
        m_Status.SetWindowText(A936("正在删除文件类型关联"));
        Sleep(kPauseMs);
    }

    DeleteKeyEntry(app.m_strRegKey[0]);
    DeleteKeyEntry(app.m_strRegKey[1]);
    DeleteValueEntry(app.m_strRegValue[0]);
    DeleteValueEntry(app.m_strRegValue[1]);

    // The shortcuts, the uninstaller's own one and the program group's folders left empty.
    ReadLogLine(log, line);
    CString programs = GetSpecialFolder(CSIDL_PROGRAMS);
    programs.MakeLower();
    CString group;
    const int shortcuts = ForEachSectionLine(log, [&](const CString& link) {
        SetFileAttributesA(link, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(link);
        if (group.IsEmpty()) {
            CString lower = link;
            lower.MakeLower();
            if (lower.Find(programs) >= 0) group = lower.Left(lower.ReverseFind('\\') + 1);
        }
    });
    if (shortcuts > 0) {
        m_Status.SetWindowText(A936("正在删除文件快捷式"));
        Sleep(kPauseMs);
    }
    if (!group.IsEmpty()) {
        const CString own = programs + app.m_strTitle + "\\unwise.lnk";
        SetFileAttributesA(own, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(own);
        CString folder = group;
        while (folder.GetLength() > programs.GetLength() && folder.Left(programs.GetLength()) == programs) {
            SetFileAttributesA(folder, FILE_ATTRIBUTE_NORMAL);
            RemoveDirectoryA(folder);
            CString trimmed = folder.Left(folder.GetLength() - 1);
            folder = trimmed.Left(trimmed.ReverseFind('\\') + 1);
        }
    }

    if (!app.m_strSoftwareKey.IsEmpty()) {
        m_Status.SetWindowText(A936("正在删除注册表信息"));
        // A name of backslashes alone names no key below Software: Software itself would go.
        if (app.m_strSoftwareKey.SpanIncluding("\\") != app.m_strSoftwareKey)
            DeleteKeyTree(HKEY_CURRENT_USER, CString("Software\\") + app.m_strSoftwareKey);
        Sleep(kPauseMs);
    }

    const CString uninstaller = WithSlash(logFolder) + "unwise.exe";
    SetFileAttributesA(uninstaller, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(uninstaller);
    log.Close();
    const CString logFile = WithSlash(logFolder) + "setup.log";
    SetFileAttributesA(logFile, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(logFile);

    ListLeftFiles(logFolder);
    // A drive root or a standard folder is never emptied or removed as a whole.
    const bool whole = !IsProtectedFolder(logFolder);
    if (m_LeftFiles.GetCount() == 0)
        ShowNothingLeft(logFolder, whole);
    else
        ShowFilesLeft(whole);
}

void CUninstallDlg::ShowNothingLeft(const CString& logFolder, bool removeFolder) {
    if (removeFolder) RemoveFolder(logFolder);
    m_Cancel.ShowWindow(SW_HIDE);
    CRect rect;
    m_OK.GetWindowRect(&rect);
    ScreenToClient(&rect);
    rect.OffsetRect(60, 0);
    m_OK.MoveWindow(&rect, TRUE);
    m_Animate.Play(1000, 1000, 0);
    m_OK.EnableWindow(TRUE);
    m_OK.SetWindowText(A936("完成"));
    m_OK.Detach();
    m_Status.SetWindowText("");
    m_Heading.SetWindowText(A936("卸载完成,请单击 [完成] 退出."));
    m_Progress.SetPos(1000);
}

void CUninstallDlg::ShowFilesLeft(bool offerDeleteAll) {
    m_Animate.Close();
    if (offerDeleteAll) {
        m_OK.SetWindowText(A936("全部删除"));
        m_Cancel.SetWindowText(A936("退出"));
    } else {
        // Only the list: the folder is not the installation's own to empty.
        m_OK.SetWindowText(A936("完成"));
        m_Cancel.ShowWindow(SW_HIDE);
    }
    m_LeftFiles.ShowWindow(SW_SHOW);
    m_OK.EnableWindow(TRUE);
    m_OK.Detach();
    m_Status.SetWindowText("");
    m_Heading.SetWindowText(A936("以下文件未被删除..."));
    m_Heading.MoveWindow(125, 10, 200, 25, TRUE);
    m_Progress.SetPos(1000);
    m_Animate.Play(1000, 1000, 0);
    // The bar painted itself last; the list lies over it.
    m_LeftFiles.Invalidate();
    m_LeftFiles.UpdateWindow();
}
