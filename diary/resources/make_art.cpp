// Draws the diary's pictures, glyphs and icon and writes them into a folder:
//
//   login.bmp    48 x 48, the log-in window's picture (a locked book; the bottom-left pixel is the
//                background colour that a transparent picture leaves out)
//   main.jpg     516 x 360, the main window's backdrop (an open diary under an evening sky, pale enough
//                for the green captions drawn over it)
//   about.jpg    273 x 400, the about box's picture (a pen over a closed diary)
//   glyph_*.bmp  16 x 16 glyphs of the buttons (glyph_new.bmp holds two: normal and disabled)
//   edit_*.bmp   16 x 16 glyphs of the action list, 23 side by side in one strip
//   diary.ico    32 x 32 program icon
//
//   make_art OUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture_writer.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

constexpr Rgb kKey{255, 0, 255};  // background of the transparent pictures
constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};

class Canvas {
public:
    Canvas(int w, int h, Rgb fill) : w_(w), h_(h), px_(size_t(w) * size_t(h), fill) {}
    int w() const { return w_; }
    int h() const { return h_; }
    Rgb at(int x, int y) const { return px_[size_t(y) * size_t(w_) + size_t(x)]; }
    void put(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[size_t(y) * size_t(w_) + size_t(x)] = c;
    }
    void blend(int x, int y, Rgb c, double a) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        Rgb& p = px_[size_t(y) * size_t(w_) + size_t(x)];
        auto mix = [a](uint8_t d, uint8_t s) { return uint8_t(std::lround(d * (1 - a) + s * a)); };
        p = {mix(p.r, c.r), mix(p.g, c.g), mix(p.b, c.b)};
    }
    void rect(int x0, int y0, int x1, int y1, Rgb c) {  // inclusive corners
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) put(x, y, c);
    }
    void frame(int x0, int y0, int x1, int y1, Rgb c) {
        for (int x = x0; x <= x1; ++x) put(x, y0, c), put(x, y1, c);
        for (int y = y0; y <= y1; ++y) put(x0, y, c), put(x1, y, c);
    }
    void line(int x0, int y0, int x1, int y1, Rgb c) {
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, e = dx + dy;
        for (;;) {
            put(x0, y0, c);
            if (x0 == x1 && y0 == y1) break;
            int e2 = 2 * e;
            if (e2 >= dy) e += dy, x0 += sx;
            if (e2 <= dx) e += dx, y0 += sy;
        }
    }
    void disc(double cx, double cy, double r, Rgb c) {
        for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
            for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
                double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d <= r - 0.5) put(x, y, c);
                else if (d < r + 0.5) blend(x, y, c, r + 0.5 - d);
            }
    }
    void ring(double cx, double cy, double r, double width, Rgb c) {
        for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
            for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
                double d = std::fabs(std::hypot(x + 0.5 - cx, y + 0.5 - cy) - r);
                if (d < width / 2) put(x, y, c);
            }
    }
    // Fills the convex polygon with corners (xs[i], ys[i]).
    void polygon(const std::vector<double>& xs, const std::vector<double>& ys, Rgb c) {
        double top = *std::min_element(ys.begin(), ys.end()), bottom = *std::max_element(ys.begin(), ys.end());
        for (int y = int(top); y <= int(bottom); ++y) {
            double yc = y + 0.5, lo = 1e9, hi = -1e9;
            for (size_t i = 0; i < xs.size(); ++i) {
                size_t j = (i + 1) % xs.size();
                if ((ys[i] <= yc && ys[j] > yc) || (ys[j] <= yc && ys[i] > yc)) {
                    double x = xs[i] + (yc - ys[i]) * (xs[j] - xs[i]) / (ys[j] - ys[i]);
                    lo = std::min(lo, x), hi = std::max(hi, x);
                }
            }
            for (int x = int(std::lround(lo)); x < int(std::lround(hi)); ++x) put(x, y, c);
        }
    }
    void blit(const Canvas& src, int dx, int dy) {
        for (int y = 0; y < src.h(); ++y)
            for (int x = 0; x < src.w(); ++x) put(dx + x, dy + y, src.at(x, y));
    }

