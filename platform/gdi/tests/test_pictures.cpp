// Memory streams and the picture loader: JPEG, BMP and GIF bytes made here, rendered stretched.
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>
#include "bytes.h"
#include "canvas.h"
#include "olectl.h"
#include "picture_files.h"
#include "winbase.h"

#include <gif_lib.h>

namespace {

using PixelFn = std::function<uint32_t(int x, int y)>;  // 0x00RRGGBB

// Top half red, bottom half blue.
uint32_t redOverBlue(int, int y, int h) { return y < h / 2 ? 0xFF0000 : 0x0000FF; }

Bytes jpegBytes(int w, int h, const PixelFn& px) { return testpics::JpegFile(w, h, px); }

Bytes bmpBytes(int w, int h, int bpp, bool topDown, const PixelFn& px) { return testpics::BmpFile(w, h, bpp, topDown, px); }

int gifWrite(GifFileType* g, const GifByteType* p, int n) {
    auto* out = static_cast<Bytes*>(g->UserData);
    out->insert(out->end(), p, p + n);
    return n;
}

// A GIF of palette indices; index `transparent` (if >= 0) is see-through.
Bytes gifBytes(int w, int h, const std::vector<uint32_t>& colours, const std::function<int(int, int)>& index,
               int transparent) {
    Bytes out;
    int err = 0;
    GifFileType* g = EGifOpen(&out, gifWrite, &err);
    EXPECT_NE(g, nullptr);
    GifColorType cols[4] = {};
    for (size_t i = 0; i < colours.size() && i < 4; ++i)
        cols[i] = GifColorType{uint8_t(colours[i] >> 16), uint8_t(colours[i] >> 8), uint8_t(colours[i])};
    ColorMapObject* map = GifMakeMapObject(4, cols);
    EGifPutScreenDesc(g, w, h, 2, 0, map);
    if (transparent >= 0) {
        GraphicsControlBlock gcb{};
        gcb.TransparentColor = transparent;
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        GifByteType ext[4];
        size_t n = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, int(n), ext);
    }
    EGifPutImageDesc(g, 0, 0, w, h, false, nullptr);
    std::vector<GifPixelType> line(static_cast<size_t>(w), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) line[size_t(x)] = GifPixelType(index(x, y));
        EGifPutLine(g, line.data(), w);
    }
    EGifCloseFile(g, &err);
    GifFreeMapObject(map);
    return out;
}

// A stream over a movable global block holding a copy of the bytes, as the picture object makes it.
IStream* streamOf(const Bytes& b) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, b.size());
    EXPECT_NE(h, nullptr);
    void* p = GlobalLock(h);
    if (!b.empty()) std::memcpy(p, b.data(), b.size());
    GlobalUnlock(h);
    IStream* s = nullptr;
    EXPECT_EQ(CreateStreamOnHGlobal(h, TRUE, &s), S_OK);
    return s;
}

IPicture* load(const Bytes& b, LONG size = 0) {
    IStream* s = streamOf(b);
    IPicture* pic = nullptr;
    HRESULT hr = OleLoadPicture(s, size, TRUE, IID_IPicture, reinterpret_cast<void**>(&pic));
    s->Release();
    if (FAILED(hr)) {
        EXPECT_EQ(pic, nullptr);
        return nullptr;
    }
    return pic;
}

// Render the whole picture upright into (x, y, cx, cy), the way the picture object does.
void renderUpright(IPicture* pic, HDC dc, int x, int y, int cx, int cy) {
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    pic->get_Width(&w);
    pic->get_Height(&h);
    EXPECT_EQ(pic->Render(dc, x, y, cx, cy, 0, h, w, -h, nullptr), S_OK);
}

bool near(uint32_t a, uint32_t b, int tol = 24) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tol) return false;
    return true;
}

