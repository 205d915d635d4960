// The text of a field table, read without the class around it: every field ends with 0x07, the last
// field of a record with 0x08 0x0D 0x0A.
#pragma once
#include "wintypes.h"

constexpr char kFieldEnd = '\x07';
constexpr char kRecordEnd = '\x08';

// Reads the field that starts at pos in text[0, length) into field (capacity bytes, NUL included).
// A field found: copies at most capacity - 1 of its bytes, moves pos past its terminator (three bytes
// for 0x08, whatever the two after it are) and returns 1. No terminator before the end of the text
// (or pos already at or past the end): field becomes empty, pos stays, result 0.
int ReadNextField(const char* text, int length, int& pos, char* field, int capacity);

// Appends one field with its terminator to out: column is the index of the last field written in the
// current record (-1 at its start) and is advanced; columns is the number of fields per record.
template <class Text>
void AppendField(Text& out, const char* field, int columns, int& column) {
    ++column;
    out += field;
    if (column + 1 < columns) {
        out += kFieldEnd;
    } else {
        out += "\x08\r\n";
        column = -1;
    }
}
