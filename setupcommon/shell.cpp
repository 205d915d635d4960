// CreateShortcut and GetSpecialFolder.
#include <cstdio>

#include "objbase.h"
#include "setuphelpers.h"
#include "shlobj.h"

int CreateShortcut(LPCSTR target, LPCSTR shortcutFile, LPCSTR description) {
    IShellLinkA* link = nullptr;
    // CoCreateInstance fails unless the calling thread has initialized COM; the result is then 0.
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<LPVOID*>(&link))) ||
        link == nullptr)
        return 0;
    const CString path(target);
    const int last = path.ReverseFind('\\');
    // The working folder is the target's path without its last backslash and file name, or empty
    // when the target has no backslash.
    link->SetWorkingDirectory(last >= 0 ? path.Left(last) : CString());
    link->SetPath(path);
    link->SetDescription(description ? description : "");
    link->SetShowCmd(5);  // SW_SHOW

    int result = 0;
    IPersistFile* file = nullptr;
    // The link is saved through its IPersistFile interface.
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) && file != nullptr) {
        WCHAR wide[MAX_PATH] = {};
        // The path is converted to UTF-16 for Save; a conversion that does not fit MAX_PATH
        // returns 0 and leaves the result 0.
        if (MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, shortcutFile, -1, wide, MAX_PATH) > 0)
            result = SUCCEEDED(file->Save(wide, TRUE)) ? 1 : 0;
        file->Release();
    }
    link->Release();
    return result;
}

CString GetSpecialFolder(int csidl) {
    LPITEMIDLIST list = nullptr;
    char path[MAX_PATH] = {};
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) && list != nullptr) {
        // On failure path stays zeroed, so the result below is empty.
        SHGetPathFromIDListA(list, path);
        ILFree(list);
    }
    // The folder with one backslash at its end, in 256 bytes; empty when the shell has no such folder.
    CString result(path);
    if (result.IsEmpty()) return result;
    if (!EndsWithBackslash(result)) {
        // Example: a 258-byte folder with no trailing backslash is cut to 254 bytes and gets a
        // backslash, 255 bytes in all.
        if (result.GetLength() > 254) result = result.Left(254);
        result += '\\';
    } else if (result.GetLength() > 255) {
        // A folder already ending in a backslash that is too long is cut to 254 bytes, and its
        // backslash is put back.
        result = result.Left(254) + "\\";
    }
    return result;
}
