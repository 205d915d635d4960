// Device-independent bitmaps: the DIB format of BMP files and icon images.
#include <algorithm>
#include <cstring>
#include "gdi_internal.h"

namespace gdi {

namespace {
// DIB fields are stored low byte first, so these reads give the same result whatever the host byte
// order.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// Value of one colour channel from a bit-field mask, scaled to 0..255.
unsigned channel(uint32_t v, uint32_t mask) {
    // A zero mask means the channel is absent. Returning here also keeps the shift loop below from
    // running forever, since that loop looks for the mask's lowest set bit.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    // m is the mask moved down to bit 0, which is the largest value the field can hold. For
    // example, mask 0x03E0 gives shift 5 and m = 31, so a field value of 16 maps to (16*255 + 15)
    // / 31 = 132.
    uint32_t m = mask >> shift;
    uint32_t x = (v & mask) >> shift;
    // Adding m/2 before the division rounds to the nearest value, so the field's maximum maps
    // exactly to 255.
    return m ? unsigned((uint64_t(x) * 255 + m / 2) / m) : 0;
}
}  // namespace

// Builds 0xAARRGGBB pixels from a header, optional masks, a colour table and padded rows. It
// returns false on any malformed or oversized input, and out is written only after all checks
// pass. bitsOverride lets the rows live apart from the header, as with a BMP file's bits offset or
// a caller's buffer; bitsSize then bounds them. When iconImage is set, the header height covers
// the colour rows plus the AND mask rows, and transparency comes from alpha or from that mask.
bool decodeDib(const uint8_t* p, size_t n, bool iconImage, Image& out, const uint8_t* bitsOverride, size_t bitsSize) {
    // Twelve bytes is the smallest header this function accepts, enough to read the size field and
    // the core fields.
    if (!p || n < 12) return false;
    uint32_t hs = u32(p);
    int64_t w, h;
    unsigned bpp;
    uint32_t compression = BI_RGB, clrUsed = 0;
    size_t palEntry;
    // The core header has 16-bit dimensions and no compression or colour count fields. Its colour
    // table entries are three bytes each instead of four.
    if (hs == 12) {  // OS/2 core header
        w = u16(p + 4);
        h = int16_t(u16(p + 6));
        bpp = u16(p + 10);
        palEntry = 3;
    } else if (hs >= 40 && hs <= n) {
        // Width and height are signed 32-bit values here; a negative height marks rows stored top
        // row first.
        w = int32_t(u32(p + 4));
        h = int32_t(u32(p + 8));
        bpp = u16(p + 14);
        compression = u32(p + 16);
        clrUsed = u32(p + 32);
        palEntry = 4;
    } else {
        return false;
    }
    if (hs > n) return false;
    // For example, a 32 x 32 icon image stores a height of 64.
    if (iconImage) h /= 2;  // colour rows, then the AND mask rows
    bool bottomUp = h > 0;
    // Icon images must be bottom-up; a top-down icon is rejected.
    if (h < 0) {
        if (iconImage) return false;
        h = -h;
    }
    // The side and pixel limits bound the allocation below. Because w and h are 64-bit, the
    // product w * h cannot overflow at this point.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || w * h > kMaxImagePixels) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    uint32_t masks[4] = {0, 0, 0, 0};
    size_t pos = hs;
    // Masks come from the header when it is at least 52 bytes long; otherwise they are 12 bytes
    // that follow a shorter header and come before the colour table.
    if (compression == BI_BITFIELDS) {
        if (bpp != 16 && bpp != 32) return false;
        if (hs >= 52) {
            for (int i = 0; i < 3; ++i) masks[i] = u32(p + 40 + 4 * i);
        } else {
            if (pos + 12 > n) return false;
            for (int i = 0; i < 3; ++i) masks[i] = u32(p + pos + 4 * i);
            pos += 12;
        }
    } else if (compression != BI_RGB) {
        return false;  // run-length encoded BMP files are not read
    } else if (bpp == 16) {
        // Uncompressed 16-bit pixels use five bits each for red, green and blue.
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    std::vector<uint32_t> pal;
    if (bpp <= 8) {
        // A clrUsed of 0 means a full table of 2^bpp entries. A declared count above 2^bpp but at
        // most 256 is accepted: the extra entries are skipped, but they still advance pos.
        size_t count = clrUsed ? clrUsed : (size_t(1) << bpp);
        if (count > 256) return false;
        if (pos + count * palEntry > n) return false;
        // The palette always has 2^bpp entries, so any index taken from the pixel data is in
        // range. Entries the file does not give stay opaque black.
        pal.resize(size_t(1) << bpp, 0xFF000000u);
        for (size_t i = 0; i < count && i < pal.size(); ++i) {
            const uint8_t* e = p + pos + i * palEntry;
            pal[i] = 0xFF000000u | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
        }
        pos += count * palEntry;
    }
    const uint8_t* bits = p + pos;
    // This cannot underflow, because every advance of pos above was checked against n.
    size_t avail = n - pos;
    if (bitsOverride) {
        bits = bitsOverride;
        avail = bitsSize;
    }
    // Rows are padded to whole 32-bit words. For example, w = 3 at 24 bpp gives (72 + 31) / 32 = 3
    // words, a stride of 12 bytes.
    size_t stride = size_t((w * bpp + 31) / 32) * 4;
    // Dividing avoids the overflow that stride * h could reach when checking that all h rows fit.
    if (avail / stride < size_t(h)) return false;
    out.w = int(w);
    out.h = int(h);
    out.px.assign(size_t(w) * size_t(h), 0);
    bool anyAlpha = false;
    for (int64_t r = 0; r < h; ++r) {
        const uint8_t* row = bits + size_t(r) * stride;
        // In a bottom-up DIB the first stored row is the bottom image row.
        uint32_t* dst = &out.px[size_t(bottomUp ? h - 1 - r : r) * size_t(w)];
        for (int64_t x = 0; x < w; ++x) {
            uint32_t c;
            switch (bpp) {
            // In 1-bit rows the most significant bit is the leftmost pixel; in 4-bit rows the high
            // nibble is.
            case 1: c = pal[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: c = pal[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
            case 8: c = pal[row[x]]; break;
            case 16: {
                uint32_t v = u16(row + 2 * x);
                c = 0xFF000000u | (channel(v, masks[0]) << 16) | (channel(v, masks[1]) << 8) | channel(v, masks[2]);
                break;
            }
            // 24-bit pixels are stored blue, green, red.
            case 24: c = 0xFF000000u | (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x]; break;
            default: {
                // anyAlpha records whether any 32-bit pixel has a nonzero top byte; the icon path
                // uses it to choose between alpha and the AND mask.
                uint32_t v = u32(row + 4 * x);
                if (compression == BI_BITFIELDS)
                    c = (v & 0xFF000000u) | (channel(v, masks[0]) << 16) | (channel(v, masks[1]) << 8) | channel(v, masks[2]);
                else
                    c = v;
                if (c >> 24) anyAlpha = true;
                break;
            }
            }
            dst[x] = c;
        }
    }
    if (!iconImage) {
        for (uint32_t& c : out.px) c |= 0xFF000000u;  // the fourth byte of a BMP pixel is not alpha
        return true;
    }
    // Icons: a 32-bit image with alpha keeps it; otherwise the AND mask (1 = transparent) decides.
    if (bpp == 32 && anyAlpha) return true;
    for (uint32_t& c : out.px) c |= 0xFF000000u;
    // The AND mask is one bit per pixel, with rows padded to 4 bytes, stored right after the h
    // colour rows.
    size_t mstride = size_t((w + 31) / 32) * 4;
    size_t maskPos = size_t(h) * stride;
    // The pixels were already made opaque above, so a missing or short mask leaves the whole image
    // opaque.
    if (avail < maskPos || (avail - maskPos) / mstride < size_t(h)) return true;  // no mask: opaque
    const uint8_t* mask = bits + maskPos;
    for (int64_t r = 0; r < h; ++r) {
        const uint8_t* row = mask + size_t(r) * mstride;
        // Mask rows are always bottom-up, because top-down icons were rejected earlier.
        uint32_t* dst = &out.px[size_t(h - 1 - r) * size_t(w)];
        for (int64_t x = 0; x < w; ++x)
            if ((row[x >> 3] >> (7 - (x & 7))) & 1) dst[x] &= 0x00FFFFFFu;
    }
    return true;
}

// A BMP file is a 14-byte file header, starting with "BM" and holding the pixel offset at byte 10,
// followed by the DIB.
bool decodeBmpFile(const uint8_t* p, size_t n, Image& out) {
    if (!p || n < 14 + 12 || p[0] != 'B' || p[1] != 'M') return false;
    uint32_t off = u32(p + 10);
    const uint8_t* dib = p + 14;
    size_t dn = n - 14;
    // When the offset points inside the file, the rows are read from there. Otherwise they are
    // taken to follow the colour table directly.
    if (off >= 14 && off < n) return decodeDib(dib, dn, false, out, p + off, n - off);
    return decodeDib(dib, dn, false, out);
}

}  // namespace gdi

// ---- DIBs drawn onto a DC and read back from a bitmap ----
namespace gdi {
namespace {

// Bytes of the header, masks and colour table of a BITMAPINFO.
size_t infoSize(const BITMAPINFOHEADER& h) {
    // For example, an 8-bit header of 40 bytes with clrUsed 0 gives 40 + 256 * 4 = 1064 bytes.
    size_t n = h.biSize;
    if (h.biCompression == BI_BITFIELDS && h.biSize == 40) n += 12;
    if (h.biBitCount <= 8) n += size_t(h.biClrUsed ? std::min<DWORD>(h.biClrUsed, 256) : (1u << h.biBitCount)) * 4;
    return n;
}

// The DIB's rows [0, lines) as an image (top row first, as the DIB is displayed).
bool dibImage(const BITMAPINFO* bmi, const void* bits, int lines, Image& out) {
    if (!bmi || !bits || lines <= 0 || bmi->bmiHeader.biSize < 40) return false;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    if (h.biWidth <= 0 || h.biWidth > kMaxImageSide || h.biBitCount == 0 || h.biBitCount > 32) return false;
    // This is the same padded-row formula that decodeDib uses.
    size_t stride = size_t((int64_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    size_t n = infoSize(h);
    // The header is copied so its height can be rewritten without changing the caller's
    // BITMAPINFO.
    std::vector<uint8_t> head(reinterpret_cast<const uint8_t*>(bmi), reinterpret_cast<const uint8_t*>(bmi) + n);
    // Offset 8 is biHeight. Setting it to the band's line count, with the original sign, makes
    // decodeDib read exactly lines rows in the DIB's own orientation.
    int32_t band = h.biHeight < 0 ? -lines : lines;
    std::memcpy(&head[8], &band, 4);
    return decodeDib(head.data(), head.size(), false, out, static_cast<const uint8_t*>(bits), stride * size_t(lines));
}

}  // namespace
}  // namespace gdi

using namespace gdi;

// Decodes only the supplied scan lines and copies the part of the w x h source rectangle that
// falls inside them. Alpha is dropped. The return value is the number of lines given.
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT cLines, const void* bits, const BITMAPINFO* bmi, UINT) {
    GDI_LOCK;
    DC* dc = dcOf(hdc);
    if (!dc || !bmi || !bits || cLines == 0) return 0;
    int H = bmi->bmiHeader.biHeight < 0 ? -bmi->bmiHeader.biHeight : bmi->bmiHeader.biHeight;
    bool bottomUp = bmi->bmiHeader.biHeight > 0;
    // The supplied lines must lie within the DIB's height; otherwise nothing is drawn.
    if (H <= 0 || int64_t(startScan) + cLines > H) return 0;
    Image band;
    if (!dibImage(bmi, bits, int(cLines), band)) return 0;
    Target t;
    if (!target(dc, t)) return 0;
    // Rows of the whole DIB, top first: a bottom-up DIB counts its source y and scan lines from the bottom.
    int srcTop = bottomUp ? H - ySrc - int(h) : ySrc;
    // For example, a bottom-up DIB with H = 100, startScan 10 and cLines 20 covers top-first rows
    // 70..89, so bandTop is 70. With ySrc 0 and h 30, srcTop is also 70, so row j maps to band row
    // j.
    int bandTop = bottomUp ? H - int(startScan + cLines) : int(startScan);
    for (int j = 0; j < int(h); ++j) {
        int r = srcTop + j - bandTop;
        // Source rows outside the supplied band leave the destination unchanged.
        if (r < 0 || r >= band.h) continue;
        for (int i = 0; i < int(w); ++i) {
            int x = xSrc + i;
            if (x < 0 || x >= band.w) continue;
            // The offset is added in 64 bits before lim, so large coordinates cannot overflow an
            // int.
            putPixel(t, lim(int64_t(xDest) + i + t.dx), lim(int64_t(yDest) + j + t.dy), band.px[size_t(r) * band.w + x] & 0xFFFFFF);
        }
    }
    done(t);
    return int(cLines);
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* bmi, UINT, DWORD rop) {
    GDI_LOCK;
    DC* dc = dcOf(hdc);
    // Only SRCCOPY is drawn; any other raster operation returns 0 without drawing.
    if (!dc || !bmi || !bits || rop != SRCCOPY || wSrc == 0 || hSrc == 0) return 0;
    int H = bmi->bmiHeader.biHeight < 0 ? -bmi->bmiHeader.biHeight : bmi->bmiHeader.biHeight;
    Image img;
    if (H <= 0 || !dibImage(bmi, bits, H, img)) return 0;
    Target t;
    if (!target(dc, t)) return 0;
    // ySrc counts from the bottom in a bottom-up DIB. For example, H = 100, ySrc 10 and hSrc 20
    // give a top-first row of 70.
    double top = bmi->bmiHeader.biHeight > 0 ? double(H - ySrc - hSrc) : double(ySrc);
    // Alpha is ignored, and the HALFTONE stretch mode selects bilinear sampling.
    drawImage(t, img, lim(int64_t(xDest) + t.dx), lim(int64_t(yDest) + t.dy), lim(wDest), lim(hDest), xSrc, top, wSrc, hSrc,
              dc->st.stretchMode == HALFTONE, false);
    done(t);
    return H;
}

int GetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, LPVOID bits, BITMAPINFO* bmi, UINT) {
    GDI_LOCK;
    Bitmap* b = bitmapOf(hbm);
    if (!b || !bmi || bmi->bmiHeader.biSize < 40) return 0;
    BITMAPINFOHEADER& h = bmi->bmiHeader;
    int W = b->surf.width, H = b->surf.height;
    // A null bits pointer asks only for a description: a positive (bottom-up) height, 32 bits per
    // pixel unless a depth was given, and the padded image size.
    if (!bits) {  // describe the bitmap
        h.biWidth = W;
        h.biHeight = H;
        h.biPlanes = 1;
        if (h.biBitCount == 0) h.biBitCount = 32;
        h.biCompression = BI_RGB;
        // For example, W = 10 at 24 bpp gives (240 + 31) / 32 = 8 words, a stride of 32 bytes,
        // which is then multiplied by H.
        h.biSizeImage = DWORD(size_t((W * h.biBitCount + 31) / 32) * 4 * H);
        return H;
    }
    // Rows are written only at 24 or 32 bpp, for the bitmap's exact width and its height with
    // either sign.
    if ((h.biBitCount != 32 && h.biBitCount != 24) || h.biWidth != W || (h.biHeight != H && h.biHeight != -H))
        return 0;
    if (start >= UINT(H)) return 0;
    // cLines is cut to the rows that remain after start.
    cLines = std::min<UINT>(cLines, UINT(H) - start);
    b->pull();
    bool bottomUp = h.biHeight > 0;
    size_t stride = size_t((W * h.biBitCount + 31) / 32) * 4;
    auto* out = static_cast<uint8_t*>(bits);
    for (UINT k = 0; k < cLines; ++k) {
        UINT scan = start + k;
        // In a bottom-up request, scan 0 is the bitmap's bottom row.
        int y = bottomUp ? H - 1 - int(scan) : int(scan);
        uint8_t* row = out + size_t(k) * stride;
        for (int x = 0; x < W; ++x) {
            uint32_t p = b->surf.at(x, y);
            if (h.biBitCount == 32) {
                std::memcpy(row + size_t(x) * 4, &p, 4);
                // The fourth byte of each 32-bit pixel is written as 0.
                row[size_t(x) * 4 + 3] = 0;
            } else {
                // 24-bit rows are written blue, green, red.
                row[size_t(x) * 3] = uint8_t(p);
                row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
                row[size_t(x) * 3 + 2] = uint8_t(p >> 16);
            }
        }
    }
    return int(cLines);
}
