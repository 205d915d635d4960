// Draws the suite's file-copy animation and writes it as an RLE8 AVI clip.
//
//   make_clip OUT.avi [--size WxH] [--frames N] [--usec MICROSECONDS] [--scene copy|remove]
//
// "copy" (default, 260 x 40, 17 frames, 0.1 s): a sheet of paper flies in an arc from a folder on the
// left into a folder on the right. "remove": the sheet flies from the folder into a waste bin.
// 16 colours; palette entry 0 is the background, so a transparent animation control shows its
// parent's colour there.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "avi_clip.h"

namespace {

enum : uint8_t { kBack, kBlack, kWhite, kGrey, kFolder, kFolderDark, kBlue, kPaleBlue, kRed, kSteel, kSteelDark };

struct Canvas {
    int w, h;
    std::vector<uint8_t>& px;
    void Dot(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = c;
    }
    void Fill(int x0, int y0, int x1, int y1, uint8_t c) {  // inclusive corners
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Dot(x, y, c);
    }
    void Frame(int x0, int y0, int x1, int y1, uint8_t c) {
        for (int x = x0; x <= x1; ++x) Dot(x, y0, c), Dot(x, y1, c);
        for (int y = y0; y <= y1; ++y) Dot(x0, y, c), Dot(x1, y, c);
    }
};

void Folder(Canvas& c, int x, int y, int fw, int fh) {
    c.Fill(x, y, x + fw / 3, y + 3, kFolderDark);  // tab
    c.Fill(x, y + 3, x + fw, y + fh, kFolder);
    c.Frame(x, y + 3, x + fw, y + fh, kBlack);
    c.Fill(x + 1, y + 4, x + fw - 1, y + 5, kFolderDark);
}

void Bin(Canvas& c, int x, int y, int bw, int bh) {
    c.Fill(x - 2, y, x + bw + 2, y + 2, kSteelDark);  // lid
    for (int k = 0; k <= bh; ++k) {
        int inset = k / 6;
        c.Fill(x + inset, y + 3 + k, x + bw - inset, y + 3 + k, kSteel);
        c.Dot(x + inset, y + 3 + k, kBlack);
        c.Dot(x + bw - inset, y + 3 + k, kBlack);
    }
    for (int rib = x + bw / 4; rib < x + bw; rib += bw / 4) c.Fill(rib, y + 6, rib, y + bh, kSteelDark);
}

void Sheet(Canvas& c, int x, int y, int sw, int sh) {
    c.Fill(x, y, x + sw, y + sh, kWhite);
    c.Frame(x, y, x + sw, y + sh, kBlack);
    for (int k = 0; k < 4; ++k) c.Fill(x + 3, y + 4 + 3 * k, x + sw - 3 - (k == 3 ? 4 : 0), y + 4 + 3 * k, kBlue);
    c.Fill(x + sw - 4, y + 1, x + sw - 1, y + 4, kPaleBlue);  // folded corner
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_clip OUT.avi [--size WxH] [--frames N] [--usec U] [--scene copy|remove]\n");
        return 2;
    }
    int w = 260, h = 40, frames = 17;
    unsigned usec = 100000;
    std::string scene = "copy";
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string opt = argv[i];
        if (opt == "--size" && std::sscanf(argv[i + 1], "%dx%d", &w, &h) == 2) continue;
        if (opt == "--frames") { frames = std::atoi(argv[i + 1]); continue; }
        if (opt == "--usec") { usec = unsigned(std::strtoul(argv[i + 1], nullptr, 10)); continue; }
        if (opt == "--scene") { scene = argv[i + 1]; continue; }
        std::fprintf(stderr, "make_clip: bad option %s\n", argv[i]);
        return 2;
    }
    if (w < 40 || h < 24 || w > 1024 || h > 512 || frames < 2 || frames > 500 || usec == 0) {
        std::fprintf(stderr, "make_clip: size, frames or frame time out of range\n");
        return 2;
    }
    avi::Clip clip;
    clip.width = w;
    clip.height = h;
    clip.usec_per_frame = usec;
    clip.palette = {0xC0C0C0, 0x000000, 0xFFFFFF, 0x808080, 0xFFD040, 0xC09020, 0x000080, 0xA0C0FF,
                    0xC00000, 0xB0B8C0, 0x607080, 0x008000, 0x00A0A0, 0x800080, 0x404040, 0xE0E0E0};
    // a margin above and below, so that a control a little lower than the clip still shows it whole
    int margin = h / 10;
    int icon_h = h * 6 / 10, icon_w = icon_h * 4 / 3;
    int top = h - 1 - margin - icon_h;
    int left = 8, right = w - 8 - icon_w;
    int sheet_w = icon_h / 2 + 2, sheet_h = icon_h * 2 / 3 + 2;
    for (int f = 0; f < frames; ++f) {
        std::vector<uint8_t> px(size_t(w) * h, kBack);
        Canvas c{w, h, px};
        Folder(c, left, top, icon_w, icon_h);
        if (scene == "remove")
            Bin(c, right, top - 2, icon_w, icon_h - 2);
        else
            Folder(c, right, top, icon_w, icon_h);
        double t = double(f) / (frames - 1);
        int x0 = left + icon_w / 2, x1 = right + icon_w / 2 - sheet_w;
        int sx = int(std::lround(x0 + (x1 - x0) * t));
        double lift = std::sin(t * M_PI);
        int sy = int(std::lround((top + 1) * (1 - lift) + margin * lift));
        Sheet(c, sx, sy, sheet_w, sheet_h);
        clip.frames.push_back(std::move(px));
    }
    std::vector<uint8_t> bytes = avi::WriteClip(clip);
    FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "make_clip: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
