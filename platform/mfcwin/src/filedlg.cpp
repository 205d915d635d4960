// CFileDialog over the window system's GetOpenFileNameA / GetSaveFileNameA.
#include "afxdlgs.h"
#include "internal.h"

#ifdef AFX_HAVE_FILEDIALOG

// Converts a filter written with bars into the NUL-separated list that the file dialog reads. Also
// points the dialog structure at this object's own name and title buffers, sized in bytes from
// those arrays.
IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog) {
    m_pParentWnd = pParentWnd;
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = dwFlags;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = DWORD(sizeof m_szFileName);
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = DWORD(sizeof m_szFileTitle);
    if (lpszDefExt) {
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    // lstrcpynA cuts a long initial name to fit m_szFileName and always leaves it NUL-terminated.
    if (lpszFileName) lstrcpynA(m_szFileName, lpszFileName, int(sizeof m_szFileName));
    if (lpszFilter && *lpszFilter) {
        // "name|pattern|...||": each bar becomes the NUL between the texts
        m_strFilter = lpszFilter;
        // p[n] ends the text and p[n+1] becomes a second NUL. So "A|*.a" ends as "A\0*.a\0\0",
        // with the double NUL that marks the end of the list.
        LPSTR p = m_strFilter.GetBuffer(m_strFilter.GetLength() + 2);
        int n = m_strFilter.GetLength();
        p[n + 1] = 0;
        for (int i = 0; i < n; ++i) {
            // A trail byte of a double-byte character can equal '|', so the byte after a lead byte
            // is skipped and kept as it is.
            if (IsDBCSLeadByte(BYTE(p[i])) && i + 1 < n) {
                ++i;
                continue;
            }
            if (p[i] == '|') p[i] = 0;
        }
        m_ofn.lpstrFilter = p;  // the buffer stays with m_strFilter (no ReleaseBuffer: it holds NULs)
    }
}

INT_PTR CFileDialog::DoModal() {
    HWND owner = PreModal();
    m_ofn.hwndOwner = owner;
    // The buffers are named again just before the call, so the chosen path and title are written
    // into this object's arrays.
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    PostModal();
    // A cancel and a failed call both come back as IDCANCEL.
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetFileName() const {
    CString path(m_szFileName);
    int slash = path.ReverseFind('\\');
    // Only the last backslash splits the path: "C:\dir\a.txt" gives "a.txt", and a path with no
    // backslash is returned whole.
    return slash < 0 ? path : path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // The last dot decides: "a.tar.gz" gives "gz", and a name with no dot gives an empty string.
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // "a.tar.gz" gives "a.tar"; a name with no dot comes back unchanged.
    return dot < 0 ? name : name.Left(dot);
}

#endif
