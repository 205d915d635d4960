/*
 * Builds picture files in memory, field by field. A Canvas holds 0xAARRGGBB pixels that can be
 * drawn on with clipping and read back with bounds checks. BmpFile, JpegFile and IconFile each
 * pull every pixel from a PixelFn and return the whole file as bytes, and a canvas can feed
 * IconFile through its at method. Put16 and Put32 append the little-endian header fields that the
 * BMP and icon writers share. The JPEG path gives libjpeg a heap-held state whose error handler
 * jumps back into encodeJpeg, so a library failure becomes a false return and then an exception.
 * WriteFile puts any of these byte vectors into a file.
 */
#include "picture_writer.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>

#include <jpeglib.h>

namespace picture {

Canvas::Canvas(int width, int height, uint32_t fill) : w_(width), h_(height) {
    if (width < 1 || height < 1) throw std::invalid_argument("canvas size under 1 pixel");
    // The product is taken in size_t so that a large width times height cannot overflow int before
    // the vector is sized.
    px_.assign(size_t(width) * size_t(height), fill);
}

uint32_t Canvas::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) throw std::out_of_range("pixel outside the canvas");
    return px_[size_t(y) * size_t(w_) + size_t(x)];
}

void Canvas::put(int x, int y, uint32_t c) {
    // A pixel outside the canvas is dropped without an error, unlike at, which throws.
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[size_t(y) * size_t(w_) + size_t(x)] = c;
}

