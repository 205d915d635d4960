// Draws setup's program icon (icon group 128) and writes it as a one-image .ico file:
// 32 x 32, 32 bits, a box with a green arrow pointing into it.
//
//   make_icon OUT.ico
#include <cstdint>
#include <cstdio>

#include "picture_writer.h"

constexpr int kSize = 32;

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_icon OUT.ico\n");
        return 1;
    }
    // 0xAARRGGBB; alpha 0 is transparent.
    const uint32_t clear = 0, black = 0xFF000000, box = 0xFFDC9628, shade = 0xFFAA6414, green = 0xFF28AA28;
    picture::Canvas px(kSize, kSize, clear);
    // The box: a front face with a darker lid strip and a black outline.
    px.fill(3, 14, 28, 29, black);
    px.fill(4, 15, 27, 28, box);
    px.fill(4, 15, 27, 18, shade);
    // The arrow: a shaft and a head pointing down into the box.
    px.fill(13, 1, 18, 12, black);
    px.fill(14, 2, 17, 12, green);
    for (int i = 0; i < 6; ++i) {
        px.fill(8 + i, 11 + i, 23 - i, 11 + i, black);
        px.fill(9 + i, 11 + i, 22 - i, 11 + i, green);
    }

    const auto icon = picture::IconFile(kSize, [&px](int x, int y) { return px.at(x, y); });
    if (!picture::WriteFile(argv[1], icon)) {
        fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