TEST(Picture, JpegSizesInHimetricAndUprightStretchFillsExactly) {
    Bytes jpg = jpegBytes(40, 20, [](int x, int y) { return redOverBlue(x, y, 20); });
    IPicture* pic = load(jpg);
    ASSERT_NE(pic, nullptr);
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    pic->get_Width(&w);
    pic->get_Height(&h);
    EXPECT_EQ(w, 1058);  // 40 px * 2540 / 96
    EXPECT_EQ(h, 529);
    SHORT type = 0;
    pic->get_Type(&type);
    EXPECT_EQ(type, PICTYPE_BITMAP);
    // Stretched into a rectangle of another shape: every pixel of it, nothing outside.
    Canvas c(120, 100, 0x00FF00);
    renderUpright(pic, c.dc, 10, 5, 90, 70);
    EXPECT_EQ(c.count(0x00FF00, RECT{10, 5, 100, 75}), 0);
    EXPECT_EQ(c.count(0x00FF00), 120 * 100 - 90 * 70);
    EXPECT_TRUE(near(c.at(10, 5), 0xFF0000));   // upright: red on top
    EXPECT_TRUE(near(c.at(99, 30), 0xFF0000));
    EXPECT_TRUE(near(c.at(10, 74), 0x0000FF));
    EXPECT_TRUE(near(c.at(99, 50), 0x0000FF));
    // A positive source height draws it upside down.
    Canvas f(40, 20);
    EXPECT_EQ(pic->Render(f.dc, 0, 0, 40, 20, 0, 0, w, h, nullptr), S_OK);
    EXPECT_TRUE(near(f.at(5, 2), 0x0000FF));
    EXPECT_TRUE(near(f.at(5, 17), 0xFF0000));
    EXPECT_EQ(pic->Render(f.dc, 0, 0, 0, 20, 0, h, w, -h, nullptr), CTL_E_INVALIDPROPERTYVALUE);
    EXPECT_EQ(pic->Release(), 0u);
}

struct BmpCase {
    int bpp;
    bool topDown;
};
class BmpFormats : public ::testing::TestWithParam<BmpCase> {};

TEST_P(BmpFormats, DecodesEveryPixelExactly) {
    const BmpCase& k = GetParam();
    // A 7 x 5 picture (odd sizes exercise row padding) of colours the depth can hold.
    const uint32_t cols[4] = {0x000000, 0xFFFFFF, 0x00FF00, 0x102030};
    int ncol = k.bpp == 1 ? 2 : 4;
    PixelFn px = [&](int x, int y) { return cols[(x + 2 * y) % ncol]; };
    IPicture* pic = load(bmpBytes(7, 5, k.bpp, k.topDown, px));
    ASSERT_NE(pic, nullptr);
    Canvas c(7, 5, 0xFF00FF);
    renderUpright(pic, c.dc, 0, 0, 7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(c.at(x, y), px(x, y)) << x << "," << y << " bpp " << k.bpp;
    pic->Release();
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpFormats,
                         ::testing::Values(BmpCase{1, false}, BmpCase{4, false}, BmpCase{8, false},
                                           BmpCase{24, false}, BmpCase{24, true}, BmpCase{32, false},
                                           BmpCase{32, true}));

TEST(Picture, GifFirstFrameWithTransparency) {
    // Index 0 red, 1 blue, 2 transparent; left half red, right half blue, a transparent centre pixel.
    Bytes gif = gifBytes(10, 6, {0xFF0000, 0x0000FF, 0x00FF00, 0},
                         [](int x, int y) { return (x == 5 && y == 3) ? 2 : (x < 5 ? 0 : 1); }, 2);
    IPicture* pic = load(gif);
    ASSERT_NE(pic, nullptr);
    DWORD attr = 0;
    pic->get_Attributes(&attr);
    EXPECT_TRUE(attr & PICTURE_TRANSPARENT);
    Canvas c(10, 6, 0x808080);
    renderUpright(pic, c.dc, 0, 0, 10, 6);
    EXPECT_EQ(c.at(0, 0), 0xFF0000u);
    EXPECT_EQ(c.at(9, 5), 0x0000FFu);
    EXPECT_EQ(c.at(5, 3), 0x808080u);  // the background shows through
    pic->Release();
}

TEST(Picture, UndecodableBytesFailAndSizeLimitsTheRead) {
    Bytes bmp = bmpBytes(4, 4, 24, false, [](int, int) { return 0x112233u; });
    Bytes cut(bmp.begin(), bmp.begin() + 60);
    Bytes fakeJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4, 5, 6};
    std::vector<Bytes> bad = {{}, Bytes(500, 0x5A), cut, fakeJpeg, {'G', 'I', 'F', '8', '9', 'a', 1}};
    for (const Bytes& b : bad) {
        IStream* s = streamOf(b);
        void* pv = &s;
        EXPECT_EQ(OleLoadPicture(s, 0, TRUE, IID_IPicture, &pv), CTL_E_INVALIDPICTURE) << b.size();
        EXPECT_EQ(pv, nullptr);
        s->Release();
    }
    // The size argument reads only that many bytes; the stream may hold more.
    Bytes tail = bmp;
    tail.insert(tail.end(), 100, 0xEE);
    IPicture* pic = load(tail, LONG(bmp.size()));
    ASSERT_NE(pic, nullptr);
    pic->Release();
    IStream* s = streamOf(bmp);
    void* pv = nullptr;
    EXPECT_EQ(OleLoadPicture(s, 0, TRUE, IID_IStream, &pv), E_NOINTERFACE);
    s->Release();
}

