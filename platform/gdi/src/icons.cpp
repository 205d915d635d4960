// Icons: .ico files and icon resources, icon handles, drawing icons.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include "gdi_internal.h"
#include "vfs.h"
#include "winbase.h"

namespace gdi {

namespace {
// Both helpers read little-endian values and do no bounds checks, so the caller must already know
// that 2 or 4 bytes are readable at p.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// Compares the 8-byte PNG signature. Shorter buffers are never taken for PNG.
bool isPng(const uint8_t* p, size_t n) { return n >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0; }

// One image of an icon: a PNG stream or a DIB with its AND mask.
bool decodeIconImage(const uint8_t* p, size_t n, Image& out) {
    // Anything not starting with the PNG signature is taken as a DIB in icon form, with a doubled
    // height and an AND mask after the colour bits.
    if (isPng(p, n)) return decodePng(p, n, out);
    return decodeDib(p, n, true, out);
}

// How well an image of w x h and depth bpp serves a wish of cx x cy: lower is better. Scaling down is
// preferred to scaling up; among equal sizes the deeper image wins.
int64_t score(int w, int h, int bpp, int cx, int cy) {
    // Worked case for a 32x32 wish. A 48x48 8-bit image scores (16+16)*64-8 = 2040. A 16x16 32-bit
    // image scores (32+32)*64-32 = 4064, so the larger image wins. Depth is capped at 32, so it
    // can never outweigh even one pixel of size difference, which is worth 64.
    auto d = [](int have, int want) { return have >= want ? int64_t(have - want) : int64_t(want - have) * 2; };
    return (d(w, cx) + d(h, cy)) * 64 - std::min(bpp, 32);
}

// When set, LoadImageA passes icon and cursor resource loads to this loader instead of reading the
// module's resources. SetIconResourceLoader stores it without taking the lock.
IconResourceLoader g_resourceLoader = nullptr;

// One usable directory entry. Its bpp may be replaced by the depth the image data itself declares.
struct Entry {
    int w, h, bpp;
    uint32_t size, offset;
};
}  // namespace

bool decodeIco(const uint8_t* p, size_t n, int cx, int cy, Image& out) {
    // A 6-byte header comes first: a reserved zero, a type that is 1 for icons and 2 for cursors,
    // then the entry count. Fixed 16-byte entries follow it.
    if (!p || n < 6 || u16(p) != 0 || (u16(p + 2) != 1 && u16(p + 2) != 2)) return false;
    unsigned count = u16(p + 4);
    // The whole directory must fit in the buffer before any entry is read.
    if (count == 0 || n < 6 + size_t(count) * 16) return false;
    std::vector<Entry> entries;
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t* e = p + 6 + size_t(i) * 16;
        // A width or height byte of 0 stands for 256. The entry's data size is at offset 8 and its
        // data offset is at offset 12.
        Entry en{e[0] ? e[0] : 256, e[1] ? e[1] : 256, u16(e + 6), u32(e + 8), u32(e + 12)};
        // Entries that are empty or point outside the buffer are dropped. Since offset < n, the
        // subtraction n - offset cannot wrap.
        if (en.offset >= n || en.size == 0 || en.size > n - en.offset) continue;
        const uint8_t* img = p + en.offset;
        // The depth the image itself declares is more reliable than the directory's.
        if (isPng(img, en.size)) en.bpp = 32;
        else if (en.size >= 16 && u32(img) >= 40) en.bpp = u16(img + 14);
        entries.push_back(en);
    }
    if (entries.empty()) return false;
    // A non-positive wish takes the size of the first entry that survived the checks.
    if (cx <= 0) cx = entries[0].w;
    if (cy <= 0) cy = entries[0].h;
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The sort is stable, so among entries with equal scores the earlier directory entry is tried
    // first.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return score(entries[a].w, entries[a].h, entries[a].bpp, cx, cy) <
               score(entries[b].w, entries[b].h, entries[b].bpp, cx, cy);
    });
    // Candidates are tried best first. An entry whose data fails to decode falls through to the
    // next one.
    for (size_t k : order) {
        Image img;
        if (decodeIconImage(p + entries[k].offset, entries[k].size, img)) {
            // The first decodable image is fitted to exactly cx x cy. If scaling yields an empty
            // image, the result is false and no other entry is tried.
            out = (img.w == cx && img.h == cy) ? std::move(img) : scaleImage(img, cx, cy);
            return !out.empty();
        }
    }
    return false;
}