void Canvas::fill(int x0, int y0, int x1, int y1, uint32_t c) {
    // Both corners are clamped to the canvas; for example fill(-5, 1, 1, 10) on a 4 x 3 canvas
    // covers x 0..1 and y 1..2. Corners given in reverse order fill nothing.
    for (int y = std::max(y0, 0); y <= std::min(y1, h_ - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, w_ - 1); ++x) px_[size_t(y) * size_t(w_) + size_t(x)] = c;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    // Only the low 16 bits of v are written, low byte first.
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    // The low half goes first, so 0x12345678 is written as 78 56 34 12.
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::vector<uint8_t> BmpFile(int width, int height, const PixelFn& px, const BmpLayout& layout) {
    const int bpp = layout.bitsPerPixel;
    if (width < 1 || height < 1) throw std::invalid_argument("BMP size under 1 pixel");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        throw std::invalid_argument("BMP depth other than 1, 4, 8, 24 or 32 bits");
    // Each row is padded to a multiple of 4 bytes; for example 115 pixels at 24 bits is 2760 bits,
    // and (2760 + 31) / 32 * 4 gives 348 bytes.
    const uint64_t stride = (uint64_t(width) * uint64_t(bpp) + 31) / 32 * 4;
    const uint64_t paletteSize = bpp <= 8 ? uint64_t(1) << bpp : 0;
    // The 14-byte file header and the 40-byte info header come first, then 4 bytes for each
    // palette entry; at 8 bits that is 14 + 40 + 1024 = 1078.
    const uint64_t offset = 14 + 40 + 4 * paletteSize;
    const uint64_t imageSize = stride * uint64_t(height);
    // The sizes are computed in 64 bits, so this check cannot overflow itself.
    if (offset + imageSize > std::numeric_limits<uint32_t>::max())
        throw std::invalid_argument("BMP file too large for its size field");

    std::vector<uint32_t> pal;
    // px is called exactly once per pixel; the second pass reads this cache instead of calling px
    // again.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = px(x, y);
            pixels[size_t(y) * size_t(width) + size_t(x)] = c;
            if (bpp <= 8 && std::find(pal.begin(), pal.end(), c) == pal.end()) {
                // The check fires only when a new colour arrives while the palette is already
                // full; repeated colours never count twice.
                if (pal.size() == paletteSize) throw std::invalid_argument("more colours than the BMP palette holds");
                pal.push_back(c);
            }
        }
    // Unused palette entries are filled with 0.
    pal.resize(size_t(paletteSize), 0);

    std::vector<uint8_t> b = {'B', 'M'};
    b.reserve(size_t(offset + imageSize));
    Put32(b, uint32_t(offset + imageSize));
    Put32(b, 0);
    Put32(b, uint32_t(offset));
    Put32(b, 40);
    Put32(b, uint32_t(width));
    // A top-down picture stores its height as the two's complement of the height, which readers
    // take as a negative number.
    Put32(b, layout.topDown ? uint32_t(-int64_t(height)) : uint32_t(height));
    Put16(b, 1);
    Put16(b, uint32_t(bpp));
    Put32(b, 0);  // no compression
    Put32(b, layout.recordImageSize ? uint32_t(imageSize) : 0);
    Put32(b, layout.pixelsPerMetre);
    Put32(b, layout.pixelsPerMetre);
    Put32(b, 0);
    Put32(b, 0);
    // Each entry 0x00RRGGBB is written low byte first, so the file gets the bytes B, G, R, 0.
    for (uint32_t c : pal) Put32(b, c);
    std::vector<uint8_t> row(static_cast<size_t>(stride));
    for (int r = 0; r < height; ++r) {
        const int y = layout.topDown ? r : height - 1 - r;
        // The row is cleared because the 1-bit and 4-bit cases OR their indices into bytes, and
        // because the padding bytes must be zero.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixels[size_t(y) * size_t(width) + size_t(x)];
            const size_t idx = bpp <= 8 ? size_t(std::find(pal.begin(), pal.end(), c) - pal.begin()) : 0;
            switch (bpp) {
            // The leftmost pixel takes the high bit; for example x = 9 goes to byte 1, shifted
            // left by 6.
            case 1: row[size_t(x) / 8] |= uint8_t(idx << (7 - x % 8)); break;
            case 4: row[size_t(x) / 2] |= uint8_t(idx << (x % 2 ? 0 : 4)); break;
            case 8: row[size_t(x)] = uint8_t(idx); break;
            default:
                // The bytes are stored low first, giving B, G, R, plus the top byte at 32 bits.
                for (int k = 0; k < bpp / 8; ++k) row[size_t(x) * size_t(bpp / 8) + size_t(k)] = uint8_t(c >> (8 * k));
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

namespace {

// One encoding's inputs and libjpeg state, kept on the heap so that nothing the error return reads
// lives in the frame that setjmp saved. libjpeg's own error handler ends the process; this one
// returns to the encoding call instead.
struct JpegState {
    int width = 0, height = 0, quality = 0;
    const PixelFn* px = nullptr;
    std::vector<uint8_t> row;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    std::jmp_buf back{};
    // This flag is set only once jpeg_create_compress has run, so the destructor never destroys an
    // object that was never created.
    bool created = false;
    // jpeg_mem_dest allocates this buffer with malloc, which is why the destructor releases it
    // with std::free.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    ~JpegState() {
        if (created) jpeg_destroy_compress(&c);
        std::free(out);
    }
};

// This handler takes the place of error_exit. It must not return, so it jumps to the jmp_buf of
// the state that it finds through client_data.
[[noreturn]] void jpegFail(j_common_ptr c) { std::longjmp(static_cast<JpegState*>(c->client_data)->back, 1); }

// Warnings and trace messages are dropped rather than printed.
void jpegQuiet(j_common_ptr, int) {}

// False when libjpeg reports an error; the state's destructor frees what it made.
bool encodeJpeg(JpegState* st) {
    jpeg_compress_struct* c = &st->c;
    // The error manager and client_data are set before jpeg_create_compress, because creation can
    // itself report an error.
    c->err = jpeg_std_error(&st->err);
    st->err.error_exit = jpegFail;
    st->err.emit_message = jpegQuiet;
    c->client_data = st;
    // setjmp returns 0 on the first pass; it returns nonzero only when jpegFail jumps back here
    // after an error.
    if (setjmp(st->back)) return false;
    jpeg_create_compress(&st->c);
    st->created = true;
    jpeg_mem_dest(&st->c, &st->out, &st->size);
    st->c.image_width = JDIMENSION(st->width);
    st->c.image_height = JDIMENSION(st->height);
    st->c.input_components = 3;
    st->c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&st->c);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&st->c, st->quality, TRUE);
    jpeg_start_compress(&st->c, TRUE);
    while (st->c.next_scanline < st->c.image_height) {
        const int y = int(st->c.next_scanline);
        for (int x = 0; x < st->width; ++x) {
            const uint32_t p = (*st->px)(x, y);
            // The 0x00RRGGBB value is split into R, G and B; its top byte is ignored.
            st->row[size_t(x) * 3] = uint8_t(p >> 16);
            st->row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
            st->row[size_t(x) * 3 + 2] = uint8_t(p);
        }
        JSAMPROW rp = st->row.data();
        jpeg_write_scanlines(&st->c, &rp, 1);
    }
    // This call flushes the last data into out and size.
    jpeg_finish_compress(&st->c);
    return true;
}

}  // namespace