private:
    int w_, h_;
    std::vector<Rgb> px_;
};

Rgb Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto m = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// ---- files ----

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const bool ok = picture::WriteFile(path, bytes);
    if (!ok) fprintf(stderr, "make_art: cannot write %s\n", path.c_str());
    return ok;
}

uint32_t Packed(Rgb p) { return uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b; }

// A 24-bit bottom-up BMP file at 96 dots an inch.
std::vector<uint8_t> Bmp(const Canvas& c) {
    picture::BmpLayout layout;
    layout.recordImageSize = true;
    layout.pixelsPerMetre = 3780;
    return picture::BmpFile(c.w(), c.h(), [&c](int x, int y) { return Packed(c.at(x, y)); }, layout);
}

std::vector<uint8_t> Jpeg(const Canvas& c) {
    return picture::JpegFile(c.w(), c.h(), [&c](int x, int y) { return Packed(c.at(x, y)); }, 90);
}

// A one-image icon file of a square canvas, 32 bits; key-coloured pixels are transparent.
std::vector<uint8_t> Icon(const Canvas& c) {
    return picture::IconFile(c.w(), [&c](int x, int y) {
        const Rgb p = c.at(x, y);
        const bool clear = p.r == kKey.r && p.g == kKey.g && p.b == kKey.b;
        return clear ? 0u : 0xFF000000u | Packed(p);
    });
}

// ---- the pictures ----

// A book seen from the front, its spine on the left, scaled to the box (x, y, w, h).
void Book(Canvas& c, int x, int y, int w, int h, Rgb cover, Rgb spine) {
    c.rect(x, y, x + w - 1, y + h - 1, kBlack);
    c.rect(x + 1, y + 1, x + w - 2, y + h - 2, cover);
    c.rect(x + 1, y + 1, x + std::max(2, w / 6), y + h - 2, spine);
    c.rect(x + w - 3, y + 2, x + w - 2, y + h - 3, kWhite);  // page edges
}

Canvas LoginPicture() {
    Canvas c(48, 48, kKey);
    Book(c, 6, 4, 30, 38, {40, 90, 170}, {20, 50, 110});
    c.rect(16, 12, 31, 17, {240, 220, 120});  // label on the cover
    c.frame(16, 12, 31, 17, kBlack);
    // A padlock in front of the book's lower right corner.
    c.ring(36, 28, 6, 2.5, {90, 90, 90});
    c.rect(27, 29, 45, 44, kBlack);
    c.rect(28, 30, 44, 43, {230, 180, 40});
    c.disc(36, 35, 2.2, kBlack);
    c.rect(35, 36, 37, 40, kBlack);
    return c;
}

Canvas MainPicture() {
    const int w = 516, h = 360;
    Canvas c(w, h, kBlack);
    // Pale colours throughout: the window's green button captions are drawn over this picture.
    for (int y = 0; y < h; ++y) {  // evening sky over a green hill
        Rgb sky = Mix({170, 205, 250}, {255, 225, 185}, double(y) / 230.0);
        for (int x = 0; x < w; ++x) c.put(x, y, sky);
    }
    c.disc(400, 120, 38, {255, 245, 200});
    for (int x = 0; x < w; ++x) {
        int top = 230 + int(24 * std::sin(x / 70.0));
        for (int y = top; y < h; ++y) c.put(x, y, Mix({175, 230, 140}, {160, 215, 125}, double(y - top) / double(h - top)));
    }
    // An open diary lying on the hill: two pages with ruled lines and a ribbon.
    c.polygon({110, 255, 255, 90}, {200, 215, 330, 315}, {250, 245, 225});
    c.polygon({255, 400, 420, 255}, {215, 200, 315, 330}, {245, 240, 215});
    c.line(255, 215, 255, 330, {150, 120, 90});
    for (int i = 0; i < 8; ++i) {
        c.line(112 - i * 2, 222 + i * 12, 248, 236 + i * 12, {160, 180, 210});
        c.line(262, 236 + i * 12, 398 + i * 2, 222 + i * 12, {160, 180, 210});
    }
    c.polygon({300, 310, 310, 305, 300}, {210, 209, 350, 343, 350}, {200, 40, 50});
    return c;
}

