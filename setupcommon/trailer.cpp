/*
 * Parses the trailer text. ParseTrailerWindow finds the last '&' in the window and hands the digit
 * spans before ',' and '.' to ReadDecimal, which converts them like atol with 32-bit saturation.
 */
#include "trailer.h"

#include <cstdint>

namespace {

const BYTE* find_byte(const BYTE* begin, const BYTE* end, BYTE b) {
    for (const BYTE* p = begin; p < end; ++p)
        if (*p == b) return p;
    return nullptr;
}

// The same six bytes that isspace accepts in the C locale.
bool is_blank(BYTE c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

LONG ReadDecimal(const BYTE* begin, const BYTE* end) {
    const BYTE* p = begin;
    while (p < end && is_blank(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Capping at 2^31 stops overflow on long digit runs. "-2147483648" still reaches
        // INT32_MIN, while "2147483648" is clamped to INT32_MAX below.
        if (value > INT64_C(0x80000000)) value = INT64_C(0x80000000);  // saturate; keeps -2^31 reachable
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    return static_cast<LONG>(value);
}

BOOL ParseTrailerWindow(const BYTE* window, int size, LONG& len, LONG& seek, int* ampIndex) {
    if (window == nullptr || size <= 0) return FALSE;
    int amp = -1;
    // Scanning from the end picks the last '&', so '&' bytes in the data before the trailer are
    // passed over.
    for (int i = size - 1; i >= 0; --i)
        if (window[i] == '&') {
            amp = i;
            break;
        }
    // An '&' at index 0 is rejected just like no '&' at all.
    if (amp <= 0) return FALSE;

    const BYTE* t = window + amp + 1;
    const BYTE* t_end = window + size;
    const BYTE* colon1 = find_byte(t, t_end, ':');
    const BYTE* comma = find_byte(t, t_end, ',');
    const BYTE* dot = find_byte(t, t_end, '.');

    // LEN: after the first ':' (or from the start of T) up to the first ','.
    LONG l = 0;
    // Example: "&LEN:1234,SEEK:5678." gives LEN 1234 from after the first ':' and SEEK 5678 from
    // after the ':' that follows the ','. With a ',' before any ':', LEN stays 0.
    if (comma != nullptr && (colon1 == nullptr || comma > colon1)) l = ReadDecimal(colon1 ? colon1 + 1 : t, comma);

    // SEEK: after the first ':' that follows the first ',' (or from the start of T) up to the first '.'.
    const BYTE* colon2 = comma ? find_byte(comma + 1, t_end, ':') : nullptr;
    const BYTE* seek_begin = colon2 ? colon2 + 1 : t;
    LONG s = 0;
    // SEEK is read only when the '.' does not come before that second ':'; otherwise it stays 0.
    if (dot != nullptr && !(colon2 != nullptr && dot < colon2)) s = ReadDecimal(seek_begin, dot);

    // The outputs are written only on success; a FALSE result leaves them as the caller passed
    // them.
    len = l;
    seek = s;
    if (ampIndex != nullptr) *ampIndex = amp;
    return TRUE;
}
