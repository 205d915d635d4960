// The shell link object (CLSID_ShellLink): IShellLinkA with IPersistFile, saving .lnk files.
#include <algorithm>
#include <atomic>
#include <new>
#include <cstring>
#include <string>
#include <utility>

#include "cp936.h"
#include "lnkfile.h"
#include "shell_internal.h"
#include "shlobj.h"
#include "vfs.h"
#include "winbase.h"

// CLSID_ShellLink is the class GetClassID reports; its digits match kLinkClsid in the link header.
const CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IShellLinkA = {0x000214EE, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

// Bounded copy of a text into a caller's buffer of cch bytes.
HRESULT give_text(const std::string& s, LPSTR buf, int cch) {
    // A null buffer or a size below one is refused before any write; at most cch - 1 bytes are
    // copied, so the terminating zero always fits.
    if (!buf || cch <= 0) return E_INVALIDARG;
    size_t n = std::min(s.size(), (size_t)cch - 1);
    // Never end on the first byte of a double-byte character.
    if (n < s.size()) {
        // Walks whole characters up to n. For s = 'A' followed by one double-byte character and
        // cch = 3, n starts at 2. The walk steps to 1, then over the pair to 3, and since 3 > 2, n
        // drops to 1, so only 'A' and the zero are copied.
        size_t i = 0;
        while (i < n) i += (IsCp936Lead((unsigned char)s[i]) && i + 1 < s.size()) ? 2 : 1;
        if (i > n) n -= 1;
    }
    std::memcpy(buf, s.data(), n);
    buf[n] = '\0';
    return S_OK;
}

std::u16string wide(LPCOLESTR s) {
    std::u16string out;
    if (s)
        for (; *s; ++s) out += (char16_t)*s;
    return out;
}

// A zero last error becomes E_FAIL, so a failed call never reports success.
HRESULT last_error_result() {
    DWORD e = GetLastError();
    return e ? HRESULT_FROM_WIN32(e) : E_FAIL;
}

uint64_t filetime_value(const FILETIME& ft) { return (uint64_t)ft.dwHighDateTime << 32 | ft.dwLowDateTime; }

uint32_t drive_serial(char letter) {
    // Stable for one machine root and drive.
    uint32_t h = 2166136261u;
    // Computes a 32-bit FNV-1a hash of the machine root, a colon and the drive letter; letter |
    // 0x20 lowercases it, so 'C' and 'c' give the same serial.
    std::string key = vfs::root() + ':' + (char)(letter | 0x20);
    for (unsigned char c : key) h = (h ^ c) * 16777619u;
    return h;
}

// For C:\Links\a.lnk this gives C:\Links, for C:\a.lnk it gives C: without a backslash, and a name
// without separators gives an empty string.
std::string folder_of(const std::string& path) {
    size_t sep = shell::last_separator(path);
    return sep == std::string::npos ? std::string() : path.substr(0, sep);
}

// One object behind two interfaces. The IShellLinkA setters store code page 936 text in the fields
// below and mark the link dirty, Load replaces every field from a parsed file, and Save turns the
// fields into an lnk::File through build and writes it.
class ShellLink final : public IShellLinkA, public IPersistFile {
public:
    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // IUnknown shares the IShellLinkA pointer, so IUnknown asked through either interface
        // compares equal; each success adds a reference, each failure clears *ppv.
        if (riid == IID_IUnknown || riid == IID_IShellLinkA)
            *ppv = static_cast<IShellLinkA*>(this);
        else if (riid == IID_IPersistFile || riid == IID_IPersist)
            *ppv = static_cast<IPersistFile*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    // The count is atomic; the call that brings it to zero deletes the object, and the count is
    // taken before the delete.
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    // IShellLinkA
    HRESULT GetPath(LPSTR pszFile, int cch, WIN32_FIND_DATAA* pfd, DWORD) override {
        // The find data is zeroed first, so for a missing target or an empty path only cFileName
        // is filled in.
        if (pfd) {
            std::memset(pfd, 0, sizeof *pfd);
            WIN32_FILE_ATTRIBUTE_DATA data;
            if (!path_.empty() && GetFileAttributesExA(path_.c_str(), GetFileExInfoStandard, &data)) {
                pfd->dwFileAttributes = data.dwFileAttributes;
                pfd->ftCreationTime = data.ftCreationTime;
                pfd->ftLastAccessTime = data.ftLastAccessTime;
                pfd->ftLastWriteTime = data.ftLastWriteTime;
                pfd->nFileSizeHigh = data.nFileSizeHigh;
                pfd->nFileSizeLow = data.nFileSizeLow;
            }
            // With no separator last_separator gives npos, and npos + 1 wraps to 0, so the whole
            // path becomes the name.
            std::string name = path_.substr(shell::last_separator(path_) + 1);
            give_text(name, pfd->cFileName, MAX_PATH);
        }
        HRESULT hr = give_text(path_, pszFile, cch);
        if (FAILED(hr)) return hr;
        return path_.empty() ? S_FALSE : S_OK;
    }
    HRESULT GetIDList(LPITEMIDLIST* ppidl) override {
        if (!ppidl) return E_POINTER;
        *ppidl = path_.empty() ? nullptr : ILCreateFromPathA(path_.c_str());
        return *ppidl ? S_OK : S_FALSE;
    }
    HRESULT SetIDList(LPCITEMIDLIST pidl) override {
        char buf[MAX_PATH];
        if (!SHGetPathFromIDListA(pidl, buf)) return E_INVALIDARG;
        return set(path_, buf);
    }
    HRESULT GetDescription(LPSTR pszName, int cch) override { return give_text(description_, pszName, cch); }
    HRESULT SetDescription(LPCSTR pszName) override { return set(description_, pszName); }
    HRESULT GetWorkingDirectory(LPSTR pszDir, int cch) override { return give_text(working_dir_, pszDir, cch); }
    HRESULT SetWorkingDirectory(LPCSTR pszDir) override { return set(working_dir_, pszDir); }
    HRESULT GetArguments(LPSTR pszArgs, int cch) override { return give_text(arguments_, pszArgs, cch); }
    HRESULT SetArguments(LPCSTR pszArgs) override { return set(arguments_, pszArgs); }
    HRESULT GetHotkey(WORD* pwHotkey) override { return give(hotkey_, pwHotkey); }
    HRESULT SetHotkey(WORD wHotkey) override { return set(hotkey_, wHotkey); }
    HRESULT GetShowCmd(int* piShowCmd) override { return give(show_cmd_, piShowCmd); }
    HRESULT SetShowCmd(int iShowCmd) override { return set(show_cmd_, iShowCmd); }
    HRESULT GetIconLocation(LPSTR pszIconPath, int cch, int* piIcon) override {
        if (!piIcon) return E_POINTER;
        *piIcon = icon_index_;
        return give_text(icon_path_, pszIconPath, cch);
    }
    HRESULT SetIconLocation(LPCSTR pszIconPath, int iIcon) override {
        icon_index_ = iIcon;
        return set(icon_path_, pszIconPath);
    }
    HRESULT SetRelativePath(LPCSTR pszPathRel, DWORD) override {
        if (!pszPathRel) return E_INVALIDARG;
        std::string full;
        // Stored as a full path; build uses the folder that holds it as the base of the relative
        // path, so passing C:\Work\x.lnk makes C:\Work the base.
        if (!vfs::full_path(pszPathRel, full)) return E_INVALIDARG;
        return set(relative_to_, full);
    }
    HRESULT Resolve(HWND, DWORD) override {
        // Only checks that the target exists: S_FALSE when it is missing, S_OK for an existing
        // target or an empty path; nothing is searched for.
        if (path_.empty()) return S_OK;
        return GetFileAttributesA(path_.c_str()) != INVALID_FILE_ATTRIBUTES ? S_OK : S_FALSE;
    }
    HRESULT SetPath(LPCSTR pszFile) override {
        if (!pszFile) return E_INVALIDARG;
        std::string full;
        // An empty text is stored as it is; any other text is made a full path, falling back to
        // the text as given when vfs::full_path fails.
        return set(path_, (*pszFile && vfs::full_path(pszFile, full)) ? full : std::string(pszFile));
    }

    // IPersist / IPersistFile
    HRESULT GetClassID(CLSID* pClassID) override { return give(CLSID_ShellLink, pClassID); }
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    HRESULT Load(LPCOLESTR pszFileName, DWORD) override {
        if (!pszFileName) return E_INVALIDARG;
        std::string file = utf16_to_cp936(wide(pszFileName));
        HANDLE h = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return last_error_result();
        std::string bytes;
        char buf[4096];
        DWORD got = 0;
        BOOL ok;
        // Reads 4096-byte blocks until ReadFile gives zero bytes or fails, stopping once more than
        // 1 MiB has been gathered.
        while ((ok = ReadFile(h, buf, sizeof buf, &got, nullptr)) && got > 0) {
            bytes.append(buf, got);
            if (bytes.size() > (1u << 20)) break;  // no link file is this large
        }
        CloseHandle(h);
        if (!ok) return last_error_result();
        lnk::File f;
        // Fields are replaced only after parsing succeeds, so bytes that do not parse leave the
        // object as it was.
        if (!lnk::parse(bytes, f)) return E_FAIL;
        std::string full_file;
        if (!vfs::full_path(file.c_str(), full_file)) full_file = file;
        path_ = lnk::target_path(f);
        // With no local path in the link information, the stored relative path is joined to the
        // link's folder: C:\Links\a.lnk holding ..\App\a.exe gives C:\Links\..\App\a.exe, made
        // full when vfs::full_path allows.
        if (path_.empty() && !f.relative_path.empty()) {
            std::string joined = folder_of(full_file) + "\\" + utf16_to_cp936(f.relative_path), full;
            path_ = vfs::full_path(joined.c_str(), full) ? full : joined;
        }
        description_ = utf16_to_cp936(f.name);
        working_dir_ = utf16_to_cp936(f.working_dir);
        arguments_ = utf16_to_cp936(f.arguments);
        icon_path_ = utf16_to_cp936(f.icon_location);
        icon_index_ = f.icon_index;
        show_cmd_ = (int)f.show_command;
        hotkey_ = f.hotkey;
        relative_to_.clear();
        cur_file_ = wide(pszFileName);
        dirty_ = false;
        return S_OK;
    }
    HRESULT Save(LPCOLESTR pszFileName, BOOL fRemember) override {
        // A null name saves to the remembered file; with none remembered it fails before anything
        // is written.
        std::u16string wfile = pszFileName ? wide(pszFileName) : cur_file_;
        if (wfile.empty()) return E_INVALIDARG;
        std::string file = utf16_to_cp936(wfile);
        std::string full_file;
        if (!vfs::full_path(file.c_str(), full_file)) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);

        lnk::File f = build(full_file);
        std::string bytes = lnk::write(f);
        HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return last_error_result();
        DWORD written = 0;
        // A short write counts as a failure even when WriteFile succeeds.
        BOOL ok = WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr) && written == bytes.size();
        HRESULT hr = ok ? S_OK : last_error_result();
        // A failing CloseHandle also fails the save, but never replaces an earlier error.
        if (!CloseHandle(h) && ok) hr = last_error_result();
        if (FAILED(hr)) {
            DeleteFileA(file.c_str());  // never leave a partial link behind
            return hr;
        }
        // Saving to another name without fRemember leaves the current file and the dirty state
        // unchanged; saving to the current file always counts.
        if (fRemember || pszFileName == nullptr) {
            cur_file_ = wfile;
            dirty_ = false;
        }
        return S_OK;
    }
    HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
    HRESULT GetCurFile(LPOLESTR* ppszFileName) override {
        if (!ppszFileName) return E_POINTER;
        *ppszFileName = (LPOLESTR)CoTaskMemAlloc((cur_file_.size() + 1) * sizeof(OLECHAR));
        if (!*ppszFileName) return E_OUTOFMEMORY;
        for (size_t i = 0; i < cur_file_.size(); ++i) (*ppszFileName)[i] = cur_file_[i];
        (*ppszFileName)[cur_file_.size()] = 0;
        return cur_file_.empty() ? S_FALSE : S_OK;
    }

