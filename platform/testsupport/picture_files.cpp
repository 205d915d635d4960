#include "picture_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace testpics {

namespace {
void put16(std::vector<uint8_t>& b, unsigned v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
}  // namespace

std::vector<uint8_t> JpegFile(int w, int h, const PixelFn& px) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = px(x, y);
            row[size_t(x) * 3] = uint8_t(p >> 16);
            row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(p);
        }
        JSAMPROW rp = row.data();
        jpeg_write_scanlines(&c, &rp, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> b(out, out + size);
    free(out);
    return b;
}

std::vector<uint8_t> BmpFile(int w, int h, int bpp, bool topDown, const PixelFn& px) {
    std::vector<uint32_t> pal;
    if (bpp <= 8) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (std::find(pal.begin(), pal.end(), px(x, y)) == pal.end()) pal.push_back(px(x, y));
        pal.resize(size_t(1) << bpp, 0);
    }
    const size_t stride = size_t((w * bpp + 31) / 32) * 4;
    const uint32_t off = uint32_t(14 + 40 + 4 * pal.size());
    std::vector<uint8_t> b = {'B', 'M'};
    put32(b, uint32_t(off + stride * size_t(h)));
    put32(b, 0);
    put32(b, off);
    put32(b, 40);
    put32(b, uint32_t(w));
    put32(b, uint32_t(topDown ? -h : h));
    put16(b, 1);
    put16(b, unsigned(bpp));
    for (int i = 0; i < 6; ++i) put32(b, 0);
    for (uint32_t c : pal) put32(b, c);
    for (int r = 0; r < h; ++r) {
        const int y = topDown ? r : h - 1 - r;
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < w; ++x) {
            const uint32_t c = px(x, y);
            const size_t idx = bpp <= 8 ? size_t(std::find(pal.begin(), pal.end(), c) - pal.begin()) : 0;
            switch (bpp) {
            case 1: row[size_t(x) / 8] |= uint8_t(idx << (7 - x % 8)); break;
            case 4: row[size_t(x) / 2] |= uint8_t(idx << (x % 2 ? 0 : 4)); break;
            case 8: row[size_t(x)] = uint8_t(idx); break;
            default:
                for (int k = 0; k < bpp / 8; ++k) row[size_t(x) * size_t(bpp / 8) + size_t(k)] = uint8_t(c >> (8 * k));
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

}  // namespace testpics
