/*
 * Compares and searches texts in whole characters. A two-byte character counts as lead * 256 +
 * trail, so it orders above every single byte.
 */
#include <cstring>

#include "mbcs.h"

namespace mbcs {

int compare(const char* s1, size_t n1, const char* s2, size_t n2, bool fold) {
    size_t i = 0, j = 0;
    while (i < n1 && j < n2) {
        unsigned int a = char_at(s1, i, n1), b = char_at(s2, j, n2);
        if (fold) a = ascii_lower(a), b = ascii_lower(b);
        if (a != b) return a < b ? -1 : 1;
        i += char_len(s1, i, n1);
        j += char_len(s2, j, n2);
    }
    if (i < n1) return 1;
    if (j < n2) return -1;
    return 0;
}

size_t find(const char* s, size_t n, size_t start, const char* sub, size_t m) {
    if (start > n) return npos;
    // Each step advances by char_len, so a match never starts on a trail byte.
    for (size_t i = start; i + m <= n; i += char_len(s, i, n))
        if (m == 0 || std::memcmp(s + i, sub, m) == 0) return i;
    return npos;
}

}  // namespace mbcs