HICON IconFromIcoBytes(const void* data, size_t size, int cx, int cy) {
    GDI_LOCK;
    // A wish that is only half given keeps its other side non-positive, so decodeIco fills that
    // side from the first entry.
    if (cx <= 0 && cy <= 0) cx = cy = systemIconSize();
    Image img;
    if (!decodeIco(static_cast<const uint8_t*>(data), size, cx, cy, img)) return nullptr;
    // decodeIco succeeded, so the 6-byte header is present. A cursor file gets a hot spot of 0,0
    // here.
    bool cursor = u16(static_cast<const uint8_t*>(data) + 2) == 2;
    return newIcon(std::move(img), !cursor);
}

void SetIconResourceLoader(IconResourceLoader loader) { g_resourceLoader = loader; }

}  // namespace gdi

using namespace gdi;

namespace {

// Maps the Windows path to a host path and reads the whole file. The read fails when the length is
// unknown or over 256 MiB.
bool readHostFile(const char* winPath, std::vector<uint8_t>& bytes) {
    std::string host;
    if (!winPath || !vfs::to_host(winPath, host)) return false;
    std::ifstream in(host, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff len = in.tellg();
    if (len < 0 || len > (256 << 20)) return false;
    in.seekg(0);
    bytes.resize(size_t(len));
    if (len > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), len)) return false;
    return true;
}

// Alpha is dropped and pixels are copied in order. This relies on newBitmap making exactly w*h
// pixels, so img must be non-empty.
HBITMAP bitmapFromImage(const Image& img, bool dib) {
    HBITMAP hb = newBitmap(img.w, img.h, 32);
    Bitmap* b = bitmapOf(hb);
    b->dib = dib;
    for (size_t i = 0; i < img.px.size(); ++i) b->surf.pixels[i] = img.px[i] & 0xFFFFFF;
    return hb;
}

}  // namespace

HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    GDI_LOCK;
    if (!name) return nullptr;
    bool defaultSize = (fuLoad & LR_DEFAULTSIZE) != 0;
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        // Without LR_DEFAULTSIZE, a zero size stays zero and decodeIco then uses the first entry's
        // size.
        if (cx == 0 && defaultSize) cx = systemIconSize();
        if (cy == 0 && defaultSize) cy = systemIconSize();
        if (!(fuLoad & LR_LOADFROMFILE)) {
            // The loader receives the sizes after defaulting. LR_SHARED and the other flags are
            // not passed to it.
            if (g_resourceLoader) return g_resourceLoader(hInst, name, cx, cy);
            // The module's icon resource holds a whole .ico file.
            std::string key = std::to_string(reinterpret_cast<uintptr_t>(hInst)) + "|" + std::to_string(type) + "|" +
                              (IS_INTRESOURCE(name) ? "#" + std::to_string(uintptr_t(name)) : std::string(name)) +
                              "|" + std::to_string(cx) + "x" + std::to_string(cy);
            // The map is allocated once and never deleted, so it stays usable during static
            // destruction.
            static auto* sharedIcons = new std::map<std::string, HICON>();
            if (fuLoad & LR_SHARED) {
                auto it = sharedIcons->find(key);
                // A cached handle is reused only while it still resolves to an icon.
                if (it != sharedIcons->end() && iconOf(it->second)) return it->second;
            }
            // The group resource's bytes are decoded by decodeIco as a complete .ico file.
            HRSRC res = FindResourceA(hInst, name, type == IMAGE_ICON ? RT_GROUP_ICON : RT_GROUP_CURSOR);
            HGLOBAL mem = res ? LoadResource(hInst, res) : nullptr;
            const void* bytes = mem ? LockResource(mem) : nullptr;
            DWORD size = res ? SizeofResource(hInst, res) : 0;
            Image img;
            if (!bytes || !decodeIco(static_cast<const uint8_t*>(bytes), size, cx, cy, img)) return nullptr;
            HICON icon = newIcon(std::move(img), type == IMAGE_ICON);
            // Marking the icon shared makes DestroyIcon leave it registered, which keeps the
            // cached handle valid.
            if (fuLoad & LR_SHARED) {
                iconOf(icon)->shared = true;
                (*sharedIcons)[key] = icon;
            }
            return icon;
        }
        // With LR_LOADFROMFILE the name is a path. File loads are never cached, even with
        // LR_SHARED.
        std::vector<uint8_t> bytes;
        if (!readHostFile(name, bytes)) return nullptr;
        Image img;
        if (!decodeIco(bytes.data(), bytes.size(), cx, cy, img)) return nullptr;
        return newIcon(std::move(img), type == IMAGE_ICON);
    }
    // Only bitmaps from files are handled. Resource bitmaps and any other type give null.
    if (type == IMAGE_BITMAP && (fuLoad & LR_LOADFROMFILE)) {
        std::vector<uint8_t> bytes;
        Image img;
        if (!readHostFile(name, bytes) || !decodeBmpFile(bytes.data(), bytes.size(), img)) return nullptr;
        // Only the given side is replaced. A 100x50 file with cx 200 and cy 0 becomes 200x50.
        if (cx > 0 || cy > 0) img = scaleImage(img, cx > 0 ? cx : img.w, cy > 0 ? cy : img.h);
        if (img.empty()) return nullptr;
        return bitmapFromImage(img, (fuLoad & LR_CREATEDIBSECTION) != 0);
    }
    return nullptr;
}

