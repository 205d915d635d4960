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
    picture::Canvas art(kSize, kSize, clear);
    // The box: a front face with a darker lid strip and a black outline.
    art.fill(3, 14, 28, 29, black);
    art.fill(4, 15, 27, 28, box);
    art.fill(4, 15, 27, 18, shade);
    // The arrow: a shaft and a head pointing down into the box.
    art.fill(13, 1, 18, 12, black);
    art.fill(14, 2, 17, 12, green);
    for (int i = 0; i < 6; ++i) {
        art.fill(8 + i, 11 + i, 23 - i, 11 + i, black);
        art.fill(9 + i, 11 + i, 22 - i, 11 + i, green);
    }

    if (!picture::WriteFile(argv[1], picture::IconFile(art))) {
        fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
