#include "fieldtable.h"

#include <cstdint>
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
    LONG len = 0, seek = 0, size = 0;
    if (!ReadTrailerAndSize(ownPath, len, seek, size)) return 0;
    // Whatever range of the file the trailer names is loaded, also one that leaves a gap before the
    // trailer or is empty; only numbers that name no range of this file (negative ones, a block that
    // would run past the end) load nothing.
    if (len < 0 || seek < 0 || static_cast<int64_t>(seek) + len > size) return 0;
    tempPath = TempFilePath();
    CopyFileRange(tempPath, ownPath, seek, len);
    return 1;
}
