// CPicture::LoadFromResource (setup only: unwise carries no picture resources and never links this).
#include "picture.h"
#include "setuphelpers.h"

BOOL CPicture::LoadFromResource(UINT id, LPCSTR type) {
    m_bLoaded = FALSE;
    ReleaseStream();
    DWORD size = 0;
    const BYTE* bytes = LoadResourceBytes(static_cast<WORD>(id & 0xFFFF), type, size);
    m_dwSize = size;
    if (bytes == nullptr || size == 0) return FALSE;
    if (!MakeStream(bytes, size)) return FALSE;
    ReleasePicture();
    return DecodeStream(static_cast<LONG>(size));
}
