#include "fieldtable.h"

#include <new>

#include "scramble.h"
#include "setuphelpers.h"
#include "trailer.h"

int LoadFieldTableText(LPCSTR path, LPCSTR key, CString& text) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return 0;
    const DWORD length = file.GetLength();
    if (length > 0x7FFFFFFE) return 0;
    char* buffer = new (std::nothrow) char[static_cast<size_t>(length) + 1];
    if (buffer == nullptr) return 0;
    const UINT got = length > 0 ? file.Read(buffer, length) : 0;
    file.Close();
    if (got != length) {  // opened but not read: as not opened
        delete[] buffer;
        return 0;
    }
    buffer[length] = '\0';
    if (key != nullptr && key[0] != '\0') Unscramble(reinterpret_cast<BYTE*>(buffer), static_cast<int>(length), key);
    text = buffer;  // up to the first NUL
    delete[] buffer;
    return 1;
}

int CopyDataBlock(LPCSTR ownPath, CString& tempPath) {
    LONG len = 0, seek = 0, trailer = 0;
    if (!ReadTrailerAt(ownPath, len, seek, trailer)) return 0;
    // The block stands right before its trailer; numbers that say otherwise belong to a cut or
    // damaged file, whose copy would load as an empty or nonsense table.
    if (len < 0 || seek < 0 || static_cast<int64_t>(seek) + len != trailer) return 0;
    tempPath = TempFilePath();
    CopyFileRange(tempPath, ownPath, seek, len);
    return 1;
}
