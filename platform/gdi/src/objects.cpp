// Handles, GDI objects, device contexts and their state.
#include <algorithm>
#include <cstring>
#include <unordered_set>
#include "cp936.h"
#include "gdi_internal.h"

namespace gdi {

namespace {
// Holds every live object pointer, and each handle is one of these pointers. It is heap-allocated
// and never destroyed, so it stays usable during static destruction.
std::unordered_set<const void*>& live() {
    static auto* s = new std::unordered_set<const void*>();
    return *s;
}
int g_screenW = 1024, g_screenH = 768;
}  // namespace

// This recursive mutex is shared by all entry points. It is recursive because locked functions
// call other locked ones, for example CreateCompatibleBitmap calling GetDeviceCaps and newBitmap.
std::recursive_mutex& lock() {
    static auto* m = new std::recursive_mutex();
    return *m;
}
void registerObject(Object* o) {
    std::lock_guard<std::recursive_mutex> g(lock());
    live().insert(o);
}
void unregisterObject(Object* o) {
    std::lock_guard<std::recursive_mutex> g(lock());
    live().erase(o);
}
// A handle is accepted only while its pointer is registered, so deleted or foreign handles give
// null instead of being dereferenced.
Object* lookup(const void* h) {
    if (!h) return nullptr;
    std::lock_guard<std::recursive_mutex> g(lock());
    if (!live().count(h)) return nullptr;
    return static_cast<Object*>(const_cast<void*>(h));
}

HICON newIcon(Image img, bool isIcon, int hotX, int hotY) {
    auto* ic = new Icon();
    ic->img = std::move(img);
    ic->isIcon = isIcon;
    ic->hotX = hotX;
    ic->hotY = hotY;
    registerObject(ic);
    // The handle is cast from the Object* base pointer, the same value registerObject stored, so
    // lookup finds it.
    return reinterpret_cast<HICON>(static_cast<Object*>(ic));
}

HBITMAP newBitmap(int w, int h, int bpp) {
    auto* b = new Bitmap();
    b->bpp = bpp;
    b->surf.resize(w, h, bpp == 1 ? 0x000000 : 0x000000);
    registerObject(b);
    return reinterpret_cast<HBITMAP>(static_cast<Object*>(b));
}

// A bottom-up DIB keeps the caller's bits in userBits with rows reversed. pull copies them into
// surf before drawing; for a height of 4, surf row 0 comes from userBits row 3. Each pixel is 4
// bytes.
void Bitmap::pull() {
    if (!bottomUp) return;
    for (int y = 0; y < surf.height; ++y)
        std::memcpy(&surf.pixels[size_t(y) * surf.width], &userBits[size_t(surf.height - 1 - y) * surf.width],
                    size_t(surf.width) * 4);
}
// push is the reverse of pull and writes drawn pixels back into userBits, so the caller's pointer
// sees the result.
void Bitmap::push() {
    if (!bottomUp) return;
    for (int y = 0; y < surf.height; ++y)
        std::memcpy(&userBits[size_t(surf.height - 1 - y) * surf.width], &surf.pixels[size_t(y) * surf.width],
                    size_t(surf.width) * 4);
}
// Non-DIB bitmaps expose no bits. A top-down DIB hands out the surface pixels directly, with no
// copying.
void* Bitmap::bits() {
    if (!dib) return nullptr;
    return bottomUp ? static_cast<void*>(userBits.data()) : static_cast<void*>(surf.pixels.data());
}

// These values feed GetDeviceCaps for HORZRES, VERTRES, HORZSIZE and VERTSIZE.
void SetScreenSize(int w, int h) {
    g_screenW = w;
    g_screenH = h;
}

// ---- system colours (the classic 3-D scheme) ----
COLORREF sysColor(int i) {
    // An index without a case, including out-of-range values, returns 0.
    switch (i) {
    case COLOR_SCROLLBAR: return RGB(212, 208, 200);
    case COLOR_BACKGROUND: return RGB(58, 110, 165);
    case COLOR_ACTIVECAPTION: return RGB(10, 36, 106);
    case COLOR_INACTIVECAPTION: return RGB(128, 128, 128);
    case COLOR_MENU: return RGB(212, 208, 200);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(0, 0, 0);
    case COLOR_MENUTEXT: return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT: return RGB(255, 255, 255);
    case COLOR_ACTIVEBORDER: return RGB(212, 208, 200);
    case COLOR_INACTIVEBORDER: return RGB(212, 208, 200);
    case COLOR_APPWORKSPACE: return RGB(128, 128, 128);
    case COLOR_HIGHLIGHT: return RGB(10, 36, 106);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(212, 208, 200);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(212, 208, 200);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(64, 64, 64);
    case COLOR_3DLIGHT: return RGB(212, 208, 200);
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case COLOR_HOTLIGHT: return RGB(0, 0, 128);
    case COLOR_GRADIENTACTIVECAPTION: return RGB(166, 202, 240);
    case COLOR_GRADIENTINACTIVECAPTION: return RGB(192, 192, 192);
    default: return 0;
    }
}

namespace {
// This is the size of the system-colour brush table, and GetSysColorBrush accepts only indices
// below it.
constexpr int kSysColors = 31;

Brush* makeStockBrush(COLORREF c, bool null) {
    auto* b = new Brush();
    b->stock = true;
    b->color = c;
    b->null = null;
    registerObject(b);
    return b;
}
Pen* makeStockPen(int style, COLORREF c) {
    auto* p = new Pen();
    p->stock = true;
    p->style = style;
    p->color = c;
    registerObject(p);
    return p;
}
Font* makeStockFont(const char* face, LONG height, LONG weight) {
    auto* f = new Font();
    f->stock = true;
    f->lf.lfHeight = height;
    f->lf.lfWeight = weight;
    f->lf.lfCharSet = DEFAULT_CHARSET;
    // At most LF_FACESIZE-1 bytes are copied, leaving room for the terminator.
    std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
    registerObject(f);
    return f;
}

struct Stock {
    // Indexed by the stock-object constants. GetStockObject bounds indices to this array's 20
    // slots, and slots not filled below stay null.
    Object* obj[20] = {};
    Brush* sysBrush[kSysColors] = {};
    Bitmap* defaultBitmap = nullptr;
    Stock() {
        obj[WHITE_BRUSH] = makeStockBrush(RGB(255, 255, 255), false);
        obj[LTGRAY_BRUSH] = makeStockBrush(RGB(192, 192, 192), false);
        obj[GRAY_BRUSH] = makeStockBrush(RGB(128, 128, 128), false);
        obj[DKGRAY_BRUSH] = makeStockBrush(RGB(64, 64, 64), false);
        obj[BLACK_BRUSH] = makeStockBrush(RGB(0, 0, 0), false);
        obj[NULL_BRUSH] = makeStockBrush(0, true);
        obj[WHITE_PEN] = makeStockPen(PS_SOLID, RGB(255, 255, 255));
        obj[BLACK_PEN] = makeStockPen(PS_SOLID, RGB(0, 0, 0));
        obj[NULL_PEN] = makeStockPen(PS_NULL, 0);
        obj[OEM_FIXED_FONT] = makeStockFont("Courier", -13, FW_NORMAL);
        obj[ANSI_FIXED_FONT] = makeStockFont("Courier", -13, FW_NORMAL);
        obj[ANSI_VAR_FONT] = makeStockFont("MS Sans Serif", -11, FW_NORMAL);
        // The fonts of a Chinese system: a 16-pixel system font, the GUI font is Song 9 pt.
        obj[SYSTEM_FONT] = makeStockFont("System", 16, FW_NORMAL);
        obj[DEVICE_DEFAULT_FONT] = makeStockFont("System", 16, FW_NORMAL);
        obj[SYSTEM_FIXED_FONT] = makeStockFont("Courier", 16, FW_NORMAL);
        obj[DEFAULT_GUI_FONT] = makeStockFont(A936("宋体"), -12, FW_NORMAL);
        // Every system-colour index gets its own stock brush, and indices that sysColor does not
        // know get black.
        for (int i = 0; i < kSysColors; ++i) sysBrush[i] = makeStockBrush(sysColor(i), false);
        // A memory DC holds this 1x1 1-bpp bitmap until a real one is selected. Because it is
        // stock, it is never marked as selected, so any number of DCs can share it.
        defaultBitmap = new Bitmap();
        defaultBitmap->stock = true;
        defaultBitmap->bpp = 1;
        defaultBitmap->surf.resize(1, 1, 0);
        registerObject(defaultBitmap);
    }
};
Stock& stock() {
    // The stock objects are created on first use, under the caller's lock, and are never freed.
    static Stock* s = new Stock();
    return *s;
}

template <class H>
H handle(Object* o) {
    return reinterpret_cast<H>(o);
}
}  // namespace

int systemIconSize() { return 32; }

std::vector<RECT> clipRegion(DC* dc) {
    Surface* s = nullptr;
    // For a surface DC the base clip is the one the window system gave.
    RECT base = dc->baseClip;
    if (dc->memory) {
        Bitmap* b = bitmapOf(dc->st.bitmap);
        if (b) {
            s = &b->surf;
            // For a memory DC the whole selected bitmap is visible, and baseClip is ignored.
            base = RECT{0, 0, s->width, s->height};
        }
    } else {
        s = dc->surface;
    }
    std::vector<RECT> out;
    // An empty result means nothing is drawable, and callers treat it as a null region.
    if (!s) return out;
    RECT r = intersect(base, RECT{0, 0, s->width, s->height});
    if (rectEmpty(r)) return out;
    if (!dc->st.hasUserClip) {
        out.push_back(r);
        return out;
    }
    // User clip rects are stored in surface coordinates and are intersected with the base area. If
    // every intersection is empty, the region is empty.
    for (const RECT& u : dc->st.userClip) {
        RECT k = intersect(u, r);
        if (!rectEmpty(k)) out.push_back(k);
    }
    return out;
}

RECT boundsOf(const std::vector<RECT>& rects) {
    // An empty list yields the zero rectangle, not a bounding box of nothing.
    if (rects.empty()) return RECT{0, 0, 0, 0};
    RECT b = rects[0];
    for (const RECT& r : rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

RECT effectiveClip(DC* dc) { return boundsOf(clipRegion(dc)); }

// Narrows a prepared Target to r and keeps its bounding clip consistent with the rect list.
void clipTo(Target& t, const RECT& r) {
    std::vector<RECT> kept;
    for (const RECT& c : t.rects) {
        RECT k = intersect(c, r);
        if (!rectEmpty(k)) kept.push_back(k);
    }
    t.rects = std::move(kept);
    t.clip = boundsOf(t.rects);
}

bool target(DC* dc, Target& t) {
    t = Target{};
    if (!dc) return false;
    if (dc->memory) {
        Bitmap* b = bitmapOf(dc->st.bitmap);
        if (!b) return false;
        t.s = &b->surf;
        t.bmp = b;
        t.mono = b->bpp == 1;
        // Brings a bottom-up DIB's bits into the surface before drawing. A matching done() call is
        // needed to copy the result back.
        b->pull();
    } else {
        t.s = dc->surface;
    }
    if (!t.s) return false;
    t.rects = clipRegion(dc);
    t.clip = boundsOf(t.rects);
    // This is the logical-to-surface offset. For example, origin (10,20), vpOrg (5,0) and winOrg
    // (2,3) give dx=13 and dy=17.
    t.dx = dc->origin.x + dc->st.vpOrg.x - dc->st.winOrg.x;
    t.dy = dc->origin.y + dc->st.vpOrg.y - dc->st.winOrg.y;
    return true;
}

void done(Target& t) {
    if (t.bmp) t.bmp->push();
}

// The pointer to member lets one routine serve both the viewport and window origins. The old value
// is read before the new one is stored.
BOOL exchangePoint(HDC h, POINT DCState::*field, POINT p, LPPOINT old) {
    GDI_LOCK;
    DC* dc = dcOf(h);
    if (!dc) return FALSE;
    if (old) *old = dc->st.*field;
    dc->st.*field = p;
    return TRUE;
}

BOOL readPoint(HDC h, POINT DCState::*field, LPPOINT out) {
    GDI_LOCK;
    DC* dc = dcOf(h);
    if (!dc || !out) return FALSE;
    *out = dc->st.*field;
    return TRUE;
}

}  // namespace gdi

using namespace gdi;

// ---- the window system's contract ----
namespace gdi {

// The window system supplies the surface, its origin and its base clip. The DC starts with the
// stock white brush, black pen and system font.
HDC CreateSurfaceDC(Surface* s, POINT origin, const RECT& clip) {
    GDI_LOCK;
    stock();
    auto* dc = new DC();
    dc->surface = s;
    dc->origin = origin;
    dc->baseClip = clip;
    dc->st.brush = handle<HBRUSH>(stock().obj[WHITE_BRUSH]);
    dc->st.pen = handle<HPEN>(stock().obj[BLACK_PEN]);
    dc->st.font = handle<HFONT>(stock().obj[SYSTEM_FONT]);
    registerObject(dc);
    return handle<HDC>(dc);
}

void SetSurfaceDCClip(HDC h, const RECT& clip) {
    std::lock_guard<std::recursive_mutex> g(lock());
    if (DC* dc = dcOf(h)) {
        dc->baseClip = clip;
        // A user clip was computed against the previous base, so it is discarded along with it.
        dc->st.hasUserClip = false;
        dc->st.userClip.clear();
    }
}

void SetSurfaceDCOrigin(HDC h, POINT origin) {
    std::lock_guard<std::recursive_mutex> g(lock());
    if (DC* dc = dcOf(h)) dc->origin = origin;
}

void DestroySurfaceDC(HDC h) { DeleteDC(h); }

Surface* SurfaceOf(HDC h) {
    DC* dc = dcOf(h);
    if (!dc) return nullptr;
    if (dc->memory) {
        Bitmap* b = bitmapOf(dc->st.bitmap);
        // A memory DC still holding the stock 1x1 bitmap reports no surface, so callers cannot
        // draw into the shared default.
        return (b && !b->stock) ? &b->surf : nullptr;
    }
    return dc->surface;
}

bool BitmapSize(HBITMAP bmp, int* cx, int* cy) {
    Bitmap* b = bitmapOf(bmp);
    if (!b) return false;
    if (cx) *cx = b->surf.width;
    if (cy) *cy = b->surf.height;
    return true;
}

bool IconSize(HICON icon, int* cx, int* cy) {
    Icon* ic = iconOf(icon);
    if (!ic) return false;
    if (cx) *cx = ic->img.w;
    if (cy) *cy = ic->img.h;
    return true;
}

}  // namespace gdi

// ---- device contexts ----
HDC CreateCompatibleDC(HDC) {
    GDI_LOCK;
    auto* dc = new DC();
    dc->memory = true;
    dc->st.brush = handle<HBRUSH>(stock().obj[WHITE_BRUSH]);
    dc->st.pen = handle<HPEN>(stock().obj[BLACK_PEN]);
    dc->st.font = handle<HFONT>(stock().obj[SYSTEM_FONT]);
    dc->st.bitmap = handle<HBITMAP>(stock().defaultBitmap);
    registerObject(dc);
    return handle<HDC>(dc);
}

BOOL DeleteDC(HDC h) {
    std::lock_guard<std::recursive_mutex> g(lock());
    DC* dc = dcOf(h);
    if (!dc) return FALSE;
    // The bitmap is released so it can be deleted or selected into another DC afterwards.
    if (Bitmap* b = bitmapOf(dc->st.bitmap))
        if (b->selectedIn == dc) b->selectedIn = nullptr;
    unregisterObject(dc);
    delete dc;
    return TRUE;
}

int SaveDC(HDC h) {
    GDI_LOCK;
    DC* dc = dcOf(h);
    if (!dc) return 0;
    // The current state is pushed, and the new depth, counted from 1, is returned as the level for
    // RestoreDC.
    dc->saved.push_back(dc->st);
    return int(dc->saved.size());
}

BOOL RestoreDC(HDC h, int n) {
    GDI_LOCK;
    DC* dc = dcOf(h);
    if (!dc) return FALSE;
    int count = int(dc->saved.size());
    // A negative level counts back from the top. With 3 saved states, -1 means 3 and -2 means 2.
    if (n < 0) n = count + 1 + n;
    if (n < 1 || n > count) return FALSE;
    DCState st = dc->saved[size_t(n - 1)];
    // The chosen state and all states above it are popped.
    dc->saved.resize(size_t(n - 1));
    // Objects deleted while the state was saved are not brought back.
    if (!brushOf(st.brush)) st.brush = dc->st.brush;
    if (!penOf(st.pen)) st.pen = dc->st.pen;
    if (!fontOf(st.font)) st.font = dc->st.font;
    if (dc->memory) {
        Bitmap* now = bitmapOf(dc->st.bitmap);
        Bitmap* then = bitmapOf(st.bitmap);
        // A saved bitmap that is gone, or that is now selected in another DC, is not restored. The
        // current one stays, which keeps one DC per bitmap.
        if (!then || (then->selectedIn && then->selectedIn != dc)) {
            st.bitmap = dc->st.bitmap;
        } else if (now != then) {
            // The selection marks are handed over from the current bitmap to the restored one.
            // Stock bitmaps are never marked.
            if (now && now->selectedIn == dc) now->selectedIn = nullptr;
            if (!then->stock) then->selectedIn = dc;
        }
    }
    dc->st = st;
    return TRUE;
}

int GetDeviceCaps(HDC h, int index) {
    GDI_LOCK;
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case HORZRES: return g_screenW;
    case VERTRES: return g_screenH;
    // These are millimetres at 96 dpi. 1024 px give 1024*254/960 = 270 and 768 give 203 in integer
    // arithmetic.
    case HORZSIZE: return g_screenW * 254 / 960;
    case VERTSIZE: return g_screenH * 254 / 960;
    case BITSPIXEL: {
        DC* dc = dcOf(h);
        if (dc && dc->memory) {
            Bitmap* b = bitmapOf(dc->st.bitmap);
            // A fresh memory DC holds the 1-bpp default bitmap and reports 1 here, so
            // CreateCompatibleBitmap on it makes a monochrome bitmap.
            if (b && b->bpp == 1) return 1;
        }
        return 32;
    }
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    default: return 0;
    }
}

HGDIOBJ GetStockObject(int i) {
    GDI_LOCK;
    if (i < 0 || i >= 20) return nullptr;
    return stock().obj[i];
}

// Returns the previously selected handle of the same kind, or null on failure, in which case
// nothing changes.
HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
    std::lock_guard<std::recursive_mutex> g(lock());
    DC* dc = dcOf(h);
    Object* o = lookup(obj);
    if (!dc || !o) return nullptr;
    HGDIOBJ prev = nullptr;
    switch (o->kind) {
    case Kind::Brush: prev = dc->st.brush; dc->st.brush = static_cast<HBRUSH>(obj); break;
    case Kind::Pen: prev = dc->st.pen; dc->st.pen = static_cast<HPEN>(obj); break;
    case Kind::Font: prev = dc->st.font; dc->st.font = static_cast<HFONT>(obj); break;
    case Kind::Bitmap: {
        if (!dc->memory) return nullptr;
        auto* b = static_cast<Bitmap*>(o);
        // A non-stock bitmap records the DC that holds it, and selecting it into a second DC
        // fails.
        if (b->selectedIn && b->selectedIn != dc) return nullptr;  // one DC at a time
        prev = dc->st.bitmap;
        if (Bitmap* old = bitmapOf(dc->st.bitmap))
            if (old->selectedIn == dc) old->selectedIn = nullptr;
        if (!b->stock) b->selectedIn = dc;
        dc->st.bitmap = static_cast<HBITMAP>(obj);
        // The user clip was sized for the old bitmap, so the clip falls back to the whole new
        // bitmap.
        dc->st.hasUserClip = false;
        break;
    }
    default: return nullptr;
    }
    return prev;
}

