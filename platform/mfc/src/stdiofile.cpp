/*
 * CStdioFile adds a read buffer and text-mode line-ending translation on top of CFile. Reads fill
 * m_buf in 4096-byte blocks, and m_bufPos marks the next unread byte. In text mode, GetChar folds
 * CR LF into LF and Write turns each LF into CR LF. Calls that write, seek or resize first drop
 * the buffer and account for its unread bytes, so the handle's position matches the position the
 * caller sees.
 */
#include <cstring>
#include <string>

#include "afx.h"

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {
constexpr size_t kReadBlock = 4096;
}

CStdioFile::CStdioFile(LPCSTR pszFileName, UINT nOpenFlags) { Open(pszFileName, nOpenFlags); }

CStdioFile::~CStdioFile() = default;

BOOL CStdioFile::Open(LPCSTR pszFileName, UINT nOpenFlags, CFileException* pError) {
    m_buf.clear();
    m_bufPos = 0;
    m_bText = (nOpenFlags & typeBinary) == 0;
    // typeBinary decides the mode; both type flags are cleared before CFile::Open sees the flags.
    return CFile::Open(pszFileName, nOpenFlags & ~(UINT)(typeText | typeBinary), pError);
}

int CStdioFile::PeekByte() {
    // The buffer is refilled only when it is used up. A closed handle or a read of 0 bytes returns
    // -1, the end marker.
    if (m_bufPos >= m_buf.size()) {
        if (m_hFile == INVALID_HANDLE_VALUE) return -1;
        m_buf.resize(kReadBlock);
        UINT got = CFile::Read(m_buf.data(), (UINT)kReadBlock);
        m_buf.resize(got);
        m_bufPos = 0;
        if (got == 0) return -1;
    }
    return (unsigned char)m_buf[m_bufPos];
}

int CStdioFile::GetByte() {
    int c = PeekByte();
    if (c >= 0) ++m_bufPos;
    return c;
}

int CStdioFile::GetChar() {
    int c = GetByte();
    // In text mode a CR followed by LF gives only the LF; a lone CR is returned as it is.
    if (m_bText && c == '\r' && PeekByte() == '\n') c = GetByte();
    return c;
}

BOOL CStdioFile::DropReadBuffer() {
    // The handle is ahead of the reader by the unread count, so it is moved back by that much.
    // Example: 4096 bytes read and 100 used moves it back 3996.
    size_t left = m_buf.size() - m_bufPos;
    m_buf.clear();
    m_bufPos = 0;
    if (left == 0) return TRUE;
    return CFile::Seek(-(LONG)left, current) >= 0;
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount) {
    if (m_hFile == INVALID_HANDLE_VALUE) return Fail(ERROR_INVALID_HANDLE);
    if (nCount == 0) return 0;
    if (!lpBuf) return Fail(ERROR_INVALID_PARAMETER);
    char* out = static_cast<char*>(lpBuf);
    UINT n = 0;
    // Text mode goes byte by byte through GetChar, so CR LF counts as one byte. Binary mode takes
    // buffered bytes first and reads the rest straight from the handle.
    if (m_bText) {
        while (n < nCount) {
            int c = GetChar();
            if (c < 0) break;
            out[n++] = (char)c;
        }
        return n;
    }
    size_t left = m_buf.size() - m_bufPos;
    if (left) {
        n = (UINT)(left < nCount ? left : nCount);
        std::memcpy(out, m_buf.data() + m_bufPos, n);
        m_bufPos += n;
    }
    if (n < nCount) n += CFile::Read(out + n, nCount - n);
    return n;
}

BOOL CStdioFile::Write(const void* lpBuf, UINT nCount) {
    if (m_hFile == INVALID_HANDLE_VALUE) return Fail(ERROR_INVALID_HANDLE);
    if (nCount == 0) return TRUE;
    if (!lpBuf) return Fail(ERROR_INVALID_PARAMETER);
    if (!DropReadBuffer()) return FALSE;
    if (!m_bText) return CFile::Write(lpBuf, nCount);
    const char* in = static_cast<const char*>(lpBuf);
    std::string out;
    // Leaves room for one CR for every eight bytes before the string has to grow.
    out.reserve(nCount + nCount / 8 + 2);
    for (UINT i = 0; i < nCount; ++i) {
        if (in[i] == '\n') out.push_back('\r');
        out.push_back(in[i]);
    }
    return CFile::Write(out.data(), (UINT)out.size());
}

BOOL CStdioFile::WriteString(LPCSTR psz) {
    if (!psz) return Fail(ERROR_INVALID_PARAMETER);
    return Write(psz, (UINT)std::strlen(psz));
}

// Reads up to the LF and leaves it out, dropping NUL bytes. TRUE when any byte was read, so a last
// line with no LF is still returned and an empty line gives TRUE with empty text.
BOOL CStdioFile::ReadString(CString& rString) {
    rString.Empty();
    std::string line;
    bool any = false;
    for (;;) {
        int c = GetChar();
        if (c < 0) break;
        any = true;
        if (c == '\n') break;
        if (c != 0) line.push_back((char)c);
    }
    rString = line.c_str();
    return any ? TRUE : FALSE;
}

// Unlike the CString form, this keeps the LF. It stops after nMax - 1 bytes, always ends with a
// NUL, and returns NULL when nothing was read.
LPSTR CStdioFile::ReadString(LPSTR psz, UINT nMax) {
    if (!psz || nMax < 2) return NULL;
    UINT n = 0;
    while (n + 1 < nMax) {
        int c = GetChar();
        if (c < 0) break;
        psz[n++] = (char)c;
        if (c == '\n') break;
    }
    psz[n] = '\0';
    return n ? psz : NULL;
}

LONG CStdioFile::Seek(LONG lOff, UINT nFrom) {
    // A relative offset counts from the caller's position, which is behind the handle by the
    // unread bytes.
    if (nFrom == current) lOff -= (LONG)(m_buf.size() - m_bufPos);
    m_buf.clear();
    m_bufPos = 0;
    return CFile::Seek(lOff, nFrom);
}

DWORD CStdioFile::GetPosition() const {
    DWORD pos = CFile::GetPosition();
    if (pos == (DWORD)-1) return pos;
    // Subtracts the unread buffered bytes, so the result is the caller's position rather than the
    // handle's.
    return pos - (DWORD)(m_buf.size() - m_bufPos);
}

DWORD CStdioFile::GetLength() const { return CFile::GetLength(); }

BOOL CStdioFile::SetLength(DWORD dwNewLen) {
    if (!DropReadBuffer()) return FALSE;
    return CFile::SetLength(dwNewLen);
}

BOOL CStdioFile::Flush() {
    // Writes are never held back, so nothing waits to go out.
    return m_hFile == INVALID_HANDLE_VALUE ? TRUE : DropReadBuffer();
}

BOOL CStdioFile::Close() {
    m_buf.clear();
    m_bufPos = 0;
    return CFile::Close();
}

void CStdioFile::Abort() {
    m_buf.clear();
    m_bufPos = 0;
    CFile::Abort();
}
