/*
 * Splits field-table text one field at a time. The caller keeps pos between calls, and each
 * successful call copies one field and steps pos past its terminator.
 */
#include "fieldtable_core.h"

#include <cstring>

int ReadNextField(const char* text, int length, int& pos, char* field, int capacity) {
    if (capacity > 0) field[0] = '\0';
    if (text == nullptr || pos < 0 || pos >= length) return 0;
    for (int i = pos; i < length; ++i) {
        const char c = text[i];
        if (c != kFieldEnd && c != kRecordEnd) continue;
        if (capacity > 0) {
            int n = i - pos;
            // Example: with capacity 4, the field "abcdef" gives "abc".
            if (n > capacity - 1) n = capacity - 1;  // a field longer than the buffer is cut
            memcpy(field, text + pos, static_cast<size_t>(n));
            field[n] = '\0';
        }
        // The record terminator is followed by two more bytes, so pos skips all three; a pos past
        // the end makes the next call return 0.
        pos = c == kFieldEnd ? i + 1 : i + 3;
        return 1;
    }
    return 0;
}