HGDIOBJ GetCurrentObject(HDC h, UINT type) {
    GDI_LOCK;
    DC* dc = dcOf(h);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN: return dc->st.pen;
    case OBJ_BRUSH: return dc->st.brush;
    case OBJ_FONT: return dc->st.font;
    case OBJ_BITMAP: return dc->st.bitmap;
    default: return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ h) {
    std::lock_guard<std::recursive_mutex> g(lock());
    Object* o = lookup(h);
    // DCs and icons have their own release paths and are refused here.
    if (!o || o->kind == Kind::DC || o->kind == Kind::Icon) return FALSE;
    // Stock objects report success but are kept alive, because every DC may share them.
    if (o->stock) return TRUE;
    if (o->kind == Kind::Bitmap && static_cast<Bitmap*>(o)->selectedIn) return FALSE;  // still selected
    unregisterObject(o);
    delete o;
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ h) {
    GDI_LOCK;
    Object* o = lookup(h);
    if (!o) return 0;
    switch (o->kind) {
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Pen: return OBJ_PEN;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::DC: return static_cast<DC*>(o)->memory ? OBJ_MEMDC : OBJ_DC;
    default: return 0;
    }
}

int GetObjectA(HGDIOBJ h, int c, LPVOID pv) {
    GDI_LOCK;
    Object* o = lookup(h);
    if (!o) return 0;
    // With a null buffer the full structure size is returned. Otherwise min(c, size) bytes are
    // copied, and a c of 0 or less copies nothing and returns 0.
    auto give = [&](const void* src, int size) -> int {
        if (!pv) return size;
        int n = c < size ? c : size;
        if (n <= 0) return 0;
        std::memcpy(pv, src, size_t(n));
        return n;
    };
    switch (o->kind) {
    case Kind::Brush: {
        auto* b = static_cast<Brush*>(o);
        LOGBRUSH lb{UINT(b->null ? BS_NULL : BS_SOLID), b->color, 0};
        return give(&lb, sizeof lb);
    }
    case Kind::Pen: {
        auto* p = static_cast<Pen*>(o);
        LOGPEN lp{UINT(p->style), POINT{p->width, 0}, p->color};
        return give(&lp, sizeof lp);
    }
    case Kind::Font: return give(&static_cast<Font*>(o)->lf, sizeof(LOGFONTA));
    case Kind::Bitmap: {
        auto* b = static_cast<Bitmap*>(o);
        BITMAP bm{};
        bm.bmWidth = b->surf.width;
        bm.bmHeight = b->surf.height;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = WORD(b->bpp);
        // 1-bpp rows are padded to 16 bits, so a width of 20 gives 4 bytes. 32-bpp rows use 4
        // bytes per pixel.
        bm.bmWidthBytes = b->bpp == 1 ? ((b->surf.width + 15) / 16) * 2 : b->surf.width * 4;
        bm.bmBits = b->bits();
        return give(&bm, sizeof bm);
    }
    default: return 0;
    }
}

