// Icons: .ico files with BMP and PNG entries built here, the entry chosen, transparency when drawn.
#include <png.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include "bytes.h"
#include "canvas.h"
#include "cp936.h"
#include "resources.h"
#include "scoped_root.h"

namespace {

using PixelFn = std::function<uint32_t(int x, int y)>;  // 0xAARRGGBB; alpha 0 = transparent

// An icon image as a DIB: colour bits at bpp (palette of the colours met, for bpp <= 8), then the AND mask.
Bytes dibImage(int w, int h, int bpp, const PixelFn& px, bool withAlpha = false) {
    // Collects the distinct RGB values, alpha stripped, in scan order, so each colour's palette
    // index is its first appearance; for example, the first colour met gets index 0.
    std::vector<uint32_t> pal;
    if (bpp <= 8) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t c = px(x, y) & 0xFFFFFF;
                if (std::find(pal.begin(), pal.end(), c) == pal.end()) pal.push_back(c);
            }
        // Pads the palette to exactly 2^bpp entries (16 for 4 bpp), filling with black, so the
        // header's zero colour count matches the table written below.
        pal.resize(size_t(1) << bpp, 0);
    }
    Bytes b;
    put32(b, 40);
    put32(b, uint32_t(w));
    // The height is doubled because an icon DIB stacks the colour rows and the AND mask rows; 16
    // rows of image give 32 here.
    put32(b, uint32_t(2 * h));
    put16(b, 1);
    put16(b, unsigned(bpp));
    // These six zero fields are the compression, image size, two resolutions and two colour
    // counts.
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    for (uint32_t c : pal) put32(b, c);
    // Rows are padded to a multiple of four bytes: for w = 7 at 4 bpp, (28 + 31) / 32 = 1 word, so
    // 4 bytes; for w = 32 at 24 bpp, 96 bytes.
    size_t stride = size_t((w * bpp + 31) / 32) * 4;
    // Rows are written bottom row first, as a DIB with positive height expects.
    for (int r = h - 1; r >= 0; --r) {
        Bytes row(stride, 0);
        for (int x = 0; x < w; ++x) {
            uint32_t c = px(x, r);
            // Above 8 bpp the index is unused and the colour is written directly.
            size_t idx = bpp <= 8 ? size_t(std::find(pal.begin(), pal.end(), c & 0xFFFFFF) - pal.begin()) : 0;
            switch (bpp) {
            // The leftmost pixel takes the most significant bit: x = 3 shifts by 4.
            case 1: row[size_t(x) / 8] |= uint8_t(idx << (7 - x % 8)); break;
            // Even columns take the high nibble and odd columns the low one.
            case 4: row[size_t(x) / 2] |= uint8_t(idx << (x % 2 ? 0 : 4)); break;
            case 8: row[size_t(x)] = uint8_t(idx); break;
            case 24:
                // 24-bit pixels are stored blue, green, red.
                row[size_t(x) * 3] = uint8_t(c);
                row[size_t(x) * 3 + 1] = uint8_t(c >> 8);
                row[size_t(x) * 3 + 2] = uint8_t(c >> 16);
                break;
            default:
                for (int k = 0; k < 4; ++k) row[size_t(x) * 4 + size_t(k)] = uint8_t(c >> (8 * k));
                // Without real alpha the fourth byte is zeroed, leaving transparency to the AND
                // mask alone.
                if (!withAlpha) row[size_t(x) * 4 + 3] = 0;
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    // The mask is 1 bpp with the same four-byte row padding: 16 or 32 pixels give 4 bytes.
    size_t mstride = size_t((w + 31) / 32) * 4;
    for (int r = h - 1; r >= 0; --r) {
        Bytes row(mstride, 0);
        for (int x = 0; x < w; ++x)
            if ((px(x, r) >> 24) == 0) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// Encodes the pixels as a PNG in memory through libpng's simplified API.
Bytes pngImage(int w, int h, const PixelFn& px) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = px(x, y);
            uint8_t* q = &rgba[(size_t(y) * w + x) * 4];
            // Unpacks 0xAARRGGBB into the R, G, B, A byte order that PNG_FORMAT_RGBA names.
            q[0] = uint8_t(c >> 16);
            q[1] = uint8_t(c >> 8);
            q[2] = uint8_t(c);
            q[3] = uint8_t(c >> 24);
        }
    png_image img;
    // The simplified API requires the structure zeroed before the version is set.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer, this first call only reports the size needed.
    EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr));
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr));
    // Trims the buffer to the size the second call actually wrote.
    out.resize(size);
    return out;
}

