// Text: mapped faces, metrics, extents, drawn CJK glyphs, DrawText layout.
#include <cstring>
#include <string>
#include <thread>
#include "canvas.h"
#include "cp936.h"

namespace {

// Builds a GB2312-charset font through CreateFontA. The face name is UTF-8 in the source and goes
// through A936 to become code-page-936 bytes, which A936 keeps for the life of the program. Width
// 0 lets the mapper choose the width. A negative height asks for the em height and a positive one
// for the cell height, as PositiveHeightIsTheCellHeight checks.
HFONT makeFont(const char* utf8Face, int height, int weight = FW_NORMAL) {
    return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, A936(utf8Face));
}

// A canvas with its own font. The constructor selects the font and turns on transparent background
// mode, so drawing changes only glyph pixels and a fresh canvas has no ink apart from text. The
// destructor undoes this in reverse order.
struct FontCanvas : Canvas {
    HFONT font;
    FontCanvas(const char* face, int height, int w = 200, int h = 60, int weight = FW_NORMAL) : Canvas(w, h) {
        font = makeFont(face, height, weight);
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
    }
    ~FontCanvas() {
        // The stock font is selected first so that the font deleted on the next line is no longer
        // selected.
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
    // Measures the code-page-936 bytes, not the UTF-8 input. The size starts as {-1, -1}, so a
    // failed call gives a negative size that every width check rejects.
    SIZE extent(const char* utf8) {
        std::string s = utf8_to_cp936(utf8);
        SIZE sz{-1, -1};
        GetTextExtentPoint32A(dc, s.c_str(), int(s.size()), &sz);
        return sz;
    }
    void text(int x, int y, const char* utf8) {
        std::string s = utf8_to_cp936(utf8);
        TextOutA(dc, x, y, s.c_str(), int(s.size()));
    }
    // Zero-initialised, so a failed GetTextMetricsA gives a height of 0, which fails every height
    // expectation.
    TEXTMETRICA metrics() {
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        return tm;
    }
};

// Every face the programs name draws Chinese text: ink inside the text's own cell, and a sane cell.
class MappedFace : public ::testing::TestWithParam<const char*> {};

// A -12 em must give a cell of 12 to 18 pixels. Four CJK characters at 11 to 14 pixels each give
// an extent of 44 to 56. Drawn at (10, 20), the ink must stay inside that text's own cell, with
// one pixel of slack on the right.
TEST_P(MappedFace, DrawsCjkInsideItsCell) {
    FontCanvas c(GetParam(), -12);
    TEXTMETRICA tm = c.metrics();
    EXPECT_GE(tm.tmHeight, 12);
    EXPECT_LE(tm.tmHeight, 18);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_GT(tm.tmAveCharWidth, 3);
    SIZE sz = c.extent("安装程序");
    EXPECT_GE(sz.cx, 4 * 11);
    EXPECT_LE(sz.cx, 4 * 14);
    EXPECT_EQ(sz.cy, tm.tmHeight);
    c.text(10, 20, "安装程序");
    RECT ink = c.inkBox();
    EXPECT_GT(c.ink(), 60);  // four real glyphs, not boxes of nothing
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + sz.cx + 1);
    EXPECT_GE(ink.top, 20);
    EXPECT_LE(ink.bottom, 20 + tm.tmHeight);
    // Half-width Latin text is narrower than the same number of CJK characters.
    EXPECT_LT(c.extent("Setup").cx, c.extent("安装程序安").cx);
}

// "NoSuchFace" names no real face. It must still map to a face that draws CJK with a sane cell.
INSTANTIATE_TEST_SUITE_P(Faces, MappedFace,
                         ::testing::Values("宋体", "楷体_GB2312", "幼圆", "System", "MS Sans Serif", "NoSuchFace"));

// At a 12-pixel em, Song is full width for CJK: one character is 12 pixels and two are 24. The
// average width of 6 is the half-width Latin cell.
TEST(Text, SongAtTwelvePixelsHasFullWidthCjkAndHalfWidthLatinCells) {
    FontCanvas c("宋体", -12);
    EXPECT_EQ(c.extent("中").cx, 12);
    EXPECT_EQ(c.extent("中文").cx, 24);
    TEXTMETRICA tm = c.metrics();
    EXPECT_EQ(tm.tmAveCharWidth, 6);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmAscent, 10);
    EXPECT_LE(tm.tmDescent, 3);
    // The glyph body sits on the baseline: most of the ink lies above it.
    c.text(0, 0, "国");
    RECT ink = c.inkBox();
    // Text drawn top-aligned at y = 0 has its baseline at tmAscent. Ink ending at most one row
    // below the ascent means the glyph sits on the baseline.
    EXPECT_LE(ink.bottom, tm.tmAscent + 1);
    EXPECT_GE(ink.bottom - ink.top, 9);
}