// The colour is masked to its low 24 bits before it is stored.
COLORREF SetTextColor(HDC h, COLORREF c) { return exchangeState(h, &DCState::text, c & 0xFFFFFF, CLR_INVALID); }
COLORREF GetTextColor(HDC h) { return readState(h, &DCState::text, CLR_INVALID); }
COLORREF SetBkColor(HDC h, COLORREF c) { return exchangeState(h, &DCState::bk, c & 0xFFFFFF, CLR_INVALID); }
COLORREF GetBkColor(HDC h) { return readState(h, &DCState::bk, CLR_INVALID); }
int SetBkMode(HDC h, int mode) {
    return exchangeState(h, &DCState::bkMode, mode, 0, mode == TRANSPARENT || mode == OPAQUE);
}
int GetBkMode(HDC h) { return readState(h, &DCState::bkMode, 0); }
UINT SetTextAlign(HDC h, UINT align) { return exchangeState(h, &DCState::align, align, 0xFFFFFFFFu); }
UINT GetTextAlign(HDC h) { return readState(h, &DCState::align, 0xFFFFFFFFu); }
int SetStretchBltMode(HDC h, int mode) {
    return exchangeState(h, &DCState::stretchMode, mode, 0, mode >= BLACKONWHITE && mode <= HALFTONE);
}
int GetStretchBltMode(HDC h) { return readState(h, &DCState::stretchMode, 0); }

