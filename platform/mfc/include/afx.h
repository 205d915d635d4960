// The non-window core of the class library: CObject and its run-time class information, CString,
// CTime, CFile, CStdioFile, CFileFind, CFileStatus and CFileException.
//
// Text is code page 936: lengths and indices count bytes, and every search, trim and case change
// treats a double-byte character (lead byte 0x81-0xFE and the byte after it) as one unit.
//
// Unlike the class library it stands for, nothing here throws. A failing file operation reports its
// failure through its result (FALSE, 0 or -1) and records the system error code, which GetError()
// returns; Write, Flush and Close return BOOL for that reason.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <ctime>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "windows.h"

// ---- diagnostics (release behaviour: ASSERT checks nothing, VERIFY still evaluates) ----
#ifndef ASSERT
#define ASSERT(f) ((void)0)
#endif
#ifndef VERIFY
#define VERIFY(f) ((void)(f))
#endif
#ifndef ASSERT_VALID
#define ASSERT_VALID(p) ((void)0)
#endif
#ifndef TRACE
#define TRACE(...) ((void)0)
#define TRACE0(s) ((void)0)
#define TRACE1(s, a) ((void)0)
#define TRACE2(s, a, b) ((void)0)
#endif
#ifndef AFXAPI
#define AFXAPI
#endif
#ifndef PASCAL
#define PASCAL
#endif
#ifndef _MAX_PATH
#define _MAX_PATH 260
#endif

// ---- run-time class information ----
class CObject;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class, or NULL when the class is not dynamically creatable.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                     \
public:                                                 \
    static const CRuntimeClass class##class_name;       \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* PASCAL CreateObject();

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                    \
    const CRuntimeClass class_name::class##class_name = {#class_name, (int)sizeof(class_name), \
                                                         wSchema, pfnNew,                       \
                                                         RUNTIME_CLASS(base_class_name)};       \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                  \
    CObject* PASCAL class_name::CreateObject() { return new class_name; } \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// The root of the class library's classes: a virtual destructor and run-time class information.
class CObject {
public:
    static const CRuntimeClass classCObject;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// ---- CString ----
class CString;
namespace afx_detail {
// Arguments of CString::Format: a CString goes to the C formatter as its text pointer.
template <class T>
inline decltype(auto) fmt_arg(const T& v) {
    if constexpr (std::is_same_v<T, CString>)
        return static_cast<LPCSTR>(v);
    else
        return v;
}
}  // namespace afx_detail

// A growing text of code page 936 bytes. It holds any byte other than NUL.
class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(LPCSTR psz);                      // NULL gives the empty text
    CString(LPCSTR pch, int nLength);         // nLength bytes (cut at a NUL)
    CString(const unsigned char* psz);
    explicit CString(char ch, int nRepeat = 1);
    ~CString() = default;

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCSTR psz);
    CString& operator=(const unsigned char* psz);
    CString& operator=(char ch);

    CString& operator+=(const CString& s);
    CString& operator+=(LPCSTR psz);
    CString& operator+=(char ch);

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, LPCSTR b);
    friend CString operator+(LPCSTR a, const CString& b);
    friend CString operator+(const CString& a, char b);
    friend CString operator+(char a, const CString& b);

    // Size and access (bytes).
    int GetLength() const { return (int)m_s.size(); }
    BOOL IsEmpty() const { return m_s.empty(); }
    void Empty();
    char GetAt(int nIndex) const;
    char operator[](int nIndex) const { return GetAt(nIndex); }
    void SetAt(int nIndex, char ch);
    operator LPCSTR() const { return m_s.c_str(); }

    // Comparison: Compare orders by character (a double-byte character above every single byte);
    // CompareNoCase also ignores the case of ASCII letters. Results <0, 0, >0.
    int Compare(LPCSTR psz) const;
    int CompareNoCase(LPCSTR psz) const;
    int Collate(LPCSTR psz) const { return Compare(psz); }

    // Extraction (byte counts; out-of-range arguments are clamped).
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCSTR pszCharSet) const;
    CString SpanExcluding(LPCSTR pszCharSet) const;

    // Case and trimming: only ASCII letters change; double-byte characters stay as they are.
    void MakeUpper();
    void MakeLower();
    void MakeReverse();  // reverses the characters, keeping each double-byte character whole
    void TrimRight();    // white space
    void TrimRight(char chTarget);
    void TrimRight(LPCSTR pszTargets);
    void TrimLeft();
    void TrimLeft(char chTarget);
    void TrimLeft(LPCSTR pszTargets);

    // Searching: byte index of the match, or -1. A match starts only at a character boundary, so
    // a single byte is never found as the second byte of a double-byte character.
    int Find(char ch) const { return Find(ch, 0); }
    int Find(char ch, int nStart) const;
    int Find(LPCSTR pszSub) const { return Find(pszSub, 0); }
    int Find(LPCSTR pszSub, int nStart) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR pszCharSet) const;

    // printf-style formatting. A CString argument may be passed as it is.
    template <class... Args>
    void Format(LPCSTR pszFormat, const Args&... args) {
        FormatArgs(pszFormat, afx_detail::fmt_arg(args)...);
    }
    void FormatV(LPCSTR pszFormat, va_list argList);

    // Direct access to the bytes. GetBuffer gives room for at least nMinBufLength bytes and a NUL;
    // after writing, ReleaseBuffer sets the length (-1: up to the first NUL).
    LPSTR GetBuffer(int nMinBufLength);
    LPSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);
    void FreeExtra() { m_s.shrink_to_fit(); }

