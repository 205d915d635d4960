// The open-file and save-file dialogs and the folder browser.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "commdlg.h"
#include "cp936.h"
#include "dialog.h"
#include "shlobj.h"

namespace usr {
namespace {

DWORD g_cderr = 0;

struct Entry {
    std::string name;
    bool dir;
};

// Reports false when the attribute query fails, so a missing path counts as "not a folder" rather
// than raising an error.
bool IsDir(const std::string& p) {
    DWORD a = GetFileAttributesA(p.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::string& p) { return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Adds exactly one backslash between the parts: Join("C:\\", "a") gives "C:\\a" and Join("C:\\x",
// "a") gives "C:\\x\\a". An empty dir returns name unchanged.
std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

// Position of the last '\' of a code page 936 path (double-byte characters are skipped), or npos.
size_t LastSlash(const std::string& p) {
    size_t last = std::string::npos;
    // A lead byte that has a following byte consumes it, so a trail byte equal to '\\' is not
    // taken as a separator. A lead byte in the last position is tested as a single byte. Both '\\'
    // and '/' count.
    for (size_t i = 0; i < p.size(); ++i) {
        if (IsCp936Lead((unsigned char)p[i]) && i + 1 < p.size()) {
            ++i;
            continue;
        }
        if (p[i] == '\\' || p[i] == '/') last = i;
    }
    return last;
}

// A drive root keeps its slash: "C:\\dir" gives "C:\\", "C:\\dir\\sub" gives "C:\\dir", and "C:\\"
// returns itself. Callers compare the result with the input to detect the top. A path with no
// separator gives "".
std::string Parent(const std::string& p) {
    size_t s = LastSlash(p);
    if (s == std::string::npos) return "";
    if (s == 2 && p.size() > 1 && p[1] == ':') return p.substr(0, 3);
    return p.substr(0, s);
}

// Drive-letter paths (second character ':') and paths with a leading backslash are absolute.
// "a.txt" and "sub\\a.txt" are relative and get joined to the current folder.
bool Absolute(const std::string& p) { return (p.size() >= 2 && p[1] == ':') || (!p.empty() && p[0] == '\\'); }

// Recursive, case-insensitive glob. '*' first tries matching nothing, then consumes one character;
// '?' matches exactly one. For "*.txt" against "A.TXT", '*' absorbs "A" and ".txt" then matches.
// An empty pattern matches only an empty string.
bool Wild(const char* pat, const char* s) {
    if (!*pat) return !*s;
    if (*pat == '*') return Wild(pat + 1, s) || (*s && Wild(pat, s + 1));
    if (!*s) return false;
    if (*pat == '?' || tolower((unsigned char)*pat) == tolower((unsigned char)*s)) return Wild(pat + 1, s + 1);
    return false;
}

// Lists dir without "." and "..", folders first and then files, each group ordered
// case-insensitively. Folders bypass the patterns. A file must match at least one ';'-separated
// pattern, and an empty pattern string admits every file. If the find call fails, the result is
// empty.
std::vector<Entry> List(const std::string& dir, const std::string& patterns, bool dirs_only) {
    std::vector<Entry> out;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(Join(dir, "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        std::string n = fd.cFileName;
        if (n == "." || n == "..") continue;
        bool d = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!d && dirs_only) continue;
        if (!d && !patterns.empty()) {
            bool ok = false;
            size_t a = 0;
            // Splits "*.txt;*.log" into "*.txt" and "*.log". Empty pieces from ";;" or a trailing
            // ';' are skipped, and the loop stops after the piece with no following ';'.
            while (a <= patterns.size()) {
                size_t b = patterns.find(';', a);
                std::string one = patterns.substr(a, b == std::string::npos ? std::string::npos : b - a);
                if (!one.empty() && Wild(one.c_str(), n.c_str())) ok = true;
                if (b == std::string::npos) break;
                a = b + 1;
            }
            if (!ok) continue;
        }
        out.push_back(Entry{n, d});
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        // When the kinds differ, returning a.dir orders folders before files.
        if (a.dir != b.dir) return a.dir;
        return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    return out;
}

std::string ItemText(HWND list, int i) {
    // LB_GETTEXTLEN excludes the terminator, so the buffer gets one extra byte for the null that
    // LB_GETTEXT writes, then shrinks back to n. A negative length (error) yields "".
    int n = int(SendMessageA(list, LB_GETTEXTLEN, WPARAM(i), 0));
    if (n < 0) return "";
    std::string s(size_t(n) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, WPARAM(i), (LPARAM)s.data());
    s.resize(size_t(n));
    return s;
}

// Copies at most cap-1 bytes and always terminates, so cap 4 with "abcdef" stores "abc". A null
// dst or zero cap writes nothing.
void Bounded(char* dst, size_t cap, const std::string& src) {
    if (!dst || cap == 0) return;
    size_t n = std::min(src.size(), cap - 1);
    memcpy(dst, src.data(), n);
    dst[n] = 0;
}

CtlTemplate Ctl(const char* cls, const std::string& text, int id, DWORD style, int x, int y, int cx, int cy) {
    return CtlTemplate{text, id, cls, WS_CHILD | WS_VISIBLE | style, 0, x, y, cx, cy};
}

DlgTemplate Frame(const std::string& caption, int cx, int cy) {
    return PixelDialog(caption, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, cx, cy);
}

// ---- open / save ----

struct FileDlg {
    // Caller's structure: read for flags, filter and initial names, and written only when the
    // dialog succeeds.
    OPENFILENAMEA* ofn;
    bool save;
    // Folder currently listed; navigation and Accept change it.
    std::string folder;
    // Patterns of the chosen filter entry; empty shows all files.
    std::string patterns;
};

void Fill(HWND h, FileDlg& d) {
    SetDlgItemTextA(h, IDC_FILE_FOLDER, d.folder.c_str());
    HWND list = GetDlgItem(h, IDC_FILE_LIST);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    // "[..]" appears only when the folder has a parent different from itself, so a drive root such
    // as "C:\\" gets none. Folders are bracketed, which Enter and the selection handler use to
    // tell them from files.
    if (!Parent(d.folder).empty() && Parent(d.folder) != d.folder) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM) "[..]");
    for (const Entry& e : List(d.folder, d.patterns, false)) {
        std::string s = e.dir ? "[" + e.name + "]" : e.name;
        SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)s.c_str());
    }
}

// Returns false for file items without changing anything. "[..]" moves up; "[name]" with at least
// one character inside descends, then the list is rebuilt.
bool Enter(HWND h, FileDlg& d, const std::string& item) {
    if (item == "[..]") {
        d.folder = Parent(d.folder);
    } else if (item.size() > 2 && item.front() == '[' && item.back() == ']') {
        d.folder = Join(d.folder, item.substr(1, item.size() - 2));
    } else {
        return false;
    }
    Fill(h, d);
    return true;
}

// Returns true only when the dialog has been ended. Trailing spaces are trimmed, and relative
// names are resolved against the listed folder. Typing a folder name navigates into it and clears
// the edit instead of finishing.
bool Accept(HWND h, FileDlg& d) {
    OPENFILENAMEA& o = *d.ofn;
    char buf[MAX_PATH * 2];
    GetDlgItemTextA(h, IDC_FILE_NAME, buf, sizeof buf);
    std::string name = buf;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) return false;
    std::string full = Absolute(name) ? name : Join(d.folder, name);
    if (IsDir(full)) {
        d.folder = full;
        SetDlgItemTextA(h, IDC_FILE_NAME, "");
        Fill(h, d);
        return false;
    }
    size_t slash = LastSlash(full);
    std::string base = slash == std::string::npos ? full : full.substr(slash + 1);
    // The default extension is added only when the final component has no dot: "report" with
    // lpstrDefExt "txt" becomes "report.txt", while "report.doc" is kept.
    if (base.find('.') == std::string::npos && o.lpstrDefExt && *o.lpstrDefExt) {
        full += ".";
        full += o.lpstrDefExt;
    }
    // Containing folder, with a drive root keeping its slash ("C:\\a.txt" gives "C:\\"). slash
    // stays valid after the extension is appended because text is added only past it.
    std::string dir = slash == std::string::npos ? "" : full.substr(0, slash == 2 ? 3 : slash);
    if ((o.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !dir.empty() && !IsDir(dir)) {
        MessageBoxA(h, (full + A936("\n路径不存在。")).c_str(), nullptr, MB_OK | MB_ICONWARNING);
        return false;
    }
    if ((o.Flags & OFN_FILEMUSTEXIST) && !Exists(full)) {
        MessageBoxA(h, (full + A936("\n找不到文件。")).c_str(), nullptr, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (d.save && (o.Flags & OFN_OVERWRITEPROMPT) && Exists(full) &&
        MessageBoxA(h, (full + A936(" 已存在。\n要替换它吗?")).c_str(), nullptr, MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    // The buffer must hold the path plus its terminator. When it is too small, the dialog ends
    // with FALSE and CommDlgExtendedError reports FNERR_BUFFERTOOSMALL.
    if (!o.lpstrFile || full.size() + 1 > o.nMaxFile) {
        g_cderr = FNERR_BUFFERTOOSMALL;
        EndDialog(h, FALSE);
        return true;
    }
    memcpy(o.lpstrFile, full.c_str(), full.size() + 1);
    size_t fs = LastSlash(full);
    // For "C:\\dir\\a.txt" the last slash is at 6, so nFileOffset is 7. The dot at 8 lies past it,
    // so nFileExtension is 9. A name like ".cfg", whose dot sits at the offset, gets 0.
    o.nFileOffset = WORD(fs == std::string::npos ? 0 : fs + 1);
    size_t dot = full.rfind('.');
    o.nFileExtension = WORD(dot != std::string::npos && dot > o.nFileOffset ? dot + 1 : 0);
    Bounded(o.lpstrFileTitle, o.nMaxFileTitle, full.substr(o.nFileOffset));
    // The checkbox exists only without OFN_HIDEREADONLY, so only then is its state copied back
    // into OFN_READONLY.
    if (!(o.Flags & OFN_HIDEREADONLY)) {
        if (IsDlgButtonChecked(h, IDC_FILE_READONLY)) o.Flags |= OFN_READONLY;
        else o.Flags &= ~DWORD(OFN_READONLY);
    }
    // Flags a final extension that differs, ignoring case, from the default. A name with no
    // extension leaves the flag clear.
    if (o.lpstrDefExt && o.nFileExtension && strcasecmp(full.c_str() + o.nFileExtension, o.lpstrDefExt) != 0)
        o.Flags |= OFN_EXTENSIONDIFFERENT;
    EndDialog(h, TRUE);
    return true;
}

INT_PTR CALLBACK FileProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    // The FileDlg pointer arrives as WM_INITDIALOG's lParam from RunModal and is kept in DWLP_USER
    // for later messages.
    FileDlg* d = reinterpret_cast<FileDlg*>(GetWindowLongPtrA(h, DWLP_USER));
    switch (m) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(h, DWLP_USER, lp);
        d = reinterpret_cast<FileDlg*>(lp);
        Fill(h, *d);
        // Only the final component of lpstrFile goes into the edit; RunFileDialog already used its
        // folder part to pick the starting folder.
        std::string init = d->ofn->lpstrFile ? d->ofn->lpstrFile : "";
        size_t s = LastSlash(init);
        SetDlgItemTextA(h, IDC_FILE_NAME, (s == std::string::npos ? init : init.substr(s + 1)).c_str());
        if (d->ofn->Flags & OFN_READONLY) CheckDlgButton(h, IDC_FILE_READONLY, BST_CHECKED);
        SetFocus(GetDlgItem(h, IDC_FILE_NAME));
        // FALSE because focus was placed explicitly.
        return FALSE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wp), code = HIWORD(wp);
        if (id == IDC_FILE_LIST) {
            HWND list = GetDlgItem(h, IDC_FILE_LIST);
            int sel = int(SendMessageA(list, LB_GETCURSEL, 0, 0));
            if (sel < 0) return TRUE;
            std::string item = ItemText(list, sel);
            // A double-click on a folder navigates. On a file it copies the name into the edit and
            // runs Accept, as OK would. A single selection copies only file names, never bracketed
            // folders.
            if (code == LBN_DBLCLK) {
                if (!Enter(h, *d, item)) {
                    SetDlgItemTextA(h, IDC_FILE_NAME, item.c_str());
                    Accept(h, *d);
                }
            } else if (code == LBN_SELCHANGE && item.front() != '[') {
                SetDlgItemTextA(h, IDC_FILE_NAME, item.c_str());
            }
            return TRUE;
        }
        if (id == IDOK && code == BN_CLICKED) {
            Accept(h, *d);
            return TRUE;
        }
        if (id == IDCANCEL && code == BN_CLICKED) {
            EndDialog(h, FALSE);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

// Picks the starting folder: lpstrInitialDir if it is an existing folder, else the folder part of
// lpstrFile, else the current directory when still empty or not a folder. Cancel returns FALSE
// with g_cderr left 0.
BOOL RunFileDialog(LPOPENFILENAMEA o, bool save) {
    g_cderr = 0;
    if (!o) {
        g_cderr = CDERR_INITIALIZATION;
        return FALSE;
    }
    FileDlg d{o, save, "", ""};
    if (o->lpstrInitialDir && IsDir(o->lpstrInitialDir)) {
        d.folder = o->lpstrInitialDir;
    } else if (o->lpstrFile && LastSlash(o->lpstrFile) != std::string::npos) {
        std::string f = o->lpstrFile;
        d.folder = f.substr(0, LastSlash(f) == 2 ? 3 : LastSlash(f));
    }
    if (d.folder.empty() || !IsDir(d.folder)) {
        char cur[MAX_PATH] = "";
        GetCurrentDirectoryA(sizeof cur, cur);
        d.folder = cur;
    }
    // The filter is a series of null-terminated display/pattern pairs ended by an empty string,
    // and nFilterIndex is 1-based (0 counts as 1). With pairs "Text"/"*.txt" and "All"/"*.*" and
    // index 2, patterns becomes "*.*". An index past the last pair leaves patterns empty, listing
    // every file.
    if (o->lpstrFilter && *o->lpstrFilter) {
        const char* p = o->lpstrFilter;
        DWORD index = o->nFilterIndex ? o->nFilterIndex : 1;
        for (DWORD i = 1; *p; ++i) {
            const char* pat = p + strlen(p) + 1;
            if (i == index) d.patterns = pat;
            p = pat + strlen(pat) + 1;
        }
    }
    std::string caption = o->lpstrTitle ? o->lpstrTitle : save ? A936("另存为") : A936("打开");
    DlgTemplate t = Frame(caption, 420, 300);
    t.controls.push_back(Ctl("STATIC", "", IDC_FILE_FOLDER, SS_LEFT | SS_NOPREFIX, 8, 8, 404, 14));
    t.controls.push_back(Ctl("LISTBOX", "", IDC_FILE_LIST, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 8, 26, 404, 178));
    t.controls.push_back(Ctl("STATIC", A936("文件名(N):"), -1, SS_LEFT, 8, 214, 70, 14));
    t.controls.push_back(Ctl("EDIT", "", IDC_FILE_NAME, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 80, 212, 332, 20));
    if (!(o->Flags & OFN_HIDEREADONLY))
        t.controls.push_back(Ctl("BUTTON", A936("以只读方式打开(R)"), IDC_FILE_READONLY, BS_AUTOCHECKBOX | WS_TABSTOP, 80, 238, 200, 16));
    t.controls.push_back(Ctl("BUTTON", save ? A936("保存(S)") : A936("打开(O)"), IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 256, 268, 75, 23));
    t.controls.push_back(Ctl("BUTTON", A936("取消"), IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 337, 268, 75, 23));
    // d stays on this stack frame for the whole modal loop, so the pointer handed to FileProc
    // remains valid. A negative result is reported as CDERR_DIALOGFAILURE.
    INT_PTR r = RunModal(t, nullptr, o->hwndOwner, FileProc, (LPARAM)&d);
    if (r < 0) g_cderr = CDERR_DIALOGFAILURE;
    return r > 0 ? TRUE : FALSE;
}

// ---- folder browser ----

struct Browser {
    BROWSEINFOA* bi;
    // hwnd is filled in at WM_INITDIALOG; Changed and FillBrowser need it.
    std::string folder;  // "" = the computer, listing drives
    HWND hwnd = nullptr;
};

// Puts path in edit 1002, which OK reads back. With a callback, the path is sent as a temporary
// item list (the drive list for ""), which is freed once the callback returns.
void Changed(Browser& b, const std::string& path) {
    SetDlgItemTextA(b.hwnd, 1002, path.c_str());
    if (!b.bi->lpfn) return;
    LPITEMIDLIST pidl = nullptr;
    if (path.empty()) SHGetSpecialFolderLocation(b.hwnd, CSIDL_DRIVES, &pidl);
    else pidl = ILCreateFromPathA(path.c_str());
    b.bi->lpfn(b.hwnd, BFFM_SELCHANGED, (LPARAM)pidl, b.bi->lParam);
    if (pidl) ILFree(pidl);
}

void FillBrowser(Browser& b) {
    HWND list = GetDlgItem(b.hwnd, 1001);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    // At the top level, every letter whose drive type exceeds DRIVE_NO_ROOT_DIR is listed as "X:".
    // Inside a folder, "[..]" comes first, then unbracketed subfolders.
    if (b.folder.empty()) {
        for (char c = 'A'; c <= 'Z'; ++c) {
            char root[4] = {c, ':', '\\', 0};
            if (GetDriveTypeA(root) > DRIVE_NO_ROOT_DIR) {
                char name[3] = {c, ':', 0};
                SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)name);
            }
        }
        return;
    }
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM) "[..]");
    for (const Entry& e : List(b.folder, "", true)) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)e.name.c_str());
}

