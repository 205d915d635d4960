// Character stepping over code page 936 bytes, shared by the text routines of this library.
#pragma once
#include <cstddef>

namespace mbcs {

inline bool is_lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Bytes of the character at s[i] in a text of n bytes: 2 for a lead byte with a byte after it.
inline size_t char_len(const char* s, size_t i, size_t n) {
    return (is_lead((unsigned char)s[i]) && i + 1 < n) ? 2 : 1;
}

// The character at s[i] as one value: a single byte, or lead * 256 + trail.
inline unsigned int char_at(const char* s, size_t i, size_t n) {
    unsigned int c = (unsigned char)s[i];
    if (is_lead((unsigned char)c) && i + 1 < n) c = (c << 8) | (unsigned char)s[i + 1];
    return c;
}

inline unsigned int ascii_lower(unsigned int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
inline unsigned int ascii_upper(unsigned int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// Whether the character value c occurs among the characters of the text set (length m).
inline bool in_set(unsigned int c, const char* set, size_t m) {
    for (size_t j = 0; j < m; j += char_len(set, j, m))
        if (char_at(set, j, m) == c) return true;
    return false;
}

// Orders two texts (lengths n1, n2) by character; fold: ignore ASCII case.
int compare(const char* s1, size_t n1, const char* s2, size_t n2, bool fold);
// Byte index of the first match of sub (length m) at a character boundary at or after start, or npos.
size_t find(const char* s, size_t n, size_t start, const char* sub, size_t m);

constexpr size_t npos = static_cast<size_t>(-1);

}  // namespace mbcs
