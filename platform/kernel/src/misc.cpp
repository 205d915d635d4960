// Last error, handle closing, time, global memory, text conversion and the multi-byte string routines.
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "cp936.h"
#include "internal.h"
#include "kernel.h"
#include "mbstring.h"
#include "winbase.h"

namespace kint {
bool close_file(KObject* o);
bool close_find(KObject* o);
bool close_process(KObject* o);
}  // namespace kint

// ---------------------------------------------------------------- errors, handles

namespace {
// Each thread has its own copy, so one thread's SetLastError never shows in another thread's
// GetLastError; it starts at 0 on every new thread.
thread_local DWORD t_last_error = 0;
}

DWORD GetLastError() { return t_last_error; }
void SetLastError(DWORD code) { t_last_error = code; }

// Find objects are refused here, so a search handle keeps its registration. The handle is
// unregistered before the kind-specific close runs, so a close that then fails still leaves the
// handle unusable.
BOOL CloseHandle(HANDLE h) {
    kint::KObject* o = kint::lookup_any(h);
    if (!o || o->kind == kint::KObject::Find || !kint::unregister_handle(o)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Every kind that is neither Find nor File is handed to close_process.
    bool ok = o->kind == kint::KObject::File ? kint::close_file(o) : kint::close_process(o);
    return ok ? TRUE : FALSE;
}

// ---------------------------------------------------------------- time

namespace {
// These are optional clock hooks. When both are set, GetTickCount and Sleep call them instead of
// the monotonic clock and nanosleep. They are atomics so set_clock can run while other threads
// read them.
std::atomic<DWORD (*)()> g_clock_tick{nullptr};
std::atomic<void (*)(DWORD)> g_clock_sleep{nullptr};
}  // namespace

// The pair is installed only when both are given. Passing either as null clears both, so ticks and
// sleeps never come from different clocks.
void kernel::set_clock(DWORD (*tick)(), void (*sleep)(DWORD)) {
    const bool both = tick && sleep;
    g_clock_tick = both ? tick : nullptr;
    g_clock_sleep = both ? sleep : nullptr;
}

DWORD GetTickCount() {
    if (DWORD (*tick)() = g_clock_tick.load()) return tick();
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Gives milliseconds since an arbitrary monotonic start, truncated to 32 bits, so it wraps
    // after about 49.7 days. For example, 5 s and 250000000 ns gives 5250.
    return (DWORD)((uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u);
}

// Sleep(1500), for example, becomes tv_sec 1 and tv_nsec 500000000.
void Sleep(DWORD ms) {
    if (void (*sleep)(DWORD) = g_clock_sleep.load()) return sleep(ms);
    struct timespec ts {};
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (long)(ms % 1000) * 1000000L;
    // nanosleep writes the remaining time back into ts, so after a signal the sleep resumes for
    // what is left only. Any other error ends the wait.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

namespace {
// tm counts years from 1900 and months from 0, while SYSTEMTIME counts from year 0 and month 1. ms
// is the sub-second part and is below 1000 for both callers.
void to_systemtime(const struct tm& t, long ms, LPSYSTEMTIME st) {
    st->wYear = (WORD)(t.tm_year + 1900);
    st->wMonth = (WORD)(t.tm_mon + 1);
    st->wDayOfWeek = (WORD)t.tm_wday;
    st->wDay = (WORD)t.tm_mday;
    st->wHour = (WORD)t.tm_hour;
    st->wMinute = (WORD)t.tm_min;
    st->wSecond = (WORD)t.tm_sec;
    st->wMilliseconds = (WORD)ms;
}

// The time now, broken down by breakdown (localtime_r or gmtime_r).
void now(struct tm* (*breakdown)(const time_t*, struct tm*), LPSYSTEMTIME st) {
    struct timespec ts {};
    // Seconds and nanoseconds come from one clock_gettime read, so the millisecond field belongs
    // to the same second.
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm t {};
    breakdown(&ts.tv_sec, &t);
    to_systemtime(t, ts.tv_nsec / 1000000L, st);
}
}  // namespace

void GetLocalTime(LPSYSTEMTIME st) { now(localtime_r, st); }

void GetSystemTime(LPSYSTEMTIME st) { now(gmtime_r, st); }

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
    if (!ft || !st) return FALSE;
    struct timespec ts = kint::from_filetime(*ft);
    struct tm t {};
    // Null pointers and a failing gmtime_r both return FALSE without setting the last error.
    if (!gmtime_r(&ts.tv_sec, &t)) return FALSE;
    to_systemtime(t, ts.tv_nsec / 1000000L, st);
    return TRUE;
}

// Each field is bounded on its own and the day is not checked against the month, so 31 February
// passes and timegm normalises it into March. wYear is not checked and wDayOfWeek is ignored.
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft) {
    if (!st || !ft || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 || st->wDay > 31 || st->wHour > 23 ||
        st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct tm t {};
    t.tm_year = st->wYear - 1900;
    t.tm_mon = st->wMonth - 1;
    t.tm_mday = st->wDay;
    t.tm_hour = st->wHour;
    t.tm_min = st->wMinute;
    t.tm_sec = st->wSecond;
    struct timespec ts {};
    // timegm reads the fields as UTC.
    ts.tv_sec = timegm(&t);
    ts.tv_nsec = (long)st->wMilliseconds * 1000000L;
    *ft = kint::to_filetime(ts);
    return TRUE;
}

namespace {
// Returns the local offset from UTC at the given instant, in FILETIME's 100 ns units. For example,
// tm_gmtoff 28800 (UTC+8) gives 288000000000. It is taken at that instant, so the daylight saving
// in force then applies.
long long local_offset_100ns(time_t at) {
    struct tm t {};
    localtime_r(&at, &t);
    return (long long)t.tm_gmtoff * 10000000LL;
}
// The signed offset is added in 64-bit unsigned arithmetic. A negative value wraps modulo 2^64 and
// so subtracts.
FILETIME shift(const FILETIME& ft, long long by) {
    uint64_t v = (((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime) + (uint64_t)by;
    return FILETIME{(DWORD)(v & 0xFFFFFFFFu), (DWORD)(v >> 32)};
}
}  // namespace

BOOL FileTimeToLocalFileTime(const FILETIME* ft, LPFILETIME local) {
    if (!ft || !local) return FALSE;
    *local = shift(*ft, local_offset_100ns(kint::from_filetime(*ft).tv_sec));
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME ft) {
    // The offset is looked up by reading the local value itself as a UTC instant, then subtracted.
    if (!ft || !local) return FALSE;
    *ft = shift(*local, -local_offset_100ns(kint::from_filetime(*local).tv_sec));
    return TRUE;
}

// ---------------------------------------------------------------- global memory
// A fixed block's handle is its address; a movable block's handle is its descriptor.

namespace {
// data is always bytes + 1 long. flags keeps only the MOVEABLE and ZEROINIT bits. locks counts
// outstanding GlobalLock calls and changes only for movable blocks.
struct Block {
    unsigned char* data;
    SIZE_T size;
    UINT flags;
    int locks;
};
// Two indexes point to the same blocks: by_handle serves the calls that take a handle, and by_data
// serves GlobalHandle. For a fixed block both keys are the data address. Every function below
// touches them only while holding mu.
struct Heap {
    std::mutex mu;
    std::unordered_map<const void*, Block*> by_handle;  // handle -> block
    std::unordered_map<const void*, Block*> by_data;    // data address -> block
};
// Created once and never deleted, so it is still there while other static objects are destroyed.
Heap& heap() {
    static Heap* h = new Heap();
    return *h;
}
// The block behind a handle; null, with ERROR_INVALID_HANDLE set, when there is none.
Block* find_block(HGLOBAL h) {
    // Callers hold heap().mu; this helper takes no lock itself.
    auto it = heap().by_handle.find(h);
    if (it != heap().by_handle.end()) return it->second;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}
// A movable block's handle is the address of its Block, so it stays the same when realloc moves
// the data. A fixed block's handle is the data pointer itself, so the caller can use it directly.
const void* handle_of(Block* b) { return (b->flags & GMEM_MOVEABLE) ? (const void*)b : (const void*)b->data; }
}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    // One byte more so a block of zero bytes still has an address of its own.
    auto* data = static_cast<unsigned char*>((flags & GMEM_ZEROINIT) ? std::calloc(bytes + 1, 1) : std::malloc(bytes + 1));
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Only MOVEABLE and ZEROINIT are kept; other flag bits are dropped. The allocation above runs
    // before the lock is taken.
    auto* b = new Block{data, bytes, flags & (GMEM_MOVEABLE | GMEM_ZEROINIT), 0};
    Heap& h = heap();
    std::lock_guard<std::mutex> lock(h.mu);
    h.by_handle[handle_of(b)] = b;
    h.by_data[data] = b;
    return const_cast<void*>(handle_of(b));
}

// Growth is refused for a fixed block, because its handle is its address, and for a locked movable
// block, because a caller holds its address. A fixed block never reallocates: shrinking from 100
// to 40, for example, keeps the 101 bytes allocated while GlobalSize reports 40.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T bytes, UINT flags) {
    Heap& h = heap();
    std::lock_guard<std::mutex> lock(h.mu);
    Block* b = find_block(hMem);
    if (!b) return nullptr;
    bool moveable = b->flags & GMEM_MOVEABLE;
    if (!moveable && bytes > b->size) {  // a fixed block cannot move
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (moveable && b->locks > 0 && bytes > b->size) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Fixed growth was refused above, so only a movable block reaches realloc, at any new size.
    // The extra byte is kept as in GlobalAlloc.
    if (bytes > b->size || moveable) {
        auto* nd = static_cast<unsigned char*>(std::realloc(b->data, bytes + 1));
        if (!nd) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        // New bytes are zeroed only when this call passes GMEM_ZEROINIT; the flag stored at
        // allocation is not consulted. For example, growing from 10 to 16 zeroes offsets 10 to 15.
        if ((flags & GMEM_ZEROINIT) && bytes > b->size) std::memset(nd + b->size, 0, bytes - b->size);
        // The data index is rekeyed to the new address. A movable handle is the Block and does not
        // change, so hMem is returned unchanged.
        h.by_data.erase(b->data);
        b->data = nd;
        h.by_data[nd] = b;
    }
    b->size = bytes;
    return hMem;
}

LPVOID GlobalLock(HGLOBAL hMem) {
    Heap& h = heap();
    std::lock_guard<std::mutex> lock(h.mu);
    Block* b = find_block(hMem);
    if (!b) return nullptr;
    // Only movable blocks count locks; a fixed block's address is already its handle.
    if (b->flags & GMEM_MOVEABLE) ++b->locks;
    return b->data;
}

// Returns TRUE while the block stays locked. After two locks, the first unlock returns TRUE and
// the second returns FALSE with the last error set to ERROR_SUCCESS, so GetLastError tells "now
// unlocked" apart from failure. A fixed block always gives TRUE.
BOOL GlobalUnlock(HGLOBAL hMem) {
    Heap& h = heap();
    std::lock_guard<std::mutex> lock(h.mu);
    Block* b = find_block(hMem);
    if (!b) return FALSE;
    if (!(b->flags & GMEM_MOVEABLE)) return TRUE;
    if (b->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    --b->locks;
    if (b->locks == 0) SetLastError(ERROR_SUCCESS);
    return b->locks > 0;
}

// Returns null on success and the handle itself when it is unknown. The lock count is not
// consulted.
HGLOBAL GlobalFree(HGLOBAL hMem) {
    Heap& h = heap();
    std::lock_guard<std::mutex> lock(h.mu);
    Block* b = find_block(hMem);
    if (!b) return hMem;
    h.by_handle.erase(hMem);
    h.by_data.erase(b->data);
    std::free(b->data);
    delete b;
    return nullptr;
}

// 0 is returned both for an unknown handle, with ERROR_INVALID_HANDLE set, and for a real
// zero-byte block.
SIZE_T GlobalSize(HGLOBAL hMem) {
    Heap& h = heap();
    std::lock_guard<std::mutex> lock(h.mu);
    Block* b = find_block(hMem);
    if (!b) return 0;
    return b->size;
}

// Only the exact data address is found, not a pointer into the middle of a block. The result is
// the Block for a movable block and the address itself for a fixed one.
HGLOBAL GlobalHandle(LPCVOID pMem) {
    Heap& h = heap();
    std::lock_guard<std::mutex> lock(h.mu);
    auto it = h.by_data.find(pMem);
    if (it == h.by_data.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<void*>(handle_of(it->second));
}

// ---------------------------------------------------------------- text conversion

UINT GetACP() { return 936; }

namespace {
// CP_ACP, CP_OEMCP and 936 all mean code page 936 here. The converters reject every other page
// except UTF-8.
bool ansi_page(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == 936; }
}  // namespace

int MultiByteToWideChar(UINT cp, DWORD flags, LPCSTR src, int cb, LPWSTR dst, int cch) {
    if (!src || cb == 0 || cch < 0 || (!ansi_page(cp) && cp != CP_UTF8)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A negative cb means src is NUL-terminated, and the NUL is converted too, so the returned
    // count includes it.
    std::string in = cb < 0 ? std::string(src, std::strlen(src) + 1) : std::string(src, (size_t)cb);
    std::u16string out;
    if (cp == CP_UTF8) {
        std::string a = utf8_to_cp936(in);
        // With MB_ERR_INVALID_CHARS, input is refused when a round trip through the code page 936
        // helpers does not give back the same bytes.
        if ((flags & MB_ERR_INVALID_CHARS) && cp936_to_utf8(a) != in) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        // Through UTF-32 so that characters outside code page 936 survive.
        std::u32string u;
        for (size_t i = 0; i < in.size();) {
            unsigned char c = (unsigned char)in[i];
            char32_t v;
            // The sequence length comes from the lead byte's high bits: 0xxxxxxx gives 1, 110xxxxx
            // gives 2, 1110xxxx gives 3 and 11110xxx gives 4. Continuation bytes and 11111xxx give
            // 0.
            size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
            // A bad lead byte, or a sequence cut off by the end, becomes U+FFFD and consumes one
            // byte. Continuation bytes contribute only their low six bits.
            if (n == 0 || i + n > in.size()) {
                v = 0xFFFD;
                n = 1;
            } else {
                // 0x7F >> n keeps the lead byte's payload bits; for n = 2 the mask is 0x1F. For
                // example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
                v = n == 1 ? c : (char32_t)(c & (0x7F >> n));
                for (size_t k = 1; k < n; ++k) v = (v << 6) | ((unsigned char)in[i + k] & 0x3F);
            }
            u.push_back(v);
            i += n;
        }
        for (char32_t v : u) {
            // Values above U+FFFF become a surrogate pair. For example, U+1F600 minus 0x10000 is
            // 0xF600, which gives 0xD83D and 0xDE00.
            if (v >= 0x10000) {
                v -= 0x10000;
                out.push_back((char16_t)(0xD800 + (v >> 10)));
                out.push_back((char16_t)(0xDC00 + (v & 0x3FF)));
            } else {
                out.push_back((char16_t)v);
            }
        }
    } else {
        // For code page 936 the check runs the other way: converting to UTF-8 and back must
        // reproduce the input bytes.
        if ((flags & MB_ERR_INVALID_CHARS) && utf8_to_cp936(cp936_to_utf8(in)) != in) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        out = cp936_to_utf16(in);
    }
    // With cch 0 only the needed length is returned and dst is untouched. A buffer that is too
    // small, or a null dst, fails before anything is written.
    if (cch == 0) return (int)out.size();
    if ((size_t)cch < out.size() || !dst) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (size_t i = 0; i < out.size(); ++i) dst[i] = (WCHAR)out[i];
    return (int)out.size();
}

// The default-character argument is not used. For UTF-8, *used_default is always FALSE; for page
// 936 it is TRUE when converting back does not reproduce the input.
int WideCharToMultiByte(UINT cp, DWORD, LPCWSTR src, int cch, LPSTR dst, int cb, LPCSTR, LPBOOL used_default) {
    if (!src || cch == 0 || cb < 0 || (!ansi_page(cp) && cp != CP_UTF8)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = 0;
    // A negative cch means scan to the terminating zero and include it, as cb < 0 does in
    // MultiByteToWideChar.
    if (cch < 0) {
        while (src[n]) ++n;
        ++n;
    } else {
        n = (size_t)cch;
    }
    std::u16string in(n, u'\0');
    for (size_t i = 0; i < n; ++i) in[i] = (char16_t)src[i];
    std::string out;
    if (cp == CP_UTF8) {
        for (size_t i = 0; i < in.size(); ++i) {
            char32_t v = in[i];
            // A high surrogate followed by a low one is joined. For example, D83D DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired surrogate is encoded alone as
            // three bytes.
            if (v >= 0xD800 && v < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000)
                v = 0x10000 + ((v - 0xD800) << 10) + (in[++i] - 0xDC00);
            // For example, U+00E9 takes the two-byte branch: 0xC0 | 3 gives C3 and 0x80 | 0x29
            // gives A9.
            if (v < 0x80) {
                out += (char)v;
            } else if (v < 0x800) {
                out += (char)(0xC0 | (v >> 6));
                out += (char)(0x80 | (v & 0x3F));
            } else if (v < 0x10000) {
                out += (char)(0xE0 | (v >> 12));
                out += (char)(0x80 | ((v >> 6) & 0x3F));
                out += (char)(0x80 | (v & 0x3F));
            } else {
                out += (char)(0xF0 | (v >> 18));
                out += (char)(0x80 | ((v >> 12) & 0x3F));
                out += (char)(0x80 | ((v >> 6) & 0x3F));
                out += (char)(0x80 | (v & 0x3F));
            }
        }
        if (used_default) *used_default = FALSE;
    } else {
        out = utf16_to_cp936(in);
        if (used_default) *used_default = cp936_to_utf16(out) != in;
    }
    // As in MultiByteToWideChar, cb 0 asks for the length only, and a short or null buffer fails
    // before any copy.
    if (cb == 0) return (int)out.size();
    if ((size_t)cb < out.size() || !dst) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, out.data(), out.size());
    return (int)out.size();
}

BOOL IsDBCSLeadByte(BYTE c) { return IsCp936Lead(c) ? TRUE : FALSE; }

// A double-byte character is stepped over only when its trail byte is non-zero. A lead byte just
// before the terminator counts as one byte, and at the terminator p itself is returned.
LPSTR CharNextA(LPCSTR p) {
    if (!p || !*p) return const_cast<LPSTR>(p);
    if (IsCp936Lead((unsigned char)*p) && p[1]) return const_cast<LPSTR>(p + 2);
    return const_cast<LPSTR>(p + 1);
}

// Walks forward from start, because a byte alone cannot show whether it is a lead or a trail byte.
// It returns the start of the character covering the byte before cur, or start when cur is not
// past start. The n == p check stops at the terminator.
LPSTR CharPrevA(LPCSTR start, LPCSTR cur) {
    if (!start || !cur || cur <= start) return const_cast<LPSTR>(start);
    LPCSTR p = start, prev = start;
    while (p < cur) {
        prev = p;
        LPCSTR n = CharNextA(p);
        if (n == p) break;
        p = n;
    }
    return const_cast<LPSTR>(prev);
}

// A null string counts as length 0.
int lstrlenA(LPCSTR s) { return s ? (int)std::strlen(s) : 0; }

LPSTR lstrcpyA(LPSTR d, LPCSTR s) {
    if (!d || !s) return nullptr;
    return std::strcpy(d, s);
}

// max counts the terminator, so at most max - 1 bytes are copied; for example, max 4 with "hello"
// gives "hel". The cut is by bytes, not characters. memmove lets d and s overlap.
LPSTR lstrcpynA(LPSTR d, LPCSTR s, int max) {
    if (!d || !s || max <= 0) return d;
    size_t n = std::strlen(s);
    if (n > (size_t)max - 1) n = (size_t)max - 1;
    std::memmove(d, s, n);
    d[n] = 0;
    return d;
}

LPSTR lstrcatA(LPSTR d, LPCSTR s) {
    if (!d || !s) return nullptr;
    return std::strcat(d, s);
}

// A null string compares as empty, and the result is folded to -1, 0 or 1.
int lstrcmpA(LPCSTR a, LPCSTR b) {
    int r = std::strcmp(a ? a : "", b ? b : "");
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Only ASCII letters are case-folded, through _mbsicmp.
int lstrcmpiA(LPCSTR a, LPCSTR b) {
    int r = _mbsicmp((const unsigned char*)(a ? a : ""), (const unsigned char*)(b ? b : ""));
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- multi-byte string routines

namespace {
// lower and upper map ASCII letters only. The callers below pass them single-byte characters only.
inline bool lead(unsigned char c) { return IsCp936Lead(c); }
inline unsigned char lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : c; }
inline unsigned char upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? (unsigned char)(c - 32) : c; }

// Compares character by character; ASCII letters folded when fold is set; stops after max bytes.
int mbs_compare(const unsigned char* a, const unsigned char* b, bool fold, size_t max) {
    // i indexes both strings at once; characters advance together only after their bytes matched.
    size_t i = 0;
    while (i < max) {
        unsigned char x = a[i], y = b[i];
        // A lead byte followed by a non-zero byte starts a double-byte character. A lead byte just
        // before the terminator is treated as a single byte.
        bool dx = lead(x) && a[i + 1], dy = lead(y) && b[i + 1];
        if (!dx && !dy) {
            if (fold) {
                x = lower(x);
                y = lower(y);
            }
            if (x != y) return x < y ? -1 : 1;
            if (!x) return 0;
            ++i;
            continue;
        }
        // When either side is double-byte, the bytes are compared raw, without folding. If the
        // limit falls between lead and trail, the characters count as equal; max 1, for example,
        // compares only lead bytes.
        if (x != y) return x < y ? -1 : 1;
        // Same lead byte: both are double-byte characters here.
        if (i + 1 >= max) return 0;
        unsigned char tx = a[i + 1], ty = b[i + 1];
        if (tx != ty) return tx < ty ? -1 : 1;
        i += 2;
    }
    return 0;
}
}  // namespace

int _ismbblead(unsigned int c) { return lead((unsigned char)c) ? 1 : 0; }

// (size_t)-1 as the limit means comparison ends only at a difference or the terminator.
int _mbscmp(const unsigned char* a, const unsigned char* b) { return mbs_compare(a, b, false, (size_t)-1); }
int _mbsicmp(const unsigned char* a, const unsigned char* b) { return mbs_compare(a, b, true, (size_t)-1); }
// n counts bytes, not characters.
int _mbsnbicmp(const unsigned char* a, const unsigned char* b, size_t n) { return mbs_compare(a, b, true, n); }

// Unlike CharNextA, this moves past the terminator too, so callers check *p == 0 before stepping.
unsigned char* _mbsinc(const unsigned char* p) {
    if (lead(*p) && p[1]) return const_cast<unsigned char*>(p + 2);
    return const_cast<unsigned char*>(p + 1);
}

// Uses the same forward walk as CharPrevA but returns null when p is not past start. There is no
// terminator check, so p has to lie within the string or at its end.
unsigned char* _mbsdec(const unsigned char* start, const unsigned char* p) {
    if (!start || !p || p <= start) return nullptr;
    const unsigned char *q = start, *prev = start;
    while (q < p) {
        prev = q;
        q = _mbsinc(q);
    }
    return const_cast<unsigned char*>(prev);
}

// A double-byte character counts once; "a" followed by one double-byte character gives 2.
size_t _mbslen(const unsigned char* s) {
    size_t n = 0;
    for (; *s; s = _mbsinc(s)) ++n;
    return n;
}

namespace {
// Whether the character at s is c: a single byte, or a double-byte character as lead << 8 | trail.
bool char_is(const unsigned char* s, unsigned int c) {
    // A c above 0xFF can match only a double-byte character, and a c up to 0xFF only a single
    // byte, so a lead byte value never matches half of a pair.
    if (lead(*s) && s[1]) return c > 0xFF && (unsigned)((s[0] << 8) | s[1]) == c;
    return c <= 0xFF && *s == c;
}
}  // namespace

// The match is tested before the terminator check, so c == 0 returns the terminator, as strchr
// does.
unsigned char* _mbschr(const unsigned char* s, unsigned int c) {
    for (;; s = _mbsinc(s)) {
        if (char_is(s, c)) return const_cast<unsigned char*>(s);
        if (!*s) return nullptr;
    }
}

// Keeps the last match found; c == 0 returns the terminator.
unsigned char* _mbsrchr(const unsigned char* s, unsigned int c) {
    const unsigned char* found = nullptr;
    for (;; s = _mbsinc(s)) {
        if (char_is(s, c)) found = s;
        if (!*s) return const_cast<unsigned char*>(found);
    }
}

// Matches are tried only at character boundaries, so sub is never found starting at a trail byte.
// The comparison itself is byte for byte.
unsigned char* _mbsstr(const unsigned char* s, const unsigned char* sub) {
    size_t n = std::strlen((const char*)sub);
    if (n == 0) return const_cast<unsigned char*>(s);
    for (; *s; s = _mbsinc(s))
        if (std::strncmp((const char*)s, (const char*)sub, n) == 0) return const_cast<unsigned char*>(s);
    return nullptr;
}

// Only single-byte characters change. A double-byte character is skipped whole, so its trail byte
// is never case-mapped even when it falls in A-Z.
unsigned char* _mbslwr(unsigned char* s) {
    for (unsigned char* p = s; *p; p = _mbsinc(p))
        if (!(lead(*p) && p[1])) *p = lower(*p);
    return s;
}

unsigned char* _mbsupr(unsigned char* s) {
    for (unsigned char* p = s; *p; p = _mbsinc(p))
        if (!(lead(*p) && p[1])) *p = upper(*p);
    return s;
}