std::vector<uint8_t> JpegFile(int width, int height, const PixelFn& px, int quality) {
    if (width < 1 || height < 1 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
        throw std::invalid_argument("JPEG size outside 1..65500 pixels");
    const auto st = std::make_unique<JpegState>();
    st->width = width;
    st->height = height;
    // A quality outside the range becomes the nearest end, so 0 becomes 1 and 250 becomes 100.
    st->quality = std::clamp(quality, 1, 100);
    st->px = &px;
    st->row.assign(size_t(width) * 3, 0);
    if (!encodeJpeg(st.get())) throw std::runtime_error("JPEG encoder failed");
    // The bytes are copied out before st goes out of scope and frees the libjpeg buffer.
    return std::vector<uint8_t>(st->out, st->out + st->size);
}

std::vector<uint8_t> IconFile(int size, const PixelFn& argb) {
    if (size < 1 || size > 256) throw std::invalid_argument("icon size outside 1..256 pixels");
    const uint32_t n = uint32_t(size);
    const uint32_t maskRow = (n + 31) / 32 * 4;  // AND mask rows are padded to 32 bits
    // For example, n = 33 gives a mask row of (33 + 31) / 32 * 4 = 8 bytes, so the image is 40 +
    // 4356 + 264 = 4660 bytes.
    const uint32_t imageBytes = 40 + n * n * 4 + maskRow * n;
    std::vector<uint8_t> out;
    out.reserve(6 + 16 + imageBytes);
    Put16(out, 0), Put16(out, 1), Put16(out, 1);  // an icon file with one image
    out.push_back(uint8_t(n)), out.push_back(uint8_t(n));  // 256 is written as 0
    // The colour count and the reserved byte are both 0.
    out.push_back(0), out.push_back(0);
    // The directory entry holds the planes, the bit depth, the image size and the image offset; 6
    // + 16 is the file header plus the single entry.
    Put16(out, 1), Put16(out, 32), Put32(out, imageBytes), Put32(out, 6 + 16);
    // The info header's height is n * 2 because it covers both the colour image and the AND mask.
    Put32(out, 40), Put32(out, n), Put32(out, n * 2), Put16(out, 1), Put16(out, 32);
    for (int i = 0; i < 6; ++i) Put32(out, 0);
    // The pixels are cached because they are read twice, once for the colours and once for the
    // mask.
    std::vector<uint32_t> px(size_t(n) * n);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) px[size_t(y) * n + size_t(x)] = argb(x, y);
    for (int y = size - 1; y >= 0; --y)  // bottom row first
        for (int x = 0; x < size; ++x) Put32(out, px[size_t(y) * n + size_t(x)]);
    std::vector<uint8_t> mask(maskRow);
    for (int y = size - 1; y >= 0; --y) {
        std::fill(mask.begin(), mask.end(), 0);
        for (int x = 0; x < size; ++x)
            if ((px[size_t(y) * n + size_t(x)] >> 24) == 0) mask[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), mask.begin(), mask.end());
    }
    return out;
}

std::vector<uint8_t> IconFile(const Canvas& square) {
    if (square.width() != square.height()) throw std::invalid_argument("icon canvas not square");
    // The square check comes first, so at is only ever asked for pixels that exist.
    return IconFile(square.width(), [&square](int x, int y) { return square.at(x, y); });
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The mode "wb" truncates an existing file, so a shorter content replaces a longer one whole.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is always called, even after a short write, and its result is checked because
    // buffered bytes are written only at flush.
    return std::fclose(f) == 0 && written;
}

}  // namespace picture
