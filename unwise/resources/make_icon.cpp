// Draws unwise's program icon (icon group 128) and writes it as a one-image .ico file:
// 32 x 32, 32 bits, a grey waste bin with a red arrow going down into it.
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
    const uint32_t clear = 0, black = 0xFF000000, bin = 0xFFAAAAAA, rib = 0xFF6E6E6E, red = 0xFFD22828;
    picture::Canvas art(kSize, kSize, clear);
    // The bin: a lid and a body narrowing toward the bottom, with ribs.
    art.fill(5, 12, 26, 15, black);
    art.fill(6, 13, 25, 14, bin);
    for (int y = 16; y <= 30; ++y) {
        const int in = (y - 16) / 5;
        art.fill(7 + in, y, 24 - in, y, black);
        art.fill(8 + in, y, 23 - in, y, y == 30 ? black : bin);
    }
    for (int x : {12, 16, 20}) art.fill(x, 18, x, 27, rib);
    // The arrow into the bin.
    art.fill(14, 0, 17, 6, black);
    art.fill(15, 0, 16, 6, red);
    for (int i = 0; i < 5; ++i) {
        art.fill(10 + i, 6 + i, 21 - i, 6 + i, black);
        art.fill(11 + i, 6 + i, 20 - i, 6 + i, red);
    }

    if (!picture::WriteFile(argv[1], picture::IconFile(art))) {
        fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