HICON CreateIconFromResourceEx(LPBYTE bits, DWORD size, BOOL fIcon, DWORD, int cx, int cy, UINT flags) {
    GDI_LOCK;
    if (!bits || size == 0) return nullptr;
    const uint8_t* p = bits;
    size_t n = size;
    int hotX = 0, hotY = 0;
    // A cursor image is preceded by two 16-bit hot spot coordinates, which are stripped before
    // decoding.
    if (!fIcon) {  // a cursor image starts with its hot spot
        if (n < 4) return nullptr;
        hotX = u16(p);
        hotY = u16(p + 2);
        p += 4;
        n -= 4;
    }
    Image img;
    if (!decodeIconImage(p, n, img)) return nullptr;
    // A zero size takes the system icon size under LR_DEFAULTSIZE, and otherwise the image's own
    // size.
    if (cx == 0) cx = (flags & LR_DEFAULTSIZE) ? systemIconSize() : img.w;
    if (cy == 0) cy = (flags & LR_DEFAULTSIZE) ? systemIconSize() : img.h;
    if (img.w != cx || img.h != cy) img = scaleImage(img, cx, cy);
    if (img.empty()) return nullptr;
    return newIcon(std::move(img), fIcon != 0, hotX, hotY);
}

HICON CreateIconFromResource(LPBYTE bits, DWORD size, BOOL fIcon, DWORD ver) {
    GDI_LOCK;
    return CreateIconFromResourceEx(bits, size, fIcon, ver, 0, 0, LR_DEFAULTSIZE);
}

int LookupIconIdFromDirectoryEx(LPBYTE p, BOOL, int cx, int cy, UINT flags) {
    GDI_LOCK;
    // The buffer's length is unknown, so the header and count*14 bytes of entries are read as
    // given. A bad header or a zero count yields 0.
    if (!p || u16(p) != 0 || (u16(p + 2) != 1 && u16(p + 2) != 2)) return 0;
    unsigned count = u16(p + 4);
    if (count == 0) return 0;
    if (cx == 0) cx = (flags & LR_DEFAULTSIZE) ? systemIconSize() : 0;
    if (cy == 0) cy = (flags & LR_DEFAULTSIZE) ? systemIconSize() : 0;
    const uint8_t* first = p + 6;
    // A size still zero falls back to the first entry's size, as in decodeIco.
    if (cx == 0) cx = first[0] ? first[0] : 256;
    if (cy == 0) cy = first[1] ? first[1] : 256;
    int best = 0;
    int64_t bestScore = INT64_MAX;
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t* e = p + 6 + size_t(i) * 14;  // resource directory entries end with a 16-bit id
        int64_t s = (score(e[0] ? e[0] : 256, e[1] ? e[1] : 256, u16(e + 6), cx, cy));
        // Strict comparison keeps the first of equally scored entries. The id is the 16-bit value
        // at offset 12 of the 14-byte entry.
        if (s < bestScore) {
            bestScore = s;
            best = u16(e + 12);
        }
    }
    return best;
}

int LookupIconIdFromDirectory(LPBYTE p, BOOL fIcon) { return LookupIconIdFromDirectoryEx(p, fIcon, 0, 0, LR_DEFAULTSIZE); }

