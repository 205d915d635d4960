/*
 * Runtime class records are chained through m_pBaseClass. IsKindOf walks from an object's record
 * along that chain, and CreateObject builds an instance only when the record has a factory
 * function. OsErrorToException turns Win32 error codes into file exception causes. CTime holds a
 * time_t that is built from calendar fields or a FILETIME and split into local time fields on
 * demand.
 */
#include "afx.h"

// ---- run-time class information ----
const CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

// A record with no factory function gives null.
CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// A class counts as derived from itself. The walk ends at a record whose base is null.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == pBaseClass) return TRUE;
    return FALSE;
}

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CFileException, CException)

int PASCAL CFileException::OsErrorToException(LONG lOsError) {
    // Code 0 maps to none and any code not listed maps to generic.
    switch (lOsError) {
    case 0: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return badPath;
    case 4: return tooManyOpenFiles;  // ERROR_TOO_MANY_OPEN_FILES
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case 16: return removeCurrentDir;  // ERROR_CURRENT_DIRECTORY
    case 131: return badSeek;          // ERROR_NEGATIVE_SEEK
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT: return hardIO;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case 33: return lockViolation;     // ERROR_LOCK_VIOLATION
    case 39:                           // ERROR_HANDLE_DISK_FULL
    case 112: return diskFull;         // ERROR_DISK_FULL
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return generic;
    }
}

// ---- CTime ----
namespace {
constexpr long long kEpochDiff = 116444736000000000LL;  // 1601-01-01 to 1970-01-01 in 100 ns ticks
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
    struct tm t = {};
    t.tm_year = nYear - 1900;
    t.tm_mon = nMonth - 1;
    t.tm_mday = nDay;
    t.tm_hour = nHour;
    t.tm_min = nMin;
    t.tm_sec = nSec;
    // -1 lets mktime decide whether daylight saving applies. mktime also normalizes out-of-range
    // fields and returns -1 on failure.
    t.tm_isdst = -1;
    m_time = mktime(&t);
}

CTime::CTime(const FILETIME& ft) {
    long long ticks = (long long)(((unsigned long long)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
    // An all-zero FILETIME stays 0 instead of becoming a negative time. Any other value is moved
    // from the 1601 base to 1970 and divided into whole seconds.
    m_time = ticks == 0 ? 0 : (time_t)((ticks - kEpochDiff) / 10000000LL);
}

CTime CTime::GetCurrentTime() { return CTime(time(nullptr)); }

struct tm CTime::Local() const {
    struct tm t = {};
    time_t v = m_time;
    localtime_r(&v, &t);
    return t;
}

int CTime::GetYear() const { return Local().tm_year + 1900; }
int CTime::GetMonth() const { return Local().tm_mon + 1; }
int CTime::GetDay() const { return Local().tm_mday; }
int CTime::GetHour() const { return Local().tm_hour; }
int CTime::GetMinute() const { return Local().tm_min; }
int CTime::GetSecond() const { return Local().tm_sec; }
// tm_wday is 0 for Sunday, so Sunday gives 1.
int CTime::GetDayOfWeek() const { return Local().tm_wday + 1; }

CString CTime::Format(LPCSTR pszFormat) const {
    if (!pszFormat) return CString();
    char buf[256];
    struct tm t = Local();
    // strftime returns 0 when the result does not fit in 256 bytes, and the text is then empty.
    size_t n = strftime(buf, sizeof buf, pszFormat, &t);
    return CString(buf, (int)n);
}