// Navigation: relists the new folder and reports it as the selection.
void Select(Browser& b, const std::string& path) {
    b.folder = path;
    FillBrowser(b);
    Changed(b, path);
}

INT_PTR CALLBACK BrowserProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    Browser* b = reinterpret_cast<Browser*>(GetWindowLongPtrA(h, DWLP_USER));
    switch (m) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(h, DWLP_USER, lp);
        b = reinterpret_cast<Browser*>(lp);
        b->hwnd = h;
        FillBrowser(*b);
        if (b->bi->lpfn) b->bi->lpfn(h, BFFM_INITIALIZED, 0, b->bi->lParam);
        return TRUE;
    case BFFM_SETSELECTIONA: {
        std::string path;
        // A nonzero wp means lp is a path string; otherwise lp is an item list converted to a
        // path. Only existing folders are applied, so an empty result cannot return to the drive
        // list this way.
        if (wp) {
            path = lp ? reinterpret_cast<const char*>(lp) : "";
        } else if (lp) {
            char buf[MAX_PATH];
            if (SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lp), buf)) path = buf;
        }
        if (!path.empty() && IsDir(path)) Select(*b, path);
        return TRUE;
    }
    case BFFM_ENABLEOK: EnableWindow(GetDlgItem(h, IDOK), lp != 0); return TRUE;
    case BFFM_SETSTATUSTEXTA: return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wp), code = HIWORD(wp);
        if (id == 1001 && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
            HWND list = GetDlgItem(h, 1001);
            int sel = int(SendMessageA(list, LB_GETCURSEL, 0, 0));
            if (sel < 0) return TRUE;
            std::string item = ItemText(list, sel);
            // "[..]" goes to the parent, or to the drive list at a root: from "C:\\a" the target
            // is "C:\\", and from "C:\\" (length 3) it is "". A top-level item "C:" becomes
            // "C:\\". A single click on a folder only reports it; a double-click or "[..]"
            // navigates.
            std::string target = item == "[..]" ? (Parent(b->folder) == b->folder ? "" : Parent(b->folder))
                                 : b->folder.empty() ? item + "\\" : Join(b->folder, item);
            if (item == "[..]" && b->folder.size() <= 3) target = "";
            if (code == LBN_DBLCLK || item == "[..]") Select(*b, target);
            else Changed(*b, target);
            return TRUE;
        }
        if (id == IDOK && code == BN_CLICKED) {
            char buf[MAX_PATH * 2];
            // The result comes from the edit, not the list. Empty text means the drive list, while
            // text that is not an existing folder beeps and keeps the dialog open.
            GetDlgItemTextA(h, 1002, buf, sizeof buf);
            std::string path = buf;
            LPITEMIDLIST pidl = nullptr;
            if (path.empty()) {
                SHGetSpecialFolderLocation(h, CSIDL_DRIVES, &pidl);
            } else if (IsDir(path)) {
                pidl = ILCreateFromPathA(path.c_str());
            }
            if (!pidl) {
                MessageBeep(0);
                return TRUE;
            }
            size_t s = LastSlash(path);
            // The display name is the last path component, or a fixed label for the drive list,
            // cut to MAX_PATH. The item list itself becomes the dialog result.
            Bounded(b->bi->pszDisplayName, MAX_PATH, path.empty() ? A936("我的电脑") : s == std::string::npos ? path : path.substr(s + 1));
            EndDialog(h, (INT_PTR)pidl);
            return TRUE;
        }
        if (id == IDCANCEL && code == BN_CLICKED) {
            EndDialog(h, 0);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

}  // namespace
}  // namespace usr