Canvas AboutPicture() {
    const int w = 273, h = 400;
    Canvas c(w, h, kBlack);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) c.put(x, y, Mix({255, 245, 215}, {230, 200, 150}, double(y) / h));
    Book(c, 46, 120, 180, 240, {150, 40, 40}, {100, 20, 20});
    c.rect(90, 170, 200, 210, {240, 215, 130});
    c.frame(90, 170, 200, 210, kBlack);
    // A pen lying across the book.
    c.polygon({40, 52, 236, 224}, {310, 298, 74, 86}, {30, 30, 60});
    c.polygon({224, 236, 250, 246}, {86, 74, 48, 52}, {210, 180, 60});
    c.polygon({40, 52, 34}, {310, 298, 326}, {190, 190, 190});
    return c;
}

// ---- glyphs (16 x 16 on the key colour) ----

Canvas Glyph() { return Canvas(16, 16, kKey); }

Canvas GlyphNewPage(bool enabled) {
    Canvas c = Glyph();
    Rgb ink = enabled ? kBlack : Rgb{128, 128, 128}, paper = enabled ? kWhite : Rgb{212, 208, 200};
    c.rect(3, 1, 12, 14, ink);
    c.rect(4, 2, 11, 13, paper);
    for (int y = 5; y <= 11; y += 3) c.line(5, y, 10, y, enabled ? Rgb{60, 110, 200} : ink);
    c.disc(12.5, 3.5, 3, enabled ? Rgb{255, 200, 0} : ink);  // a spark: something new
    return c;
}

Canvas GlyphBooks() {
    Canvas c = Glyph();
    Book(c, 1, 3, 6, 12, {40, 120, 200}, {20, 70, 140});
    Book(c, 7, 1, 7, 14, {200, 60, 60}, {140, 30, 30});
    return c;
}

Canvas GlyphKey() {
    Canvas c = Glyph();
    c.ring(5, 6, 3.2, 2, {200, 150, 20});
    c.rect(7, 6, 14, 7, {200, 150, 20});
    c.rect(12, 8, 13, 10, {200, 150, 20});
    c.rect(10, 8, 10, 9, {200, 150, 20});
    return c;
}

Canvas GlyphInfo() {
    Canvas c = Glyph();
    c.disc(8, 8, 7, {30, 90, 200});
    c.rect(7, 7, 8, 12, kWhite);
    c.rect(7, 4, 8, 5, kWhite);
    return c;
}

Canvas GlyphExit() {
    Canvas c = Glyph();
    c.rect(2, 1, 9, 14, kBlack);  // a door, open
    c.rect(3, 2, 8, 13, {160, 100, 50});
    c.put(7, 8, kBlack);
    c.polygon({9, 13, 13, 16, 13, 13, 9}, {7, 7, 4, 8, 12, 9, 9}, {0, 150, 0});
    return c;
}

Canvas GlyphSave() {
    Canvas c = Glyph();
    c.rect(1, 1, 14, 14, kBlack);
    c.rect(2, 2, 13, 13, {40, 80, 160});
    c.rect(4, 2, 11, 6, kWhite);
    c.rect(9, 3, 10, 5, kBlack);
    c.rect(4, 9, 11, 13, {200, 200, 200});
    return c;
}

Canvas GlyphClose() {
    Canvas c = Glyph();
    for (int i = 0; i < 10; ++i) {
        c.rect(3 + i, 3 + i, 4 + i, 4 + i, {200, 30, 30});
        c.rect(12 - i, 3 + i, 13 - i, 4 + i, {200, 30, 30});
    }
    return c;
}

Canvas GlyphSearch() {
    Canvas c = Glyph();
    c.ring(6, 6, 4, 2, kBlack);
    c.disc(6, 6, 3, {180, 220, 255});
    for (int i = 0; i < 5; ++i) c.rect(9 + i, 9 + i, 10 + i, 10 + i, {120, 70, 20});
    return c;
}