private:
    void FormatArgs(LPCSTR pszFormat, ...);
    std::string m_s;
};

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, LPCSTR b);
bool operator==(LPCSTR a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, LPCSTR b);
bool operator!=(LPCSTR a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, LPCSTR b);
bool operator<(LPCSTR a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator>(const CString& a, LPCSTR b);
bool operator>(LPCSTR a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator<=(const CString& a, LPCSTR b);
bool operator<=(LPCSTR a, const CString& b);
bool operator>=(const CString& a, const CString& b);
bool operator>=(const CString& a, LPCSTR b);
bool operator>=(LPCSTR a, const CString& b);

// ---- CTime: a moment as seconds since 1970-01-01 00:00 UTC, shown in local time ----
class CTime {
public:
    CTime() = default;
    CTime(time_t t) : m_time(t) {}
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);  // local time
    CTime(const FILETIME& ft);
    static CTime GetCurrentTime();
    time_t GetTime() const { return m_time; }
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday
    CString Format(LPCSTR pszFormat) const;  // strftime
    bool operator==(const CTime& o) const { return m_time == o.m_time; }
    bool operator!=(const CTime& o) const { return m_time != o.m_time; }
    bool operator<(const CTime& o) const { return m_time < o.m_time; }

private:
    struct tm Local() const;
    time_t m_time = 0;
};

// ---- file exceptions (an error holder only: nothing throws them) ----
class CException : public CObject {
public:
    DECLARE_DYNAMIC(CException)
    void Delete() {}
};

class CFileException : public CException {
public:
    DECLARE_DYNAMIC(CFileException)
    enum {
        none,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };
    explicit CFileException(int cause = none, LONG lOsError = -1) : m_cause(cause), m_lOsError(lOsError) {}
    // The cause that a system error code stands for.
    static int PASCAL OsErrorToException(LONG lOsError);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

// ---- CFile ----
struct CFileStatus {
    CTime m_ctime;   // creation
    CTime m_mtime;   // last write
    CTime m_atime;   // last access
    LONG m_size;     // bytes
    BYTE m_attribute;
    BYTE m_padding;
    char m_szFullName[_MAX_PATH];
};

// Raw, unbuffered access to a file through the system's file handles.
class CFile : public CObject {
public:
    DECLARE_DYNAMIC(CFile)
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,  // as shareExclusive
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000
    };
    enum Attribute { normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04, volume = 0x08,
                     directory = 0x10, archive = 0x20 };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };
    static const HANDLE hFileNull;

    CFile();
    explicit CFile(HANDLE hFile);  // attaches; the handle is not closed on destruction
    // Opens the file; on failure m_hFile stays hFileNull (nothing is thrown).
    CFile(LPCSTR pszFileName, UINT nOpenFlags);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual BOOL Open(LPCSTR pszFileName, UINT nOpenFlags, CFileException* pError = NULL);
    // Bytes read (0 at the end or on failure).
    virtual UINT Read(void* lpBuf, UINT nCount);
    // TRUE when every byte was written.
    virtual BOOL Write(const void* lpBuf, UINT nCount);
    // The new position, or -1 on failure (the position is then unchanged).
    virtual LONG Seek(LONG lOff, UINT nFrom);
    DWORD SeekToEnd();
    void SeekToBegin();
    virtual DWORD GetPosition() const;
    virtual DWORD GetLength() const;
    virtual BOOL SetLength(DWORD dwNewLen);
    virtual BOOL Flush();
    // Closes the file: FALSE when the system reported an error on closing. Closing a closed file
    // does nothing and gives TRUE.
    virtual BOOL Close();
    // Closes without reporting anything.
    virtual void Abort();

    CString GetFileName() const;
    CString GetFilePath() const { return m_strFileName; }
    // The status of the file or folder of that name (no trailing backslash): FALSE when none exists.
    static BOOL PASCAL GetStatus(LPCSTR pszFileName, CFileStatus& rStatus);
    static BOOL PASCAL Remove(LPCSTR pszFileName);
    static BOOL PASCAL Rename(LPCSTR pszOldName, LPCSTR pszNewName);

    // The system error code of the last failed operation on this object (0: none since Open).
    DWORD GetError() const { return m_dwError; }

    HANDLE m_hFile;
    BOOL m_bCloseOnDelete = TRUE;

protected:
    BOOL Fail(DWORD dwError);  // records the error, gives FALSE
    mutable DWORD m_dwError = 0;
    CString m_strFileName;
};