// One icon directory entry: the dimensions and bit count to declare, plus the encoded image bytes.
struct Entry {
    int w, h, bpp;
    Bytes image;
};

Bytes icoFile(const std::vector<Entry>& entries) {
    Bytes b;
    put16(b, 0);
    // Type 1 marks an icon rather than a cursor.
    put16(b, 1);
    put16(b, unsigned(entries.size()));
    // Images start after the 6-byte header and one 16-byte entry each: three entries put the first
    // image at 54.
    uint32_t offset = uint32_t(6 + 16 * entries.size());
    for (const Entry& e : entries) {
        // A width or height of 256 or more is stored as 0.
        b.push_back(uint8_t(e.w >= 256 ? 0 : e.w));
        b.push_back(uint8_t(e.h >= 256 ? 0 : e.h));
        b.push_back(0);
        b.push_back(0);
        put16(b, 1);
        put16(b, unsigned(e.bpp));
        put32(b, uint32_t(e.image.size()));
        put32(b, offset);
        offset += uint32_t(e.image.size());
    }
    // Images follow in directory order, matching the offsets accumulated above.
    for (const Entry& e : entries) b.insert(b.end(), e.image.begin(), e.image.end());
    return b;
}

PixelFn solid(uint32_t rgb) {
    return [rgb](int, int) { return 0xFF000000u | rgb; };
}
// Opaque colour with the left two columns transparent.
PixelFn maskedLeft(uint32_t rgb) {
    return [rgb](int x, int) { return x < 2 ? 0u : (0xFF000000u | rgb); };
}

// 16 x 16 red (8 bpp), 32 x 32 green (24 bpp, left columns masked), 48 x 48 blue PNG.
Bytes threeSizes() {
    return icoFile({{16, 16, 8, dibImage(16, 16, 8, solid(0xFF0000))},
                    {32, 32, 24, dibImage(32, 32, 24, maskedLeft(0x00FF00))},
                    {48, 48, 32, pngImage(48, 48, solid(0x0000FF))}});
}

// Draws the icon at the origin of a fresh 64 x 64 canvas; cx and cy of 0 use the icon's own size.
uint32_t drawnAt(HICON icon, int x, int y, int cx = 0, int cy = 0) {
    Canvas c(64, 64);
    EXPECT_TRUE(DrawIconEx(c.dc, 0, 0, icon, cx, cy, 0, nullptr, DI_NORMAL));
    return c.at(x, y);
}

TEST(Icon, ChoosesTheSystemSizeAmongSixteenThirtyTwoAndFortyEight) {
    Bytes ico = threeSizes();
    // Passing 0 x 0 asks for the system size, 32 x 32 by the checks that follow.
    HICON icon = gdi::IconFromIcoBytes(ico.data(), ico.size(), 0, 0);
    ASSERT_NE(icon, nullptr);
    int cx = 0, cy = 0;
    ASSERT_TRUE(gdi::IconSize(icon, &cx, &cy));
    EXPECT_EQ(cx, 32);
    EXPECT_EQ(cy, 32);
    Canvas c(40, 40);
    ASSERT_TRUE(DrawIcon(c.dc, 4, 4, icon));
    EXPECT_EQ(c.at(4 + 10, 4 + 10), 0x00FF00u);
    EXPECT_EQ(c.at(4, 4 + 10), 0xFFFFFFu);      // masked: the background shows through
    EXPECT_EQ(c.at(4 + 1, 4 + 31), 0xFFFFFFu);
    EXPECT_EQ(c.at(4 + 2, 4 + 31), 0x00FF00u);
    EXPECT_EQ(c.at(36, 36), 0xFFFFFFu);         // nothing beyond 32 x 32
    // Two masked columns leave 30 x 32 = 960 green pixels.
    EXPECT_EQ(c.count(0x00FF00), 30 * 32);
    EXPECT_TRUE(DestroyIcon(icon));
    // The handle is gone after the first DestroyIcon, so the second call fails.
    EXPECT_FALSE(DestroyIcon(icon));

    HICON big = gdi::IconFromIcoBytes(ico.data(), ico.size(), 48, 48);
    // (40, 40) lies outside 32 x 32, so blue there shows that the 48 x 48 PNG entry was chosen.
    EXPECT_EQ(drawnAt(big, 40, 40), 0x0000FFu);  // the PNG entry
    DestroyIcon(big);
    HICON small = gdi::IconFromIcoBytes(ico.data(), ico.size(), 16, 16);
    EXPECT_EQ(drawnAt(small, 8, 8), 0xFF0000u);
    DestroyIcon(small);
}

