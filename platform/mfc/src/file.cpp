/*
 * CFile wraps one Win32 file handle, m_hFile; INVALID_HANDLE_VALUE means no file is open. Open
 * turns the mode and share flags into CreateFileA arguments and records the full path. Read,
 * Write, Seek, SetLength and Flush then act on that handle, and Close or Abort return the object
 * to the closed state. Failures go through Fail, which records the code in m_dwError and as the
 * thread's last error; the caller gets FALSE, 0 or -1. A handle passed to the constructor is not
 * closed on destruction, but one from Open is.
 */
#include <cstring>

#include "afx.h"

#ifndef ERROR_DISK_FULL
#define ERROR_DISK_FULL 112L
#endif

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {
// The full form of a path, or the path itself when the system cannot make one.
CString full_path(LPCSTR name) {
    // GetFullPathNameA returns 0 on failure, or the size it needs when buf is too small; either
    // way the name comes back as given.
    char buf[_MAX_PATH];
    DWORD n = GetFullPathNameA(name, sizeof buf, buf, nullptr);
    if (n == 0 || n >= sizeof buf) return CString(name);
    return CString(buf, (int)n);
}
}  // namespace

CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE) {}
// m_bCloseOnDelete is FALSE, so the caller keeps ownership of a handle it passes in.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}
CFile::CFile(LPCSTR pszFileName, UINT nOpenFlags) : m_hFile(INVALID_HANDLE_VALUE) { Open(pszFileName, nOpenFlags); }

CFile::~CFile() {
    // The qualified call always runs this class's Close.
    if (m_hFile != INVALID_HANDLE_VALUE && m_bCloseOnDelete) CFile::Close();
}

// A zero code is replaced by ERROR_INVALID_HANDLE, so a failure never records success. The FALSE
// result lets callers write return Fail(...).
BOOL CFile::Fail(DWORD dwError) {
    m_dwError = dwError ? dwError : (DWORD)ERROR_INVALID_HANDLE;
    SetLastError(m_dwError);
    return FALSE;
}

BOOL CFile::Open(LPCSTR pszFileName, UINT nOpenFlags, CFileException* pError) {
    // A file that is already open is dropped with Abort, which ignores close errors, before the
    // new open.
    if (m_hFile != INVALID_HANDLE_VALUE) Abort();
    m_dwError = 0;
    m_strFileName.Empty();

    DWORD access = 0;
    // The low two bits select access. A value that matches none of the three modes gives access 0,
    // which fails below with ERROR_INVALID_PARAMETER.
    switch (nOpenFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default: access = 0; break;
    }
    DWORD share = 0;
    // Each deny mode becomes the sharing it still allows; for example, shareDenyWrite lets others
    // read.
    switch (nOpenFlags & 0x70) {
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = 0; break;  // shareCompat, shareExclusive
    }
    DWORD creation = OPEN_EXISTING;
    // modeCreate alone truncates an existing file (CREATE_ALWAYS). Adding modeNoTruncate keeps it
    // (OPEN_ALWAYS). Without modeCreate the file must already exist.
    if (nOpenFlags & modeCreate) creation = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;

    DWORD err = 0;
    HANDLE h = INVALID_HANDLE_VALUE;
    if (!pszFileName || !*pszFileName)
        err = ERROR_INVALID_NAME;
    else if (access == 0)
        err = ERROR_INVALID_PARAMETER;
    else {
        h = CreateFileA(pszFileName, access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) err = GetLastError();
    }
    if (h == INVALID_HANDLE_VALUE) {
        // Makes sure a failed open is never reported with code 0.
        if (!err) err = ERROR_FILE_NOT_FOUND;
        // pError receives the raw code, the cause mapped from it, and the name as given rather
        // than the full path.
        if (pError) {
            pError->m_lOsError = (LONG)err;
            pError->m_cause = CFileException::OsErrorToException((LONG)err);
            pError->m_strFileName = pszFileName;
        }
        return Fail(err);
    }
    m_hFile = h;
    m_bCloseOnDelete = TRUE;
    // The full path is stored here; GetFileName later cuts it at the last backslash.
    m_strFileName = full_path(pszFileName);
    return TRUE;
}

// Returns the number of bytes read. Every failure also returns 0, so 0 alone does not tell end of
// file from an error.
UINT CFile::Read(void* lpBuf, UINT nCount) {
    if (m_hFile == INVALID_HANDLE_VALUE) return Fail(ERROR_INVALID_HANDLE);
    if (nCount == 0) return 0;
    if (!lpBuf) return Fail(ERROR_INVALID_PARAMETER);
    DWORD got = 0;
    if (!ReadFile(m_hFile, lpBuf, nCount, &got, nullptr)) {
        Fail(GetLastError());
        return 0;
    }
    return (UINT)got;
}

BOOL CFile::Write(const void* lpBuf, UINT nCount) {
    if (m_hFile == INVALID_HANDLE_VALUE) return Fail(ERROR_INVALID_HANDLE);
    if (nCount == 0) return TRUE;
    if (!lpBuf) return Fail(ERROR_INVALID_PARAMETER);
    DWORD put = 0;
    if (!WriteFile(m_hFile, lpBuf, nCount, &put, nullptr)) return Fail(GetLastError());
    // A short write with no error from the system is reported as ERROR_DISK_FULL.
    if (put < nCount) return Fail(ERROR_DISK_FULL);
    return TRUE;
}