// ---- coordinates and clipping ----
BOOL SetViewportOrgEx(HDC h, int x, int y, LPPOINT lppt) {
    return exchangePoint(h, &DCState::vpOrg, POINT{x, y}, lppt);
}
// The origin from before the offset is reported.
BOOL OffsetViewportOrgEx(HDC h, int x, int y, LPPOINT lppt) {
    GDI_LOCK;
    DC* dc = dcOf(h);
    if (!dc) return FALSE;
    if (lppt) *lppt = dc->st.vpOrg;
    dc->st.vpOrg.x += x;
    dc->st.vpOrg.y += y;
    return TRUE;
}
BOOL GetViewportOrgEx(HDC h, LPPOINT lppt) { return readPoint(h, &DCState::vpOrg, lppt); }
BOOL SetWindowOrgEx(HDC h, int x, int y, LPPOINT lppt) {
    return exchangePoint(h, &DCState::winOrg, POINT{x, y}, lppt);
}
BOOL GetWindowOrgEx(HDC h, LPPOINT lppt) { return readPoint(h, &DCState::winOrg, lppt); }
// Only the viewport and window origins are applied, not the DC's surface origin. A count of zero
// or less succeeds without touching pts.
BOOL LPtoDP(HDC h, LPPOINT pts, int c) {
    GDI_LOCK;
    DC* dc = dcOf(h);
    if (!dc || (c > 0 && !pts)) return FALSE;
    for (int i = 0; i < c; ++i) {
        pts[i].x += dc->st.vpOrg.x - dc->st.winOrg.x;
        pts[i].y += dc->st.vpOrg.y - dc->st.winOrg.y;
    }
    return TRUE;
}
BOOL DPtoLP(HDC h, LPPOINT pts, int c) {
    GDI_LOCK;
    DC* dc = dcOf(h);
    if (!dc || (c > 0 && !pts)) return FALSE;
    for (int i = 0; i < c; ++i) {
        pts[i].x -= dc->st.vpOrg.x - dc->st.winOrg.x;
        pts[i].y -= dc->st.vpOrg.y - dc->st.winOrg.y;
    }
    return TRUE;
}