// A file read and written as text: in text mode a line feed is written as CR LF and CR LF reads back
// as a line feed (a CR before anything else is kept). Reads are buffered; writes go straight through.
class CStdioFile : public CFile {
public:
    DECLARE_DYNAMIC(CStdioFile)
    CStdioFile() = default;
    CStdioFile(LPCSTR pszFileName, UINT nOpenFlags);
    ~CStdioFile() override;

    BOOL Open(LPCSTR pszFileName, UINT nOpenFlags, CFileException* pError = NULL) override;
    UINT Read(void* lpBuf, UINT nCount) override;
    BOOL Write(const void* lpBuf, UINT nCount) override;
    LONG Seek(LONG lOff, UINT nFrom) override;
    DWORD GetPosition() const override;
    DWORD GetLength() const override;
    BOOL SetLength(DWORD dwNewLen) override;
    BOOL Flush() override;
    BOOL Close() override;
    void Abort() override;

    // Writes the text (no line end is added).
    BOOL WriteString(LPCSTR psz);
    // The next line without its line feed. FALSE at the end of the file (nothing left to read).
    BOOL ReadString(CString& rString);
    // At most nMax - 1 bytes up to and including the next line feed, NUL-terminated; NULL at the end.
    LPSTR ReadString(LPSTR psz, UINT nMax);

    BOOL IsTextMode() const { return m_bText; }

private:
    int GetByte();     // next raw byte, -1 at the end or on a read error
    int PeekByte();    // the same without consuming it
    int GetChar();     // next byte after text-mode translation
    BOOL DropReadBuffer();  // moves the file position back to the logical one

    bool m_bText = true;
    std::vector<char> m_buf;
    size_t m_bufPos = 0;
};

// Walks the entries of a folder that match a pattern, in the order the system's search gives them.
// The search lists the folder when FindFile runs, so deleting entries during the walk does not
// disturb it (an entry deleted before the walk reaches it is passed over). Searches may nest.
class CFileFind : public CObject {
public:
    DECLARE_DYNAMIC(CFileFind)
    CFileFind() = default;
    ~CFileFind() override;
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // pstrName NULL: "*.*" in the current folder. TRUE when anything matched.
    virtual BOOL FindFile(LPCSTR pstrName = NULL, DWORD dwUnused = 0);
    // Moves to the next entry: TRUE while more entries follow it.
    virtual BOOL FindNextFile();
    void Close();

    DWORD GetLength() const;
    CString GetFileName() const;
    CString GetFilePath() const;  // the folder of the pattern (full form) and the name
    CString GetFileTitle() const;
    CString GetRoot() const;
    BOOL GetLastWriteTime(CTime& refTime) const;
    BOOL GetCreationTime(CTime& refTime) const;
    BOOL GetLastAccessTime(CTime& refTime) const;

    BOOL MatchesMask(DWORD dwMask) const;
    BOOL IsDots() const;
    BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
    BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
    BOOL IsTemporary() const { return MatchesMask(FILE_ATTRIBUTE_TEMPORARY); }
    BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
    BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }

private:
    const WIN32_FIND_DATAA* Current() const { return m_bFound ? &m_found : nullptr; }
    HANDLE m_hContext = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA m_found{};  // the entry FindNextFile moved to
    WIN32_FIND_DATAA m_next{};   // the entry after it, fetched ahead
    bool m_bFound = false;
    bool m_bHasNext = false;
    CString m_strRoot;
};
