// The picture-file writer: icons and BMPs read back by the window system's own decoders, JPEGs by
// libjpeg, the BMP header's layout fields, the refusals, and the file writer's failures.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "gdi_surface.h"
#include "picture_writer.h"
#include "scoped_root.h"
#include "wingdi.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The at calls throw on a short buffer, so a truncated file fails the test instead of reading past
// its end.
uint32_t le16(const Bytes& b, size_t at) { return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8; }
uint32_t le32(const Bytes& b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

// Opaque colours that differ from pixel to pixel, with a scattered set of transparent ones.
bool clearAt(int x, int y) { return (x * 3 + y * 5) % 7 == 0; }
uint32_t iconPixel(int x, int y) {
    // Opaque pixels get alpha 0xFF and clear ones are entirely 0; for example (1, 0) gives
    // 0xFF250040.
    return clearAt(x, y) ? 0u : 0xFF000000u | uint32_t(x * 37 % 256) << 16 | uint32_t(y * 59 % 256) << 8 | 0x40u;
}

TEST(IconFile, DecodesAtEverySizeWithTheMaskFromTheTransparentPixels) {
    // 1 and 33 pad the mask rows (4 and 8 bytes a row); 256 is written as 0 in the directory.
    for (int n : {1, 16, 32, 33, 48, 256}) {
        SCOPED_TRACE(n);
        const Bytes ico = picture::IconFile(n, iconPixel);
        HICON icon = gdi::IconFromIcoBytes(ico.data(), ico.size(), n, n);
        ASSERT_NE(icon, nullptr);
        int cx = 0, cy = 0;
        ASSERT_TRUE(gdi::IconSize(icon, &cx, &cy));
        EXPECT_EQ(cx, n);
        EXPECT_EQ(cy, n);
        // The surface starts as magenta, so every pixel the icon leaves transparent reads back as
        // 0xFF00FF.
        gdi::Surface s(n, n, 0xFF00FF);
        HDC dc = gdi::CreateSurfaceDC(&s, POINT{0, 0}, RECT{0, 0, n, n});
        EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, n, n, 0, nullptr, DI_NORMAL));
        gdi::DestroySurfaceDC(dc);
        DestroyIcon(icon);
        // The AND mask, which readers without alpha go by: bottom row first, rows padded to 32 bits.
        const size_t maskAt = 6 + 16 + 40 + size_t(n) * size_t(n) * 4, maskRow = size_t((n + 31) / 32) * 4;
        ASSERT_EQ(ico.size(), maskAt + maskRow * size_t(n));
        int wrong = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // A transparent pixel should show the background, and an opaque one its colour
                // without alpha.
                const uint32_t want = clearAt(x, y) ? 0xFF00FFu : iconPixel(x, y) & 0xFFFFFF;
                // Image row y is mask row n - 1 - y, because the mask is stored with the bottom
                // row first.
                const bool masked = ico[maskAt + size_t(n - 1 - y) * maskRow + size_t(x) / 8] & (0x80 >> (x % 8));
                if (s.at(x, y) != want || masked != clearAt(x, y)) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        // The bytes after those holding pixel bits must be zero; for n = 33 the pixel bits fill
        // bytes 0..4, so bytes 5..7 are checked.
        for (size_t pad = size_t(n + 7) / 8; pad < maskRow; ++pad) EXPECT_EQ(ico[maskAt + pad], 0) << pad;
    }
}

TEST(IconFile, OfACanvasAndRefusals) {
    picture::Canvas square(20, 20, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) square.put(x, y, iconPixel(x, y));
    // The canvas overload must give the same bytes as the pixel function it was filled from.
    EXPECT_EQ(picture::IconFile(square), picture::IconFile(20, iconPixel));
    // Sizes the directory cannot hold, and a canvas that is not square.
    for (int n : {0, -32, 257, 1024}) EXPECT_THROW(picture::IconFile(n, iconPixel), std::invalid_argument) << n;
    EXPECT_THROW(picture::IconFile(picture::Canvas(20, 21, 0)), std::invalid_argument);
}

