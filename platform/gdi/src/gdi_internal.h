// Internal model of the drawing layer: objects behind the handles, device contexts, targets.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>
#include "gdi_surface.h"
#include "wingdi.h"

namespace gdi {

enum class Kind : uint32_t { Brush = 1, Pen, Font, Bitmap, Icon, DC };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    bool null = false;
    COLORREF color = 0;
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct RealFont;
struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTA lf{};
    std::shared_ptr<RealFont> real;  // realised on first use
};

struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    Surface surf;
    int bpp = 32;            // 1 for a monochrome bitmap (pixels are 0x000000 or 0xFFFFFF)
    bool dib = false;        // made by CreateDIBSection
    bool bottomUp = false;   // DIB rows stored bottom-up in userBits (synchronised around each use)
    std::vector<uint32_t> userBits;  // the caller-visible bits of a bottom-up DIB
    void* selectedIn = nullptr;      // the memory DC it is selected into
    void pull();   // userBits -> surf (bottom-up DIBs)
    void push();   // surf -> userBits (bottom-up DIBs)
    void* bits();  // the caller-visible bits of a DIB section
};

struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // 0xAARRGGBB, straight alpha, row-major top-down
    bool empty() const { return w <= 0 || h <= 0; }
};

struct Icon : Object {
    Icon() : Object(Kind::Icon) {}
    Image img;
    bool isIcon = true;
    bool shared = false;  // LR_SHARED: handed out again on the next load, never destroyed
    int hotX = 0, hotY = 0;
};

struct DCState {
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    COLORREF text = 0x000000;
    COLORREF bk = 0xFFFFFF;
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    UINT align = TA_LEFT | TA_TOP;
    POINT vpOrg{0, 0};
    POINT winOrg{0, 0};
    POINT cur{0, 0};
    bool hasUserClip = false;
    std::vector<RECT> userClip;  // disjoint rectangles, surface coordinates
};

struct DC : Object {
    DC() : Object(Kind::DC) {}
    bool memory = false;
    Surface* surface = nullptr;  // window surface (not for memory DCs)
    POINT origin{0, 0};          // base origin in surface pixels
    RECT baseClip{0, 0, 0, 0};   // surface coordinates
    DCState st;
    std::vector<DCState> saved;
};

// ---- handles ----
std::recursive_mutex& lock();
void registerObject(Object* o);
void unregisterObject(Object* o);
Object* lookup(const void* h);
template <class T>
T* as(const void* h, Kind k) {
    Object* o = lookup(h);
    return (o && o->kind == k) ? static_cast<T*>(o) : nullptr;
}
inline DC* dcOf(HDC h) { return as<DC>(h, Kind::DC); }
inline Brush* brushOf(HBRUSH h) { return as<Brush>(h, Kind::Brush); }
inline Pen* penOf(HPEN h) { return as<Pen>(h, Kind::Pen); }
inline Font* fontOf(HFONT h) { return as<Font>(h, Kind::Font); }
inline Bitmap* bitmapOf(HBITMAP h) { return as<Bitmap>(h, Kind::Bitmap); }
inline Icon* iconOf(HICON h) { return as<Icon>(h, Kind::Icon); }
HICON newIcon(Image img, bool isIcon = true, int hotX = 0, int hotY = 0);
HBITMAP newBitmap(int w, int h, int bpp);

// ---- a DC's drawing target ----
struct Target {
    Surface* s = nullptr;
    RECT clip{0, 0, 0, 0};    // bounds of the clip (surface coordinates, within the surface)
    std::vector<RECT> rects;  // the clip: disjoint rectangles inside clip
    int dx = 0, dy = 0;     // logical -> surface offset
    Bitmap* bmp = nullptr;  // the selected bitmap of a memory DC
    bool mono = false;
    bool empty() const { return !s || rects.empty(); }
};
// Fills t for dc; false for a DC that has nothing to draw into. A bottom-up DIB is pulled.
bool target(DC* dc, Target& t);
// After drawing into t: a bottom-up DIB is pushed back to its caller-visible bits.
void done(Target& t);
// The DC's clip in surface coordinates: disjoint rectangles, and their bounds.
std::vector<RECT> clipRegion(DC* dc);
RECT effectiveClip(DC* dc);
RECT boundsOf(const std::vector<RECT>& rects);
// Narrow a target's clip to r (surface coordinates).
void clipTo(Target& t, const RECT& r);

