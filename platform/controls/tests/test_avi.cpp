// The clip reader: RLE8 decoding pixel for pixel, delta frames, uncompressed frames, damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "avi_clip.h"

namespace {

// A minimal AVI around hand-coded frame chunks (compression 1 = RLE8, 0 = uncompressed).
struct RawAvi {
    int width = 4, height = 3;
    int32_t bi_height = 0;  // 0: height
    uint32_t compression = 1;
    uint32_t usec = 50000;
    std::vector<uint32_t> palette{0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    std::vector<std::vector<uint8_t>> chunks;

    std::vector<uint8_t> v;
    void P32(uint32_t x) { for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i))); }
    void Id(const char* f) { v.insert(v.end(), f, f + 4); }
    size_t Open(const char* id, const char* type = nullptr) {
        Id(id);
        size_t at = v.size();
        P32(0);
        if (type) Id(type);
        return at;
    }
    void Close(size_t at) {
        uint32_t n = uint32_t(v.size() - at - 4);
        for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(n >> (8 * i));
        if (n & 1) v.push_back(0);
    }
    std::vector<uint8_t> Bytes() {
        v.clear();
        size_t riff = Open("RIFF", "AVI ");
        size_t hdrl = Open("LIST", "hdrl");
        size_t avih = Open("avih");
        P32(usec);
        for (int i = 0; i < 13; ++i) P32(0);
        Close(avih);
        size_t strl = Open("LIST", "strl");
        size_t strh = Open("strh");
        Id("vids");
        for (int i = 0; i < 13; ++i) P32(0);
        Close(strh);
        size_t strf = Open("strf");
        P32(40);
        P32(uint32_t(width));
        P32(uint32_t(bi_height ? bi_height : height));
        P32(1 | (8 << 16));
        P32(compression);
        P32(0), P32(0), P32(0);
        P32(uint32_t(palette.size()));
        P32(0);
        for (uint32_t c : palette) P32(c);  // 0x00RRGGBB is B,G,R,0 in memory
        Close(strf);
        Close(strl);
        Close(hdrl);
        size_t movi = Open("LIST", "movi");
        for (auto& c : chunks) {
            size_t ck = Open("00dc");
            v.insert(v.end(), c.begin(), c.end());
            Close(ck);
        }
        Close(movi);
        Close(riff);
        return v;
    }
};

std::vector<uint8_t> Row(std::initializer_list<int> px) { return std::vector<uint8_t>(px.begin(), px.end()); }

}  // namespace

TEST(AviClip, Rle8RunsAbsoluteDeltaAndEndOfLine) {
    // 4 x 3, coded bottom row first
    RawAvi a;
    a.chunks.push_back({
        2, 1, 0, 3, 3, 2, 1, 0,  // bottom row: 1 1, then absolute 3 2 1 (cut at the edge), padded
        0, 0,                    // end of line
        4, 2,                    // middle row: 2 2 2 2
        0, 0,                    //
        0, 2, 1, 0,              // delta: skip one pixel of the top row (it keeps the previous frame)
        0, 3, 3, 0, 3, 0,        // absolute 3 0 3
        0, 1,                    // end of bitmap
    });
    // second frame: only a delta to the top row's last pixel and one new pixel there
    a.chunks.push_back({0, 2, 3, 2, 1, 2, 0, 1});
    avi::Clip clip;
    std::string why;
    std::vector<uint8_t> bytes = a.Bytes();
    ASSERT_TRUE(avi::ReadClip(bytes.data(), bytes.size(), clip, &why)) << why;
    EXPECT_EQ(clip.width, 4);
    EXPECT_EQ(clip.height, 3);
    EXPECT_EQ(clip.usec_per_frame, 50000u);
    ASSERT_EQ(clip.frames.size(), 2u);
    // top row first
    EXPECT_EQ(clip.frames[0], Row({0, 3, 0, 3, /**/ 2, 2, 2, 2, /**/ 1, 1, 3, 2}));
    EXPECT_EQ(clip.frames[1], Row({0, 3, 0, 2, /**/ 2, 2, 2, 2, /**/ 1, 1, 3, 2}));
    EXPECT_EQ(clip.palette[1], 0xFF0000u);
    EXPECT_EQ(clip.palette[3], 0x0000FFu);
}

TEST(AviClip, UncompressedFramesBottomUpAndTopDown) {
    RawAvi a;
    a.width = 3, a.height = 2, a.compression = 0;
    a.chunks.push_back({1, 2, 3, 0, /*top*/ 3, 2, 1, 0});  // rows padded to 4 bytes, bottom row first
    a.chunks.push_back({});                                  // an empty chunk repeats the frame
    avi::Clip clip;
    std::vector<uint8_t> bytes = a.Bytes();
    ASSERT_TRUE(avi::ReadClip(bytes.data(), bytes.size(), clip));
    ASSERT_EQ(clip.frames.size(), 2u);
    EXPECT_EQ(clip.frames[0], Row({3, 2, 1, 1, 2, 3}));
    EXPECT_EQ(clip.frames[1], clip.frames[0]);

    a.bi_height = -2;  // top-down
    a.chunks.pop_back();
    bytes = a.Bytes();
    ASSERT_TRUE(avi::ReadClip(bytes.data(), bytes.size(), clip));
    EXPECT_EQ(clip.frames[0], Row({1, 2, 3, 3, 2, 1}));
}