// The action list's 23 images, in order: cut, copy, paste, select all, undo, delete, bold, italic,
// underline, strike-out, bullets, align left, right, centre, and further editing images.
Canvas ActionStrip() {
    Canvas strip(16 * 23, 16, kKey);
    const Rgb ink{0, 0, 0}, blue{30, 80, 200}, red{200, 30, 30}, grey{120, 120, 120};
    auto page = [&](Canvas& c, int x0, int y0) {
        c.rect(x0, y0, x0 + 7, y0 + 9, ink);
        c.rect(x0 + 1, y0 + 1, x0 + 6, y0 + 8, kWhite);
    };
    auto lines = [&](Canvas& c, const int (&starts)[4], const int (&ends)[4]) {
        for (int i = 0; i < 4; ++i) c.rect(starts[i], 3 + i * 3, ends[i], 4 + i * 3, ink);
    };
    for (int i = 0; i < 23; ++i) {
        Canvas c = Glyph();
        switch (i) {
        case 0:  // cut: scissors
            c.ring(4, 12, 2.5, 1.5, ink), c.ring(11, 12, 2.5, 1.5, ink);
            c.line(5, 10, 11, 1, grey), c.line(10, 10, 4, 1, grey);
            break;
        case 1:  // copy: two pages
            page(c, 1, 1), page(c, 7, 5);
            break;
        case 2:  // paste: clipboard and page
            c.rect(1, 2, 10, 14, {150, 100, 40}), c.rect(4, 1, 7, 3, grey);
            page(c, 7, 6);
            break;
        case 3:  // select all: a dashed frame
            for (int k = 1; k < 15; k += 2) c.put(k, 1, ink), c.put(k, 14, ink), c.put(1, k, ink), c.put(14, k, ink);
            c.rect(4, 4, 11, 11, blue);
            break;
        case 4:  // undo: a curved arrow
            c.ring(9, 9, 4.5, 1.6, blue);
            c.rect(9, 10, 15, 15, kKey);
            c.polygon({1, 7, 4}, {9, 9, 13}, blue);
            break;
        case 5:  // delete: a red cross
            for (int k = 0; k < 10; ++k) c.rect(3 + k, 3 + k, 4 + k, 4 + k, red), c.rect(12 - k, 3 + k, 13 - k, 4 + k, red);
            break;
        case 6:  // bold: a heavy B
            c.rect(4, 2, 6, 13, ink), c.rect(4, 2, 10, 3, ink), c.rect(4, 7, 10, 8, ink), c.rect(4, 12, 11, 13, ink);
            c.rect(10, 3, 11, 7, ink), c.rect(11, 8, 12, 12, ink);
            break;
        case 7:  // italic: a slanted I
            c.line(9, 2, 6, 13, ink), c.line(10, 2, 7, 13, ink), c.rect(7, 2, 12, 2, ink), c.rect(4, 13, 9, 13, ink);
            break;
        case 8:  // underline: U over a line
            c.rect(4, 2, 5, 11, ink), c.rect(10, 2, 11, 11, ink), c.rect(5, 11, 10, 12, ink), c.rect(3, 14, 12, 14, ink);
            break;
        case 9:  // strike-out: S with a line through
            c.rect(4, 2, 11, 3, ink), c.rect(4, 3, 5, 7, ink), c.rect(4, 7, 11, 8, ink), c.rect(10, 8, 11, 12, ink);
            c.rect(4, 12, 11, 13, ink), c.rect(2, 7, 13, 7, red);
            break;
        case 10:  // bullets
            for (int k = 0; k < 3; ++k) c.disc(3, 3.5 + k * 4.5, 1.5, ink), c.rect(6, 3 + k * 5, 14, 3 + k * 5, ink);
            break;
        case 11: lines(c, {2, 2, 2, 2}, {13, 9, 13, 9}); break;    // align left
        case 12: lines(c, {2, 6, 2, 6}, {13, 13, 13, 13}); break;  // align right
        case 13: lines(c, {2, 4, 2, 4}, {13, 11, 13, 11}); break;  // centre
        case 14:  // find
            c.ring(6, 6, 4, 2, ink), c.rect(9, 9, 13, 13, {120, 70, 20});
            break;
        case 15:  // replace
            c.rect(1, 2, 7, 7, blue), c.rect(8, 8, 14, 13, red), c.line(9, 3, 13, 6, ink);
            break;
        case 16:  // redo
            c.ring(6, 9, 4.5, 1.6, blue), c.rect(0, 10, 6, 15, kKey), c.polygon({8, 14, 11}, {9, 9, 13}, blue);
            break;
        case 17:  // font colour
            c.polygon({3, 7, 12, 8}, {12, 2, 12, 12}, ink), c.rect(1, 13, 14, 14, red);
            break;
        case 18:  // indent
            lines(c, {6, 6, 6, 6}, {13, 13, 13, 13}), c.polygon({1, 4, 1}, {5, 7, 9}, blue);
            break;
        case 19:  // outdent
            lines(c, {6, 6, 6, 6}, {13, 13, 13, 13}), c.polygon({4, 1, 4}, {5, 7, 9}, blue);
            break;
        case 20:  // print
            c.rect(2, 6, 13, 11, grey), c.rect(4, 2, 11, 6, kWhite), c.frame(4, 2, 11, 6, ink), c.rect(4, 11, 11, 14, kWhite);
            break;
        case 21:  // date stamp
            c.rect(1, 2, 14, 14, ink), c.rect(2, 5, 13, 13, kWhite), c.rect(2, 3, 13, 4, red);
            c.rect(5, 7, 6, 8, ink), c.rect(9, 7, 10, 8, ink), c.rect(5, 10, 6, 11, ink);
            break;
        case 22:  // word wrap
            c.rect(2, 3, 13, 3, ink), c.ring(11, 8, 3, 1.2, blue), c.rect(8, 5, 11, 11, kKey), c.rect(2, 12, 8, 12, ink);
            break;
        }
        strip.blit(c, i * 16, 0);
    }
    return strip;
}

