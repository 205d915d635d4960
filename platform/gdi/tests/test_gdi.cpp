// Device contexts, objects and the software renderer: fills, shapes, clipping, origins, blits, PNG output.
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include "canvas.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0x000000, kGreen = 0x00FF00;

TEST(Fill, FillRectCoversExactlyItsHalfOpenRectangle) {
    Canvas c(40, 30);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{5, 6, 15, 20};
    EXPECT_EQ(FillRect(c.dc, &r, red), 1);
    EXPECT_EQ(c.count(kRed, r), 10 * 14);
    EXPECT_EQ(c.count(kRed), 10 * 14);  // nothing outside, right and bottom edges excluded
    // A system colour index + 1 stands for that colour's brush.
    RECT r2{0, 0, 2, 2};
    FillRect(c.dc, &r2, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    EXPECT_EQ(c.at(1, 1), gdi::ColorToPixel(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    // A null brush fills nothing.
    RECT r3{20, 0, 30, 10};
    EXPECT_EQ(FillRect(c.dc, &r3, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 0);
    EXPECT_EQ(c.count(kWhite, r3), 100);
    DeleteObject(red);
}

TEST(Fill, FrameRectAndRectangleWithPenAndBrush) {
    Canvas c(40, 30);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(c.dc, red);
    HGDIOBJ oldBrush = SelectObject(c.dc, blue);
    EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
    EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(Rectangle(c.dc, 2, 3, 12, 10));
    // Border on the rectangle's own outermost pixels, interior brush, nothing outside.
    for (int x = 2; x < 12; ++x) {
        EXPECT_EQ(c.at(x, 3), kRed);
        EXPECT_EQ(c.at(x, 9), kRed);
    }
    for (int y = 3; y < 10; ++y) {
        EXPECT_EQ(c.at(2, y), kRed);
        EXPECT_EQ(c.at(11, y), kRed);
    }
    EXPECT_EQ(c.count(kBlue), 8 * 5);
    EXPECT_EQ(c.ink(), 10 * 7);
    // Without a pen the filled area is one pixel smaller on the right and bottom.
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    Rectangle(c.dc, 20, 20, 30, 25);
    EXPECT_EQ(c.count(kBlue, RECT{20, 20, 31, 26}), 9 * 4);
    // A hollow brush leaves the interior alone.
    SelectObject(c.dc, red);
    SelectObject(c.dc, GetStockObject(HOLLOW_BRUSH));
    Rectangle(c.dc, 30, 0, 36, 6);
    EXPECT_EQ(c.count(kWhite, RECT{31, 1, 35, 5}), 16);
    RECT fr{0, 12, 5, 16};
    FrameRect(c.dc, &fr, blue);
    EXPECT_EQ(c.count(kBlue, fr), 5 * 4 - 3 * 2);
    SelectObject(c.dc, oldPen);
    SelectObject(c.dc, oldBrush);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(blue));
}

TEST(Shapes, EllipseStaysInsideItsBoxAndIsClosed) {
    Canvas c(60, 60);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(c.dc, blue);
    ASSERT_TRUE(Ellipse(c.dc, 10, 10, 41, 31));  // 31 x 21
    RECT box = c.inkBox();
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.right, 41);
    EXPECT_EQ(box.bottom, 31);
    EXPECT_EQ(c.at(10, 10), kWhite);  // corners are outside the ellipse
    EXPECT_EQ(c.at(40, 30), kWhite);
    EXPECT_EQ(c.at(25, 20), kBlue);   // centre filled
    EXPECT_EQ(c.at(25, 10), kBlack);  // top and bottom of the outline
    EXPECT_EQ(c.at(25, 30), kBlack);
    EXPECT_EQ(c.at(10, 20), kBlack);
    EXPECT_EQ(c.at(40, 20), kBlack);
    // The outline is closed: in every row, the fill is bounded by outline pixels on both sides.
    for (int y = 11; y < 30; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < 60; ++x)
            if (c.at(x, y) != kWhite) {
                if (first < 0) first = x;
                last = x;
            }
        ASSERT_GE(first, 0);
        EXPECT_EQ(c.at(first, y), kBlack) << y;
        EXPECT_EQ(c.at(last, y), kBlack) << y;
    }
    // Symmetric left-right.
    for (int y = 10; y < 31; ++y)
        for (int x = 10; x < 25; ++x) EXPECT_EQ(c.at(x, y), c.at(50 - x, y)) << x << "," << y;
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(blue);
}

TEST(Shapes, LinesLeaveOutTheirEndPointAndPolygonsFill) {
    Canvas c(30, 30);
    POINT prev;
    MoveToEx(c.dc, 2, 2, nullptr);
    LineTo(c.dc, 12, 2);
    EXPECT_EQ(c.count(kBlack, RECT{0, 2, 30, 3}), 10);
    EXPECT_EQ(c.at(12, 2), kWhite);
    MoveToEx(c.dc, 0, 0, &prev);
    EXPECT_EQ(prev.x, 12);
    LineTo(c.dc, 10, 10);  // diagonal
    for (int i = 0; i < 10; ++i) EXPECT_EQ(c.at(i, i), kBlack);
    // A triangle with a null pen: the pixels whose centres lie inside.
    Canvas t(20, 20);
    SelectObject(t.dc, GetStockObject(NULL_PEN));
    SelectObject(t.dc, GetStockObject(BLACK_BRUSH));
    POINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    Polygon(t.dc, tri, 3);
    EXPECT_EQ(t.at(0, 0), kBlack);
    EXPECT_EQ(t.at(8, 0), kBlack);
    EXPECT_EQ(t.at(9, 9), kWhite);
    EXPECT_EQ(t.ink(), 9 + 8 + 7 + 6 + 5 + 4 + 3 + 2 + 1);  // pixels on the slanted edge are outside
}

TEST(Shapes, HugeCoordinatesDrawOnlyTheVisiblePart) {
    // Shapes far larger than the surface: only what is visible is worked out, and it is right.
    Canvas c(30, 20);
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(Ellipse(c.dc, -2000000000, -2000000000, 2000000000, 2000000000));
    EXPECT_EQ(c.count(kBlack), 30 * 20);  // the centre of a giant ellipse covers everything
    Canvas l(30, 20);
    MoveToEx(l.dc, -2000000000, 7, nullptr);
    ASSERT_TRUE(LineTo(l.dc, 2000000000, 7));
    EXPECT_EQ(l.count(kBlack, RECT{0, 7, 30, 8}), 30);
    EXPECT_EQ(l.ink(), 30);
    Canvas p(30, 20);
    SelectObject(p.dc, GetStockObject(BLACK_BRUSH));
    SelectObject(p.dc, GetStockObject(NULL_PEN));
    POINT tall[3] = {{0, -2000000000}, {20, 2000000000}, {0, 2000000000}};
    ASSERT_TRUE(Polygon(p.dc, tall, 3));
    EXPECT_EQ(p.at(0, 10), kBlack);
    EXPECT_EQ(p.at(29, 10), kWhite);
    RECT huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_EQ(FillRect(p.dc, &huge, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 1);
    EXPECT_EQ(p.ink(), 0);
    EXPECT_TRUE(DrawFocusRect(p.dc, &huge));
}

TEST(Clip, SurfaceClipIntersectClipRectAndSaveRestore) {
    Canvas c(50, 50);
    gdi::SetSurfaceDCClip(c.dc, RECT{10, 10, 40, 40});
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 50, 50};
    FillRect(c.dc, &all, red);
    EXPECT_EQ(c.count(kRed), 30 * 30);
    EXPECT_EQ(c.count(kRed, RECT{10, 10, 40, 40}), 30 * 30);
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.bottom, 40);

    int saved = SaveDC(c.dc);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(IntersectClipRect(c.dc, 0, 0, 20, 20), SIMPLEREGION);
    SetTextColor(c.dc, RGB(1, 2, 3));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(c.dc, &all, blue);
    EXPECT_EQ(c.count(kBlue), 10 * 10);
    EXPECT_EQ(c.count(kBlue, RECT{10, 10, 20, 20}), 100);
    EXPECT_TRUE(RestoreDC(c.dc, -1));
    EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
    FillRect(c.dc, &all, blue);  // the intersected clip is gone again
    EXPECT_EQ(c.count(kBlue), 30 * 30);
    // A clip outside the surface or empty draws nothing.
    EXPECT_EQ(IntersectClipRect(c.dc, 100, 100, 120, 120), NULLREGION);
    FillRect(c.dc, &all, red);
    EXPECT_EQ(c.count(kRed), 0);
    EXPECT_FALSE(RestoreDC(c.dc, 5));
    DeleteObject(red);
    DeleteObject(blue);
}

