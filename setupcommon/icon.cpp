// LoadIconFromBytes.
#include "setuphelpers.h"
#include "wingdi.h"

HICON LoadIconFromBytes(const BYTE* bytes, DWORD length) {
    const CString path = TempFilePath();
    // A read-only temporary file left from earlier would make the create below fail, so its
    // attributes are reset first.
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) return nullptr;
    // Zero bytes count as written, so an empty file is still made and passed to the loader.
    const bool written = length == 0 || file.Write(bytes, length);
    if (!file.Close() || !written) {
        DeleteFileA(path);
        return nullptr;
    }
    HICON icon = static_cast<HICON>(
        LoadImageA(nullptr, path, IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE | LR_CREATEDIBSECTION));
    // The file is deleted after the load, whether or not it succeeded.
    DeleteFileA(path);
    return icon;
}
