// Draws unwise's program icon (icon group 128) and writes it as a one-image .ico file:
// 32 x 32, 32 bits, a grey waste bin with a red arrow going down into it.
//
//   make_icon OUT.ico
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSize = 32;

struct Pixel {
    uint8_t b, g, r, a;
};

void Put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, unsigned v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void Fill(std::vector<Pixel>& px, int x0, int y0, int x1, int y1, Pixel c) {  // inclusive corners
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (x >= 0 && y >= 0 && x < kSize && y < kSize) px[size_t(y) * kSize + x] = c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_icon OUT.ico\n");
        return 1;
    }
    const Pixel clear{0, 0, 0, 0}, black{0, 0, 0, 255}, bin{170, 170, 170, 255}, rib{110, 110, 110, 255},
        red{40, 40, 210, 255};
    std::vector<Pixel> px(kSize * kSize, clear);  // row 0 is the top here
    // The bin: a lid and a body narrowing toward the bottom, with ribs.
    Fill(px, 5, 12, 26, 15, black);
    Fill(px, 6, 13, 25, 14, bin);
    for (int y = 16; y <= 30; ++y) {
        const int in = (y - 16) / 5;
        Fill(px, 7 + in, y, 24 - in, y, black);
        Fill(px, 8 + in, y, 23 - in, y, y == 30 ? black : bin);
    }
    for (int x : {12, 16, 20}) Fill(px, x, 18, x, 27, rib);
    // The arrow into the bin.
    Fill(px, 14, 0, 17, 6, black);
    Fill(px, 15, 0, 16, 6, red);
    for (int i = 0; i < 5; ++i) {
        Fill(px, 10 + i, 6 + i, 21 - i, 6 + i, black);
        Fill(px, 11 + i, 6 + i, 20 - i, 6 + i, red);
    }

    std::vector<uint8_t> out;
    const unsigned andRow = 4;  // 32 bits of mask a row
    const unsigned imageBytes = 40 + kSize * kSize * 4 + andRow * kSize;
    Put16(out, 0), Put16(out, 1), Put16(out, 1);  // icon file, one image
    out.push_back(kSize), out.push_back(kSize), out.push_back(0), out.push_back(0);
    Put16(out, 1), Put16(out, 32), Put32(out, imageBytes), Put32(out, 22);
    Put32(out, 40), Put32(out, kSize), Put32(out, kSize * 2), Put16(out, 1), Put16(out, 32);
    for (int i = 0; i < 6; ++i) Put32(out, 0);
    for (int y = kSize - 1; y >= 0; --y)  // bottom-up
        for (int x = 0; x < kSize; ++x) {
            const Pixel& p = px[size_t(y) * kSize + x];
            out.push_back(p.b), out.push_back(p.g), out.push_back(p.r), out.push_back(p.a);
        }
    for (int y = kSize - 1; y >= 0; --y) {
        uint32_t bits = 0;
        for (int x = 0; x < kSize; ++x)
            if (px[size_t(y) * kSize + x].a == 0) bits |= 0x80000000u >> x;
        out.push_back(uint8_t(bits >> 24)), out.push_back(uint8_t(bits >> 16));
        out.push_back(uint8_t(bits >> 8)), out.push_back(uint8_t(bits));
    }
    FILE* f = fopen(argv[1], "wb");
    if (!f || fwrite(out.data(), 1, out.size(), f) != out.size() || fclose(f) != 0) {
        fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