TEST(BmpFile, HeaderFieldsFollowTheLayout) {
    struct Case {
        int w, h;
        picture::BmpLayout layout;
        uint32_t palette, stride;
    };
    // palette is 2 to the power of the depth for depths up to 8; stride is the padded row, for
    // example 33 pixels at 1 bit give 8 bytes and 9 pixels at 4 bits give 36 bits, padded to 8
    // bytes.
    const Case cases[] = {
        {7, 5, {1, false, false, 0}, 2, 4},      {33, 3, {1, true, true, 0}, 2, 8},
        {9, 4, {4, false, true, 3780}, 16, 8},   {5, 2, {8, true, false, 0}, 256, 8},
        {115, 250, {24, false, true, 2835}, 0, 348}, {3, 3, {24, true, false, 0}, 0, 12},
        {6, 2, {32, false, true, 3780}, 0, 24},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " bpp " << k.layout.bitsPerPixel);
        // Two colours fit even the 1-bit palette.
        const Bytes b = picture::BmpFile(k.w, k.h, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0x204060u; },
                                         k.layout);
        const uint32_t offset = 14 + 40 + 4 * k.palette, image = k.stride * uint32_t(k.h);
        ASSERT_EQ(b.size(), offset + image);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        // The file header holds the file size at 2 and the pixel offset at 10; the info header
        // starts at 14, with the width at 18, height at 22, depth at 28, image size at 34 and the
        // resolutions at 38 and 42.
        EXPECT_EQ(le32(b, 2), b.size());
        EXPECT_EQ(le32(b, 10), offset);
        EXPECT_EQ(le32(b, 18), uint32_t(k.w));
        // The height is read as signed, so a top-down file must show the negative height.
        EXPECT_EQ(int32_t(le32(b, 22)), k.layout.topDown ? -k.h : k.h);
        EXPECT_EQ(le16(b, 28), uint32_t(k.layout.bitsPerPixel));
        EXPECT_EQ(le32(b, 34), k.layout.recordImageSize ? image : 0u);
        EXPECT_EQ(le32(b, 38), k.layout.pixelsPerMetre);
        EXPECT_EQ(le32(b, 42), k.layout.pixelsPerMetre);
    }
}

TEST(BmpFile, RecordedLayoutsReadBackPixelForPixel) {
    // Through the window system's bitmap loader, from a file, as the programs load theirs.
    ScopedRoot root;
    // Red encodes x and green encodes y, so every pixel of the 11 x 7 picture has its own colour
    // and none of the values wraps.
    const auto px = [](int x, int y) { return uint32_t(x * 20) << 16 | uint32_t(y * 30) << 8 | uint32_t(x ^ y); };
    for (bool topDown : {false, true}) {
        picture::BmpLayout layout;
        layout.topDown = topDown;
        layout.recordImageSize = true;
        layout.pixelsPerMetre = 3780;
        const char* path = "C:\\picture.bmp";
        ASSERT_TRUE(picture::WriteFile(root.host(path), picture::BmpFile(11, 7, px, layout)));
        HBITMAP bmp = static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        ASSERT_NE(bmp, nullptr) << topDown;
        gdi::Surface s(11, 7, 0);
        HDC dc = gdi::CreateSurfaceDC(&s, POINT{0, 0}, RECT{0, 0, 11, 7});
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, bmp);
        // The loaded bitmap is copied onto the surface so that it can be compared with px pixel by
        // pixel.
        EXPECT_TRUE(BitBlt(dc, 0, 0, 11, 7, mem, 0, 0, SRCCOPY));
        SelectObject(mem, old);
        DeleteDC(mem);
        gdi::DestroySurfaceDC(dc);
        DeleteObject(bmp);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 11; ++x) ASSERT_EQ(s.at(x, y), px(x, y)) << x << "," << y << " top-down " << topDown;
    }
}

TEST(BmpFile, RefusesWhatTheFormatOrThePaletteCannotHold) {
    // colours(count) gives count grey levels that repeat along a row, so a row count + 1 wide has
    // count + 1 colours.
    const auto colours = [](int count) { return [count](int x, int) { return uint32_t(x % count) * 0x010101u; }; };
    picture::BmpLayout depth;
    for (int bpp : {1, 4, 8}) {
        depth.bitsPerPixel = bpp;
        const int room = 1 << bpp;
        // A row exactly as wide as the palette fits; one more pixel brings a colour with no room,
        // for example the 17th at 4 bits.
        EXPECT_NO_THROW(picture::BmpFile(room, 1, colours(room), depth)) << bpp;
        EXPECT_THROW(picture::BmpFile(room + 1, 1, colours(room + 1), depth), std::invalid_argument) << bpp;
    }
    for (int bpp : {0, 2, 16, 48}) {
        depth.bitsPerPixel = bpp;
        EXPECT_THROW(picture::BmpFile(4, 4, colours(2), depth), std::invalid_argument) << bpp;
    }
    // At the default 24 bits, 70000 x 70000 gives 210000-byte rows and about 14.7e9 bytes, so the
    // size check throws before any pixel buffer is made.
    for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-1, 4}, {70000, 70000}})
        EXPECT_THROW(picture::BmpFile(w, h, colours(2)), std::invalid_argument) << w << "x" << h;
}

struct Decoded {
    int w = 0, h = 0;
    Bytes rgb;
};

// libjpeg's default error handler is kept, so a file it cannot read ends the test program instead
// of failing one assertion.
Decoded decodeJpeg(const Bytes& b) {
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, b.data(), static_cast<unsigned long>(b.size()));
    jpeg_read_header(&d, TRUE);
    // RGB output is requested so that the bytes can be compared with the R, G, B order that px
    // uses.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    Decoded out{int(d.output_width), int(d.output_height), Bytes(size_t(d.output_width) * d.output_height * 3)};
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = out.rgb.data() + size_t(d.output_scanline) * d.output_width * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return out;
}