HICON CreateIconIndirect(PICONINFO ii) {
    GDI_LOCK;
    if (!ii || !ii->hbmMask) return nullptr;
    Bitmap* mask = bitmapOf(ii->hbmMask);
    Bitmap* color = bitmapOf(ii->hbmColor);
    if (!mask) return nullptr;
    Image img;
    if (color) {
        // Syncs a bottom-up DIB's caller-visible bits into the surface before reading them.
        color->pull();
        img.w = color->surf.width;
        img.h = color->surf.height;
        img.px.resize(size_t(img.w) * img.h);
        // Alpha written into a 32-bit DIB section's bits counts; otherwise the mask decides.
        bool anyAlpha = false;
        for (uint32_t v : color->surf.pixels)
            if (v >> 24) anyAlpha = true;
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                uint32_t v = color->surf.at(x, y);
                bool transparent = x < mask->surf.width && y < mask->surf.height && mask->surf.at(x, y) != 0;
                img.px[size_t(y) * img.w + x] = anyAlpha ? v : ((v & 0xFFFFFF) | (transparent ? 0 : 0xFF000000u));
            }
    } else {
        // Monochrome icon: the mask bitmap holds the AND mask over the XOR image.
        img.w = mask->surf.width;
        // The top half of the mask holds the AND bits and the bottom half the XOR colours. With an
        // odd height the last row is unused, and heights below 2 give null.
        img.h = mask->surf.height / 2;
        if (img.h <= 0) return nullptr;
        img.px.resize(size_t(img.w) * img.h);
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                bool andBit = mask->surf.at(x, y) != 0;
                uint32_t xorPx = mask->surf.at(x, y + img.h) & 0xFFFFFF;
                // A set AND bit gives transparent black. Otherwise the XOR colour is made fully
                // opaque.
                img.px[size_t(y) * img.w + x] = andBit ? 0 : (0xFF000000u | xorPx);
            }
    }
    return newIcon(std::move(img), ii->fIcon != 0, int(ii->xHotspot), int(ii->yHotspot));
}

HICON CopyIcon(HICON h) {
    GDI_LOCK;
    Icon* ic = iconOf(h);
    if (!ic) return nullptr;
    // Deep-copies the image. The copy is never marked shared, so DestroyIcon frees it.
    return newIcon(ic->img, ic->isIcon, ic->hotX, ic->hotY);
}

HANDLE CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags) {
    GDI_LOCK;
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        Icon* ic = iconOf(static_cast<HICON>(h));
        if (!ic) return nullptr;
        if (cx == 0) cx = (flags & LR_DEFAULTSIZE) ? systemIconSize() : ic->img.w;
        if (cy == 0) cy = (flags & LR_DEFAULTSIZE) ? systemIconSize() : ic->img.h;
        Image scaled = scaleImage(ic->img, cx, cy);
        if (scaled.empty()) return nullptr;
        // The hot spot scales with the size: hotX 16 on a 32-wide icon copied at 48 wide becomes
        // 24. max(1, ...) avoids division by zero.
        HICON copy = newIcon(std::move(scaled), ic->isIcon, ic->hotX * cx / std::max(1, ic->img.w),
                             ic->hotY * cy / std::max(1, ic->img.h));
        // The original is destroyed only after the copy exists. A shared original survives,
        // because DestroyIcon ignores it.
        if (flags & LR_COPYDELETEORG) DestroyIcon(static_cast<HICON>(h));
        return copy;
    }
    if (type == IMAGE_BITMAP) {
        Bitmap* b = bitmapOf(static_cast<HBITMAP>(h));
        if (!b) return nullptr;
        b->pull();
        Image img;
        img.w = b->surf.width;
        img.h = b->surf.height;
        img.px.resize(b->surf.pixels.size());
        // Alpha is forced opaque for scaling, and bitmapFromImage strips it again.
        for (size_t i = 0; i < img.px.size(); ++i) img.px[i] = 0xFF000000u | b->surf.pixels[i];
        if (cx > 0 || cy > 0) img = scaleImage(img, cx > 0 ? cx : img.w, cy > 0 ? cy : img.h);
        if (img.empty()) return nullptr;
        HBITMAP copy = bitmapFromImage(img, (flags & LR_CREATEDIBSECTION) != 0);
        // The copy reports the source's depth, for example 1 for a monochrome source, though its
        // pixels were built as 32-bit.
        bitmapOf(copy)->bpp = b->bpp;
        if (flags & LR_COPYDELETEORG) DeleteObject(h);
        return copy;
    }
    return nullptr;
}

