// The picture and icon decoders over arbitrary bytes: an icon file read both ways, and any picture the
// picture loader accepts rendered upright into a small surface.
#include <cstddef>
#include <cstdint>

#include "gdi_surface.h"
#include "olectl.h"
#include "winbase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    if (HICON icon = gdi::IconFromIcoBytes(data, size, 0, 0)) DestroyIcon(icon);
    if (HICON icon = CreateIconFromResourceEx(const_cast<LPBYTE>(data), static_cast<DWORD>(size), TRUE, 0x00030000, 0, 0, 0))
        DestroyIcon(icon);

    IStream* stream = nullptr;
    if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) != S_OK) return 0;
    stream->Write(data, static_cast<ULONG>(size), nullptr);
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    IPicture* picture = nullptr;
    if (OleLoadPicture(stream, 0, TRUE, IID_IPicture, reinterpret_cast<void**>(&picture)) == S_OK) {
        gdi::Surface surface(20, 20);
        HDC dc = gdi::CreateSurfaceDC(&surface, POINT{0, 0}, RECT{0, 0, 20, 20});
        OLE_XSIZE_HIMETRIC w = 0;
        OLE_YSIZE_HIMETRIC h = 0;
        picture->get_Width(&w);
        picture->get_Height(&h);
        picture->Render(dc, 0, 0, 20, 20, 0, h, w, -h, nullptr);
        gdi::DestroySurfaceDC(dc);
        picture->Release();
    }
    stream->Release();
    return 0;
}
