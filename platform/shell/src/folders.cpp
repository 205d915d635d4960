// Item lists and the user's special folders.
#include <cstring>

#include "shell_internal.h"
#include "shlobj.h"
#include "vfs.h"
#include "winbase.h"

namespace {

constexpr BYTE kFileSystem = 'F';
constexpr BYTE kVirtual = 'V';
const char kMyComputer[] = "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";

// One record (kind, text, zero byte) and the closing zero cb.
LPITEMIDLIST make_list(BYTE kind, const std::string& text) {
    // Two size bytes, the kind byte, the text and its zero. Two more bytes are allocated for the
    // terminating zero cb. Example: text "C:\a" gives cb 8 and a 10-byte block.
    size_t cb = 2 + 1 + text.size() + 1;
    if (cb > 0xFFFF) return nullptr;
    BYTE* p = (BYTE*)CoTaskMemAlloc(cb + 2);
    if (!p) return nullptr;
    p[0] = (BYTE)(cb & 0xFF);
    p[1] = (BYTE)(cb >> 8);
    p[2] = kind;
    std::memcpy(p + 3, text.data(), text.size());
    p[3 + text.size()] = 0;
    p[cb] = 0;
    p[cb + 1] = 0;
    return (LPITEMIDLIST)p;
}

LPITEMIDLIST make_empty_list() {
    BYTE* p = (BYTE*)CoTaskMemAlloc(2);
    if (p) p[0] = p[1] = 0;
    return (LPITEMIDLIST)p;
}

USHORT record_size(const BYTE* p) { return (USHORT)(p[0] | p[1] << 8); }

}  // namespace

HRESULT SHGetSpecialFolderLocation(HWND, int csidl, LPITEMIDLIST* ppidl) {
    if (!ppidl) return E_INVALIDARG;
    *ppidl = nullptr;
    LPITEMIDLIST list = nullptr;
    // Only the low byte picks the folder, so flags in the high byte are ignored.
    switch (csidl & 0x00FF) {
    // The desktop is the empty list; SHGetPathFromIDListA maps it back to the Desktop folder.
    case CSIDL_DESKTOP: list = make_empty_list(); break;
    case CSIDL_DESKTOPDIRECTORY: list = make_list(kFileSystem, vfs::desktop_dir()); break;
    case CSIDL_STARTMENU: list = make_list(kFileSystem, vfs::start_menu_dir()); break;
    case CSIDL_PROGRAMS: list = make_list(kFileSystem, vfs::programs_dir()); break;
    case CSIDL_DRIVES: list = make_list(kVirtual, kMyComputer); break;
    default: return E_INVALIDARG;
    }
    if (!list) return E_OUTOFMEMORY;
    *ppidl = list;
    return S_OK;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath) {
    if (!pszPath) return FALSE;
    pszPath[0] = '\0';
    if (!pidl) return FALSE;
    const BYTE* p = (const BYTE*)pidl;
    std::string path;
    USHORT cb = record_size(p);
    if (cb == 0) {
        path = vfs::desktop_dir();
    } else {
        // The smallest valid record is 4 bytes: size, kind and a zero. Items of the virtual kind
        // have no path and fail here.
        if (cb < 4 || p[2] != kFileSystem) return FALSE;
        const BYTE* text = p + 3;
        // The search stays inside the record, so the text must end before the next size field.
        const void* end = std::memchr(text, 0, cb - 3u);
        if (!end) return FALSE;
        path.assign((const char*)text, (const char*)end);
        if (record_size(p + cb) != 0) return FALSE;  // lists of this layer hold one record
    }
    if (path.size() + 1 > MAX_PATH) return FALSE;
    std::memcpy(pszPath, path.c_str(), path.size() + 1);
    return TRUE;
}

LPITEMIDLIST ILCreateFromPathA(LPCSTR pszPath) {
    if (!pszPath) return nullptr;
    if (std::strcmp(pszPath, kMyComputer) == 0) return make_list(kVirtual, kMyComputer);
    std::string full;
    if (!vfs::full_path(pszPath, full)) return nullptr;
    size_t sep = shell::last_separator(full);
    // A trailing separator is dropped so that "C:\a\" and "C:\a" give the same list. A drive root
    // such as "C:\", three characters long, keeps its separator.
    if (sep != std::string::npos && sep + 1 == full.size() && full.size() > 3) full.pop_back();
    if (GetFileAttributesA(full.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
    return make_list(kFileSystem, full);
}

UINT ILGetSize(LPCITEMIDLIST pidl) {
    if (!pidl) return 0;
    const BYTE* p = (const BYTE*)pidl;
    size_t n = 0;
    while (USHORT cb = record_size(p + n)) n += cb;
    return (UINT)(n + 2);
}

LPITEMIDLIST ILClone(LPCITEMIDLIST pidl) {
    if (!pidl) return nullptr;
    UINT n = ILGetSize(pidl);
    void* p = CoTaskMemAlloc(n);
    // The whole list is copied, terminator included, into a new block from the task allocator.
    if (p) std::memcpy(p, pidl, n);
    return (LPITEMIDLIST)p;
}

void ILFree(LPITEMIDLIST pidl) { CoTaskMemFree(pidl); }