BOOL GetIconInfo(HICON h, PICONINFO ii) {
    GDI_LOCK;
    Icon* ic = iconOf(h);
    if (!ic || !ii) return FALSE;
    const Image& img = ic->img;
    ii->fIcon = ic->isIcon ? TRUE : FALSE;
    // For icons the centre is reported as the hot spot, not the stored hotX and hotY.
    ii->xHotspot = DWORD(ic->isIcon ? img.w / 2 : ic->hotX);
    ii->yHotspot = DWORD(ic->isIcon ? img.h / 2 : ic->hotY);
    // Two new bitmaps are made on every call, and their handles go to the caller.
    HBITMAP color = newBitmap(img.w, img.h, 32);
    HBITMAP mask = newBitmap(img.w, img.h, 1);
    Bitmap* cb = bitmapOf(color);
    Bitmap* mb = bitmapOf(mask);
    for (size_t i = 0; i < img.px.size(); ++i) {
        // Alpha is thresholded at 128. A transparent pixel becomes black in the colour bitmap and
        // white in the mask, the form in which CreateIconIndirect reads a non-zero mask as
        // transparent.
        bool opaque = (img.px[i] >> 24) >= 128;
        cb->surf.pixels[i] = opaque ? (img.px[i] & 0xFFFFFF) : 0;
        mb->surf.pixels[i] = opaque ? 0 : 0xFFFFFF;
    }
    ii->hbmColor = color;
    ii->hbmMask = mask;
    return TRUE;
}

BOOL DestroyIcon(HICON h) {
    std::lock_guard<std::recursive_mutex> g(lock());
    Icon* ic = iconOf(h);
    if (!ic) return FALSE;
    // A shared icon stays registered, so the LoadImageA cache keeps handing it out.
    if (ic->shared) return TRUE;  // shared icons belong to the system
    unregisterObject(ic);
    delete ic;
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON h, int cx, int cy, UINT, HBRUSH flicker, UINT flags) {
    GDI_LOCK;
    Icon* ic = iconOf(h);
    DC* dc = dcOf(hdc);
    if (!ic || !dc) return FALSE;
    if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? systemIconSize() : ic->img.w;
    if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? systemIconSize() : ic->img.h;
    // The flicker brush fills the destination in logical coordinates before any target is taken.
    if (flicker) {
        RECT r{x, y, x + cx, y + cy};
        FillRect(hdc, &r, flicker);
    }
    Target t;
    // A DC with nothing to draw into fails after the flicker fill has already been done.
    if (!target(dc, t)) return FALSE;
    const Image* img = &ic->img;
    Image scaled;
    if (img->w != cx || img->h != cy) {
        // A size beyond any image the layer makes is refused.
        scaled = scaleImage(*img, cx, cy);
        if (scaled.empty()) return FALSE;
        img = &scaled;
    }
    int sx = lim(int64_t(x) + t.dx), sy = lim(int64_t(y) + t.dy);
    // DI_MASK with DI_IMAGE, which is DI_NORMAL, alpha-blends each pixel. Image alone copies
    // opaquely, turning transparent pixels black. Mask alone paints black where alpha is at least
    // 128. With neither flag nothing is drawn, yet the call returns TRUE.
    bool useMask = flags & DI_MASK, useImage = flags & DI_IMAGE;
    for (int j = 0; j < img->h; ++j)
        for (int i = 0; i < img->w; ++i) {
            uint32_t c = img->px[size_t(j) * img->w + i];
            unsigned a = c >> 24;
            if (useMask && useImage) blendPixel(t, sx + i, sy + j, c & 0xFFFFFF, a);
            else if (useImage) putPixel(t, sx + i, sy + j, a ? (c & 0xFFFFFF) : 0);
            else if (useMask && a >= 128) putPixel(t, sx + i, sy + j, 0);
        }
    // Pushes the drawn pixels back to a bottom-up DIB's caller-visible bits.
    done(t);
    return TRUE;
}

// Zero sizes with DI_DEFAULTSIZE draw the icon at the system icon size.
BOOL DrawIcon(HDC hdc, int x, int y, HICON h) { return DrawIconEx(hdc, x, y, h, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE); }
