// Static controls: wrapping of CJK and Latin text, alignment, parent colours, icons, instant redraw.
#include <gtest/gtest.h>

#include "cp936.h"
#include "draw.h"
#include "fixture.h"
#include "resources.h"

namespace {

// Static tests need nothing beyond the shared fixture.
class StaticTest : public ControlsTest {};

// Lines of a layout as texts.
std::vector<std::string> Lines(HDC dc, const std::string& s, int width, bool wrap) {
    std::vector<std::string> out;
    // Each ctl::Line is used as a half-open byte range [start, end) into s. The cases below expect
    // the CR/LF of a hard break to be left out of the ranges, and a trailing blank to be kept.
    for (const ctl::Line& ln : ctl::LayoutText(dc, s, width, wrap)) out.push_back(s.substr(ln.start, ln.end - ln.start));
    return out;
}

}  // namespace

TEST_F(StaticTest, LayoutBreaksAfterBlanksAndBetweenChineseCharacters) {
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    const std::string han = A936("中");
    // Widths of one Chinese character and of "a" in the system font. The case widths are built
    // from them, for example cw * 4 is room for exactly four characters.
    int cw = ctl::TextWidth(dc, han);
    int aw = ctl::TextWidth(dc, "a");
    ASSERT_GT(cw, 0);
    struct Case {
        const char* what;
        std::string text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CJK breaks between characters", A936("正在安装文件"), cw * 4, {A936("正在安装"), A936("文件")}},
        {"Latin breaks after a blank", "abc def", aw * 5, {"abc ", "def"}},
        {"a word longer than the line is cut", "abcdefgh", aw * 3, {"abc", "def", "gh"}},
        {"hard breaks with and without CR", "a\r\nb\nc", 1000, {"a", "b", "c"}},
        {"empty lines stay", "a\r\n\r\nb", 1000, {"a", "", "b"}},
        {"Latin next to CJK may break", std::string("ab") + A936("中文"), aw * 2 + cw, {std::string("ab") + A936("中"), A936("文")}},
        {"a line never splits a character", A936("中文"), cw + cw / 2, {A936("中"), A936("文")}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(dc, c.text, c.width, true), c.lines) << c.what;
    // With wrap off, the text stays one line even at a width of two letters.
    EXPECT_EQ(Lines(dc, "abc def", aw * 2, false), (std::vector<std::string>{"abc def"})) << "no wrapping asked";
    DeleteDC(dc);
}

TEST_F(StaticTest, LeftTextWrapsCentredAndRightAlign) {
    // The parent answers with a white background and black text, so the ink boxes below are
    // measured against white.
    AnswerColour(WM_CTLCOLORSTATIC, RGB(255, 255, 255), RGB(0, 0, 0));
    const char* text = A936("正在安装文件,请稍候...正在安装文件");
    HWND left = Make("STATIC", text, WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 100, 60, 1);
    HWND one = Make("STATIC", text, WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 10, 80, 100, 60, 2);
    HWND centre = Make("STATIC", "ab", WS_CHILD | WS_VISIBLE | SS_CENTER, 120, 10, 100, 20, 3);
    HWND right = Make("STATIC", "ab", WS_CHILD | WS_VISIBLE | SS_RIGHT, 120, 40, 100, 20, 4);
    HDC dc = GetDC(left);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int lh = ctl::LineHeight(dc);
    ReleaseDC(left, dc);
    RECT wrapped = InkBox(left, RGB(255, 255, 255));
    RECT single = InkBox(one, RGB(255, 255, 255));
    // The wrapped text reaches below the first line, while the SS_LEFTNOWORDWRAP text stays within
    // one line height.
    EXPECT_GT(wrapped.bottom, lh) << "more than one line";
    EXPECT_LE(single.bottom, lh) << "no wrapping";
    RECT c = InkBox(centre, RGB(255, 255, 255));
    RECT r = InkBox(right, RGB(255, 255, 255));
    // The field is 100 wide, so centred ink should straddle x = 50 within 3 pixels.
    EXPECT_NEAR((c.left + c.right) / 2, 50, 3);
    EXPECT_GE(r.right, 97);
    // "ab" is narrow, so right-aligned ink ends near 100 and starts well past 70.
    EXPECT_GT(r.left, 70);
    Snapshot(parent, "statics");
}

TEST_F(StaticTest, ParentColoursAndImmediateRedrawOfNewText) {
    AnswerColour(WM_CTLCOLORSTATIC, RGB(0, 128, 0), RGB(255, 255, 0));
    HWND s = Make("STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 150, 20, 1021);
    // The static is empty, so no yellow text pixels can be found yet.
    EXPECT_EQ(Pixel(s, 140, 10), RGB(0, 128, 0));
    EXPECT_EQ(CountColour(s, RECT{0, 0, 150, 20}, RGB(255, 255, 0)), 0);
    // no message loop runs between the change and the look
    SetWindowTextA(s, A936("安装完成"));
    // No message loop runs between the change and the check, so the new text must be painted
    // within SetWindowTextA.
    EXPECT_GT(CountColour(s, RECT{0, 0, 150, 20}, RGB(255, 255, 0)), 0);
    EXPECT_EQ(Text(s), A936("安装完成"));
}

TEST_F(StaticTest, PrefixIsHonouredUnlessNoPrefix) {
    // With prefix handling, "a&&b" shows as "a&b". SS_NOPREFIX shows "a&b" literally, so the two
    // ink widths must match.
    HWND with = Make("STATIC", "a&&b", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 100, 20, 1);
    HWND without = Make("STATIC", "a&b", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 10, 40, 100, 20, 2);
    RECT a = InkBox(with, Sys(COLOR_3DFACE));
    RECT b = InkBox(without, Sys(COLOR_3DFACE));
    EXPECT_EQ(a.right - a.left, b.right - b.left) << "\"a&&b\" and \"a&b\" without prefixes both show a&b";
}

TEST_F(StaticTest, IconStaticShowsTheIconAndTakesItsSize) {
    // a 32 x 32 icon: red square
    std::vector<uint32_t> colour(32 * 32, 0x00FF0000), mask(32 * 32, 0);
    // TRUE marks it as an icon, the hotspot is (0, 0), and the mask bitmap comes before the colour
    // bitmap.
    ICONINFO ii{TRUE, 0, 0, CreateBitmap(32, 32, 1, 32, mask.data()), CreateBitmap(32, 32, 1, 32, colour.data())};
    HICON icon = CreateIconIndirect(&ii);
    ASSERT_NE(icon, nullptr);
    // The control is made 20 × 20, and setting a 32 × 32 icon is expected to resize it to 32 × 32.
    HWND s = Make("STATIC", "", WS_CHILD | WS_VISIBLE | SS_ICON, 10, 10, 20, 20, 1031);
    // STM_SETICON returns the previous icon, which is none here.
    EXPECT_EQ(SendMessageA(s, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0), 0);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(s, STM_GETICON, 0, 0)), icon);
    RECT rc;
    GetClientRect(s, &rc);
    EXPECT_EQ(rc.right, 32);
    EXPECT_EQ(rc.bottom, 32);
    EXPECT_EQ(Pixel(s, 16, 16), RGB(255, 0, 0));
    // Setting a null image returns the previous icon, and afterwards only the face colour is
    // drawn.
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(s, STM_SETIMAGE, IMAGE_ICON, 0)), icon);
    EXPECT_EQ(Pixel(s, 16, 16), Sys(COLOR_3DFACE)) << "no icon, nothing drawn";
    DestroyIcon(icon);
}

