// Painting: update regions, device contexts on the top-level surfaces, the non-client frame and
// caption, the compositor of the screen image.
#include <algorithm>
#include <cstring>

#include "internal.h"

namespace usr {

namespace {

std::recursive_mutex g_paint_mu;  // surfaces: reallocation, composition, drawing from other threads

// One per DC handed out by MakeDC. ReleaseDC and WindowFromDC look it up here.
struct DcInfo {
    HWND hwnd;
    bool locked;  // taken by a thread other than the window's own
    // True when the DC spans the whole window rectangle, frame included, not just the client area.
    bool window_dc;
};
// Guards only g_dcs. It is separate from g_paint_mu, so looking up a DC never waits on drawing.
std::mutex g_dcs_mu;
std::map<HDC, DcInfo> g_dcs;

// No overlap gives an all-zero rectangle, which IsRectEmpty treats as empty.
RECT Inter(RECT a, RECT b) {
    RECT r;
    if (!IntersectRect(&r, &a, &b)) return RECT{0, 0, 0, 0};
    return r;
}

// The part of the screen where w's client area can be seen: its client rectangle cut by every
// ancestor's client rectangle.
RECT VisibleClient(Window* w) {
    RECT r = ClientRectScreen(w);
    for (Window* p = w->parent; p; p = p->parent) r = Inter(r, ClientRectScreen(p));
    return r;
}

// Starts from the whole window rectangle but is still cut by each ancestor's client rectangle, so
// a child's frame never shows outside its parent's client area.
RECT VisibleWindow(Window* w) {
    RECT r = WindowRectScreen(w);
    for (Window* p = w->parent; p; p = p->parent) r = Inter(r, ClientRectScreen(p));
    return r;
}

// Screen rectangle -> surface coordinates of w's top-level window.
RECT ToSurface(Window* w, RECT r) {
    // Example: a top-level window at (100,50) maps screen point (130,70) to surface point (30,20).
    Window* top = TopLevelOf(w);
    OffsetRect(&r, -top->rect.left, -top->rect.top);
    return r;
}

// Builds a DC on the top-level window's surface. Its origin is the client or window corner, and it
// is clipped to the visible part and to the optional client-relative clip_client. The DC is
// registered in g_dcs. When the calling thread is not the window's queue thread, g_paint_mu is
// locked here and stays locked until ReleaseDC unlocks it.
HDC MakeDC(Window* w, bool window_dc, const RECT* clip_client) {
    Window* top = TopLevelOf(w);
    EnsureSurface(top);
    bool other_thread = w->queue != CurrentQueue();
    if (other_thread) g_paint_mu.lock();
    RECT base = window_dc ? WindowRectScreen(w) : ClientRectScreen(w);
    RECT vis = window_dc ? VisibleWindow(w) : VisibleClient(w);
    if (clip_client) {
        RECT c = *clip_client;
        // clip_client is client-relative and is shifted to screen coordinates by the DC's base
        // corner.
        OffsetRect(&c, base.left, base.top);
        vis = Inter(vis, c);
    }
    // A hidden window, or one with a hidden ancestor, still gets a valid DC, but its clip is
    // empty, so nothing drawn through it lands.
    if (!IsVisibleChain(w)) vis = RECT{0, 0, 0, 0};
    RECT sv = ToSurface(w, vis);
    RECT so = ToSurface(w, base);
    HDC dc = gdi::CreateSurfaceDC(top->surface.get(), POINT{so.left, so.top}, sv);
    if (!window_dc && (w->style & WS_CLIPCHILDREN)) {
        // A window that clips its children never paints where a visible child stands (and so does
        // not make them paint again).
        for (Window* k : w->children) {
            if (!(k->style & WS_VISIBLE)) continue;
            RECT kr = WindowRectScreen(k);
            // The child rectangle is converted to coordinates relative to this DC's origin.
            OffsetRect(&kr, -base.left, -base.top);
            ExcludeClipRect(dc, kr.left, kr.top, kr.right, kr.bottom);
        }
    }
    std::lock_guard<std::mutex> g(g_dcs_mu);
    g_dcs[dc] = DcInfo{w->hwnd, other_thread, window_dc};
    return dc;
}

// rc is in w's client coordinates and is clipped to the client size. It is merged into the update
// rectangle as a bounding box, so the update can grow beyond the pieces given. Unless children is
// false or w clips its children, the area is passed down to each overlapping visible child in that
// child's coordinates. Callers hold g_mu.
void Invalidate(Window* w, RECT rc, bool erase, bool children) {
    RECT cr;
    {
        RECT c = ClientRectScreen(w);
        cr = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    }
    // Example: a 200x100 client and the huge default rectangle give {0,0,200,100}.
    RECT r = Inter(rc, cr);
    if (!IsRectEmpty(&r)) {
        if (IsRectEmpty(&w->update))
            w->update = r;
        else
            UnionRect(&w->update, &w->update, &r);
        if (erase) w->erase = true;
    }
    // A parent that clips its children cannot paint over them, so their update state is left
    // alone.
    if (!children || (w->style & WS_CLIPCHILDREN)) return;
    RECT screen = r;
    RECT c = ClientRectScreen(w);
    OffsetRect(&screen, c.left, c.top);
    for (Window* k : w->children) {
        if (!(k->style & WS_VISIBLE)) continue;
        RECT kr = WindowRectScreen(k);
        RECT hit = Inter(kr, screen);
        if (IsRectEmpty(&hit)) continue;
        // The hit lies within the child's window rectangle, which may include its frame, so the
        // frame is marked for repainting too.
        k->nc_dirty = true;
        RECT kc = ClientRectScreen(k);
        // Part of the hit may lie in the frame. The recursive call clips it to the child's client
        // size.
        OffsetRect(&hit, -kc.left, -kc.top);
        Invalidate(k, hit, erase, true);
    }
}

// Depth-first: frame, then client, then children. The handle is looked up again after each Send
// because a handler may destroy the window. Children are copied as handles first, so changes to
// the list during painting do not break the walk. The last child in the list is painted first.
void PaintTree(Window* w) {
    HWND h = w->hwnd;
    if (!IsVisibleChain(w)) return;
    // When there is an update area, BeginPaint inside WM_PAINT sends WM_NCPAINT instead.
    if (w->nc_dirty && IsRectEmpty(&w->update)) {
        w->nc_dirty = false;
        Send(h, WM_NCPAINT, 1, 0);
    }
    if (!(w = W(h))) return;
    // internal_paint forces a WM_PAINT even when the update rectangle is empty.
    if (!IsRectEmpty(&w->update) || w->internal_paint) {
        w->internal_paint = false;
        Send(h, WM_PAINT, 0, 0);
    }
    if (!(w = W(h))) return;
    std::vector<HWND> kids;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) kids.push_back((*it)->hwnd);
    for (HWND k : kids)
        if (Window* c = W(k)) PaintTree(c);
}

// Moves num/den of the way from a to b in each channel, e.g. red 0 to 200 at 1/4 gives 50.
COLORREF Blend(COLORREF a, COLORREF b, int num, int den) {
    auto mix = [&](int x, int y) { return BYTE(x + (y - x) * num / den); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

// Created on the first call and shared by every caption afterwards; it is never deleted.
HFONT CaptionFont() {
    static HFONT f = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    return f;
}

}  // namespace

// Only top-level windows own a surface; children draw into their top-level window's surface. The
// size is at least 1x1. Resizing happens under g_paint_mu because the compositor and DCs from
// other threads read the surface.
void EnsureSurface(Window* w) {
    if (w->parent) return;
    int cw = std::max<int>(1, w->rect.right - w->rect.left);
    int ch = std::max<int>(1, w->rect.bottom - w->rect.top);
    std::lock_guard<std::recursive_mutex> g(g_paint_mu);
    if (!w->surface) w->surface = std::make_unique<gdi::Surface>();
    if (w->surface->width != cw || w->surface->height != ch) {
        // Until the first paint the window shows the face colour (a COLORREF is 0x00BBGGRR, a pixel 0x00RRGGBB).
        const COLORREF face = GetSysColor(COLOR_3DFACE);
        w->surface->resize(cw, ch, (uint32_t(GetRValue(face)) << 16) | (uint32_t(GetGValue(face)) << 8) | GetBValue(face));
    }
}

// Takes g_mu, which Invalidate requires, then wakes every thread waiting on g_cv so it can see the
// new paint work.
void InvalidateScreenRect(Window* w, RECT rc, bool erase, bool children) {
    std::lock_guard<std::recursive_mutex> g(g_mu);
    Invalidate(w, rc, erase, children);
    g_cv.notify_all();
}

// Paints synchronously, then presents the top-level window if it survived the painting.
void PaintNow(Window* w) {
    PaintTree(w);
    if (Window* t = W(TopLevelOf(w)->hwnd)) Present(t);
}

// screen_rc is in screen coordinates.
void ExposeUnder(Window* w, RECT screen_rc) {
    Window* p = w->parent;
    if (!p) {
        // A top-level window left: the windows it covered are told to paint that part again, as
        // they would have to on a screen that keeps no picture of what is hidden.
        std::lock_guard<std::recursive_mutex> g(g_mu);
        for (Window* t : g_toplevels) {
            if (t == w || !(t->style & WS_VISIBLE)) continue;
            RECT tr = WindowRectScreen(t);
            RECT hit = Inter(tr, screen_rc);
            if (IsRectEmpty(&hit)) continue;
            RECT c = ClientRectScreen(t);
            const RECT in_client = Inter(c, hit);
            // When the exposed area reaches beyond the client area, the frame is repainted as
            // well.
            if (!EqualRect(&in_client, &hit)) t->nc_dirty = true;
            OffsetRect(&hit, -c.left, -c.top);
            Invalidate(t, hit, true, true);
        }
        g_cv.notify_all();
        return;
    }
    // A child's old area belongs to its parent, which invalidates it with children, so overlapped
    // siblings repaint as well unless the parent clips them.
    RECT c = ClientRectScreen(p);
    RECT r = screen_rc;
    OffsetRect(&r, -c.left, -c.top);
    std::lock_guard<std::recursive_mutex> g(g_mu);
    Invalidate(p, r, true, true);
}

void Present(Window* top) {
    // Nulls, child windows and hidden windows are ignored.
    if (!top || top->parent || !(top->style & WS_VISIBLE)) return;
    BackendPresent(top, nullptr);
}

// Draws the frame, caption and caption buttons through a window DC, with the client area excluded
// from the clip. A window with zero insets that is not minimised has nothing to draw. A minimised
// window is drawn entirely as caption.
void PaintNonClient(Window* w) {
    if (!IsVisibleChain(w)) return;
    RECT in = w->insets;
    if (!w->minimized && in.left == 0 && in.top == 0 && in.right == 0 && in.bottom == 0) return;
    HDC dc = MakeDC(w, true, nullptr);
    RECT wr = WindowRectScreen(w);
    int W_ = wr.right - wr.left, H_ = wr.bottom - wr.top;
    RECT full{0, 0, W_, H_};
    // the client area is not ours to draw
    if (!w->minimized) {
        RECT cr = ClientRectScreen(w);
        OffsetRect(&cr, -wr.left, -wr.top);
        ExcludeClipRect(dc, cr.left, cr.top, cr.right, cr.bottom);
    }
    DWORD st = w->style, ex = w->exstyle;
    RECT r = full;
    // WS_CAPTION is two bits, and both must be set.
    bool caption = (st & WS_CAPTION) == WS_CAPTION || w->minimized;
    // Dialog and sizing frames get a face fill with a raised edge. BF_ADJUST shrinks r by the
    // edge, then one more pixel is taken, or two for WS_THICKFRAME.
    if (w->minimized || (st & WS_THICKFRAME) || (st & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        InflateRect(&r, -1, -1);
        if (st & WS_THICKFRAME) InflateRect(&r, -1, -1);
    } else if (st & WS_BORDER) {
        // Bordered children use the window-frame colour, bordered top-level windows the dark
        // shadow.
        FrameRect(dc, &r, GetSysColorBrush(w->parent ? COLOR_WINDOWFRAME : COLOR_3DDKSHADOW));
        InflateRect(&r, -1, -1);
    }
    if (ex & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (ex & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (caption && !w->parent) {
        bool active = GetActiveWindow() == w->hwnd;
        // One pixel shorter than CaptionHeight(), and never below the frame's inner bottom.
        RECT cap{r.left, r.top, r.right, std::min<LONG>(r.top + CaptionHeight() - 1, r.bottom)};
        if (w->minimized) cap.bottom = r.bottom;
        COLORREF c1 = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        COLORREF c2 = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
        int wcap = std::max<int>(1, cap.right - cap.left);
        // The gradient is drawn in 4-pixel strips, e.g. on a 200-pixel caption the strip at offset
        // 100 is the halfway mix.
        for (int x = cap.left; x < cap.right; x += 4) {
            HBRUSH b = CreateSolidBrush(Blend(c1, c2, x - cap.left, wcap));
            RECT s{x, cap.top, std::min<LONG>(x + 4, cap.right), cap.bottom};
            FillRect(dc, &s, b);
            DeleteObject(b);
        }
        int tx = cap.left + 3;
        HICON icon = w->icon_small ? w->icon_small : w->icon_big;
        if (icon && (st & WS_SYSMENU)) {
            DrawIconEx(dc, cap.left + 1, cap.top + (cap.bottom - cap.top - 16) / 2, icon, 16, 16, 0, nullptr, DI_NORMAL);
            tx = cap.left + 20;
        }
        // right moves left past each button placed, so the title text stops before them. Each
        // button is bh+2 wide and bh high, with 2-pixel gaps.
        int right = cap.right - 2;
        if (st & WS_SYSMENU) {
            int bh = cap.bottom - cap.top - 4;
            RECT b{right - bh - 2, cap.top + 2, right, cap.top + 2 + bh};
            DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONCLOSE);
            right = b.left - 2;
            // A minimise or restore button is drawn only beside the close button, that is, only
            // with WS_SYSMENU.
            if ((st & WS_MINIMIZEBOX) || w->minimized) {
                RECT m{right - bh - 2, cap.top + 2, right, cap.top + 2 + bh};
                DrawFrameControl(dc, &m, DFC_CAPTION, w->minimized ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN);
                right = m.left - 2;
            }
        }
        HGDIOBJ of = SelectObject(dc, CaptionFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT tr{tx, cap.top, right, cap.bottom};
        DrawTextA(dc, w->text.c_str(), int(w->text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, of);
    }
    // Releasing the DC also presents the top-level window.
    ReleaseDC(w->hwnd, dc);
}

// Starts from the desktop colour and copies each visible top-level surface at its screen position.
// g_toplevels is walked from back to front, so earlier entries end up on top. Pixels off the
// screen are skipped. The locks are taken in the order g_mu, then g_paint_mu.
gdi::Surface ComposeScreen() {
    gdi::Surface screen(ScreenW(), ScreenH(), gdi::ColorToPixel(GetSysColor(COLOR_BACKGROUND)));
    std::lock_guard<std::recursive_mutex> g(g_mu);
    std::lock_guard<std::recursive_mutex> p(g_paint_mu);
    for (auto it = g_toplevels.rbegin(); it != g_toplevels.rend(); ++it) {
        Window* t = *it;
        if (!(t->style & WS_VISIBLE) || !t->surface) continue;
        const gdi::Surface& s = *t->surface;
        for (int y = 0; y < s.height; ++y) {
            int sy = t->rect.top + y;
            if (sy < 0 || sy >= screen.height) continue;
            for (int x = 0; x < s.width; ++x) {
                int sx = t->rect.left + x;
                if (sx < 0 || sx >= screen.width) continue;
                screen.at(sx, sy) = s.at(x, y);
            }
        }
    }
    return screen;
}

std::recursive_mutex& PaintMutex() { return g_paint_mu; }

}  // namespace usr

using namespace usr;

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase) {
    // A null window invalidates every top-level window. The handles are copied under g_mu and the
    // lock is dropped before each call.
    if (!hwnd) {
        std::vector<HWND> all;
        {
            std::lock_guard<std::recursive_mutex> g(g_mu);
            for (Window* t : g_toplevels) all.push_back(t->hwnd);
        }
        for (HWND h : all) InvalidateRect(h, nullptr, erase);
        return TRUE;
    }
    Window* w = W(hwnd);
    if (!w) return FALSE;
    // A null rectangle becomes a huge one, which Invalidate clips to the client size.
    RECT r = rc ? *rc : RECT{-100000, -100000, 100000, 100000};
    InvalidateScreenRect(w, r, erase != FALSE, true);
    return TRUE;
}

// rc is in client coordinates. SubtractRect only removes a strip covering a full side, so
// {0,0,100,100} minus {0,0,100,40} leaves {0,40,100,100}, while a hole such as {10,10,20,20}
// leaves the update unchanged.
BOOL ValidateRect(HWND hwnd, const RECT* rc) {
    Window* w = W(hwnd);
    if (!w) return FALSE;
    std::lock_guard<std::recursive_mutex> g(g_mu);
    if (!rc) {
        w->update = RECT{0, 0, 0, 0};
        w->erase = false;
        return TRUE;
    }
    RECT left;
    if (SubtractRect(&left, &w->update, rc)) w->update = left;
    else w->update = RECT{0, 0, 0, 0};
    if (IsRectEmpty(&w->update)) w->erase = false;
    return TRUE;
}

// Copies the update rectangle. If an erase is asked for and pending, WM_ERASEBKGND is sent at once
// through a client DC and the flag is cleared. Returns whether any update area remains.
BOOL GetUpdateRect(HWND hwnd, LPRECT rc, BOOL erase) {
    Window* w = W(hwnd);
    if (!w) return FALSE;
    if (rc) *rc = w->update;
    if (erase && w->erase && !IsRectEmpty(&w->update)) {
        HDC dc = GetDC(hwnd);
        Send(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0);
        ReleaseDC(hwnd, dc);
        if ((w = W(hwnd))) w->erase = false;
    }
    return w && !IsRectEmpty(&w->update);
}

// Always paints. PaintTree itself skips windows with nothing pending.
BOOL UpdateWindow(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w) return FALSE;
    PaintNow(w);
    return TRUE;
}

// The region is ignored, and a null window invalidates everything with erase. Children are
// included unless RDW_NOCHILDREN is set without RDW_ALLCHILDREN. The steps run in this order, so
// RDW_UPDATENOW paints whatever the earlier flags marked.
BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN, UINT flags) {
    Window* w = hwnd ? W(hwnd) : nullptr;
    if (hwnd && !w) return FALSE;
    if (!w) {
        InvalidateRect(nullptr, nullptr, TRUE);
        return TRUE;
    }
    bool kids = (flags & RDW_ALLCHILDREN) || !(flags & RDW_NOCHILDREN);
    if (flags & RDW_INVALIDATE)
        InvalidateScreenRect(w, rc ? *rc : RECT{-100000, -100000, 100000, 100000}, (flags & RDW_ERASE) != 0, kids);
    if (flags & RDW_FRAME) w->nc_dirty = true;
    if (flags & RDW_INTERNALPAINT) w->internal_paint = true;
    if (flags & RDW_VALIDATE) ValidateRect(hwnd, rc);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) PaintNow(w);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Window* w = W(hwnd);
    if (!w || !ps) return nullptr;
    memset(ps, 0, sizeof *ps);
    if (w->nc_dirty) {
        w->nc_dirty = false;
        Send(hwnd, WM_NCPAINT, 1, 0);
        if (!(w = W(hwnd))) return nullptr;
    }
    RECT upd;
    bool erase;
    {
        // The update and erase state are taken and cleared under one lock, so an invalidation from
        // another thread is either fully in this paint or left for the next.
        std::lock_guard<std::recursive_mutex> g(g_mu);
        upd = w->update;
        erase = w->erase;
        // what the parent paints covers its children there: they paint again after it
        if (!(w->style & WS_CLIPCHILDREN) && !IsRectEmpty(&upd)) Invalidate(w, upd, erase, true);
        // Invalidate also merged upd into w's own update, which is cleared here, so only the
        // children keep it.
        w->update = RECT{0, 0, 0, 0};
        w->erase = false;
    }
    HDC dc = MakeDC(w, false, &upd);
    ps->hdc = dc;
    ps->rcPaint = upd;
    ps->fErase = TRUE;
    if (erase && !IsRectEmpty(&upd)) {
        // Minimised windows get WM_ICONERASEBKGND instead.
        UINT m = w->minimized ? WM_ICONERASEBKGND : WM_ERASEBKGND;
        // fErase ends up TRUE only when the erase handler returned zero, meaning the background
        // still needs erasing.
        ps->fErase = Send(hwnd, m, (WPARAM)dc, 0) ? FALSE : TRUE;
    } else {
        ps->fErase = FALSE;
    }
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps || !ps->hdc) return FALSE;
    // Releasing the DC also presents the window's top-level window.
    ReleaseDC(hwnd, ps->hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    if (!hwnd) {
        // A null window gets a DC on one shared 1x1 surface, good for measuring text but not for
        // showing anything. The mutex serialises only the creation call.
        static gdi::Surface screen(1, 1);
        static std::mutex mu;
        std::lock_guard<std::mutex> g(mu);
        return gdi::CreateSurfaceDC(&screen, POINT{0, 0}, RECT{0, 0, 1, 1});
    }
    Window* w;
    {
        std::lock_guard<std::recursive_mutex> g(g_mu);
        w = W(hwnd);
        if (!w) return nullptr;
    }
    return MakeDC(w, false, nullptr);
}

// The region is ignored; only DCX_WINDOW chooses between a window DC and a client DC.
HDC GetDCEx(HWND hwnd, HRGN, DWORD flags) { return (flags & DCX_WINDOW) ? GetWindowDC(hwnd) : GetDC(hwnd); }

HDC GetWindowDC(HWND hwnd) {
    Window* w = W(hwnd);
    // An unknown window falls back to the 1x1 screen DC instead of returning null.
    if (!w) return GetDC(nullptr);
    return MakeDC(w, true, nullptr);
}

// The window argument is ignored; the DC's own record decides what happens. An unknown DC is
// destroyed without presenting anything.
int ReleaseDC(HWND, HDC dc) {
    if (!dc) return 0;
    DcInfo info{nullptr, false, false};
    bool known = false;
    {
        std::lock_guard<std::mutex> g(g_dcs_mu);
        auto it = g_dcs.find(dc);
        if (it != g_dcs.end()) {
            info = it->second;
            known = true;
            g_dcs.erase(it);
        }
    }
    gdi::DestroySurfaceDC(dc);
    if (known) {
        if (info.locked) g_paint_mu.unlock();  // before presenting: the compositor takes the window lock first
        // Every release of a known DC presents its top-level window.
        if (Window* w = W(info.hwnd)) Present(TopLevelOf(w));
    }
    return 1;
}

// Finds only DCs that are currently handed out and not yet released.
HWND WindowFromDC(HDC dc) {
    std::lock_guard<std::mutex> g(g_dcs_mu);
    auto it = g_dcs.find(dc);
    return it == g_dcs.end() ? nullptr : it->second.hwnd;
}

// Does nothing and reports success.
BOOL LockWindowUpdate(HWND) { return TRUE; }

// ---- rectangles ----

BOOL SetRect(LPRECT r, int l, int t, int rr, int b) {
    if (!r) return FALSE;
    *r = RECT{l, t, rr, b};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT d, const RECT* s) {
    if (!d || !s) return FALSE;
    *d = *s;
    return TRUE;
}
// Negative amounts shrink, e.g. {0,0,10,10} inflated by -1 gives {1,1,9,9}.
BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx, r->right += dx, r->top -= dy, r->bottom += dy;
    return TRUE;
}
BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left += dx, r->right += dx, r->top += dy, r->bottom += dy;
    return TRUE;
}
// Null counts as empty, as does zero or negative width or height.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
// Right and bottom are exclusive, so (10,5) is outside {0,0,10,10}.
BOOL PtInRect(const RECT* r, POINT p) { return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom; }
// No overlap stores an all-zero rectangle and returns FALSE.
BOOL IntersectRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *d = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *d = r;
    return TRUE;
}
// Empty inputs are skipped, so uniting a rectangle with an empty one gives that rectangle, not one
// stretched to the origin.
BOOL UnionRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    if (IsRectEmpty(a)) {
        *d = *b;
    } else if (IsRectEmpty(b)) {
        *d = *a;
    } else {
        *d = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(d);
}
// b is removed only when the overlap spans a's full height or width and reaches one of its edges.
// For example, {0,0,100,100} minus {60,0,120,100} gives {0,0,60,100}. Returns FALSE when the
// result is empty.
BOOL SubtractRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b)) {
        if (i.top <= r.top && i.bottom >= r.bottom) {
            if (i.left <= r.left) r.left = std::max(r.left, i.right);
            else if (i.right >= r.right) r.right = std::min(r.right, i.left);
        } else if (i.left <= r.left && i.right >= r.right) {
            if (i.top <= r.top) r.top = std::max(r.top, i.bottom);
            else if (i.bottom >= r.bottom) r.bottom = std::min(r.bottom, i.top);
        }
    }
    *d = r;
    return !IsRectEmpty(d);
}