Canvas ProgramIcon() {
    Canvas c(32, 32, kKey);
    Book(c, 4, 2, 22, 28, {40, 90, 170}, {20, 50, 110});
    c.rect(10, 8, 22, 13, {240, 220, 120});
    c.frame(10, 8, 22, 13, kBlack);
    c.polygon({14, 18, 30, 26}, {30, 26, 6, 4}, {30, 30, 30});  // pen
    c.polygon({26, 30, 31}, {4, 6, 1}, {220, 190, 60});
    return c;
}

Canvas Pair(const Canvas& a, const Canvas& b) {
    Canvas c(a.w() + b.w(), a.h(), kKey);
    c.blit(a, 0, 0);
    c.blit(b, a.w(), 0);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_art OUT_FOLDER\n");
        return 1;
    }
    const std::string dir = std::string(argv[1]) + "/";
    bool ok = WriteFile(dir + "login.bmp", Bmp(LoginPicture())) && WriteFile(dir + "main.jpg", Jpeg(MainPicture())) &&
              WriteFile(dir + "about.jpg", Jpeg(AboutPicture())) &&
              WriteFile(dir + "glyph_new.bmp", Bmp(Pair(GlyphNewPage(true), GlyphNewPage(false)))) &&
              WriteFile(dir + "glyph_browse.bmp", Bmp(GlyphBooks())) && WriteFile(dir + "glyph_password.bmp", Bmp(GlyphKey())) &&
              WriteFile(dir + "glyph_about.bmp", Bmp(GlyphInfo())) && WriteFile(dir + "glyph_exit.bmp", Bmp(GlyphExit())) &&
              WriteFile(dir + "glyph_save.bmp", Bmp(GlyphSave())) && WriteFile(dir + "glyph_close.bmp", Bmp(GlyphClose())) &&
              WriteFile(dir + "glyph_search.bmp", Bmp(GlyphSearch())) && WriteFile(dir + "edit_actions.bmp", Bmp(ActionStrip())) &&
              WriteFile(dir + "diary.ico", Icon(ProgramIcon()));
    return ok ? 0 : 1;
}