TEST(AviClip, EncoderRoundTripsEveryPattern) {
    // runs, short literals, long literals (> 255), odd lengths, a row of one colour
    const int w = 300, h = 5;
    std::vector<uint8_t> px(w * h);
    for (int x = 0; x < w; ++x) {
        px[x] = uint8_t(x % 7);                     // literal-heavy
        px[w + x] = uint8_t(x / 10);                // runs of 10
        px[2 * w + x] = 9;                          // one long run
        px[3 * w + x] = uint8_t((x / 2) % 2 ? 5 : x);  // pairs and singles
        px[4 * w + x] = uint8_t(x < 2 ? x : 255);
    }
    std::vector<uint8_t> code = avi::EncodeRle8(px.data(), w, h);
    std::vector<uint8_t> back(w * h, 77);
    ASSERT_TRUE(avi::DecodeRle8(code.data(), code.size(), w, h, back.data()));
    EXPECT_EQ(back, px);
    ASSERT_GE(code.size(), 2u);
    EXPECT_EQ(code[code.size() - 2], 0);
    EXPECT_EQ(code.back(), 1);  // ends with end of bitmap
}

TEST(AviClip, WrittenClipReadsBack) {
    avi::Clip c;
    c.width = 10, c.height = 4, c.usec_per_frame = 100000;
    c.palette = {0x123456, 0xABCDEF};
    for (int f = 0; f < 3; ++f) {
        std::vector<uint8_t> px(40, 0);
        px[f * 11] = 1;
        c.frames.push_back(px);
    }
    std::vector<uint8_t> bytes = avi::WriteClip(c);
    avi::Clip r;
    ASSERT_TRUE(avi::ReadClip(bytes.data(), bytes.size(), r));
    EXPECT_EQ(r.width, 10);
    EXPECT_EQ(r.height, 4);
    EXPECT_EQ(r.usec_per_frame, 100000u);
    EXPECT_EQ(r.frames, c.frames);
    EXPECT_EQ(r.palette[0], 0x123456u);
    EXPECT_EQ(r.palette[1], 0xABCDEFu);
}

TEST(AviClip, DamagedFilesAreRefusedWithoutReadingPastTheEnd) {
    RawAvi a;
    a.chunks.push_back({4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 1});
    std::vector<uint8_t> good = a.Bytes();
    avi::Clip clip;
    ASSERT_TRUE(avi::ReadClip(good.data(), good.size(), clip));
    // Every cut of the file either reads or is refused; none reads out of bounds (checked under ASan
    // because each prefix is copied into a buffer of its own size).
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        avi::ReadClip(cut.data(), cut.size(), clip);
    }
    std::vector<uint8_t> tiny(good.begin(), good.begin() + 100);
    EXPECT_FALSE(avi::ReadClip(tiny.data(), tiny.size(), clip));

    struct Case {
        const char* what;
        std::vector<uint8_t> frame;
        uint32_t compression;
        int width;
    };
    const Case cases[] = {
        {"absolute run past the data", {0, 8, 1, 2}, 1, 4},
        {"delta without its bytes", {0, 2, 1}, 1, 4},
        {"not 8-bit compression kind", {0, 1}, 2, 4},
        {"zero width", {0, 1}, 1, 0},
        {"short uncompressed frame", {1, 2, 3}, 0, 4},
    };
    for (const Case& c : cases) {
        RawAvi b;
        b.compression = c.compression;
        b.width = c.width;
        b.chunks.push_back(c.frame);
        std::vector<uint8_t> bytes = b.Bytes();
        std::string why;
        EXPECT_FALSE(avi::ReadClip(bytes.data(), bytes.size(), clip, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_TRUE(clip.frames.empty()) << c.what;
    }
    RawAvi none;  // header but no frames
    std::vector<uint8_t> bytes = none.Bytes();
    EXPECT_FALSE(avi::ReadClip(bytes.data(), bytes.size(), clip));
}

#if defined(CONTROLS_COPY_AVI) && defined(CONTROLS_REMOVE_AVI)
TEST(AviClip, ProjectClipsHaveTheAgreedShape) {
    struct Case {
        const char* path;
        int width, height;
        size_t frames;
        uint32_t usec;
    };
    const Case cases[] = {
        {CONTROLS_COPY_AVI, 260, 40, 17, 100000},   // resource 131 of setup
        {CONTROLS_REMOVE_AVI, 272, 60, 23, 83333},  // resource 129 of unwise
    };
    for (const Case& c : cases) {
        std::ifstream f(c.path, std::ios::binary);
        ASSERT_TRUE(f) << c.path;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        avi::Clip clip;
        ASSERT_TRUE(avi::ReadClip(bytes.data(), bytes.size(), clip)) << c.path;
        EXPECT_EQ(clip.width, c.width);
        EXPECT_EQ(clip.height, c.height);
        EXPECT_EQ(clip.frames.size(), c.frames);
        EXPECT_EQ(clip.usec_per_frame, c.usec);
        EXPECT_NE(clip.frames.front(), clip.frames.back()) << "it moves";
        for (const auto& fr : clip.frames)
            for (uint8_t p : fr) ASSERT_LT(p, 16) << "16 colours";
        const char strf[] = "strf";
        auto it = std::search(bytes.begin(), bytes.end(), strf, strf + 4);
        ASSERT_NE(it, bytes.end());
        EXPECT_EQ(it[8 + 16], 1) << "RLE8";
    }
}
#endif
