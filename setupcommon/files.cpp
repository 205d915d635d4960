// CopyFileRange, ReadFileRange, the temporary file name.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "setuphelpers.h"

CString TempFilePath() {
    char folder[256] = {};
    DWORD n = GetTempPathA(255, folder);
    if (n == 0 || n >= 255) folder[0] = '\0';
    char path[256];
    snprintf(path, sizeof path, "%s%s", folder, "zent.tmp");  // bounded to 255 bytes
    return CString(path);
}

namespace {

// Reads count bytes or fewer; false on a read error (not at the end of the file).
bool read_some(CFile& file, void* buffer, UINT count, UINT& got) {
    got = file.Read(buffer, count);
    return got > 0 || file.GetError() == 0;
}

}  // namespace

int CopyFileRange(LPCSTR destination, LPCSTR source, LONG offset, LONG length) {
    CFile in;
    if (!in.Open(source, CFile::modeRead | CFile::shareDenyNone)) return 0;
    if (length == -1) length = static_cast<LONG>(static_cast<int64_t>(in.GetLength()) - offset);

    SetFileAttributesA(destination, FILE_ATTRIBUTE_NORMAL);
    CFile out;
    if (!out.Open(destination, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) {
        in.Close();
        return 0;
    }
    bool ok = true;
    if (length > 0 && in.Seek(offset, CFile::begin) < 0) ok = false;
    BYTE buffer[4096];
    while (ok && length > 0) {
        UINT want = length < 4096 ? static_cast<UINT>(length) : 4096u;
        UINT got = 0;
        if (!read_some(in, buffer, want, got)) {
            ok = false;
            break;
        }
        if (got == 0) break;  // the source has ended
        if (!out.Write(buffer, got)) {
            ok = false;
            break;
        }
        length -= static_cast<LONG>(got);
    }
    if (!out.Close()) ok = false;
    in.Close();
    return ok ? 1 : 0;
}

BYTE* ReadFileRange(LPCSTR path, LONG& length, LONG offset) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return nullptr;
    const LONG asked = length;
    const int64_t size = file.GetLength();
    if (length == -1) {
        const int64_t rest = size - offset;
        length = rest > INT32_MAX ? INT32_MAX : static_cast<LONG>(rest);
    }
    BYTE* buffer = nullptr;
    if (length < 0 || (buffer = new (std::nothrow) BYTE[static_cast<size_t>(length) + 1]) == nullptr) {
        length = asked;
        file.Close();
        return nullptr;
    }
    // Only what the file holds of the range is read; whatever is not read stays zero (all of a range
    // that starts before the file or past its end, the part past the end of one the file ends in).
    UINT done = 0;
    if (offset >= 0 && offset < size && file.Seek(offset, CFile::begin) >= 0) {
        while (done < static_cast<UINT>(length)) {
            UINT got = 0;
            if (!read_some(file, buffer + done, static_cast<UINT>(length) - done, got)) {
                delete[] buffer;
                length = asked;
                file.Close();
                return nullptr;
            }
            if (got == 0) break;  // the file ends early
            done += got;
        }
    }
    file.Close();
    memset(buffer + done, 0, static_cast<size_t>(length) + 1 - done);
    return buffer;
}