TEST(Clip, ExcludedClientAreaLeavesAFrameToPaint) {
    // A window's frame painted around its client area, as the window system does for non-client parts.
    Canvas c(40, 30);
    gdi::SetSurfaceDCClip(c.dc, RECT{5, 5, 35, 25});
    EXPECT_EQ(ExcludeClipRect(c.dc, 8, 10, 32, 22), COMPLEXREGION);
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.bottom, 25);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 40, 30};
    FillRect(c.dc, &all, red);
    EXPECT_EQ(c.count(kRed), 30 * 20 - 24 * 12);
    EXPECT_EQ(c.count(kWhite, RECT{8, 10, 32, 22}), 24 * 12);
    EXPECT_EQ(c.at(5, 24), kRed);
    EXPECT_EQ(c.at(34, 15), kRed);
    // Inverting touches every visible pixel exactly once.
    InvertRect(c.dc, &all);
    EXPECT_EQ(c.count(0x00FFFF), 30 * 20 - 24 * 12);
    EXPECT_FALSE(PtVisible(c.dc, 20, 15));
    EXPECT_TRUE(PtVisible(c.dc, 6, 6));
    RECT inside{10, 12, 20, 20};
    EXPECT_FALSE(RectVisible(c.dc, &inside));
    // Narrowing to the hole leaves nothing.
    EXPECT_EQ(IntersectClipRect(c.dc, 8, 10, 32, 22), NULLREGION);
    DeleteObject(red);
}