TEST(Text, FacesAreDistinctAndBoldAddsInk) {
    // The bold canvas spells out the default 200 by 60 size only to reach the weight parameter.
    FontCanvas song("宋体", -16), kai("楷体_GB2312", -16), bold("宋体", -16, 200, 60, FW_BOLD);
    song.text(0, 0, "永远");
    kai.text(0, 0, "永远");
    bold.text(0, 0, "永远");
    EXPECT_NE(song.s.pixels, kai.s.pixels);
    // Integer arithmetic: with song ink of 500 pixels, bold needs more than 550.
    EXPECT_GT(bold.ink(), song.ink() * 11 / 10);
}

// A positive height gives exactly that cell height. A negative one gives that em height, whose
// cell is at least as tall, so its glyphs are no narrower.
TEST(Text, PositiveHeightIsTheCellHeight) {
    FontCanvas cell("宋体", 16), em("宋体", -16);
    EXPECT_EQ(cell.metrics().tmHeight, 16);
    EXPECT_GE(em.metrics().tmHeight, 16);  // the cell of a 16-pixel em is no smaller
    EXPECT_LE(cell.extent("中").cx, em.extent("中").cx);
    FontCanvas sys("System", 16);
    EXPECT_EQ(sys.metrics().tmHeight, 16);
}

TEST(Text, AlignmentBaselineAndOpaqueBackground) {
    FontCanvas c("宋体", -12);
    TEXTMETRICA tm = c.metrics();
    c.text(0, 0, "中");
    RECT top = c.inkBox();
    FontCanvas b("宋体", -12);
    // With baseline alignment, drawing at y = tmAscent must reproduce exactly the pixels of top
    // alignment at y = 0.
    SetTextAlign(b.dc, TA_BASELINE | TA_LEFT);
    b.text(0, tm.tmAscent, "中");
    EXPECT_EQ(b.s.pixels, c.s.pixels);
    FontCanvas r("宋体", -12);
    SetTextAlign(r.dc, TA_RIGHT | TA_TOP);
    r.text(100, 0, "中");
    RECT right = r.inkBox();
    // With right alignment at x = 100, the 12-pixel glyph starts at 88. The unaligned copy starts
    // at 0, so the left ink edges differ by 88.
    EXPECT_EQ(right.left - top.left, 100 - 12);
    // Opaque mode fills the whole cell behind the text with the background colour.
    FontCanvas o("宋体", -12);
    SetBkMode(o.dc, OPAQUE);
    SetBkColor(o.dc, RGB(0, 0, 255));
    o.text(5, 5, "中文");
    // The cell of two 12-pixel characters drawn at x = 5 runs from 5 to 29.
    RECT cell{5, 5, 29, 5 + tm.tmHeight};
    EXPECT_EQ(o.count(0x0000FF), o.count(0x0000FF, cell));  // no background outside the cell
    EXPECT_EQ(o.count(0xFFFFFF, RECT{5, 5, 29, 5 + tm.tmHeight}), 0);
}

// Six characters, 72 pixels wide, drawn with ETO_OPAQUE | ETO_CLIPPED. The green fill must reach
// every edge of r, and nothing may be drawn outside it.
TEST(Text, ExtTextOutOpaqueRectangleAndClipping) {
    FontCanvas c("宋体", -12);
    SetBkColor(c.dc, RGB(0, 255, 0));
    RECT r{0, 0, 30, 14};
    std::string s = utf8_to_cp936("中文中文中文");
    ASSERT_TRUE(ExtTextOutA(c.dc, 2, 1, ETO_OPAQUE | ETO_CLIPPED, &r, s.c_str(), UINT(s.size()), nullptr));
    RECT ink = c.inkBox();
    EXPECT_EQ(ink.left, 0);
    EXPECT_EQ(ink.top, 0);
    EXPECT_EQ(ink.right, 30);   // clipped to the rectangle
    EXPECT_EQ(ink.bottom, 14);
    EXPECT_GT(c.count([](uint32_t p) { return p != 0x00FF00; }, r), 20);  // glyphs over the green
}