namespace {
int clipKind(DC* dc) {
    size_t n = clipRegion(dc).size();
    // Counts rectangles only. One rect is SIMPLEREGION and more is COMPLEXREGION, even when they
    // would merge into one.
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}
RECT logicalToSurface(DC* dc, int l, int t, int r, int b) {
    int dx = dc->origin.x + dc->st.vpOrg.x - dc->st.winOrg.x;
    int dy = dc->origin.y + dc->st.vpOrg.y - dc->st.winOrg.y;
    // Reversed corners are normalised. For example, l=50 and r=10 become left 10+dx and right
    // 50+dx.
    RECT rc{std::min(l, r) + dx, std::min(t, b) + dy, std::max(l, r) + dx, std::max(t, b) + dy};
    return rc;
}
}  // namespace

int IntersectClipRect(HDC h, int l, int t, int r, int b) {
    GDI_LOCK;
    DC* dc = dcOf(h);
    if (!dc) return ERROR;
    RECT rc = logicalToSurface(dc, l, t, r, b);
    // clipRegion already includes any earlier user clip, so successive calls narrow the region
    // cumulatively.
    std::vector<RECT> cur = clipRegion(dc), out;
    for (const RECT& c : cur) {
        RECT k = intersect(c, rc);
        if (!rectEmpty(k)) out.push_back(k);
    }
    dc->st.userClip = std::move(out);
    // An empty result still sets the flag, so later drawing sees an empty region rather than the
    // full base clip.
    dc->st.hasUserClip = true;
    return clipKind(dc);
}