using namespace usr;

// Open and save share one implementation and differ only in the save flag.
BOOL GetOpenFileNameA(LPOPENFILENAMEA o) { return RunFileDialog(o, false); }
BOOL GetSaveFileNameA(LPOPENFILENAMEA o) { return RunFileDialog(o, true); }
// Holds the result of the most recent file dialog only; the folder browser never sets it.
DWORD CommDlgExtendedError() { return g_cderr; }

// Starts at the drive list. Returns the item list built on OK, or nullptr on cancel (0), on
// failure (negative) or for a null bi.
LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA bi) {
    if (!bi) return nullptr;
    Browser b{bi, ""};
    DlgTemplate t = Frame(A936("浏览文件夹"), 300, 326);
    t.controls.push_back(Ctl("STATIC", bi->lpszTitle ? bi->lpszTitle : "", -1, SS_LEFT, 8, 8, 284, 30));
    t.controls.push_back(Ctl("LISTBOX", "", 1001, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 8, 42, 284, 196));
    t.controls.push_back(Ctl("STATIC", A936("文件夹:"), -1, SS_LEFT, 8, 252, 50, 14));
    t.controls.push_back(Ctl("EDIT", "", 1002, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 250, 232, 20));
    t.controls.push_back(Ctl("BUTTON", A936("确定"), IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 136, 292, 75, 23));
    t.controls.push_back(Ctl("BUTTON", A936("取消"), IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 217, 292, 75, 23));
    INT_PTR r = RunModal(t, nullptr, bi->hwndOwner, BrowserProc, (LPARAM)&b);
    return r > 0 ? reinterpret_cast<LPITEMIDLIST>(r) : nullptr;
}
