/*
 * String operations on a std::string with 1-based positions, following code page 936. Pos and the
 * case mappings step over two-byte characters, so a lead byte and its trail byte are never split.
 * Out-of-range positions are clamped or ignored, except the writable index, which raises
 * ERangeError. Conversion to an integer either returns a default or raises EConvertError.
 * Formatting measures with vsnprintf before it writes.
 */
#include "AnsiString.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "EConvertError.h"
#include "ERangeError.h"
#include "cp936.h"

AnsiString::AnsiString(int v) : s_(std::to_string(v)) {}
AnsiString::AnsiString(long long v) : s_(std::to_string(v)) {}

// Read access is forgiving: an index outside 1..Length gives '\0'. The writable form below raises
// instead.
char AnsiString::operator[](int index) const {
    if (index < 1 || index > Length()) return '\0';
    return s_[static_cast<size_t>(index - 1)];
}

char& AnsiString::operator[](int index) {
    if (index < 1 || index > Length()) throw ERangeError(AnsiString("String index out of range"));
    return s_[static_cast<size_t>(index - 1)];
}

// An index below 1 counts as 1, and a count past the end is cut short: "abcdef".SubString(3, 10)
// gives "cdef".
AnsiString AnsiString::SubString(int index, int count) const {
    if (index < 1) index = 1;
    if (count <= 0 || index > Length()) return AnsiString();
    size_t start = static_cast<size_t>(index - 1);
    return AnsiString(s_.substr(start, static_cast<size_t>(count)));
}

// Returns the 1-based position, or 0 when not found or when sub is empty. A lead byte advances by
// two, so "ab" is never found inside the trail byte of a two-byte character.
int AnsiString::Pos(const AnsiString& sub) const {
    if (sub.IsEmpty()) return 0;
    size_t i = 0;
    while (i + sub.s_.size() <= s_.size()) {
        if (s_.compare(i, sub.s_.size(), sub.s_) == 0) return static_cast<int>(i + 1);
        i += (IsCp936Lead(static_cast<unsigned char>(s_[i])) && i + 1 < s_.size()) ? 2 : 1;
    }
    return 0;
}

// Every byte up to and including the space counts as blank, control characters too; bytes from
// 0x80 up, part of two-byte characters, are kept.
static bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

AnsiString AnsiString::Trim() const { return TrimLeft().TrimRight(); }

AnsiString AnsiString::TrimLeft() const {
    size_t i = 0;
    while (i < s_.size() && IsTrimmed(s_[i])) ++i;
    return AnsiString(s_.substr(i));
}

AnsiString AnsiString::TrimRight() const {
    size_t n = s_.size();
    while (n > 0 && IsTrimmed(s_[n - 1])) --n;
    return AnsiString(s_.substr(0, n));
}

namespace {

// Moves the ASCII letters from..from+25 by the distance to "to"; double-byte characters stay whole.
std::string ShiftAsciiCase(std::string r, char from, char to) {
    for (size_t i = 0; i < r.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(r[i]);
        if (IsCp936Lead(c)) {
            ++i;
            continue;
        }
        if (c >= from && c <= from + 25) r[i] = static_cast<char>(c - from + to);
    }
    return r;
}

}  // namespace

AnsiString AnsiString::UpperCase() const { return AnsiString(ShiftAsciiCase(s_, 'a', 'A')); }

AnsiString AnsiString::LowerCase() const { return AnsiString(ShiftAsciiCase(s_, 'A', 'a')); }

// Whitespace around the number is allowed, but nothing else: " 42 " gives 42, while "42x", "" and
// values outside int give def.
int AnsiString::ToIntDef(int def) const {
    AnsiString t = Trim();
    if (t.IsEmpty()) return def;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return def;
    return static_cast<int>(v);
}

// The same rules as ToIntDef, but a failure raises EConvertError quoting the string as it was,
// untrimmed.
int AnsiString::ToInt() const {
    AnsiString t = Trim();
    char* end = nullptr;
    errno = 0;
    long v = t.IsEmpty() ? 0 : std::strtol(t.c_str(), &end, 10);
    if (t.IsEmpty() || errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX)
        throw EConvertError(AnsiString("'") + *this + "' is not a valid integer value");
    return static_cast<int>(v);
}

// The index is clamped into 1..Length+1, so inserting at 0 prepends and inserting past the end
// appends.
AnsiString& AnsiString::Insert(const AnsiString& s, int index) {
    if (index < 1) index = 1;
    size_t at = static_cast<size_t>(index - 1);
    if (at > s_.size()) at = s_.size();
    s_.insert(at, s.s_);
    return *this;
}

// Does nothing for an invalid start; a count running past the end erases up to the end.
AnsiString& AnsiString::Delete(int index, int count) {
    if (index >= 1 && count > 0 && index <= Length()) s_.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
    return *this;
}

AnsiString& AnsiString::SetLength(int len) {
    s_.resize(len < 0 ? 0 : static_cast<size_t>(len));
    return *this;
}

// The first call only measures, on a copy of the argument list, because formatting uses up a
// va_list. A count of zero or a formatting error gives an empty string.
static std::string vformat(const char* fmt, va_list ap) {
    va_list ap2;
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap2);
    va_end(ap2);
    if (n <= 0) return std::string();
    // One extra byte for the terminator vsnprintf writes; it is dropped afterwards.
    std::string r(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(r.data(), r.size(), fmt, ap);
    r.resize(static_cast<size_t>(n));
    return r;
}

AnsiString& AnsiString::sprintf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    s_ = vformat(fmt, ap);
    va_end(ap);
    return *this;
}

AnsiString AnsiString::Format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    AnsiString r(vformat(fmt, ap));
    va_end(ap);
    return r;
}

AnsiString AnsiString::StringOfChar(char c, int count) {
    return AnsiString(std::string(count < 0 ? 0 : static_cast<size_t>(count), c));
}

AnsiString IntToStr(int v) { return AnsiString(v); }
AnsiString IntToStr(long long v) { return AnsiString(v); }
