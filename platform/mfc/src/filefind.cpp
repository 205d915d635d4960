/*
 * CFileFind reads matching directory entries one step ahead of the caller. FindFile stores the
 * first entry in m_next, and each FindNextFile moves m_next into m_found and reads the following
 * entry. The return value tells whether another entry is waiting, so the last entry is still
 * current when FALSE comes back. The query methods read the entry that Current() returns and give
 * empty values or FALSE when it is null. m_strRoot holds the pattern's directory in full form for
 * GetFilePath.
 */
#include <cstring>

#include "afx.h"

IMPLEMENT_DYNAMIC(CFileFind, CObject)

CFileFind::~CFileFind() { Close(); }

// Close also clears the root, so a later search does not mix with an earlier one.
void CFileFind::Close() {
    if (m_hContext != INVALID_HANDLE_VALUE) FindClose(m_hContext);
    m_hContext = INVALID_HANDLE_VALUE;
    m_bFound = m_bHasNext = false;
    m_strRoot.Empty();
}

BOOL CFileFind::FindFile(LPCSTR pstrName, DWORD /*dwUnused*/) {
    Close();
    // A null or empty pattern becomes "*.*".
    if (!pstrName || !*pstrName) pstrName = "*.*";

    std::memset(&m_next, 0, sizeof m_next);
    m_hContext = FindFirstFileA(pstrName, &m_next);
    if (m_hContext == INVALID_HANDLE_VALUE) {
        // The code is saved before Close and set again after it, so the caller sees the code from
        // FindFirstFileA.
        DWORD err = GetLastError();
        Close();
        SetLastError(err);
        return FALSE;
    }
    // Forces a terminator into the last byte so that later strcmp and CString reads stay inside
    // cFileName.
    m_next.cFileName[MAX_PATH - 1] = '\0';
    m_bHasNext = true;

    // The root is the full form of the pattern up to its last separator.
    char buf[_MAX_PATH];
    DWORD n = GetFullPathNameA(pstrName, sizeof buf, buf, nullptr);
    CString full = (n == 0 || n >= sizeof buf) ? CString(pstrName) : CString(buf, (int)n);
    int back = full.ReverseFind('\\');
    int front = full.ReverseFind('/');
    // The later of the two separator kinds marks the cut: "C:\\dir\\*.txt" gives the root
    // "C:\\dir". With no separator the whole text is the root.
    int cut = back > front ? back : front;
    m_strRoot = cut >= 0 ? full.Left(cut) : full;
    return TRUE;
}

BOOL CFileFind::FindNextFile() {
    // When no entry is waiting, this returns FALSE and the current entry stays as it was.
    if (!m_bHasNext) return FALSE;
    m_found = m_next;
    m_bFound = true;
    std::memset(&m_next, 0, sizeof m_next);
    m_bHasNext = ::FindNextFileA(m_hContext, &m_next) != FALSE;
    if (m_bHasNext) m_next.cFileName[MAX_PATH - 1] = '\0';
    return m_bHasNext ? TRUE : FALSE;
}

DWORD CFileFind::GetLength() const {
    const WIN32_FIND_DATAA* d = Current();
    return d ? d->nFileSizeLow : 0;
}

CString CFileFind::GetFileName() const {
    const WIN32_FIND_DATAA* d = Current();
    return d ? CString(d->cFileName) : CString();
}

CString CFileFind::GetFilePath() const {
    if (!Current()) return CString();
    CString r = m_strRoot;
    int n = r.GetLength();
    // A separator is added unless the root already ends in one. If the last byte is a 0x5C trail
    // byte, ReverseFind steps by characters and does not report n - 1, so a separator is still
    // added. Root "C:\\dir" gives "C:\\dir\\a.txt".
    if (n == 0 || (r[n - 1] != '\\' && r[n - 1] != '/') || r.ReverseFind(r[n - 1]) != n - 1) r += '\\';
    r += GetFileName();
    return r;
}

CString CFileFind::GetFileTitle() const {
    CString name = GetFileName();
    // The title is cut at the last dot: "a.b.exe" gives "a.b", and a name with no dot stays whole.
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileFind::GetRoot() const { return m_strRoot; }

BOOL CFileFind::GetLastWriteTime(CTime& refTime) const {
    const WIN32_FIND_DATAA* d = Current();
    if (!d) return FALSE;
    refTime = CTime(d->ftLastWriteTime);
    return TRUE;
}

BOOL CFileFind::GetCreationTime(CTime& refTime) const {
    const WIN32_FIND_DATAA* d = Current();
    if (!d) return FALSE;
    refTime = CTime(d->ftCreationTime);
    return TRUE;
}

BOOL CFileFind::GetLastAccessTime(CTime& refTime) const {
    const WIN32_FIND_DATAA* d = Current();
    if (!d) return FALSE;
    refTime = CTime(d->ftLastAccessTime);
    return TRUE;
}

// TRUE when any bit of the mask is set in the entry's attributes.
BOOL CFileFind::MatchesMask(DWORD dwMask) const {
    const WIN32_FIND_DATAA* d = Current();
    return (d && (d->dwFileAttributes & dwMask) != 0) ? TRUE : FALSE;
}

// Only directory entries named "." or ".." count.
BOOL CFileFind::IsDots() const {
    const WIN32_FIND_DATAA* d = Current();
    if (!d || !(d->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return FALSE;
    return (std::strcmp(d->cFileName, ".") == 0 || std::strcmp(d->cFileName, "..") == 0) ? TRUE : FALSE;
}
