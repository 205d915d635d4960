// The drawing layer's contract with the window system (layer-internal, not a Win32 header).
//
// A Surface is a 32-bit pixel buffer the window system owns (one per top-level window, or the
// virtual screen). The window system hands out device contexts on it: GetDC/BeginPaint call
// CreateSurfaceDC with the window's client origin and the visible/update rectangle; ReleaseDC/EndPaint
// call DestroySurfaceDC (DeleteDC does the same for such a DC). Everything drawn through the DC lands
// in Surface::pixels, clipped to the rectangle given.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "wintypes.h"

namespace gdi {

struct Surface {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row-major, width * height entries

    Surface() = default;
    Surface(int w, int h, uint32_t fill = 0x00FFFFFF) { resize(w, h, fill); }
    // New size; the contents are reset to fill.
    void resize(int w, int h, uint32_t fill = 0x00FFFFFF) {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

// 0x00RRGGBB <-> COLORREF (0x00BBGGRR)
inline uint32_t ColorToPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF PixelToColor(uint32_t p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }

// A device context drawing into s: its logical (0,0) is at origin (surface pixels) and everything is
// clipped to clip (surface coordinates, intersected with the surface). The surface must outlive the DC.
HDC CreateSurfaceDC(Surface* s, POINT origin, const RECT& clip);
// Replace the DC's base clip rectangle (surface coordinates); clips added later by IntersectClipRect
// are dropped. The origin stays.
void SetSurfaceDCClip(HDC dc, const RECT& clip);
// Move the DC's base origin (surface coordinates); the viewport offset set by SetViewportOrgEx stays
// relative to it.
void SetSurfaceDCOrigin(HDC dc, POINT origin);
// Destroy a DC made by CreateSurfaceDC (the surface stays). Selected objects are not deleted.
void DestroySurfaceDC(HDC dc);
// The surface a DC draws into: the window surface, or the selected bitmap of a memory DC; nullptr
// for a memory DC with no bitmap or an unknown handle.
Surface* SurfaceOf(HDC dc);

// The screen size GetDeviceCaps reports (HORZRES, VERTRES); the window system sets it (1024 x 768 by default).
void SetScreenSize(int w, int h);

// Write a surface as an 8-bit RGB PNG at a host path (UTF-8). False on failure.
bool SavePng(const Surface& s, const std::string& host_path);
// Read a PNG from a host path into a surface (alpha dropped onto white). False on failure.
bool LoadPng(const std::string& host_path, Surface& out);

// Icons from .ico bytes in memory (icon resources, files): the entry nearest cx x cy (0 = the system
// icon size), or nullptr when the bytes are no icon. Destroy with DestroyIcon.
HICON IconFromIcoBytes(const void* data, size_t size, int cx, int cy);
// LoadImageA(hInst, name, IMAGE_ICON, ...) without LR_LOADFROMFILE finds the module's RT_GROUP_ICON
// resource (a whole .ico file) itself; a loader set here is asked instead. cx, cy are 0 when the caller
// wants the image's own size.
using IconResourceLoader = HICON (*)(HINSTANCE inst, LPCSTR name, int cx, int cy);
void SetIconResourceLoader(IconResourceLoader loader);
// Size of an icon in pixels; false for an unknown handle.
bool IconSize(HICON icon, int* cx, int* cy);

// Size of a bitmap in pixels; false for an unknown handle.
bool BitmapSize(HBITMAP bmp, int* cx, int* cy);

}  // namespace gdi
