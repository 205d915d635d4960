/*
 * CString keeps its text in one std::string, m_s, and each member reads or rewrites it in place.
 * Null pointers count as empty text, and the char constructor, char assignment and += char never
 * store a NUL. Searching, trimming, case change, reversal and comparison step through the bytes
 * one character at a time with the mbcs helpers, so a two-byte character is tested, kept or moved
 * as one unit and its trail byte is never read as ASCII. Out-of-range indexes and counts in the
 * extract and access calls are clamped or ignored. The buffer calls hand out m_s's own storage,
 * and ReleaseBuffer sets the length again after the caller writes to it.
 */
#include <cstdio>
#include <cstring>

#include "afx.h"
#include "mbcs.h"

namespace {
// Returns the length up to the first NUL within the first n bytes, or n when there is none, so a
// counted constructor never keeps bytes past an embedded NUL. Example: "ab\0cd" with n 5 gives 2.
size_t bounded_len(LPCSTR p, int n) {
    if (!p || n <= 0) return 0;
    const void* nul = std::memchr(p, 0, (size_t)n);
    return nul ? (size_t)(static_cast<const char*>(nul) - p) : (size_t)n;
}
// A null pointer counts as length 0, which matches the "" passed beside it wherever it is used.
size_t safe_len(LPCSTR p) { return p ? std::strlen(p) : 0; }
}  // namespace

CString::CString(LPCSTR psz) : m_s(psz ? psz : "") {}
// The length comes from bounded_len, so ("abcdef", 3) keeps "abc", and a count of zero or less
// gives empty text.
CString::CString(LPCSTR pch, int nLength) : m_s(pch ? pch : "", bounded_len(pch, nLength)) {}
CString::CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz)) {}
// A NUL character or a count of zero or less leaves the text empty.
CString::CString(char ch, int nRepeat) {
    if (ch != '\0' && nRepeat > 0) m_s.assign((size_t)nRepeat, ch);
}

CString& CString::operator=(LPCSTR psz) {
    m_s.assign(psz ? psz : "");
    return *this;
}
CString& CString::operator=(const unsigned char* psz) { return *this = reinterpret_cast<LPCSTR>(psz); }
// The text is cleared first, so the result is exactly the one character, or empty text for a NUL.
CString& CString::operator=(char ch) {
    m_s.clear();
    if (ch != '\0') m_s.push_back(ch);
    return *this;
}

CString& CString::operator+=(const CString& s) {
    m_s += s.m_s;
    return *this;
}
CString& CString::operator+=(LPCSTR psz) {
    if (psz) m_s += psz;
    return *this;
}
CString& CString::operator+=(char ch) {
    if (ch != '\0') m_s.push_back(ch);
    return *this;
}

namespace {
// a then b: a as a constructor takes it, b as += does.
template <class A, class B>
CString joined(const A& a, const B& b) {
    // The result is built in a new r and both operands are left alone, so s + s reads s's bytes
    // while the result grows.
    CString r(a);
    r += b;
    return r;
}
}  // namespace

CString operator+(const CString& a, const CString& b) { return joined(a, b); }
CString operator+(const CString& a, LPCSTR b) { return joined(a, b); }
CString operator+(LPCSTR a, const CString& b) { return joined(a, b); }
CString operator+(const CString& a, char b) { return joined(a, b); }
CString operator+(char a, const CString& b) { return joined(a, b); }

// shrink_to_fit also asks for the storage to be released, not only the length to be reset.
void CString::Empty() {
    m_s.clear();
    m_s.shrink_to_fit();
}

char CString::GetAt(int nIndex) const {
    // The index counts bytes, not characters. An index outside the text returns '\0' instead of
    // failing.
    return (nIndex >= 0 && nIndex < GetLength()) ? m_s[(size_t)nIndex] : '\0';
}

// A write outside the text is ignored.
void CString::SetAt(int nIndex, char ch) {
    if (nIndex >= 0 && nIndex < GetLength()) m_s[(size_t)nIndex] = ch;
}