// GetTextExtentExPointA works in bytes: dx holds one entry per byte. A trail byte repeats its lead
// byte's extent, so dx[2] and dx[3] are both ab + 12. If each Latin letter is 6 pixels, ab + 12 is
// 24, above 20, so fit must be 2, never 3 (half a character).
TEST(Text, ExtentExCountsBytesAndNeverSplitsADoubleByteCharacter) {
    FontCanvas c("宋体", -12);
    std::string s = utf8_to_cp936("ab中文");  // 2 + 2 + 2 bytes
    int fit = -1;
    int dx[6];
    SIZE sz;
    ASSERT_TRUE(GetTextExtentExPointA(c.dc, s.c_str(), int(s.size()), 20, &fit, dx, &sz));
    int a = c.extent("a").cx, ab = c.extent("ab").cx;
    EXPECT_EQ(dx[0], a);
    EXPECT_EQ(dx[1], ab);
    EXPECT_EQ(dx[2], ab + 12);
    EXPECT_EQ(dx[3], ab + 12);
    EXPECT_EQ(dx[5], sz.cx);
    EXPECT_EQ(fit, ab + 12 <= 20 ? 4 : 2);
}

// One layout case: the UTF-8 text, the width of the rectangle, the DrawTextA flags and the line
// count expected.
struct DrawCase {
    const char* text;
    int width;
    UINT format;
    int lines;
};

class DrawTextLayout : public ::testing::TestWithParam<DrawCase> {};

// With DT_CALCRECT and a zero-height rectangle, both the returned height and r.bottom must equal
// lines times the cell height. Word-wrapped text must not widen the rectangle.
TEST_P(DrawTextLayout, CalcRectGivesLinesAndWidth) {
    const DrawCase& k = GetParam();
    FontCanvas c("宋体", -12, 300, 200);
    int lineH = c.metrics().tmHeight;
    std::string s = utf8_to_cp936(k.text);
    RECT r{0, 0, k.width, 0};
    int h = DrawTextA(c.dc, s.c_str(), -1, &r, k.format | DT_CALCRECT);
    EXPECT_EQ(h, k.lines * lineH) << k.text;
    EXPECT_EQ(r.bottom, k.lines * lineH);
    if (k.format & DT_WORDBREAK) {
        EXPECT_LE(r.right, k.width) << k.text;
    }
    EXPECT_EQ(c.ink(), 0);  // measuring draws nothing
}

// A 60-pixel width holds five 12-pixel characters, so 13 characters make 5 + 5 + 3 = 3 lines.
// Width 48 holds four, so the six-character punctuation case needs two. Both "\r\n" and "\n" break
// lines without DT_WORDBREAK. Empty text still counts one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawTextLayout,
    ::testing::Values(DrawCase{"请选择安装程序的目标文件夹", 60, DT_WORDBREAK, 3},  // 13 chars, 5 a line
                      DrawCase{"请选择安装程序的目标文件夹", 60, DT_SINGLELINE, 1},
                      DrawCase{"one two three", 40, DT_WORDBREAK, 3},
                      DrawCase{"第一行\r\n第二行\n第三行", 300, DT_LEFT, 3},
                      DrawCase{"中文，标点。", 48, DT_WORDBREAK, 2},  // a comma never starts a line
                      DrawCase{"", 100, DT_WORDBREAK, 1}));

// A 60-pixel-wide rectangle holds 5 characters, so 11 characters wrap as 5, 5 and 1. The lone last
// character, centred in 10..70, must have its ink's mean x near 40.
TEST(DrawText, WrappedCjkLinesAreDrawnAndCentred) {
    FontCanvas c("宋体", -12, 100, 80);
    int lineH = c.metrics().tmHeight;
    std::string s = utf8_to_cp936("安装程序将把文件复制到");  // 11 characters
    RECT r{10, 10, 70, 70};
    DrawTextA(c.dc, s.c_str(), -1, &r, DT_WORDBREAK | DT_CENTER);
    RECT ink = c.inkBox();
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 70);
    EXPECT_GT(ink.bottom - ink.top, 2 * lineH);  // three lines
    EXPECT_LE(ink.bottom, 10 + 3 * lineH);
    // The last line holds one character, centred.
    int lastTop = 10 + 2 * lineH;
    int n = 0, sumX = 0;
    for (int y = lastTop; y < lastTop + lineH; ++y)
        for (int x = 0; x < 100; ++x)
            if (c.at(x, y) != 0xFFFFFF) {
                ++n;
                sumX += x;
            }
    ASSERT_GT(n, 0);
    EXPECT_NEAR(double(sumX) / n, 40.0, 3.0);
}