private:
    // A value to the caller's *out.
    template <class T>
    static HRESULT give(const T& value, T* out) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    // A new value of a field; the link has changed.
    template <class T>
    HRESULT set(T& field, T value) {
        // Every setter goes through here, so any stored value marks the link dirty, even an
        // unchanged one.
        field = std::move(value);
        dirty_ = true;
        return S_OK;
    }
    HRESULT set(std::string& field, LPCSTR value) {
        if (!value) return E_INVALIDARG;
        return set(field, std::string(value));
    }

    // The file's contents for a link saved as `link_file` (a full Windows path).
    lnk::File build(const std::string& link_file) const {
        lnk::File f;
        f.show_command = (uint32_t)show_cmd_;
        f.hotkey = hotkey_;
        f.icon_index = icon_index_;
        // Cuts each string to 65535 UTF-16 units, the most a 16-bit character count in the string
        // data can hold.
        auto cap = [](const std::string& s) {
            std::u16string w = cp936_to_utf16(s);
            if (w.size() > 0xFFFF) w.resize(0xFFFF);
            return w;
        };
        f.name = cap(description_);
        f.working_dir = cap(working_dir_);
        f.arguments = cap(arguments_);
        f.icon_location = cap(icon_path_);
        // With no target path only the strings and numbers above are saved: no times, link
        // information, item list or relative path.
        if (path_.empty()) return f;
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExA(path_.c_str(), GetFileExInfoStandard, &data)) {
            f.file_attributes = data.dwFileAttributes;
            f.creation_time = filetime_value(data.ftCreationTime);
            f.access_time = filetime_value(data.ftLastAccessTime);
            f.write_time = filetime_value(data.ftLastWriteTime);
            f.file_size = data.nFileSizeLow;
        }
        // Only a path of the form letter, colon, backslash, in either case, gets link information
        // and an item list.
        bool drive_path = path_.size() >= 3 && path_[1] == ':' && path_[2] == '\\' &&
                          ((path_[0] | 0x20) >= 'a' && (path_[0] | 0x20) <= 'z');
        if (drive_path) {
            f.has_link_info = true;
            char root[4] = {path_[0], ':', '\\', '\0'};
            f.drive_type = GetDriveTypeA(root);
            f.drive_serial = drive_serial(path_[0]);
            f.local_base_path = path_;
            f.local_base_path_unicode = cp936_to_utf16(path_);
        }
        if (drive_path) f.id_list = target_id_list();
        // The base is the folder of the SetRelativePath file if one was set, else the link's own
        // folder; the result is empty across drives or when the target is that folder or above it.
        f.relative_path = cp936_to_utf16(
            shell::relative_path(relative_to_.empty() ? folder_of(link_file) : folder_of(relative_to_), path_));
        return f;
    }

    // The item list of an existing target on a drive; "" when some part of the path is missing.
    std::string target_id_list() const {
        std::vector<lnk::PathItem> items;
        // Adds one component at a time: for C:\App\tool.exe the prefixes checked are C:\App, then
        // C:\App\tool.exe; any missing one empties the list.
        std::string prefix = path_.substr(0, 2);
        for (const std::string& part : shell::split_path(path_.substr(3))) {
            prefix += "\\" + part;
            WIN32_FILE_ATTRIBUTE_DATA data;
            if (!GetFileAttributesExA(prefix.c_str(), GetFileExInfoStandard, &data)) return std::string();
            lnk::PathItem it;
            it.name = part;
            it.folder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
            it.size = data.nFileSizeLow;
            it.attributes = (uint16_t)data.dwFileAttributes;
            it.creation_time = filetime_value(data.ftCreationTime);
            it.access_time = filetime_value(data.ftLastAccessTime);
            it.write_time = filetime_value(data.ftLastWriteTime);
            items.push_back(std::move(it));
        }
        return lnk::id_list_for(path_[0], items);
    }

    std::atomic<ULONG> refs_{1};
    std::string path_, description_, working_dir_, arguments_, icon_path_, relative_to_;
    int icon_index_ = 0;
    int show_cmd_ = 1;  // SW_SHOWNORMAL
    WORD hotkey_ = 0;
    std::u16string cur_file_;
    bool dirty_ = false;
};

}  // namespace

namespace shell {
// Returned through the IShellLinkA base, the pointer QueryInterface gives for IUnknown; a failed
// allocation gives a null pointer.
IUnknown* new_shell_link() { return static_cast<IShellLinkA*>(new (std::nothrow) ShellLink()); }
}  // namespace shell