class IconFile : public RootTest {};

TEST_F(IconFile, LoadImageFromFileTakesTheDefaultSizeOrTheFirstEntry) {
    Bytes ico = threeSizes();
    {
        std::ofstream(root.host("C:\\setup.ico"), std::ios::binary)
            .write(reinterpret_cast<const char*>(ico.data()), std::streamsize(ico.size()));
        std::ofstream(root.host("C:\\junk.ico"), std::ios::binary) << "this is no icon at all";
    }
    // The upper-case name still finds the lower-case file, and LR_DEFAULTSIZE picks the 32 x 32
    // entry.
    auto icon = static_cast<HICON>(LoadImageA(nullptr, "C:\\SETUP.ICO", IMAGE_ICON, 0, 0,
                                              LR_LOADFROMFILE | LR_DEFAULTSIZE | LR_CREATEDIBSECTION));
    ASSERT_NE(icon, nullptr);
    int cx = 0, cy = 0;
    gdi::IconSize(icon, &cx, &cy);
    EXPECT_EQ(cx, 32);
    EXPECT_EQ(drawnAt(icon, 10, 10), 0x00FF00u);
    DestroyIcon(icon);

    // Without LR_DEFAULTSIZE and with no size given, the first entry is taken as it is.
    icon = static_cast<HICON>(LoadImageA(nullptr, "C:\\setup.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(icon, nullptr);
    gdi::IconSize(icon, &cx, &cy);
    EXPECT_EQ(cx, 16);  // the first entry's size
    DestroyIcon(icon);

    // A code page 936 file name, as the programs' temporary paths may hold.
    const char* chinese = A936("C:\\图标.ico");
    std::ofstream(root.host(chinese), std::ios::binary)
        .write(reinterpret_cast<const char*>(ico.data()), std::streamsize(ico.size()));
    icon = static_cast<HICON>(LoadImageA(nullptr, chinese, IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    EXPECT_NE(icon, nullptr);
    DestroyIcon(icon);

    // A file that is not an icon and a file that does not exist both give a null handle.
    EXPECT_EQ(LoadImageA(nullptr, "C:\\junk.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, "C:\\missing.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE), nullptr);
}

TEST(Icon, IconGroupResourceOfTheProgram) {
    // Static because the registered resource must stay valid for the rest of the run.
    static const Bytes ico = threeSizes();  // resources live as long as the program
    kernel::register_resource(RT_GROUP_ICON, 128, ico.data(), ico.size());
    auto icon = static_cast<HICON>(LoadImageA(nullptr, MAKEINTRESOURCEA(128), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(drawnAt(icon, 10, 10), 0x00FF00u);
    EXPECT_TRUE(DestroyIcon(icon));
    // Shared loads give the same handle, which survives DestroyIcon.
    auto a = static_cast<HICON>(LoadImageA(nullptr, MAKEINTRESOURCEA(128), IMAGE_ICON, 16, 16, LR_SHARED));
    auto b = static_cast<HICON>(LoadImageA(nullptr, MAKEINTRESOURCEA(128), IMAGE_ICON, 16, 16, LR_SHARED));
    EXPECT_EQ(a, b);
    // DestroyIcon reports success on a shared handle, yet the next line still draws with it.
    EXPECT_TRUE(DestroyIcon(a));
    EXPECT_EQ(drawnAt(b, 8, 8), 0xFF0000u);
    // Id 129 was never registered.
    EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCEA(129), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE), nullptr);
}

struct DepthCase {
    int bpp;
    uint32_t color;
};
class IconDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(IconDepth, DecodesColourAndMask) {
    const DepthCase& k = GetParam();
    // Top half the colour, bottom half black, left two columns masked.
    PixelFn px = [&](int x, int y) { return x < 2 ? 0u : (0xFF000000u | (y < 16 ? k.color : 0)); };
    Bytes ico = icoFile({{32, 32, k.bpp, dibImage(32, 32, k.bpp, px)}});
    HICON icon = gdi::IconFromIcoBytes(ico.data(), ico.size(), 32, 32);
    ASSERT_NE(icon, nullptr);
    // A grey background tells masked pixels apart from opaque black ones.
    Canvas c(32, 32, 0x808080);
    DrawIcon(c.dc, 0, 0, icon);
    EXPECT_EQ(c.at(10, 5), k.color);
    // Opaque black must stay black: its mask bit is 0 even though its colour equals that of the
    // masked pixels.
    EXPECT_EQ(c.at(10, 25), 0u);
    EXPECT_EQ(c.at(0, 5), 0x808080u);
    EXPECT_EQ(c.at(1, 25), 0x808080u);
    DestroyIcon(icon);
}

// The 32 bpp case is built without real alpha, so the AND mask alone decides transparency there as
// well.
INSTANTIATE_TEST_SUITE_P(Depths, IconDepth,
                         ::testing::Values(DepthCase{1, 0xFFFFFF}, DepthCase{4, 0x80FF00}, DepthCase{8, 0x123456},
                                           DepthCase{24, 0xFEDCBA}, DepthCase{32, 0x00C0FF}));

TEST(Icon, AlphaChannelBlendsAndScales) {
    // 32-bit entry with real alpha: half-transparent red over white.
    PixelFn half = [](int, int) { return 0x80FF0000u; };
    Bytes ico = icoFile({{32, 32, 32, dibImage(32, 32, 32, half, true)}});
    HICON icon = gdi::IconFromIcoBytes(ico.data(), ico.size(), 32, 32);
    ASSERT_NE(icon, nullptr);
    // With alpha 0x80 over white, red stays at 255 while green and blue become about 255 x 127 /
    // 255 = 127.
    uint32_t p = drawnAt(icon, 5, 5);
    EXPECT_EQ(p >> 16, 0xFFu);
    EXPECT_NEAR(double((p >> 8) & 0xFF), 127.0, 2.0);
    EXPECT_NEAR(double(p & 0xFF), 127.0, 2.0);
    // Drawn at another size, the icon is scaled into it.
    Canvas c(64, 64);
    DrawIconEx(c.dc, 0, 0, icon, 48, 48, 0, nullptr, DI_NORMAL);
    RECT ink = c.inkBox();
    // The ink box is exclusive, so a right edge of 48 means the icon filled exactly 48 columns.
    EXPECT_EQ(ink.right, 48);
    EXPECT_EQ(ink.bottom, 48);
    // A small copy for a caption.
    HICON small = static_cast<HICON>(CopyImage(icon, IMAGE_ICON, 16, 16, 0));
    int sx = 0, sy = 0;
    ASSERT_TRUE(gdi::IconSize(small, &sx, &sy));
    EXPECT_EQ(sx, 16);
    EXPECT_EQ(sy, 16);
    // The 16 x 16 copy keeps the same blended colour.
    EXPECT_EQ(drawnAt(small, 8, 8), p);
    DestroyIcon(small);
    DestroyIcon(icon);
    // Only a 48 x 48 entry: the system size is made from it.
    Bytes only48 = icoFile({{48, 48, 32, pngImage(48, 48, solid(0x0000FF))}});
    HICON scaled = gdi::IconFromIcoBytes(only48.data(), only48.size(), 0, 0);
    int cx = 0;
    gdi::IconSize(scaled, &cx, nullptr);
    EXPECT_EQ(cx, 32);
    // Blue at (31, 31) shows that the 48 x 48 image was scaled to fill all of 32 x 32.
    EXPECT_EQ(drawnAt(scaled, 31, 31), 0x0000FFu);
    DestroyIcon(scaled);
}

TEST(Icon, MalformedBytesGiveNoIcon) {
    Bytes good = threeSizes();
    // A valid header that declares zero entries.
    Bytes noEntries = {0, 0, 1, 0, 0, 0};
    // 20 bytes end inside the first 16-byte entry, which needs 22.
    Bytes cutDirectory(good.begin(), good.begin() + 20);
    // The 54-byte directory is complete, but its offsets point past the end of the data.
    Bytes cutImages(good.begin(), good.begin() + 60);  // directory intact, images beyond the end
    // A bare PNG with no icon directory around it.
    Bytes png = pngImage(4, 4, solid(0));
    std::vector<Bytes> bad = {{}, noEntries, cutDirectory, cutImages, png, Bytes(100, 0xAB)};
    for (const Bytes& b : bad) EXPECT_EQ(gdi::IconFromIcoBytes(b.data(), b.size(), 0, 0), nullptr) << b.size();
    // Sizes beyond any image the layer makes are refused, not allocated.
    EXPECT_EQ(gdi::IconFromIcoBytes(good.data(), good.size(), 100000, 100000), nullptr);
    HICON fine = gdi::IconFromIcoBytes(good.data(), good.size(), 0, 0);
    Canvas c(8, 8);
    // Drawing at the same oversized size fails as well.
    EXPECT_FALSE(DrawIconEx(c.dc, 0, 0, fine, 100000, 100000, 0, nullptr, DI_NORMAL));
    DestroyIcon(fine);
    // A damaged entry falls back to another that decodes.
    Bytes oneBad = icoFile({{32, 32, 24, Bytes(40, 0)}, {16, 16, 8, dibImage(16, 16, 8, solid(0xFF0000))}});
    HICON icon = gdi::IconFromIcoBytes(oneBad.data(), oneBad.size(), 32, 32);
    ASSERT_NE(icon, nullptr);
    // (20, 20) lies outside a 16 x 16 image, so red there shows that the fallback entry was made
    // at the requested 32 x 32.
    EXPECT_EQ(drawnAt(icon, 20, 20), 0xFF0000u);
    DestroyIcon(icon);
}

TEST(Icon, ResourceImagesDirectoriesAndIconInfo) {
    Bytes image = dibImage(32, 32, 24, maskedLeft(0x00FF00));
    // The arguments of TRUE and 0x00030000 read the bytes as icon image data; sizes of 0 keep the
    // image's own size.
    HICON icon = CreateIconFromResourceEx(image.data(), DWORD(image.size()), TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(drawnAt(icon, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(drawnAt(icon, 5, 5), 0x00FF00u);
    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(icon, &ii));
    EXPECT_TRUE(ii.fIcon);
    BITMAP bm{};
    // GetIconInfo hands back bitmaps that the caller deletes, as done below once they have been
    // used.
    GetObjectA(ii.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 32);
    GetObjectA(ii.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HICON rebuilt = CreateIconIndirect(&ii);
    EXPECT_EQ(drawnAt(rebuilt, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(drawnAt(rebuilt, 5, 5), 0x00FF00u);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    DestroyIcon(rebuilt);
    DestroyIcon(icon);
    // 30 bytes cannot hold the 40-byte header, so no icon results.
    EXPECT_EQ(CreateIconFromResourceEx(image.data(), 30, TRUE, 0x00030000, 0, 0, 0), nullptr);

    // A resource directory (entries end in a 16-bit id): the id of the 32 x 32 image.
    Bytes dir;
    put16(dir, 0);
    put16(dir, 1);
    put16(dir, 3);
    const int sizes[3] = {16, 32, 48}, ids[3] = {7, 8, 9};
    for (int i = 0; i < 3; ++i) {
        dir.push_back(uint8_t(sizes[i]));
        dir.push_back(uint8_t(sizes[i]));
        dir.push_back(0);
        dir.push_back(0);
        put16(dir, 1);
        put16(dir, 32);
        put32(dir, 1000);
        put16(dir, unsigned(ids[i]));
    }
    // The default size, 32, selects the second entry's id, 8.
    EXPECT_EQ(LookupIconIdFromDirectoryEx(dir.data(), TRUE, 0, 0, LR_DEFAULTSIZE), 8);
    EXPECT_EQ(LookupIconIdFromDirectoryEx(dir.data(), TRUE, 48, 48, 0), 9);
}

}  // namespace