inline int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Coordinates are kept within 27 bits, as on Windows, so sums of coordinates and offsets never overflow.
constexpr int kCoordLimit = 1 << 27;
inline int lim(int64_t v) { return int(v < -kCoordLimit ? -kCoordLimit : (v > kCoordLimit ? kCoordLimit : v)); }
inline RECT intersect(const RECT& a, const RECT& b) {
    RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
           a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}
inline bool rectEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }
inline bool inClip(const Target& t, int x, int y) {
    if (x < t.clip.left || x >= t.clip.right || y < t.clip.top || y >= t.clip.bottom) return false;
    if (t.rects.size() == 1) return true;
    for (const RECT& r : t.rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// A logical rectangle or point in surface coordinates.
inline RECT devRect(const Target& t, int64_t l, int64_t tp, int64_t r, int64_t b) {
    return RECT{lim(l + t.dx), lim(tp + t.dy), lim(r + t.dx), lim(b + t.dy)};
}

// ---- pixel primitives (surface coordinates, clipped to t.clip) ----
uint32_t monoize(const Target& t, uint32_t px);
void fillSpan(Target& t, int x0, int x1, int y, uint32_t px);  // [x0, x1)
void fillRectPx(Target& t, RECT r, uint32_t px);
void putPixel(Target& t, int x, int y, uint32_t px);
void invertRectPx(Target& t, RECT r);
void blendPixel(Target& t, int x, int y, uint32_t px, unsigned alpha);
// Draw an image (straight alpha) stretched to the surface rectangle dst (width/height may be negative
// for mirroring); source rectangle in image pixels (floating), bilinear when smooth.
void drawImage(Target& t, const Image& img, int dx, int dy, int dw, int dh, double sx, double sy, double sw,
               double sh, bool smooth, bool useAlpha);

COLORREF sysColor(int index);
inline uint32_t px(COLORREF c) { return ColorToPixel(c); }

// ---- images (decoders shared by icons and pictures) ----
// A DIB (header + colours + bits) as in a BMP file after its file header, or an icon image (height
// doubled, AND mask after the colour bits). False when malformed.
bool decodeDib(const uint8_t* p, size_t n, bool iconImage, Image& out, const uint8_t* bitsOverride = nullptr,
               size_t bitsSize = 0);
bool decodeBmpFile(const uint8_t* p, size_t n, Image& out);
bool decodePng(const uint8_t* p, size_t n, Image& out);
bool decodeJpeg(const uint8_t* p, size_t n, Image& out);
bool decodeGif(const uint8_t* p, size_t n, Image& out);
// Icon directory: the image nearest cx x cy (0 x 0 = the first entry's size); false when no icon.
bool decodeIco(const uint8_t* p, size_t n, int cx, int cy, Image& out);
Image scaleImage(const Image& in, int w, int h);
// Decoded images larger than this many pixels are refused.
constexpr int64_t kMaxImagePixels = 64LL * 1024 * 1024;
constexpr int kMaxImageSide = 32768;

// The icon size the system uses by default (SM_CXICON / SM_CYICON).
int systemIconSize();

// ---- text (text.cpp) ----
void textMetrics(DC* dc, TEXTMETRICA& tm);

}  // namespace gdi

// Every entry point of the layer holds the one lock while it works, so a second thread (the animation
// control's) may draw beside the user-interface thread.
#define GDI_LOCK std::lock_guard<std::recursive_mutex> gdiLock_(::gdi::lock())

namespace gdi {

// ---- entry points that read or replace one field of a DC's state ----
// Sets the field to v and gives its old value; `failed` (and nothing set) without a DC or when !valid.
template <class T>
T exchangeState(HDC h, T DCState::*field, std::type_identity_t<T> v, std::type_identity_t<T> failed,
                bool valid = true) {
    GDI_LOCK;
    DC* dc = dcOf(h);
    if (!dc || !valid) return failed;
    T old = dc->st.*field;
    dc->st.*field = v;
    return old;
}
// The field's value; `failed` without a DC.
template <class T>
T readState(HDC h, T DCState::*field, std::type_identity_t<T> failed) {
    GDI_LOCK;
    DC* dc = dcOf(h);
    return dc ? dc->st.*field : failed;
}
// A point of the state set to p, the old one first to *old when given; FALSE without a DC.
BOOL exchangePoint(HDC h, POINT DCState::*field, POINT p, LPPOINT old);
// A point of the state to *out; FALSE without a DC or out.
BOOL readPoint(HDC h, POINT DCState::*field, LPPOINT out);

}  // namespace gdi
