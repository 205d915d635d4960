// CPicture: loading from bytes and drawing.
#include "picture.h"

#include <cstring>

#include "winbase.h"

CPicture::CPicture()
    : m_bLoaded(FALSE), m_hmWidth(0), m_hmHeight(0), m_pStream(nullptr), m_pPicture(nullptr), m_dwSize(0) {}

CPicture::~CPicture() {
    // The picture is released before the stream it was read from.
    ReleasePicture();
    ReleaseStream();
}

void CPicture::ReleaseStream() {
    if (m_pStream != nullptr) {
        m_pStream->Release();
        m_pStream = nullptr;
    }
}

void CPicture::ReleasePicture() {
    if (m_pPicture != nullptr) {
        m_pPicture->Release();
        m_pPicture = nullptr;
    }
}

BOOL CPicture::MakeStream(const void* bytes, DWORD length) {
    // Movable memory is needed because CreateStreamOnHGlobal takes an HGLOBAL.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length);
    if (block == nullptr) return FALSE;
    void* target = GlobalLock(block);
    if (target == nullptr) {
        GlobalFree(block);
        return FALSE;
    }
    std::memcpy(target, bytes, length);
    // The block is unlocked before the stream takes it over.
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // TRUE makes the stream free the block when it is released; until the stream exists, the block
    // is freed here.
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream)) || stream == nullptr) {
        GlobalFree(block);
        return FALSE;
    }
    m_pStream = stream;  // the stream owns the block from here on
    return TRUE;
}

BOOL CPicture::DecodeStream(LONG length) {
    IPicture* picture = nullptr;
    // A failed load leaves m_pPicture NULL and m_bLoaded unchanged; the caller has already cleared
    // it.
    if (FAILED(OleLoadPicture(m_pStream, length, TRUE, IID_IPicture, reinterpret_cast<void**>(&picture))) ||
        picture == nullptr) {
        if (picture != nullptr) picture->Release();
        return FALSE;
    }
    m_pPicture = picture;
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    m_pPicture->get_Width(&width);
    m_pPicture->get_Height(&height);
    m_hmWidth = width;
    m_hmHeight = height;
    // The flag is set last, so a partial decode never counts as loaded.
    m_bLoaded = TRUE;
    return TRUE;
}

BOOL CPicture::LoadBytes(const BYTE* bytes, LONG length) {
    // Everything held is dropped first, so a failed load leaves no earlier picture behind.
    m_bLoaded = FALSE;
    ReleaseStream();
    ReleasePicture();
    if (length <= 0 || bytes == nullptr) return FALSE;
    if (!MakeStream(bytes, static_cast<DWORD>(length))) return FALSE;
    return DecodeStream(0);
}

void CPicture::Render(HDC dc, int x, int y, int cx, int cy) {
    if (!m_bLoaded || m_pPicture == nullptr) return;
    // The source rectangle starts at the top (y = m_hmHeight) with a negative height, because
    // HIMETRIC y runs upward; this draws the picture upright.
    m_pPicture->Render(dc, x, y, cx, cy, 0, m_hmHeight, m_hmWidth, -m_hmHeight, nullptr);
}