namespace {
// A 32 x 32 icon file of one red, opaque image.
std::vector<uint8_t> RedIco() {
    std::vector<uint8_t> v;
    auto p16 = [&](uint32_t x) { v.push_back(uint8_t(x)), v.push_back(uint8_t(x >> 8)); };
    auto p32 = [&](uint32_t x) { p16(x & 0xFFFF), p16(x >> 16); };
    // The image is a 40-byte header, 32 × 32 pixels of 4 bytes each, and an AND mask of 32 rows
    // padded to 4 bytes each.
    const uint32_t image = 40 + 32 * 32 * 4 + 32 * 4;
    p16(0), p16(1), p16(1);                                 // icon directory, one entry
    v.push_back(32), v.push_back(32), v.push_back(0), v.push_back(0);
    // The entry has 1 plane and 32 bits per pixel. Its image starts at byte 22, after the 6-byte
    // directory and the 16-byte entry.
    p16(1), p16(32), p32(image), p32(22);
    // The height of 64 counts the colour rows and the mask rows together, as the header inside an
    // icon file requires.
    p32(40), p32(32), p32(64), p16(1), p16(32), p32(0), p32(32 * 32 * 4), p32(0), p32(0), p32(0), p32(0);
    // Each pixel is stored blue, green, red, alpha, so this is opaque red.
    for (int i = 0; i < 32 * 32; ++i) v.push_back(0), v.push_back(0), v.push_back(0xFF), v.push_back(0xFF);
    v.insert(v.end(), 32 * 4, 0);  // mask: all opaque
    return v;
}
}  // namespace

TEST_F(StaticTest, TemplateIconStaticLoadsItsIconByNumber) {
    static const std::vector<uint8_t> ico = RedIco();
    // The dialog's ICON statement below names 128, the same number this icon is registered under.
    kernel::register_resource(RT_GROUP_ICON, 128, ico.data(), ico.size());
    HWND dlg = MakeDialog(
        "1 DIALOG 0, 0, 100, 60\nSTYLE WS_POPUP | WS_VISIBLE\nBEGIN\n"
        "    ICON 128, 1027, 7, 10, 18, 20\n"
        "END\n");
    ASSERT_NE(dlg, nullptr);
    HWND s = GetDlgItem(dlg, 1027);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(SendMessageA(s, STM_GETICON, 0, 0), 0);
    RECT rc;
    GetClientRect(s, &rc);
    // The template asks for 18 × 20 dialog units, but the static takes the system icon size.
    EXPECT_EQ(rc.right, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(Pixel(s, rc.right / 2, rc.bottom / 2), RGB(255, 0, 0));
}