// mbcs::compare works one character at a time, so a two-byte character compares as a single value
// that is above every single byte. A null psz compares as empty.
int CString::Compare(LPCSTR psz) const {
    return mbcs::compare(m_s.data(), m_s.size(), psz ? psz : "", safe_len(psz), false);
}

int CString::CompareNoCase(LPCSTR psz) const {
    return mbcs::compare(m_s.data(), m_s.size(), psz ? psz : "", safe_len(psz), true);
}

// A negative nFirst counts from 0, so Mid(-2) on "abcdef" gives the whole text.
CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength() - (nFirst < 0 ? 0 : nFirst)); }

// Start and count are clamped into the text. Example: on "abcdef", Mid(4, 99) cuts the count to 6
// - 4 = 2 and gives "ef"; Mid(-1, 2) starts at 0 and gives "ab".
CString CString::Mid(int nFirst, int nCount) const {
    int len = GetLength();
    if (nFirst < 0) nFirst = 0;
    if (nCount < 0) nCount = 0;
    if (nFirst >= len) return CString();
    if (nCount > len - nFirst) nCount = len - nFirst;
    CString r;
    r.m_s.assign(m_s, (size_t)nFirst, (size_t)nCount);
    return r;
}

CString CString::Left(int nCount) const { return Mid(0, nCount); }

// The count is held to 0..len and then the tail is taken with Mid. Example: Right(2) on "abcdef"
// is Mid(4, 2), which gives "ef".
CString CString::Right(int nCount) const {
    int len = GetLength();
    if (nCount < 0) nCount = 0;
    if (nCount > len) nCount = len;
    return Mid(len - nCount, nCount);
}

// The scan stops at the first character not in the set. i is a byte count that always ends on a
// character boundary, so Left never splits a two-byte character.
CString CString::SpanIncluding(LPCSTR pszCharSet) const {
    size_t n = m_s.size(), m = safe_len(pszCharSet), i = 0;
    while (i < n && mbcs::in_set(mbcs::char_at(m_s.data(), i, n), pszCharSet, m)) i += mbcs::char_len(m_s.data(), i, n);
    return Left((int)i);
}

CString CString::SpanExcluding(LPCSTR pszCharSet) const {
    size_t n = m_s.size(), m = safe_len(pszCharSet), i = 0;
    while (i < n && !mbcs::in_set(mbcs::char_at(m_s.data(), i, n), pszCharSet, m)) i += mbcs::char_len(m_s.data(), i, n);
    return Left((int)i);
}

// Only one-byte characters go through ascii_upper. The loop steps by char_len, so a trail byte
// such as 0x5C or 0x41 is never changed.
void CString::MakeUpper() {
    size_t n = m_s.size();
    for (size_t i = 0; i < n; i += mbcs::char_len(m_s.data(), i, n))
        if (mbcs::char_len(m_s.data(), i, n) == 1) m_s[i] = (char)mbcs::ascii_upper((unsigned char)m_s[i]);
}

void CString::MakeLower() {
    size_t n = m_s.size();
    for (size_t i = 0; i < n; i += mbcs::char_len(m_s.data(), i, n))
        if (mbcs::char_len(m_s.data(), i, n) == 1) m_s[i] = (char)mbcs::ascii_lower((unsigned char)m_s[i]);
}

// Each character is copied whole to the mirrored position counted from the end, so the bytes of a
// pair keep their order. Example: 'a' 'b' L T becomes L T 'b' 'a'.
void CString::MakeReverse() {
    std::string r(m_s.size(), '\0');
    size_t n = m_s.size(), out = n;
    for (size_t i = 0; i < n;) {
        size_t k = mbcs::char_len(m_s.data(), i, n);
        out -= k;
        m_s.copy(&r[out], k, i);
        i += k;
    }
    m_s.swap(r);
}

