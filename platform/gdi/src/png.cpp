// PNG: icon entries (decoding) and surfaces written to files for visual checks.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include "gdi_internal.h"

namespace gdi {

namespace {

// Holds the input with its read position, the output image and libpng's row buffers; decodePng
// owns it, so its vectors are freed by that frame after decodeInner returns.
struct PngRead {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    Image* out = nullptr;
    std::vector<uint8_t> rgba;
    std::vector<png_bytep> rows;
};

// libpng calls this for every chunk of input; a request past the end goes to png_error, which
// jumps back to the setjmp in decodeInner. pos never passes size, so the subtraction cannot wrap.
void readFn(png_structp png, png_bytep dst, png_size_t len) {
    auto* st = static_cast<PngRead*>(png_get_io_ptr(png));
    if (st->size - st->pos < len) png_error(png, "truncated");
    std::memcpy(dst, st->data + st->pos, len);
    st->pos += len;
}

// Warnings are dropped; only errors stop a decode.
void quietWarning(png_structp, png_const_charp) {}

// Everything libpng touches lives in *st, so a longjmp from an error leaves nothing half-destroyed.
bool decodeInner(PngRead* st) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Every png_error, including those raised here and in readFn, comes back to this point; the
    // read structures are destroyed and the decode fails.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Width and height are each capped before any pixel memory is allocated.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_read_fn(png, st, readFn);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    // Zero sizes and a total pixel count over the limit are refused before the buffers are sized.
    if (w == 0 || h == 0 || int64_t(w) * h > kMaxImagePixels) png_error(png, "too large");
    // Together with the next transforms, every input becomes 8-bit RGBA: palettes and grey become
    // RGB, low bit depths rise to 8, 16 bits drop to 8, tRNS becomes alpha, and a filler of 0xFF
    // supplies alpha where none exists.
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Lets png_read_image undo interlacing, so the rows come out complete.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After the transforms each row must be exactly 4 bytes per pixel, or the buffers below would
    // not match.
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected layout");
    st->rgba.resize(size_t(w) * h * 4);
    st->rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) st->rows[y] = st->rgba.data() + size_t(y) * w * 4;
    png_read_image(png, st->rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    st->out->w = int(w);
    st->out->h = int(h);
    st->out->px.resize(size_t(w) * h);
    for (size_t i = 0; i < st->out->px.size(); ++i) {
        const uint8_t* q = &st->rgba[i * 4];
        // RGBA bytes are packed as 0xAARRGGBB. Example: bytes 10, 20, 30, 255 give 0xFF0A141E.
        st->out->px[i] = (uint32_t(q[3]) << 24) | (uint32_t(q[0]) << 16) | (uint32_t(q[1]) << 8) | q[2];
    }
    return true;
}

// The open file and one RGB row reused for every line.
struct PngWrite {
    FILE* f = nullptr;
    std::vector<uint8_t> row;
};

bool writeInner(PngWrite* st, const Surface& s) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, st->f);
    // Output is 8-bit RGB with no alpha.
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, 3780, 3780, PNG_RESOLUTION_METER);  // 96 DPI
    png_write_info(png, info);
    st->row.resize(size_t(s.width) * 3);
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            // The top byte of each surface pixel is dropped; the other three bytes are written as
            // R, G, B.
            uint32_t p = s.pixels[size_t(y) * s.width + x];
            st->row[size_t(x) * 3] = uint8_t(p >> 16);
            st->row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
            st->row[size_t(x) * 3 + 2] = uint8_t(p);
        }
        png_write_row(png, st->row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// The 8-byte signature is checked first, so data that is not PNG fails without libpng being set
// up.
bool decodePng(const uint8_t* p, size_t n, Image& out) {
    if (!p || n < 8 || png_sig_cmp(p, 0, 8) != 0) return false;
    PngRead st;
    st.data = p;
    st.size = n;
    st.out = &out;
    return decodeInner(&st);
}

// Any failure, including one from fclose, deletes the partly written file.
bool SavePng(const Surface& s, const std::string& host_path) {
    if (s.width <= 0 || s.height <= 0 || s.pixels.size() < size_t(s.width) * size_t(s.height)) return false;
    PngWrite st;
    st.f = std::fopen(host_path.c_str(), "wb");
    if (!st.f) return false;
    bool ok = writeInner(&st, s);
    if (std::fclose(st.f) != 0) ok = false;
    if (!ok) std::remove(host_path.c_str());
    return ok;
}

// Decodes the file and composites each pixel over white, because surfaces carry no alpha.
bool LoadPng(const std::string& host_path, Surface& out) {
    std::ifstream in(host_path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Image img;
    if (!decodePng(bytes.data(), bytes.size(), img)) return false;
    out.resize(img.w, img.h);
    for (size_t i = 0; i < img.px.size(); ++i) {
        uint32_t c = img.px[i];
        unsigned a = c >> 24;
        // Channel c with alpha a becomes (c*a + 255*(255 - a) + 127) / 255, rounded. Example: c 0,
        // a 128 gives (0 + 32385 + 127) / 255 = 127.
        auto ch = [&](int shift) { return ((((c >> shift) & 0xFF) * a + 255 * (255 - a) + 127) / 255) << shift; };
        out.pixels[i] = ch(16) | ch(8) | ch(0);
    }
    return true;
}

}  // namespace gdi