TEST(Stream, ReadSeekStatWriteAndClone) {
    Bytes data = {1, 2, 3, 4, 5, 6, 7, 8};
    IStream* s = streamOf(data);
    uint8_t buf[16];
    ULONG got = 0;
    EXPECT_EQ(s->Read(buf, 3, &got), S_OK);
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(buf[2], 3);
    LARGE_INTEGER move;
    move.QuadPart = -2;
    ULARGE_INTEGER pos;
    EXPECT_EQ(s->Seek(move, STREAM_SEEK_END, &pos), S_OK);
    EXPECT_EQ(pos.QuadPart, 6u);
    EXPECT_EQ(s->Read(buf, 16, &got), S_FALSE);  // short read at the end
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(buf[1], 8);
    move.QuadPart = -100;
    EXPECT_NE(s->Seek(move, STREAM_SEEK_CUR, nullptr), S_OK);
    STATSTG st;
    EXPECT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, 8u);
    // Writing past the end grows the stream and its block.
    uint8_t more[4] = {9, 10, 11, 12};
    ULONG put = 0;
    EXPECT_EQ(s->Write(more, 4, &put), S_OK);
    s->Stat(&st, STATFLAG_NONAME);
    EXPECT_EQ(st.cbSize.QuadPart, 12u);
    // A clone shares the block and outlives the original.
    IStream* c = nullptr;
    ASSERT_EQ(s->Clone(&c), S_OK);
    EXPECT_EQ(s->Release(), 0u);
    move.QuadPart = 10;
    c->Seek(move, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(c->Read(buf, 2, &got), S_OK);
    EXPECT_EQ(buf[0], 11);
    HGLOBAL h = nullptr;
    EXPECT_EQ(GetHGlobalFromStream(c, &h), S_OK);
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(c->Release(), 0u);
    // A new stream without a block starts empty and takes what is written.
    IStream* fresh = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &fresh), S_OK);
    Bytes jpg = jpegBytes(8, 8, [](int, int) { return 0x00FF00u; });
    EXPECT_EQ(fresh->Write(jpg.data(), ULONG(jpg.size()), &put), S_OK);
    move.QuadPart = 0;
    fresh->Seek(move, STREAM_SEEK_SET, nullptr);
    IPicture* pic = nullptr;
    ASSERT_EQ(OleLoadPicture(fresh, 0, TRUE, IID_IPicture, reinterpret_cast<void**>(&pic)), S_OK);
    pic->Release();
    fresh->Release();
}

TEST(Stream, BlockKeptWithoutDeleteOnRelease) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    IStream* s = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(h, FALSE, &s), S_OK);
    uint8_t v[4] = {4, 3, 2, 1};
    s->Write(v, 4, nullptr);
    s->Release();
    auto* p = static_cast<uint8_t*>(GlobalLock(h));  // still ours, holding what was written
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 4);
    GlobalUnlock(h);
    GlobalFree(h);
}

}  // namespace
