// The picture object: pictures made here (BMP, JPEG) loaded from bytes and from the program's
// resources, drawn stretched into surfaces and read back pixel by pixel.
//
// Built twice: as setupcommon_picture_test, which carries a picture as its resource "PIC" 130, and
// as setupcommon_picture_nores_test (PICTURE_TEST_WITHOUT_PIC_130), which, like the shipped setup,
// carries none.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "gdi_surface.h"
#include "picture.h"
#include "picture_files.h"
#include "winbase.h"

#ifndef PICTURE_TEST_WITHOUT_PIC_130

#include "resources.h"
#endif

namespace {

using Bytes = std::vector<BYTE>;
using PixelFn = std::function<uint32_t(int x, int y)>;  // 0x00RRGGBB

// Colours are written as 0x00RRGGBB, the layout the surface's pixels are read in.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

// A surface with a device context on it.
struct Canvas {
    gdi::Surface s;
    HDC dc;
    Canvas(int w, int h, uint32_t fill) : s(w, h, fill) { dc = gdi::CreateSurfaceDC(&s, POINT{0, 0}, RECT{0, 0, w, h}); }
    ~Canvas() { gdi::DestroySurfaceDC(dc); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    uint32_t at(int x, int y) const { return s.at(x, y); }
    // The rectangle is half-open: right and bottom are excluded.
    int count(uint32_t px, RECT r) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += s.at(x, y) == px;
        return n;
    }
    int count(uint32_t px) const { return count(px, RECT{0, 0, s.width, s.height}); }
};

// A 24-bit bottom-up BMP file.
Bytes BmpBytes(int w, int h, const PixelFn& px) { return testpics::BmpFile(w, h, 24, false, px); }

// The top-left quarter red, the rest blue: any flip or mirror moves the red.
PixelFn RedCorner(int w, int h) {
    // Integer halves: for 48 x 24, red covers x < 24 and y < 12.
    return [w, h](int x, int y) { return x < w / 2 && y < h / 2 ? kRed : kBlue; };
}

// Every pixel outside (x, y, cx, cy) still shows the fill; inside, the top-left quarter is red and
// the rest blue, exactly.
void ExpectRedCornerStretched(const Canvas& c, uint32_t fill, RECT r) {
    const int cx = r.right - r.left, cy = r.bottom - r.top;
    const RECT red{r.left, r.top, r.left + cx / 2, r.top + cy / 2};
    EXPECT_EQ(c.count(fill), c.s.width * c.s.height - cx * cy);
    EXPECT_EQ(c.count(kRed, red), (cx / 2) * (cy / 2));
    EXPECT_EQ(c.count(kRed), (cx / 2) * (cy / 2));
    EXPECT_EQ(c.count(kBlue, r), cx * cy - (cx / 2) * (cy / 2));
}

#ifndef PICTURE_TEST_WITHOUT_PIC_130

// Compares each of the three colour bytes separately; lossy JPEG colours only come close to the
// source.
bool Near(uint32_t a, uint32_t b, int tolerance = 40) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

Bytes JpegBytes(int w, int h, const PixelFn& px) { return testpics::JpegFile(w, h, px); }

Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// The block of global memory behind the picture's stream.
HGLOBAL BlockOf(const CPicture& pic) {
    HGLOBAL block = nullptr;
    EXPECT_NE(pic.m_pStream, nullptr);
    if (pic.m_pStream != nullptr) {
        EXPECT_EQ(GetHGlobalFromStream(pic.m_pStream, &block), S_OK);
    }
    return block;
}

// A freed handle has size 0, with ERROR_INVALID_HANDLE as the last error. The error is cleared
// first so a stale one cannot pass.
bool BlockFreed(HGLOBAL block) {
    SetLastError(0);
    return GlobalSize(block) == 0 && GetLastError() == ERROR_INVALID_HANDLE;
}

// Resources beside "PIC" 130: an empty one and one that is no picture.
const char kNotAPicture[] = "this resource holds text, not a picture";
// 131 is registered with no bytes and 132 with the text minus its terminating zero.
SUITE_RESOURCE("PIC", 131, kNotAPicture, 0);
SUITE_RESOURCE("PIC", 132, kNotAPicture, sizeof kNotAPicture - 1);

TEST(Picture, ConstructedEmptyAndDrawsNothing) {
    CPicture pic;
    EXPECT_FALSE(pic.m_bLoaded);
    EXPECT_EQ(pic.m_pStream, nullptr);
    EXPECT_EQ(pic.m_pPicture, nullptr);
    EXPECT_EQ(pic.m_dwSize, 0u);
    Canvas c(20, 20, kGreen);
    pic.Render(c.dc, 0, 0, 20, 20);
    EXPECT_EQ(c.count(kGreen), 400);
}

// Each case first loads a valid picture, so the failing call must also drop it and free its copy
// of the bytes.
TEST(Picture, LengthOfZeroOrLessOrNoBytesDropsTheOldPictureAndAllocatesNothing) {
    const Bytes bmp = BmpBytes(8, 8, RedCorner(8, 8));
    struct Case {
        const BYTE* bytes;
        LONG length;
    };
    const Case cases[] = {{bmp.data(), 0}, {bmp.data(), -1}, {bmp.data(), INT32_MIN}, {nullptr, LONG(bmp.size())}};
    for (const Case& k : cases) {
        CPicture pic;
        ASSERT_TRUE(pic.LoadBytes(bmp.data(), LONG(bmp.size())));
        const HGLOBAL old = BlockOf(pic);
        EXPECT_FALSE(pic.LoadBytes(k.bytes, k.length)) << k.length;
        EXPECT_FALSE(pic.m_bLoaded);
        EXPECT_EQ(pic.m_pStream, nullptr) << k.length;
        EXPECT_EQ(pic.m_pPicture, nullptr) << k.length;
        EXPECT_TRUE(BlockFreed(old)) << k.length;  // the stream of the first load freed its copy
        Canvas c(20, 20, kGreen);
        pic.Render(c.dc, 0, 0, 20, 20);
        EXPECT_EQ(c.count(kGreen), 400) << k.length;
    }
}

TEST(Picture, BytesThatAreNoPictureFailAndDrawNothing) {
    const Bytes bmp = BmpBytes(8, 8, RedCorner(8, 8));
    const Bytes jpeg = JpegBytes(16, 16, RedCorner(16, 16));
    // Each case is too short, cut inside the file's headers, or not picture data at all, so
    // decoding must fail.
    const Bytes cases[] = {
        Text("not a picture file at all"),
        Bytes(1, 'B'),
        Bytes(bmp.begin(), bmp.begin() + 30),  // a BMP cut inside its headers
        Bytes(jpeg.begin(), jpeg.begin() + 20),  // a JPEG cut before its frame header
        Bytes(64, 0),
    };
    for (const Bytes& bytes : cases) {
        CPicture pic;
        EXPECT_FALSE(pic.LoadBytes(bytes.data(), LONG(bytes.size()))) << bytes.size();
        EXPECT_FALSE(pic.m_bLoaded);
        EXPECT_EQ(pic.m_pPicture, nullptr);
        Canvas c(20, 20, kGreen);
        pic.Render(c.dc, 0, 0, 20, 20);
        EXPECT_EQ(c.count(kGreen), 400) << bytes.size();
    }
}

TEST(Picture, BmpStretchesExactlyIntoRectanglesOfOtherShapes) {
    const Bytes bmp = BmpBytes(48, 24, RedCorner(48, 24));
    CPicture pic;
    ASSERT_TRUE(pic.LoadBytes(bmp.data(), LONG(bmp.size())));
    EXPECT_TRUE(pic.m_bLoaded);
    // The extent is in 0.01 mm: 24 px at 96 DPI is 24 * 2540 / 96 = 635.
    EXPECT_EQ(pic.m_hmWidth, 1270);  // 48 px at 96 DPI in 0.01 mm
    EXPECT_EQ(pic.m_hmHeight, 635);
    const RECT rects[] = {
        {10, 20, 70, 110},  // taller than wide
        {0, 0, 96, 12},     // flat, at the corner
        {3, 4, 51, 28},     // the picture's own size
        {30, 7, 32, 9},     // 2 x 2
    };
    for (const RECT& r : rects) {
        Canvas c(100, 130, kGreen);
        pic.Render(c.dc, r.left, r.top, r.right - r.left, r.bottom - r.top);
        SCOPED_TRACE(testing::Message() << r.left << "," << r.top << " " << r.right << "," << r.bottom);
        ExpectRedCornerStretched(c, kGreen, r);
        // Red at the top-left corner shows the bottom-up BMP is drawn upright and not mirrored.
        EXPECT_EQ(c.at(r.left, r.top), kRed);
        EXPECT_EQ(c.at(r.right - 1, r.top), kBlue);
        EXPECT_EQ(c.at(r.left, r.bottom - 1), kBlue);
        EXPECT_EQ(c.at(r.right - 1, r.bottom - 1), kBlue);
    }
}

// JPEG colours are lossy, so colours are compared with Near. Points are sampled at the corners and
// at the middle of each quarter, away from the red-blue boundaries that compression blurs.
TEST(Picture, JpegDrawsUprightAndStretched) {
    const Bytes jpeg = JpegBytes(48, 24, RedCorner(48, 24));
    CPicture pic;
    ASSERT_TRUE(pic.LoadBytes(jpeg.data(), LONG(jpeg.size())));
    EXPECT_EQ(pic.m_hmWidth, 1270);
    EXPECT_EQ(pic.m_hmHeight, 635);
    Canvas c(100, 130, kGreen);
    pic.Render(c.dc, 10, 20, 60, 90);
    // The 60 x 90 rectangle at (10, 20) must be fully covered, and nothing outside it drawn.
    EXPECT_EQ(c.count(kGreen, RECT{10, 20, 70, 110}), 0);
    EXPECT_EQ(c.count(kGreen), 100 * 130 - 60 * 90);
    // Corners and the middle of each quarter.
    EXPECT_TRUE(Near(c.at(10, 20), kRed));
    EXPECT_TRUE(Near(c.at(25, 42), kRed));
    EXPECT_TRUE(Near(c.at(69, 20), kBlue));
    EXPECT_TRUE(Near(c.at(55, 42), kBlue));
    EXPECT_TRUE(Near(c.at(10, 109), kBlue));
    EXPECT_TRUE(Near(c.at(25, 87), kBlue));
    EXPECT_TRUE(Near(c.at(69, 109), kBlue));
    EXPECT_TRUE(Near(c.at(55, 87), kBlue));
}

TEST(Picture, SecondLoadReplacesTheFirstAndAFailedOneLeavesNothing) {
    const Bytes first = BmpBytes(48, 24, RedCorner(48, 24));
    const Bytes second = BmpBytes(96, 48, [](int, int) { return kBlue; });
    CPicture pic;
    ASSERT_TRUE(pic.LoadBytes(first.data(), LONG(first.size())));
    ASSERT_TRUE(pic.LoadBytes(second.data(), LONG(second.size())));
    // The second picture is 96 x 48, so the extents double to 2540 and 1270.
    EXPECT_EQ(pic.m_hmWidth, 2540);
    EXPECT_EQ(pic.m_hmHeight, 1270);
    {
        Canvas c(40, 40, kGreen);
        pic.Render(c.dc, 0, 0, 40, 40);
        EXPECT_EQ(c.count(kBlue), 1600);
    }
    const Bytes garbage = Text("GIF89a, or so it says");
    EXPECT_FALSE(pic.LoadBytes(garbage.data(), LONG(garbage.size())));
    EXPECT_FALSE(pic.m_bLoaded);
    Canvas c(40, 40, kGreen);
    pic.Render(c.dc, 0, 0, 40, 40);
    // After the failed load, nothing is drawn and the canvas keeps its 40 * 40 fill.
    EXPECT_EQ(c.count(kGreen), 1600);
    // It loads again after the failure.
    ASSERT_TRUE(pic.LoadBytes(first.data(), LONG(first.size())));
    pic.Render(c.dc, 0, 0, 40, 40);
    ExpectRedCornerStretched(c, kGreen, RECT{0, 0, 40, 40});
}

// The caller's buffer is zeroed and freed before drawing, so a correct picture shows LoadBytes
// drew from its own copy.
TEST(Picture, DrawsFromItsOwnCopyOnceTheCallersBufferIsGone) {
    const Bytes bmp = BmpBytes(48, 24, RedCorner(48, 24));
    BYTE* buffer = new BYTE[bmp.size()];
    std::memcpy(buffer, bmp.data(), bmp.size());
    CPicture pic;
    ASSERT_TRUE(pic.LoadBytes(buffer, LONG(bmp.size())));
    std::memset(buffer, 0, bmp.size());
    delete[] buffer;
    Canvas c(100, 130, kGreen);
    pic.Render(c.dc, 10, 20, 60, 90);
    ExpectRedCornerStretched(c, kGreen, RECT{10, 20, 70, 110});
}

TEST(Picture, DestructionFreesTheCopyOfTheBytes) {
    const Bytes bmp = BmpBytes(8, 8, RedCorner(8, 8));
    HGLOBAL block = nullptr;
    {
        CPicture pic;
        ASSERT_TRUE(pic.LoadBytes(bmp.data(), LONG(bmp.size())));
        block = BlockOf(pic);
        // The copy behind the stream is exactly as large as the bytes given.
        ASSERT_EQ(GlobalSize(block), bmp.size());
    }
    EXPECT_TRUE(BlockFreed(block));
}

// "PIC" 130 of this executable: a 2 x 2 BMP, green at the top left, blue elsewhere (see the build).
TEST(PictureResource, LoadsThePictureResourceByTheLow16BitsOfItsId) {
    // Only the low 16 bits of the id count: 0x10082 and 0xFFFF0082 both end in 0x0082, which is
    // 130.
    for (UINT id : {130u, 0x10082u, 0xFFFF0082u}) {
        CPicture pic;
        ASSERT_TRUE(pic.LoadFromResource(id, "PIC")) << id;
        EXPECT_TRUE(pic.m_bLoaded);
        // 70 bytes: a 14-byte file header, a 40-byte info header, and two rows of 2 * 3 = 6 bytes
        // each padded to 8.
        EXPECT_EQ(pic.m_dwSize, 70u);
        Canvas c(30, 30, kRed);
        pic.Render(c.dc, 5, 5, 20, 10);
        // The 20 x 10 rectangle covers 200 of the 900 pixels. Its green quarter is 10 x 5 = 50
        // pixels, and the other 150 are blue.
        EXPECT_EQ(c.count(kRed), 900 - 200) << id;
        EXPECT_EQ(c.count(kGreen, RECT{5, 5, 15, 10}), 50) << id;
        EXPECT_EQ(c.count(kBlue), 150) << id;
    }
}

// m_dwSize still records the size of a resource that was found but could not be decoded, as 132
// shows. It is 0 for an empty, absent or wrong-type resource.
TEST(PictureResource, EmptyOrUndecodableOrAbsentResourcesFail) {
    struct Case {
        UINT id;
        const char* type;
        DWORD size;
    };
    const Case cases[] = {
        {131, "PIC", 0},                               // empty
        {132, "PIC", DWORD(sizeof kNotAPicture - 1)},  // no picture
        {129, "PIC", 0},                               // absent
        {130, "BMP", 0},                               // 130 of another type
    };
    const Bytes bmp = BmpBytes(8, 8, RedCorner(8, 8));
    for (const Case& k : cases) {
        CPicture pic;
        ASSERT_TRUE(pic.LoadBytes(bmp.data(), LONG(bmp.size())));
        EXPECT_FALSE(pic.LoadFromResource(k.id, k.type)) << k.id;
        EXPECT_FALSE(pic.m_bLoaded);
        EXPECT_EQ(pic.m_dwSize, k.size) << k.id;
        Canvas c(20, 20, kGreen);
        pic.Render(c.dc, 0, 0, 20, 20);
        EXPECT_EQ(c.count(kGreen), 400) << k.id;  // the picture loaded before is gone
    }
}

TEST(PictureResource, ReplacesAPictureLoadedFromBytes) {
    const Bytes bmp = BmpBytes(8, 8, [](int, int) { return kRed; });
    CPicture pic;
    ASSERT_TRUE(pic.LoadBytes(bmp.data(), LONG(bmp.size())));
    ASSERT_TRUE(pic.LoadFromResource(130, "PIC"));
    Canvas c(20, 20, kRed);
    pic.Render(c.dc, 0, 0, 20, 20);
    // On 20 x 20 the green quarter is 10 x 10 = 100 pixels and the other 300 are blue, so none of
    // the earlier red remains.
    EXPECT_EQ(c.count(kGreen), 100);
    EXPECT_EQ(c.count(kBlue), 300);
}

#else  // PICTURE_TEST_WITHOUT_PIC_130

// In the build without "PIC" 130, the resource load fails without leaving a stream, and the same
// object still loads from bytes afterwards.
TEST(PictureResource, WithoutASidePictureResourceNothingLoadsOrDraws) {
    CPicture pic;
    EXPECT_FALSE(pic.LoadFromResource(130, "PIC"));
    EXPECT_FALSE(pic.m_bLoaded);
    EXPECT_EQ(pic.m_dwSize, 0u);
    EXPECT_EQ(pic.m_pStream, nullptr);
    Canvas c(20, 20, kGreen);
    pic.Render(c.dc, 0, 0, 20, 20);
    EXPECT_EQ(c.count(kGreen), 400);
    // The same object still loads pictures from bytes.
    const Bytes bmp = BmpBytes(4, 4, RedCorner(4, 4));
    ASSERT_TRUE(pic.LoadBytes(bmp.data(), LONG(bmp.size())));
    pic.Render(c.dc, 0, 0, 20, 20);
    ExpectRedCornerStretched(c, kGreen, RECT{0, 0, 20, 20});
}

#endif

}  // namespace