namespace {
// Only ASCII white space counts: the space character and 0x09 to 0x0D.
bool is_space(unsigned int c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// Byte index where the trailing run of characters matching pred begins.
template <class Pred>
size_t trailing_start(const std::string& s, Pred pred) {
    // The scan goes forward because a trail byte can only be recognized from the start of the
    // text. cut holds the start of the current matching run and is discarded when a non-match
    // follows. Example: trimming '\\' from D5 5C '\\' gives 2, because the 5C belongs to the first
    // character.
    size_t n = s.size(), cut = n;
    bool in_run = false;
    for (size_t i = 0; i < n; i += mbcs::char_len(s.data(), i, n)) {
        if (pred(mbcs::char_at(s.data(), i, n))) {
            if (!in_run) cut = i, in_run = true;
        } else {
            in_run = false;
        }
    }
    // When the last character does not match, nothing is trimmed.
    return in_run ? cut : n;
}

// Returns the byte length of the leading run of characters that match pred, ending on a character
// boundary; TrimLeft erases that many bytes.
template <class Pred>
size_t leading_end(const std::string& s, Pred pred) {
    size_t n = s.size(), i = 0;
    while (i < n && pred(mbcs::char_at(s.data(), i, n))) i += mbcs::char_len(s.data(), i, n);
    return i;
}
}  // namespace

// The text is resized to where the trailing run starts, so text made only of spaces becomes empty.
void CString::TrimRight() { m_s.resize(trailing_start(m_s, is_space)); }
void CString::TrimRight(char chTarget) {
    m_s.resize(trailing_start(m_s, [&](unsigned int c) { return c == (unsigned char)chTarget; }));
}
void CString::TrimRight(LPCSTR pszTargets) {
    size_t m = safe_len(pszTargets);
    m_s.resize(trailing_start(m_s, [&](unsigned int c) { return mbcs::in_set(c, pszTargets, m); }));
}
void CString::TrimLeft() { m_s.erase(0, leading_end(m_s, is_space)); }
void CString::TrimLeft(char chTarget) {
    m_s.erase(0, leading_end(m_s, [&](unsigned int c) { return c == (unsigned char)chTarget; }));
}
void CString::TrimLeft(LPCSTR pszTargets) {
    size_t m = safe_len(pszTargets);
    m_s.erase(0, leading_end(m_s, [&](unsigned int c) { return mbcs::in_set(c, pszTargets, m); }));
}

// A NUL is never found, and a negative start counts as 0. Each character is compared as a whole
// value, so a lone byte never matches the trail byte of a pair.
int CString::Find(char ch, int nStart) const {
    if (ch == '\0') return -1;
    size_t n = m_s.size();
    for (size_t i = nStart < 0 ? 0 : (size_t)nStart; i < n; i += mbcs::char_len(m_s.data(), i, n))
        if (mbcs::char_at(m_s.data(), i, n) == (unsigned char)ch) return (int)i;
    return -1;
}

// A start past the end returns -1. A start equal to the length is allowed, so an empty sub is
// found at the end of the text.
int CString::Find(LPCSTR pszSub, int nStart) const {
    if (nStart < 0) nStart = 0;
    if (nStart > GetLength()) return -1;
    size_t i = mbcs::find(m_s.data(), m_s.size(), (size_t)nStart, pszSub ? pszSub : "", safe_len(pszSub));
    return i == mbcs::npos ? -1 : (int)i;
}

// The scan runs forward and keeps the last match, because stepping backward cannot tell a trail
// byte from a lead byte.
int CString::ReverseFind(char ch) const {
    if (ch == '\0') return -1;
    size_t n = m_s.size();
    int last = -1;
    for (size_t i = 0; i < n; i += mbcs::char_len(m_s.data(), i, n))
        if (mbcs::char_at(m_s.data(), i, n) == (unsigned char)ch) last = (int)i;
    return last;
}

// A null or empty set matches nothing and returns -1.
int CString::FindOneOf(LPCSTR pszCharSet) const {
    size_t n = m_s.size(), m = safe_len(pszCharSet);
    for (size_t i = 0; i < n; i += mbcs::char_len(m_s.data(), i, n))
        if (mbcs::in_set(mbcs::char_at(m_s.data(), i, n), pszCharSet, m)) return (int)i;
    return -1;
}

void CString::FormatArgs(LPCSTR pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(LPCSTR pszFormat, va_list argList) {
    if (!pszFormat) {
        Empty();
        return;
    }
    // The first attempt formats into this stack buffer. If the text does not fit, vsnprintf still
    // reports its full length n, and that value sizes the second attempt. Example: "[%s]" with
    // 5000 'z' gives n = 5002.
    char small[256];
    va_list copy;
    // The first pass reads a copy, because a va_list cannot be read twice; argList is kept unread
    // for the second pass.
    va_copy(copy, argList);
    int n = std::vsnprintf(small, sizeof small, pszFormat, copy);
    va_end(copy);
    // A negative result means formatting failed, and the text is emptied.
    if (n < 0) {
        Empty();
        return;
    }
    // n does not count the NUL, so n < 256 means the whole text fit in small.
    if ((size_t)n < sizeof small) {
        m_s.assign(small, (size_t)n);
    } else {
        // n + 1 leaves room for the NUL that vsnprintf writes; the resize then removes it.
        std::string out((size_t)n + 1, '\0');
        std::vsnprintf(out.data(), out.size(), pszFormat, argList);
        out.resize((size_t)n);
        m_s.swap(out);
    }
    // A "%c" of 0 would put a NUL inside the text; the text ends there.
    m_s.resize(std::strlen(m_s.c_str()));
}

// The buffer only grows, padded with NUL bytes, and is never made shorter. GetBuffer(2) on an
// 8-byte text keeps all 8 bytes. ReleaseBuffer must be called after writing.
LPSTR CString::GetBuffer(int nMinBufLength) {
    if (nMinBufLength > GetLength()) m_s.resize((size_t)nMinBufLength, '\0');
    return m_s.data();
}

// Sets the exact length; a negative length counts as 0.
LPSTR CString::GetBufferSetLength(int nNewLength) {
    if (nNewLength < 0) nNewLength = 0;
    m_s.resize((size_t)nNewLength, '\0');
    return m_s.data();
}

// -1 means up to the first NUL. A longer length is clamped to the buffer and then cut at the first
// NUL. Example: "wxyz" grown to 6 bytes of NUL padding, then ReleaseBuffer(99), clamps to 6 and
// then cuts to 4.
void CString::ReleaseBuffer(int nNewLength) {
    size_t n = nNewLength < 0 ? std::strlen(m_s.c_str()) : (size_t)nNewLength;
    if (n > m_s.size()) n = m_s.size();
    m_s.resize(n);
    // A NUL written inside the kept bytes ends the text.
    m_s.resize(std::strlen(m_s.c_str()));
}

// Every comparison operator goes through Compare. When the C string is on the left, the test is
// mirrored: "a" < b becomes b.Compare("a") > 0.
bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
bool operator!=(const CString& a, LPCSTR b) { return a.Compare(b) != 0; }
bool operator!=(LPCSTR a, const CString& b) { return b.Compare(a) != 0; }
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
bool operator<(const CString& a, LPCSTR b) { return a.Compare(b) < 0; }
bool operator<(LPCSTR a, const CString& b) { return b.Compare(a) > 0; }
bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
bool operator>(const CString& a, LPCSTR b) { return a.Compare(b) > 0; }
bool operator>(LPCSTR a, const CString& b) { return b.Compare(a) < 0; }
bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
bool operator<=(const CString& a, LPCSTR b) { return a.Compare(b) <= 0; }
bool operator<=(LPCSTR a, const CString& b) { return b.Compare(a) >= 0; }
bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
bool operator>=(const CString& a, LPCSTR b) { return a.Compare(b) >= 0; }
bool operator>=(LPCSTR a, const CString& b) { return b.Compare(a) <= 0; }