TEST(JpegFile, DecodesCloseToThePixelsAndQualityTradesSizeForError) {
    // Smooth ramps: what is lost at the top quality is rounding, not detail finer than the blocks.
    const auto px = [](int x, int y) { return uint32_t(x * 4) << 16 | uint32_t(y * 6) << 8 | uint32_t((x + y) * 2); };
    const int w = 61, h = 37;  // not multiples of the 8 x 8 blocks
    size_t lastSize = 0;
    double lastError = 1e9;
    for (int quality : {10, 50, 90, 100}) {
        SCOPED_TRACE(quality);
        const Bytes jpg = picture::JpegFile(w, h, px, quality);
        const Decoded d = decodeJpeg(jpg);
        ASSERT_EQ(d.w, w);
        ASSERT_EQ(d.h, h);
        double error = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k)
                    error += std::abs(int(d.rgb[(size_t(y) * w + size_t(x)) * 3 + size_t(k)]) - int(px(x, y) >> (16 - 8 * k) & 0xFF));
        // The error is the mean absolute difference per channel.
        error /= double(w * h * 3);
        // Each higher quality must give both a larger file and a smaller error than the one
        // before.
        EXPECT_GT(jpg.size(), lastSize);
        EXPECT_LT(error, lastError);
        lastSize = jpg.size(), lastError = error;
    }
    EXPECT_LT(lastError, 3.0);  // quality 100 is all but exact
    // Qualities outside 1..100 are the nearest end.
    EXPECT_EQ(picture::JpegFile(w, h, px, 0), picture::JpegFile(w, h, px, 1));
    EXPECT_EQ(picture::JpegFile(w, h, px, 250), picture::JpegFile(w, h, px, 100));
}

TEST(JpegFile, RefusesSizesTheFormatCannotHold) {
    const auto grey = [](int, int) { return 0x808080u; };
    // 65501 is one past the largest size the encoder accepts.
    for (auto [w, h] : {std::pair{0, 8}, {8, 0}, {-5, 8}, {65501, 1}, {1, 65501}})
        EXPECT_THROW(picture::JpegFile(w, h, grey, 90), std::invalid_argument) << w << "x" << h;
    // A pixel source that fails leaves the encoder cleanly (nothing leaks under the sanitizers).
    EXPECT_THROW(picture::JpegFile(16, 16, [](int, int y) -> uint32_t { if (y == 9) throw std::runtime_error("no"); return 0; }, 90),
                 std::runtime_error);
}

TEST(WriteFile, WritesTheWholeContentAndReportsEveryFailure) {
    const std::string dir = testing::TempDir() + "picture_writer_files";
    // Anything left by an earlier run is removed first, so create_directory can succeed.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(std::filesystem::create_directory(dir));
    const std::string path = dir + "/out.bin";
    ASSERT_TRUE(picture::WriteFile(path, Bytes(5000, 0xAB)));
    const Bytes shorter = {1, 2, 3, 0, 4};
    ASSERT_TRUE(picture::WriteFile(path, shorter));  // an older, longer content is replaced whole
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), shorter);
    // Empty content still creates the file, with size 0.
    EXPECT_TRUE(picture::WriteFile(dir + "/empty.bin", {}));
    EXPECT_EQ(std::filesystem::file_size(dir + "/empty.bin"), 0u);
    // Cannot open (no such folder, a folder), cannot write (a full device: found only when the
    // buffered bytes are flushed at close).
    for (const std::string& bad : {dir + "/no/such/folder/out.bin", dir, std::string("/dev/full")})
        EXPECT_FALSE(picture::WriteFile(bad, Bytes(100, 1))) << bad;
    std::filesystem::remove_all(dir);
}

TEST(Canvas, DrawingIsClippedAndReadingOutsideIsRefused) {
    picture::Canvas c(4, 3, 0x11);
    c.fill(-5, 1, 1, 10, 0x22);  // runs off the left and bottom edges
    c.fill(3, -2, 9, 0, 0x33);   // off the top and right
    // All three points lie just outside the canvas and change nothing.
    c.put(-1, 0, 0x44), c.put(4, 0, 0x44), c.put(0, 3, 0x44);
    c.put(2, 0, 0x55);
    // Row 0 is the fill colour except the put at x 2 and the corner filled at x 3; rows 1 and 2
    // have 0x22 at x 0..1 from the first fill.
    const uint32_t want[3][4] = {{0x11, 0x11, 0x55, 0x33}, {0x22, 0x22, 0x11, 0x11}, {0x22, 0x22, 0x11, 0x11}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(c.at(x, y), want[y][x]) << x << "," << y;
    // Each side is checked one pixel past the edge.
    for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 3}}) EXPECT_THROW(c.at(x, y), std::out_of_range);
    EXPECT_THROW(picture::Canvas(0, 3, 0), std::invalid_argument);
}

}  // namespace