// DT_VCENTER puts the line's top at (60 - lineH) / 2, and DrawTextA returns the bottom of the
// text. For lineH 14 that is 23 + 14 = 37. Right-aligned, two 12-pixel characters start at 76 or
// later.
TEST(DrawText, SingleLineVerticalCentreAndRightAlign) {
    FontCanvas c("宋体", -12, 100, 60);
    int lineH = c.metrics().tmHeight;
    std::string s = utf8_to_cp936("确定");
    RECT r{0, 0, 100, 60};
    int ret = DrawTextA(c.dc, s.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    EXPECT_EQ(ret, (60 - lineH) / 2 + lineH);
    RECT ink = c.inkBox();
    EXPECT_LE(ink.right, 100);
    EXPECT_GE(ink.left, 100 - 24);
    EXPECT_GE(ink.top, (60 - lineH) / 2);
    EXPECT_LE(ink.bottom, (60 - lineH) / 2 + lineH);
}

TEST(DrawText, PrefixUnderlinesAndNoPrefixKeepsAmpersand) {
    FontCanvas c("宋体", -12, 120, 40);
    std::string withPrefix = utf8_to_cp936("下一步(&N) >");
    std::string plain = utf8_to_cp936("下一步(N) >");
    RECT r1{0, 0, 120, 20}, r2{0, 0, 120, 20};
    DrawTextA(c.dc, withPrefix.c_str(), -1, &r1, DT_SINGLELINE | DT_CALCRECT);
    DrawTextA(c.dc, plain.c_str(), -1, &r2, DT_SINGLELINE | DT_CALCRECT);
    // "&" is a prefix marker and takes no width, so "(&N)" measures the same as "(N)". With
    // DT_NOPREFIX the "&" is kept and the text gets wider.
    EXPECT_EQ(r1.right, r2.right);
    RECT r3{0, 0, 120, 20};
    DrawTextA(c.dc, withPrefix.c_str(), -1, &r3, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_GT(r3.right, r2.right);

    FontCanvas a("宋体", -12, 120, 40), b("宋体", -12, 120, 40);
    // Both draws use the same rectangle, so any pixel difference comes from the prefix alone.
    RECT d{0, 0, 120, 20};
    DrawTextA(a.dc, withPrefix.c_str(), -1, &d, DT_SINGLELINE);
    DrawTextA(b.dc, plain.c_str(), -1, &d, DT_SINGLELINE);
    // The only difference: an underline under "N", below the baseline.
    int ascent = a.metrics().tmAscent;
    int diff = 0, diffBelow = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if (a.at(x, y) != b.at(x, y)) {
                ++diff;
                // Text drawn at top 0 has its baseline at row ascent. Counting differences from
                // that row down separates the underline from glyph changes.
                if (y >= ascent) ++diffBelow;
            }
    EXPECT_GT(diff, 3);
    EXPECT_EQ(diff, diffBelow);
}

// An 80-pixel rectangle with an end ellipsis must stay within 80 pixels yet use more than 50. The
// path is shortened, not dropped.
TEST(DrawText, EndEllipsisFitsTheRectangle) {
    FontCanvas c("宋体", -12, 200, 30);
    std::string s = utf8_to_cp936("C:\\Program Files\\一个很长的文件夹名字");
    RECT r{0, 0, 80, 20};
    DrawTextA(c.dc, s.c_str(), -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(r.right, 80);
    EXPECT_GT(r.right, 50);
}

// Two threads each paint 40 surfaces, each with its own DC and font. Every result must equal the
// single-threaded reference pixel for pixel, so no shared font or text state may change the
// output.
TEST(Text, TwoThreadsDrawingTextGetTheSameResultAsOne) {
    // The animation control draws on its own thread beside the dialog's painting.
    auto paint = [](gdi::Surface& s) {
        HDC dc = gdi::CreateSurfaceDC(&s, POINT{0, 0}, RECT{0, 0, s.width, s.height});
        HFONT f = makeFont("楷体_GB2312", -14);
        SelectObject(dc, f);
        std::string text = utf8_to_cp936("正在复制文件，请稍候……");
        RECT r{0, 0, s.width, s.height};
        DrawTextA(dc, text.c_str(), -1, &r, DT_WORDBREAK);
        Ellipse(dc, 2, 30, 40, 50);
        // The DC is destroyed before the font is deleted, so the font is never deleted while
        // selected.
        gdi::DestroySurfaceDC(dc);
        DeleteObject(f);
    };
    gdi::Surface reference(120, 60);
    paint(reference);
    std::vector<gdi::Surface> a(40, gdi::Surface(120, 60)), b(40, gdi::Surface(120, 60));
    std::thread t1([&] { for (auto& s : a) paint(s); });
    std::thread t2([&] { for (auto& s : b) paint(s); });
    t1.join();
    t2.join();
    // ASSERT stops at the first surface that differs, and the streamed index names it.
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].pixels, reference.pixels) << i;
        ASSERT_EQ(b[i].pixels, reference.pixels) << i;
    }
}

}  // namespace
