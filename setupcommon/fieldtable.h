// CFieldTable: a text of fields, each ended by 0x07, the last field of a record by 0x08 0x0D 0x0A.
// The data blocks of setup and unwise are such tables, scrambled.
//
// The field buffer holds the field that NextField returned last. setup reads fields of up to 4099
// bytes, unwise of up to 531: each program picks its buffer through FIELDTABLE_BUFFER_SIZE (4100
// unless the program defines it). A longer field is cut to the buffer.
#pragma once
#include <cstring>

#include "afx.h"
#include "fieldtable_core.h"

// Replaces text with the contents of the file at path, unscrambled with key unless the key is empty,
// up to its first NUL byte. 1, or 0 when the file cannot be opened or read (text is then unchanged).
int LoadFieldTableText(LPCSTR path, LPCSTR key, CString& text);

template <int BufferSize>
class CFieldTableT {
public:
    static_assert(BufferSize > 0, "the field buffer holds at least the NUL");

    CFieldTableT() : m_nColumns(1), m_nColumn(-1), m_nReadPos(0) { m_szField[0] = '\0'; }
    virtual ~CFieldTableT() = default;

    // Appends one field with its terminator. The text holds no 0x00, 0x07 or 0x08.
    void AddField(LPCSTR text) { AppendField(m_strText, text ? text : "", m_nColumns, m_nColumn); }

    // The next field as a NUL-terminated text in the field buffer, or the empty text when no
    // terminated field is left. Valid until the next call.
    char* NextField() {
        ReadNextField(static_cast<LPCSTR>(m_strText), m_strText.GetLength(), m_nReadPos, m_szField, BufferSize);
        return m_szField;
    }

    // Loads the table from a file; the read position is kept.
    int LoadFile(LPCSTR path, LPCSTR key) { return LoadFieldTableText(path, key, m_strText); }

    // A new copy of the text with a terminating NUL (free it with delete[]); length gets the number
    // of text bytes.
    char* GetCopy(int& length) const {
        length = m_strText.GetLength();
        char* copy = new char[static_cast<size_t>(length) + 1];
        memcpy(copy, static_cast<LPCSTR>(m_strText), static_cast<size_t>(length) + 1);
        return copy;
    }

    CString m_strText;
    char m_szField[BufferSize];
    int m_nColumns;  // fields per record for AddField; the writer sets 16
    int m_nColumn;   // index of the last field written in the current record, -1 at its start
    int m_nReadPos;  // where NextField goes on
};

#ifndef FIELDTABLE_BUFFER_SIZE
#define FIELDTABLE_BUFFER_SIZE 4100
#endif
typedef CFieldTableT<FIELDTABLE_BUFFER_SIZE> CFieldTable;

// Loads the data block at the end of the program file ownPath into table: the trailer gives the
// block, which is copied into TempFilePath() and loaded with key. 1 when the table was loaded; 0 when
// there is no trailer, its LEN or SEEK is negative, the block would not lie inside the file, or the
// copy cannot be loaded (the temporary file is then left). Any range inside the file loads, whether
// or not it ends at the trailer: a gap before the trailer, a block that is empty, or numbers that a
// damaged trailer gives as 0 load what the copy yields. After reading its records the caller
// deletes TempFilePath().
int CopyDataBlock(LPCSTR ownPath, CString& tempPath);
template <int BufferSize>
int LoadDataBlock(LPCSTR ownPath, LPCSTR key, CFieldTableT<BufferSize>& table) {
    CString temp;
    if (!CopyDataBlock(ownPath, temp)) return 0;
    return table.LoadFile(temp, key);
}
