// LoadResourceBytes.
#include "setuphelpers.h"

const BYTE* LoadResourceBytes(WORD id, LPCSTR type, DWORD& size) {
    // size is cleared first, so every early return gives NULL with size 0.
    size = 0;
    HRSRC info = FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
    if (info == nullptr) return nullptr;
    HGLOBAL data = LoadResource(nullptr, info);
    if (data == nullptr) return nullptr;
    const BYTE* bytes = static_cast<const BYTE*>(LockResource(data));
    // The size is set only when the lock yields bytes.
    if (bytes != nullptr) size = SizeofResource(nullptr, info);
    return bytes;
}
