// Draws the pictures of the demo package as 24-bit BMP files: the side picture of the wizard pages
// (115 x 250), the splash picture (400 x 240) and the backdrop picture (320 x 200). All of it is
// drawn here, from shapes and gradients.
//
//   make_demo_art OUT_DIR
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "picture_writer.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return {int(a.r + (b.r - a.r) * t), int(a.g + (b.g - a.g) * t), int(a.b + (b.b - a.b) * t)};
}

// A 24-bit bottom-up BMP file of w x h at 72 dots an inch.
bool WriteBmp(const std::string& path, int w, int h, const std::function<Rgb(int, int)>& px) {
    picture::BmpLayout layout;
    layout.recordImageSize = true;
    layout.pixelsPerMetre = 2835;
    return picture::WriteFile(path, picture::BmpFile(w, h, [&px](int x, int y) {
        const Rgb c = px(x, y);
        return uint32_t(uint8_t(c.r)) << 16 | uint32_t(uint8_t(c.g)) << 8 | uint8_t(c.b);
    }, layout));
}

// A closed book seen from the front, centred at (cx, cy), w x h: cover, spine and a ribbon.
bool InBook(int x, int y, int cx, int cy, int w, int h, Rgb* c) {
    const int left = cx - w / 2, top = cy - h / 2;
    if (x < left || x >= left + w || y < top || y >= top + h) return false;
    const int u = x - left, v = y - top;
    if (u < w / 8) *c = {120, 40, 30};                                   // spine
    else if (u > w - 4 && v > 2 && v < h - 3) *c = {245, 240, 225};      // page edges
    else *c = {170, 60, 45};                                             // cover
    if (u > w / 8 + 6 && u < w - 10 && (v == h / 4 || v == h / 4 + 8)) *c = {230, 200, 120};  // title lines
    if (u > w * 2 / 3 && u < w * 2 / 3 + 5 && v > h * 3 / 4) *c = {240, 200, 60};            // ribbon
    return true;
}

// A pen laid across at an angle through (cx, cy).
bool InPen(int x, int y, int cx, int cy, int length) {
    const double dx = x - cx, dy = y - cy;
    const double along = (dx * 0.8 + dy * 0.6), across = (-dx * 0.6 + dy * 0.8);
    return std::fabs(along) < length / 2.0 && std::fabs(across) < 3.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_art OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const Rgb night{20, 40, 90}, dawn{90, 150, 210};

    // Side picture: a sky from deep to light blue, a book on a desk and a pen.
    const bool side = WriteBmp(dir + "/side.bmp", 115, 250, [&](int x, int y) {
        Rgb c = Mix(night, dawn, y / 250.0);
        if (y > 190) c = Mix({110, 80, 50}, {80, 55, 35}, (y - 190) / 60.0);  // desk
        if ((x * 7 + y * 13) % 97 == 0 && y < 120) c = {230, 230, 250};     // stars
        InBook(x, y, 57, 160, 64, 80, &c);
        if (InPen(x, y, 70, 205, 60)) c = {30, 30, 30};
        return c;
    });

    // Splash: a warm gradient with three books on a shelf and a bar of light.
    const bool splash = WriteBmp(dir + "/splash.bmp", 400, 240, [&](int x, int y) {
        Rgb c = Mix({250, 235, 200}, {200, 140, 90}, y / 240.0);
        if (y > 180 && y < 190) c = {120, 80, 50};  // shelf
        InBook(x, y, 120, 135, 60, 90, &c);
        InBook(x, y, 200, 130, 70, 100, &c);
        InBook(x, y, 285, 140, 56, 80, &c);
        if (y > 20 && y < 28 && x > 60 && x < 340) c = Mix(c, {255, 255, 255}, 0.6);
        return c;
    });

    // Backdrop: a calm diagonal gradient with a soft circle.
    const bool backdrop = WriteBmp(dir + "/backdrop.bmp", 320, 200, [&](int x, int y) {
        Rgb c = Mix({15, 60, 70}, {40, 120, 130}, (x + y) / 520.0);
        const double d = std::hypot(x - 230.0, y - 70.0);
        if (d < 45) c = Mix(c, {220, 240, 200}, (45 - d) / 60.0);
        return c;
    });
    if (!side || !splash || !backdrop) {
        std::fprintf(stderr, "make_demo_art: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
