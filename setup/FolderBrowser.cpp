/*
 * Opens the shell's folder browser and keeps the chosen folder's path. Browse trims the initial
 * folder, fills BROWSEINFOA with this object as lParam, and the shell hands it back to
 * BrowseCallback, which selects the initial folder and sets the caption. The item the shell
 * returns is turned into a path and freed with the shell allocator.
 */
#include "FolderBrowser.h"

#include "cp936.h"
#include "shlobj.h"

CFolderBrowser::CFolderBrowser() = default;
CFolderBrowser::~CFolderBrowser() = default;

namespace {
// Byte index of the last character of a code page 936 text, or -1 when it is empty.
int LastCharIndex(const CString& s) {
    const LPCSTR p = s;
    int last = -1;
    for (int i = 0; i < s.GetLength();) {
        last = i;
        // A lead byte counts as two only when a byte follows; in code page 936 a trail byte can be
        // 0x5C, so stepping by characters keeps it from being taken for a backslash.
        i += (IsCp936Lead((unsigned char)p[i]) && i + 1 < s.GetLength()) ? 2 : 1;
    }
    return last;
}
}  // namespace

int CFolderBrowser::Browse(CWnd* pOwner) {
    if (!m_strInitialFolder.IsEmpty()) {
        m_strInitialFolder.TrimRight();
        const int last = LastCharIndex(m_strInitialFolder);
        // Example: "C:\Prog\" has length 8 and last 7, so it becomes "C:\Prog". When the text ends
        // in a double-byte character, last points at its lead byte and nothing is cut.
        if (last >= 0 && last == m_strInitialFolder.GetLength() - 1) {
            const char c = m_strInitialFolder[last];
            if (c == '\\' || c == '/') m_strInitialFolder = m_strInitialFolder.Left(last);
        }
    }
    LPMALLOC pMalloc = nullptr;
    // Without the shell allocator the item could not be freed, so the browser is not opened and 0
    // is returned.
    if (FAILED(SHGetMalloc(&pMalloc)) || !pMalloc) return 0;

    char display[MAX_PATH] = "";
    BROWSEINFOA bi{};
    bi.hwndOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    bi.pidlRoot = nullptr;
    bi.pszDisplayName = display;
    bi.lpszTitle = m_strInstruction;
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
    bi.lpfn = &CFolderBrowser::BrowseCallback;
    bi.lParam = reinterpret_cast<LPARAM>(this);

    int result = 0;
    if (LPITEMIDLIST item = SHBrowseForFolderA(&bi)) {
        char path[MAX_PATH] = "";
        // A choice with no file-system path leaves m_strPath as it was and returns 0.
        if (SHGetPathFromIDListA(item, path)) {
            m_strPath = path;
            result = 1;
        }
        pMalloc->Free(item);
    }
    pMalloc->Release();
    return result;
}

int CALLBACK CFolderBrowser::BrowseCallback(HWND hwnd, UINT uMsg, LPARAM, LPARAM lpData) {
    auto* self = reinterpret_cast<CFolderBrowser*>(lpData);
    switch (uMsg) {
    case BFFM_INITIALIZED:
        if (!self->m_strInitialFolder.IsEmpty())
            ::SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>((LPCSTR)self->m_strInitialFolder));
        if (!self->m_strCaption.IsEmpty()) ::SetWindowTextA(hwnd, self->m_strCaption);
        break;
    // OK is enabled for every selection; a folder without a path is then turned down in Browse by
    // SHGetPathFromIDListA.
    case BFFM_SELCHANGED: ::SendMessageA(hwnd, BFFM_ENABLEOK, 0, 1); break;
    default: break;
    }
    return 0;
}