LONG CFile::Seek(LONG lOff, UINT nFrom) {
    if (m_hFile == INVALID_HANDLE_VALUE) {
        Fail(ERROR_INVALID_HANDLE);
        return -1;
    }
    // current and end choose those origins and any other value starts from the beginning; values
    // above end are rejected next.
    DWORD method = nFrom == current ? FILE_CURRENT : nFrom == end ? FILE_END : FILE_BEGIN;
    if (nFrom > end) {
        Fail(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // No high part is passed, so the result is a 32-bit position and INVALID_SET_FILE_POINTER
    // marks failure.
    DWORD pos = SetFilePointer(m_hFile, lOff, nullptr, method);
    if (pos == INVALID_SET_FILE_POINTER) {
        Fail(GetLastError());
        return -1;
    }
    return (LONG)pos;
}

DWORD CFile::SeekToEnd() { return (DWORD)Seek(0, end); }
void CFile::SeekToBegin() { Seek(0, begin); }

// m_dwError is written from a const method. A failure returns (DWORD)-1.
DWORD CFile::GetPosition() const {
    if (m_hFile == INVALID_HANDLE_VALUE) {
        m_dwError = ERROR_INVALID_HANDLE;
        return (DWORD)-1;
    }
    DWORD pos = SetFilePointer(m_hFile, 0, nullptr, FILE_CURRENT);
    if (pos == INVALID_SET_FILE_POINTER) m_dwError = GetLastError();
    return pos;
}

// A failure returns 0, the same value as an empty file.
DWORD CFile::GetLength() const {
    if (m_hFile == INVALID_HANDLE_VALUE) {
        m_dwError = ERROR_INVALID_HANDLE;
        return 0;
    }
    DWORD size = GetFileSize(m_hFile, nullptr);
    if (size == INVALID_FILE_SIZE) {
        m_dwError = GetLastError();
        return 0;
    }
    return size;
}

// Moves the pointer to the new length, where SetEndOfFile cuts or extends the file; the pointer
// stays at that position.
BOOL CFile::SetLength(DWORD dwNewLen) {
    if (Seek((LONG)dwNewLen, begin) < 0) return FALSE;
    if (!SetEndOfFile(m_hFile)) return Fail(GetLastError());
    return TRUE;
}

BOOL CFile::Flush() {
    if (m_hFile == INVALID_HANDLE_VALUE) return TRUE;
    if (!FlushFileBuffers(m_hFile)) return Fail(GetLastError());
    return TRUE;
}

// The handle is marked closed and the name cleared even when CloseHandle fails, so the same handle
// is never closed twice.
BOOL CFile::Close() {
    if (m_hFile == INVALID_HANDLE_VALUE) return TRUE;
    BOOL ok = CloseHandle(m_hFile);
    DWORD err = ok ? 0 : GetLastError();
    m_hFile = INVALID_HANDLE_VALUE;
    m_strFileName.Empty();
    return ok ? TRUE : Fail(err);
}

// Ignores the CloseHandle result and records no error.
void CFile::Abort() {
    if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    m_strFileName.Empty();
}

// Only a backslash counts as a separator: "C:\\dir\\a.txt" gives "a.txt", and a name with no
// backslash comes back whole.
CString CFile::GetFileName() const {
    int slash = m_strFileName.ReverseFind('\\');
    return slash < 0 ? m_strFileName : m_strFileName.Mid(slash + 1);
}

// rStatus is reset first, so a FALSE result leaves it zeroed. The full name is cut to fit
// m_szFullName and always ends in a NUL. Only the low 32 bits of the size are kept, and
// FILE_ATTRIBUTE_NORMAL is cleared before the attributes are narrowed to a byte.
BOOL PASCAL CFile::GetStatus(LPCSTR pszFileName, CFileStatus& rStatus) {
    rStatus = CFileStatus{};
    if (!pszFileName || !*pszFileName) return FALSE;
    WIN32_FILE_ATTRIBUTE_DATA data;
    std::memset(&data, 0, sizeof data);
    if (!GetFileAttributesExA(pszFileName, GetFileExInfoStandard, &data)) return FALSE;
    CString full = full_path(pszFileName);
    size_t n = (size_t)full.GetLength();
    if (n >= sizeof rStatus.m_szFullName) n = sizeof rStatus.m_szFullName - 1;
    std::memcpy(rStatus.m_szFullName, (LPCSTR)full, n);
    rStatus.m_szFullName[n] = '\0';
    rStatus.m_attribute = (BYTE)(data.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL);
    rStatus.m_size = (LONG)data.nFileSizeLow;
    rStatus.m_ctime = CTime(data.ftCreationTime);
    rStatus.m_mtime = CTime(data.ftLastWriteTime);
    rStatus.m_atime = CTime(data.ftLastAccessTime);
    return TRUE;
}

BOOL PASCAL CFile::Remove(LPCSTR pszFileName) { return DeleteFileA(pszFileName) ? TRUE : FALSE; }

BOOL PASCAL CFile::Rename(LPCSTR pszOldName, LPCSTR pszNewName) {
    return MoveFileA(pszOldName, pszNewName) ? TRUE : FALSE;
}