int ExcludeClipRect(HDC h, int l, int t, int r, int b) {
    GDI_LOCK;
    DC* dc = dcOf(h);
    if (!dc) return ERROR;
    RECT ex = logicalToSurface(dc, l, t, r, b);
    std::vector<RECT> out;
    // Each current rect that the excluded area overlaps is split into at most four pieces, so the
    // list can grow.
    for (const RECT& c : clipRegion(dc)) {
        RECT hit = intersect(c, ex);
        if (rectEmpty(hit)) {
            out.push_back(c);
            continue;
        }
        // What is left of c: the bands above and below the hole, and the pieces beside it.
        RECT parts[4] = {{c.left, c.top, c.right, hit.top},
                         {c.left, hit.bottom, c.right, c.bottom},
                         {c.left, hit.top, hit.left, hit.bottom},
                         {hit.right, hit.top, c.right, hit.bottom}};
        for (const RECT& p : parts)
            if (!rectEmpty(p)) out.push_back(p);
    }
    dc->st.userClip = std::move(out);
    dc->st.hasUserClip = true;
    return clipKind(dc);
}

int GetClipBox(HDC h, LPRECT lprect) {
    GDI_LOCK;
    DC* dc = dcOf(h);
    if (!dc || !lprect) return ERROR;
    std::vector<RECT> region = clipRegion(dc);
    RECT c = boundsOf(region);
    int dx = dc->origin.x + dc->st.vpOrg.x - dc->st.winOrg.x;
    int dy = dc->origin.y + dc->st.vpOrg.y - dc->st.winOrg.y;
    if (region.empty()) {
        *lprect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    *lprect = RECT{c.left - dx, c.top - dy, c.right - dx, c.bottom - dy};
    return region.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL PtVisible(HDC h, int x, int y) {
    GDI_LOCK;
    Target t;
    if (!target(dcOf(h), t)) return FALSE;
    // The logical point is shifted into surface coordinates before it is tested against the clip.
    int sx = x + t.dx, sy = y + t.dy;
    return inClip(t, sx, sy);
}

BOOL RectVisible(HDC h, const RECT* r) {
    GDI_LOCK;
    Target t;
    if (!r || !target(dcOf(h), t)) return FALSE;
    // The rectangle is normalised, shifted to surface coordinates, and counts as visible if it
    // overlaps any clip rect.
    RECT s{std::min(r->left, r->right) + t.dx, std::min(r->top, r->bottom) + t.dy,
           std::max(r->left, r->right) + t.dx, std::max(r->top, r->bottom) + t.dy};
    for (const RECT& c : t.rects)
        if (!rectEmpty(intersect(s, c))) return TRUE;
    return FALSE;
}

// ---- objects ----
HBRUSH CreateSolidBrush(COLORREF c) {
    GDI_LOCK;
    auto* b = new Brush();
    // The high byte is dropped, so only the RGB part is stored.
    b->color = c & 0xFFFFFF;
    registerObject(b);
    return handle<HBRUSH>(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    GDI_LOCK;
    if (!lb) return nullptr;
    auto* b = new Brush();
    b->color = lb->lbColor & 0xFFFFFF;
    // Any style other than BS_NULL is treated as a solid brush.
    b->null = lb->lbStyle == BS_NULL;
    registerObject(b);
    return handle<HBRUSH>(b);
}

HPEN CreatePen(int style, int width, COLORREF c) {
    GDI_LOCK;
    // Unknown styles fall back to solid, and widths below 1 become 1.
    if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
    auto* p = new Pen();
    p->style = style;
    p->width = width < 1 ? 1 : width;
    p->color = c & 0xFFFFFF;
    registerObject(p);
    return handle<HPEN>(p);
}

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
    GDI_LOCK;
    if (!lf) return nullptr;
    auto* f = new Font();
    f->lf = *lf;
    // The face name is terminated even when the caller's array filled every byte.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    registerObject(f);
    return handle<HFONT>(f);
}

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCSTR face) {
    GDI_LOCK;
    LOGFONTA lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    // Nonzero flags are stored as 1.
    lf.lfItalic = BYTE(bItalic ? 1 : 0);
    lf.lfUnderline = BYTE(bUnderline ? 1 : 0);
    lf.lfStrikeOut = BYTE(bStrikeOut ? 1 : 0);
    lf.lfCharSet = BYTE(iCharSet);
    lf.lfOutPrecision = BYTE(iOutPrecision);
    lf.lfClipPrecision = BYTE(iClipPrecision);
    lf.lfQuality = BYTE(iQuality);
    lf.lfPitchAndFamily = BYTE(iPitchAndFamily);
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

HBITMAP CreateCompatibleBitmap(HDC h, int cx, int cy) {
    GDI_LOCK;
    if (cx < 0 || cy < 0 || int64_t(cx) * cy > kMaxImagePixels) return nullptr;
    int bpp = GetDeviceCaps(h, BITSPIXEL) == 1 ? 1 : 32;
    // A zero width or height yields a 1x1 1-bpp bitmap instead of failing.
    if (cx == 0 || cy == 0) return newBitmap(1, 1, 1);
    return newBitmap(cx, cy, bpp);
}

HBITMAP CreateBitmap(int w, int hgt, UINT planes, UINT bitCount, const void* bits) {
    GDI_LOCK;
    if (w <= 0 || hgt <= 0 || planes != 1 || int64_t(w) * hgt > kMaxImagePixels) return nullptr;
    if (bitCount != 1 && bitCount != 32) return nullptr;
    HBITMAP hb = newBitmap(w, hgt, int(bitCount));
    Bitmap* b = bitmapOf(hb);
    if (bits) {
        const auto* p = static_cast<const uint8_t*>(bits);
        if (bitCount == 1) {
            // For example, w=20 gives ((20+15)/16)*2 = 4 bytes per source row.
            int stride = ((w + 15) / 16) * 2;  // device-dependent bitmaps pad rows to 16 bits
            for (int y = 0; y < hgt; ++y)
                for (int x = 0; x < w; ++x)
                    b->surf.at(x, y) = (p[size_t(y) * stride + x / 8] & (0x80 >> (x & 7))) ? 0xFFFFFF : 0x000000;
        } else {
            for (size_t i = 0; i < b->surf.pixels.size(); ++i) {
                uint32_t v;
                // Each 32-bit pixel is read in host byte order and its top byte is dropped.
                std::memcpy(&v, p + i * 4, 4);
                b->surf.pixels[i] = v & 0xFFFFFF;
            }
        }
    }
    return hb;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* bmi, UINT, void** ppvBits, HANDLE, DWORD) {
    GDI_LOCK;
    if (ppvBits) *ppvBits = nullptr;
    if (!bmi) return nullptr;
    const BITMAPINFOHEADER& hd = bmi->bmiHeader;
    // Only 32-bit DIBs are accepted. INT32_MIN is refused because its negation below would
    // overflow.
    if (hd.biWidth <= 0 || hd.biHeight == 0 || hd.biHeight == INT32_MIN || hd.biBitCount != 32) return nullptr;
    if (hd.biCompression != BI_RGB && hd.biCompression != BI_BITFIELDS) return nullptr;
    int w = hd.biWidth, hgt = hd.biHeight < 0 ? -hd.biHeight : hd.biHeight;
    if (int64_t(w) * hgt > kMaxImagePixels) return nullptr;
    HBITMAP hb = newBitmap(w, hgt, 32);
    Bitmap* b = bitmapOf(hb);
    b->dib = true;
    // A positive height means bottom-up rows, which are kept in a separate userBits buffer that
    // pull and push mirror.
    b->bottomUp = hd.biHeight > 0;
    if (b->bottomUp) b->userBits.assign(size_t(w) * hgt, 0);
    // The caller gets the pointer from bits(): userBits for a bottom-up DIB, the surface pixels
    // for a top-down one.
    if (ppvBits) *ppvBits = b->bits();
    return hb;
}

BOOL GdiFlush() { return TRUE; }

DWORD GetSysColor(int i) { return sysColor(i); }

HBRUSH GetSysColorBrush(int i) {
    GDI_LOCK;
    // Indices outside the brush table return null instead of reading past the array.
    if (i < 0 || i >= kSysColors) return nullptr;
    return handle<HBRUSH>(stock().sysBrush[i]);
}