TEST(Origin, DCOriginAndViewportShiftDrawingAndClipBox) {
    // A child window at (20, 10) of the surface, 30 x 20, drawing in its own client coordinates.
    gdi::Surface s(80, 60);
    HDC dc = gdi::CreateSurfaceDC(&s, POINT{20, 10}, RECT{20, 10, 50, 30});
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    EXPECT_EQ(s.at(20, 10), kRed);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(SetPixel(dc, 30, 0, RGB(255, 0, 0)), CLR_INVALID);  // outside the clip
    EXPECT_EQ(GetPixel(dc, -1, 0), CLR_INVALID);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 30);
    EXPECT_EQ(box.bottom, 20);
    POINT old;
    SetViewportOrgEx(dc, 5, 4, &old);
    EXPECT_EQ(old.x, 0);
    SetPixel(dc, 0, 0, RGB(0, 0, 255));
    EXPECT_EQ(s.at(25, 14), kBlue);
    OffsetViewportOrgEx(dc, 1, 1, nullptr);
    SetPixel(dc, 0, 0, RGB(0, 255, 0));
    EXPECT_EQ(s.at(26, 15), kGreen);
    GetClipBox(dc, &box);  // the clip stays put on the device; in logical units it moves
    EXPECT_EQ(box.left, -6);
    EXPECT_EQ(box.top, -5);
    // The clip given to the DC stays in surface coordinates when the window system moves the origin.
    gdi::SetSurfaceDCOrigin(dc, POINT{0, 0});
    SetViewportOrgEx(dc, 0, 0, nullptr);
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(0, 0, 0)), CLR_INVALID);
    EXPECT_EQ(gdi::SurfaceOf(dc), &s);
    gdi::DestroySurfaceDC(dc);
    EXPECT_EQ(gdi::SurfaceOf(dc), nullptr);
}

TEST(Edges, DrawEdgeUsesTheThreeDColoursAndFocusRectToggles) {
    Canvas c(20, 20, gdi::ColorToPixel(GetSysColor(COLOR_BTNFACE)));
    uint32_t face = c.at(0, 0);
    RECT r{0, 0, 10, 10};
    ASSERT_TRUE(DrawEdge(c.dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST));
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 8);
    EXPECT_EQ(c.at(0, 0), gdi::ColorToPixel(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(c.at(1, 1), gdi::ColorToPixel(GetSysColor(COLOR_3DDKSHADOW)));
    EXPECT_EQ(c.at(9, 9), gdi::ColorToPixel(GetSysColor(COLOR_BTNHIGHLIGHT)));
    EXPECT_EQ(c.at(8, 8), gdi::ColorToPixel(GetSysColor(COLOR_3DLIGHT)));
    EXPECT_EQ(c.at(9, 0), gdi::ColorToPixel(GetSysColor(COLOR_BTNHIGHLIGHT)));  // top-right belongs to bottom-right
    EXPECT_EQ(c.at(5, 5), face);
    RECT r2{10, 10, 20, 20};
    DrawEdge(c.dc, &r2, EDGE_RAISED, BF_RECT);
    EXPECT_EQ(c.at(11, 11), gdi::ColorToPixel(GetSysColor(COLOR_BTNHIGHLIGHT)));
    EXPECT_EQ(c.at(19, 19), gdi::ColorToPixel(GetSysColor(COLOR_3DDKSHADOW)));
    EXPECT_EQ(c.at(18, 18), gdi::ColorToPixel(GetSysColor(COLOR_BTNSHADOW)));

    std::vector<uint32_t> before = c.s.pixels;
    RECT f{2, 2, 18, 18};
    DrawFocusRect(c.dc, &f);
    EXPECT_NE(c.s.pixels, before);
    EXPECT_EQ(c.at(5, 5), face);  // only the frame changes
    DrawFocusRect(c.dc, &f);
    EXPECT_EQ(c.s.pixels, before);
}

TEST(Blit, MemoryDCBitBltAndOverlappingCopy) {
    Canvas c(40, 40);
    HDC mem = CreateCompatibleDC(c.dc);
    HBITMAP bmp = CreateCompatibleBitmap(c.dc, 10, 10);
    HGDIOBJ old = SelectObject(mem, bmp);
    ASSERT_NE(old, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{0, 0, 10, 10};
    FillRect(mem, &r, red);
    SetPixel(mem, 0, 0, RGB(0, 0, 255));
    EXPECT_TRUE(BitBlt(c.dc, 5, 5, 10, 10, mem, 0, 0, SRCCOPY));
    EXPECT_EQ(c.at(5, 5), kBlue);
    EXPECT_EQ(c.count(kRed), 99);
    EXPECT_FALSE(DeleteObject(bmp));  // still selected
    // Copy a surface onto itself, overlapping: the source is read before anything is written.
    EXPECT_TRUE(BitBlt(c.dc, 7, 7, 10, 10, c.dc, 5, 5, SRCCOPY));
    EXPECT_EQ(c.at(7, 7), kBlue);
    EXPECT_EQ(c.at(5, 5), kBlue);
    EXPECT_EQ(c.count(kRed, RECT{7, 7, 17, 17}), 99);
    // Raster operations without a source.
    EXPECT_TRUE(PatBlt(c.dc, 30, 30, 5, 5, BLACKNESS));
    EXPECT_EQ(c.count(kBlack), 25);
    EXPECT_TRUE(PatBlt(c.dc, 30, 30, 5, 5, DSTINVERT));
    EXPECT_EQ(c.count(kBlack), 0);
    SelectObject(mem, old);
    EXPECT_TRUE(DeleteObject(bmp));
    DeleteDC(mem);
    DeleteObject(red);
}

TEST(Blit, StretchBltNearestFillsTheDestinationExactlyAndMirrors) {
    Canvas src(2, 2);
    SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
    SetPixel(src.dc, 1, 0, RGB(0, 255, 0));
    SetPixel(src.dc, 0, 1, RGB(0, 0, 255));
    SetPixel(src.dc, 1, 1, RGB(0, 0, 0));
    Canvas c(20, 20, 0x808080);
    ASSERT_TRUE(StretchBlt(c.dc, 1, 1, 7, 5, src.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(c.count([](uint32_t p) { return p != 0x808080; }, RECT{0, 0, 20, 20}), 35);
    EXPECT_EQ(c.at(1, 1), kRed);
    EXPECT_EQ(c.at(7, 1), kGreen);
    EXPECT_EQ(c.at(1, 5), kBlue);
    EXPECT_EQ(c.at(7, 5), kBlack);
    EXPECT_EQ(c.count(kRed) + c.count(kGreen) + c.count(kBlue) + c.count(kBlack), 35);
    // Negative source width mirrors.
    Canvas m(4, 2);
    StretchBlt(m.dc, 0, 0, 4, 2, src.dc, 1, 0, -2, 2, SRCCOPY);
    EXPECT_EQ(m.at(0, 0), kGreen);
    EXPECT_EQ(m.at(3, 0), kRed);
    EXPECT_EQ(SetStretchBltMode(c.dc, HALFTONE), BLACKONWHITE);
    EXPECT_EQ(GetStretchBltMode(c.dc), HALFTONE);
}

TEST(Blit, BottomUpDibSectionBitsMatchWhatIsDrawn) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 4;
    bi.bmiHeader.biHeight = 3;  // bottom-up
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(bits, nullptr);
    auto* px = static_cast<uint32_t*>(bits);
    px[0] = 0x00FF0000;  // first row in memory = bottom row
    HDC mem = CreateCompatibleDC(nullptr);
    SelectObject(mem, dib);
    EXPECT_EQ(GetPixel(mem, 0, 2), RGB(255, 0, 0));
    SetPixel(mem, 3, 0, RGB(0, 0, 255));  // top row = last row in memory
    EXPECT_EQ(px[2 * 4 + 3], 0x000000FFu);
    BITMAP bm;
    ASSERT_EQ(GetObjectA(dib, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmBits, bits);
    DeleteDC(mem);
    EXPECT_TRUE(DeleteObject(dib));
    bi.bmiHeader.biBitCount = 8;
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(Blit, DibBitsToDeviceStretchedAndReadBack) {
    // 3 x 2 pixels, 32 bits, rows given top first (negative height) and bottom first.
    uint32_t topFirst[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0x808080, 0xFFFFFF};
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 3;
    bi.bmiHeader.biHeight = -2;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    Canvas c(10, 10);
    EXPECT_EQ(SetDIBitsToDevice(c.dc, 1, 1, 3, 2, 0, 0, 0, 2, topFirst, &bi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(c.at(1, 1), kRed);
    EXPECT_EQ(c.at(3, 1), kBlue);
    EXPECT_EQ(c.at(2, 2), 0x808080u);
    EXPECT_EQ(c.ink(), 5);  // the white pixel is white anyway
    uint32_t bottomFirst[6] = {0x000000, 0x808080, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};
    bi.bmiHeader.biHeight = 2;
    Canvas d(10, 10);
    // Only the bottom scan line is given: it lands on the picture's lower row.
    EXPECT_EQ(SetDIBitsToDevice(d.dc, 0, 0, 3, 2, 0, 0, 0, 1, bottomFirst, &bi, DIB_RGB_COLORS), 1);
    EXPECT_EQ(d.at(0, 1), kBlack);
    EXPECT_EQ(d.at(0, 0), kWhite);
    Canvas e(6, 4);
    EXPECT_EQ(StretchDIBits(e.dc, 0, 0, 6, 4, 0, 0, 3, 2, bottomFirst, &bi, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(e.at(0, 0), kRed);
    EXPECT_EQ(e.at(5, 1), kBlue);
    EXPECT_EQ(e.at(0, 3), kBlack);
    // Read a bitmap back as bottom-up 24-bit rows.
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(c.dc, 3, 2);
    SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, 3, 2, c.dc, 1, 1, SRCCOPY);
    DeleteDC(mem);
    BITMAPINFO q{};
    q.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    ASSERT_EQ(GetDIBits(c.dc, bmp, 0, 2, nullptr, &q, DIB_RGB_COLORS), 2);
    EXPECT_EQ(q.bmiHeader.biWidth, 3);
    q.bmiHeader.biBitCount = 24;
    uint8_t rows[2 * 12] = {};
    ASSERT_EQ(GetDIBits(c.dc, bmp, 0, 2, rows, &q, DIB_RGB_COLORS), 2);
    EXPECT_EQ(rows[12 + 2], 0xFF);  // second row in memory = top row: red first (B, G, R)
    EXPECT_EQ(rows[12 + 0], 0x00);
    EXPECT_EQ(rows[3 + 0], 0x80);   // bottom row, second pixel grey
    EXPECT_TRUE(DeleteObject(bmp));
}

TEST(Objects, StockObjectsSurviveDeletionAndUnknownHandlesFail) {
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_EQ(GetObjectType(white), DWORD(OBJ_BRUSH));
    EXPECT_EQ(GetStockObject(99), nullptr);
    int junk = 0;
    EXPECT_FALSE(DeleteObject(&junk));
    Canvas c(4, 4);
    EXPECT_EQ(SelectObject(c.dc, &junk), nullptr);
    EXPECT_TRUE(DeleteObject(GetSysColorBrush(COLOR_WINDOW)));  // system brushes are stock objects
    RECT r{0, 0, 4, 4};
    SetPixel(c.dc, 0, 0, RGB(1, 1, 1));
    EXPECT_EQ(FillRect(c.dc, &r, GetSysColorBrush(COLOR_WINDOW)), 1);
    EXPECT_EQ(c.at(0, 0), gdi::ColorToPixel(GetSysColor(COLOR_WINDOW)));
    LOGBRUSH lb;
    ASSERT_EQ(GetObjectA(GetSysColorBrush(COLOR_HIGHLIGHT), sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(GetDeviceCaps(c.dc, LOGPIXELSY), 96);
}

TEST(Png, SavedSurfaceReadsBackThroughLibpng) {
    Canvas c(7, 5);
    SetPixel(c.dc, 0, 0, RGB(255, 0, 0));
    SetPixel(c.dc, 6, 4, RGB(1, 2, 3));
    char tmpl[] = "/tmp/gdi_png_XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string path = tmpl;
    ASSERT_TRUE(gdi::SavePng(c.s, path));
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
    EXPECT_EQ(img.width, 7u);
    EXPECT_EQ(img.height, 5u);
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> buf(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr));
    EXPECT_EQ(buf[0], 255);
    EXPECT_EQ(buf[1], 0);
    size_t last = (4 * 7 + 6) * 3;
    EXPECT_EQ(buf[last], 1);
    EXPECT_EQ(buf[last + 1], 2);
    EXPECT_EQ(buf[last + 2], 3);
    EXPECT_EQ(buf[3], 255);  // white background
    gdi::Surface back;
    ASSERT_TRUE(gdi::LoadPng(path, back));
    EXPECT_EQ(back.pixels, c.s.pixels);
    std::remove(path.c_str());
    EXPECT_FALSE(gdi::SavePng(c.s, "/nonexistent-dir/x.png"));
    EXPECT_FALSE(gdi::SavePng(gdi::Surface(), path));
}

}  // namespace
