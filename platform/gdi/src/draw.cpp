// Software renderer: pixels, lines, shapes, fills, blits and the window manager's drawing services.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "gdi_internal.h"

namespace gdi {

// Drops the top byte. On a monochrome target, it keeps only black or white, using a 30/59/11
// weighted brightness. For example, 0x808080 gives 128 and becomes white.
uint32_t monoize(const Target& t, uint32_t p) {
    p &= 0xFFFFFF;
    if (!t.mono) return p;
    unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return (r * 30 + g * 59 + b * 11) / 100 >= 128 ? 0xFFFFFF : 0x000000;
}

void fillSpan(Target& t, int x0, int x1, int y, uint32_t p) {
    if (y < t.clip.top || y >= t.clip.bottom) return;
    p = monoize(t, p);
    uint32_t* row = &t.s->pixels[size_t(y) * t.s->width];
    // The clip can be several rectangles; each one fills only its own overlap with the span [x0,
    // x1).
    for (const RECT& r : t.rects) {
        if (y < r.top || y >= r.bottom) continue;
        int a = std::max(x0, int(r.left)), b = std::min(x1, int(r.right));
        if (a < b) std::fill(row + a, row + b, p);
    }
}

void fillRectPx(Target& t, RECT r, uint32_t p) {
    // Cutting to t.clip first keeps the loop to visible rows.
    r = intersect(r, t.clip);
    for (int y = r.top; y < r.bottom; ++y) fillSpan(t, r.left, r.right, y, p);
}

void putPixel(Target& t, int x, int y, uint32_t p) {
    if (!inClip(t, x, y)) return;
    t.s->at(x, y) = monoize(t, p);
}

void invertRectPx(Target& t, RECT r) {
    // Each clip rectangle inverts its own overlap with r; XOR with white flips the colour bits and
    // leaves the top byte as it is.
    for (const RECT& c : t.rects) {
        RECT k = intersect(r, c);
        for (int y = k.top; y < k.bottom; ++y)
            for (int x = k.left; x < k.right; ++x) t.s->at(x, y) ^= 0xFFFFFF;
    }
}

void blendPixel(Target& t, int x, int y, uint32_t p, unsigned a) {
    // a runs from 0 to 255: 0 changes nothing and 255 or more replaces the pixel.
    if (a == 0 || !inClip(t, x, y)) return;
    uint32_t& d = t.s->at(x, y);
    if (a >= 255) {
        d = monoize(t, p);
        return;
    }
    unsigned dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
    unsigned sr = (p >> 16) & 0xFF, sg = (p >> 8) & 0xFF, sb = p & 0xFF;
    // The blend rounds to nearest. For example, sr 255, dr 0 and a 128 give (32640 + 127) / 255 =
    // 128.
    dr = (sr * a + dr * (255 - a) + 127) / 255;
    dg = (sg * a + dg * (255 - a) + 127) / 255;
    db = (sb * a + db * (255 - a) + 127) / 255;
    d = monoize(t, (dr << 16) | (dg << 8) | db);
}

namespace {

uint32_t sampleBilinear(const Image& img, double u, double v) {
    // Subtracting 0.5 puts pixel centres on whole numbers. For example, u = 1.5 gives x0 = 1 and
    // ax = 0, which is exactly pixel 1. Neighbours past the edge are clamped to the edge pixels.
    double fx = u - 0.5, fy = v - 0.5;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    double ax = fx - x0, ay = fy - y0;
    int x1 = clampi(x0 + 1, 0, img.w - 1), y1 = clampi(y0 + 1, 0, img.h - 1);
    x0 = clampi(x0, 0, img.w - 1);
    y0 = clampi(y0, 0, img.h - 1);
    uint32_t c[4] = {img.px[size_t(y0) * img.w + x0], img.px[size_t(y0) * img.w + x1],
                     img.px[size_t(y1) * img.w + x0], img.px[size_t(y1) * img.w + x1]};
    double wgt[4] = {(1 - ax) * (1 - ay), ax * (1 - ay), (1 - ax) * ay, ax * ay};
    // Blend premultiplied so transparent neighbours do not darken the edge.
    double a = 0, r = 0, g = 0, b = 0;
    for (int i = 0; i < 4; ++i) {
        double ca = ((c[i] >> 24) & 0xFF) * wgt[i];
        a += ca;
        r += ((c[i] >> 16) & 0xFF) * ca;
        g += ((c[i] >> 8) & 0xFF) * ca;
        b += (c[i] & 0xFF) * ca;
    }
    // When all four neighbours are fully transparent, the result is transparent 0, which also
    // avoids dividing by zero.
    if (a <= 0) return 0;
    auto ch = [&](double v2) { return uint32_t(clampi(int(v2 / a + 0.5), 0, 255)); };
    return (uint32_t(clampi(int(a + 0.5), 0, 255)) << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

}  // namespace

// Maps the destination rectangle onto the source rectangle (sx, sy, sw, sh) in image pixels. Each
// destination pixel samples at its own centre, using bilinear sampling when smooth is set and the
// nearest pixel otherwise. With useAlpha it blends by the sample's alpha; without it, it writes
// opaque.
void drawImage(Target& t, const Image& img, int dx, int dy, int dw, int dh, double sx, double sy, double sw,
               double sh, bool smooth, bool useAlpha) {
    if (img.empty() || dw == 0 || dh == 0) return;
    bool flipX = dw < 0, flipY = dh < 0;
    int aw = std::abs(dw), ah = std::abs(dh);
    int left = flipX ? dx + dw + 1 : dx;  // a negative width runs leftwards from dx (inclusive)
    int top = flipY ? dy + dh + 1 : dy;
    RECT dst = intersect(RECT{left, top, left + aw, top + ah}, t.clip);
    for (int y = dst.top; y < dst.bottom; ++y) {
        int j = y - top;
        if (flipY) j = ah - 1 - j;
        // For example, ah = 10, sh = 5 and sy = 0 give v = 0.25 for j = 0 (row 0) and v = 4.75 for
        // j = 9 (row 4).
        double v = sy + (j + 0.5) * sh / ah;
        for (int x = dst.left; x < dst.right; ++x) {
            int i = x - left;
            if (flipX) i = aw - 1 - i;
            double u = sx + (i + 0.5) * sw / aw;
            uint32_t c;
            if (smooth) {
                c = sampleBilinear(img, u, v);
            } else {
                int ix = clampi(int(std::floor(u)), 0, img.w - 1), iy = clampi(int(std::floor(v)), 0, img.h - 1);
                c = img.px[size_t(iy) * img.w + ix];
            }
            unsigned a = useAlpha ? (c >> 24) : 255;
            blendPixel(t, x, y, c & 0xFFFFFF, a);
        }
    }
}

Image scaleImage(const Image& in, int w, int h) {
    // Returns an unchanged copy at the same size, an empty image for a bad size, and transparent
    // pixels when the input is empty.
    if (in.w == w && in.h == h) return in;
    Image out;
    if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxImagePixels) return out;  // empty: no such size
    out.w = w;
    out.h = h;
    out.px.assign(size_t(w) * h, 0);
    if (in.empty()) return out;
    // Box filter when shrinking (each output pixel averages the input area it covers), bilinear otherwise.
    double fx = double(in.w) / w, fy = double(in.h) / h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c;
            // The box filter is used as soon as either axis shrinks.
            if (fx > 1.0 || fy > 1.0) {
                // For example, in.w = 4 and w = 2 give fx = 2, so output column 1 covers input
                // columns [2, 4).
                double x0 = x * fx, x1 = (x + 1) * fx, y0 = y * fy, y1 = (y + 1) * fy;
                double a = 0, r = 0, g = 0, b = 0, area = 0;
                for (int sy = int(y0); sy < int(std::ceil(y1)) && sy < in.h; ++sy) {
                    // wy is the part of source row sy inside [y0, y1); wx below is the same for
                    // columns.
                    double wy = std::min(y1, sy + 1.0) - std::max(y0, double(sy));
                    for (int sx = int(x0); sx < int(std::ceil(x1)) && sx < in.w; ++sx) {
                        double wx = std::min(x1, sx + 1.0) - std::max(x0, double(sx));
                        double wgt = wx * wy;
                        uint32_t s = in.px[size_t(sy) * in.w + sx];
                        double sa = ((s >> 24) & 0xFF) * wgt;
                        a += sa;
                        r += ((s >> 16) & 0xFF) * sa;
                        g += ((s >> 8) & 0xFF) * sa;
                        b += (s & 0xFF) * sa;
                        // area counts every weight regardless of alpha. The alpha is therefore
                        // averaged over the whole box, while the colours are averaged only by
                        // alpha.
                        area += wgt;
                    }
                }
                if (a <= 0 || area <= 0) {
                    c = 0;
                } else {
                    auto ch = [&](double v) { return uint32_t(clampi(int(v / a + 0.5), 0, 255)); };
                    c = (uint32_t(clampi(int(a / area + 0.5), 0, 255)) << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
                }
            } else {
                c = sampleBilinear(in, (x + 0.5) * fx, (y + 0.5) * fy);
            }
            out.px[size_t(y) * w + x] = c;
        }
    }
    return out;
}

}  // namespace gdi

using namespace gdi;

namespace {

// Dash patterns of the cosmetic pen styles (on, off, ...), in pixels.
const std::vector<int>& dashPattern(int style) {
    // The patterns are static so the returned reference stays valid. Styles not listed, such as
    // solid, get an empty pattern and are drawn solid.
    static const std::vector<int> none, dash{18, 6}, dot{3, 3}, dashdot{9, 6, 3, 6}, dashdotdot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashdot;
    case PS_DASHDOTDOT: return dashdotdot;
    default: return none;
    }
}

struct PenInfo {
    // The defaults describe no pen, which is what penInfo returns for a null style or an unknown
    // handle.
    bool null = true;
    int width = 1;
    int style = PS_SOLID;
    uint32_t color = 0;
};
PenInfo penInfo(DC* dc) {
    PenInfo pi;
    Pen* p = penOf(dc->st.pen);
    if (!p || p->style == PS_NULL) return pi;
    pi.null = false;
    // A zero width is treated as one pixel.
    pi.width = std::max(1, p->width);
    pi.style = p->style;
    pi.color = px(p->color);
    return pi;
}
bool brushPx(HBRUSH h, uint32_t& out) {
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    // Values 1..31 are taken as system colour indexes plus one instead of brush handles.
    if (v > 0 && v <= 31) {  // (HBRUSH)(COLOR_xxx + 1)
        out = px(sysColor(int(v) - 1));
        return true;
    }
    Brush* b = brushOf(h);
    // False means nothing to fill, for a null brush or an unknown handle, so callers skip the
    // fill.
    if (!b || b->null) return false;
    out = px(b->color);
    return true;
}

// One pen line in surface coordinates, from (x0, y0) up to but not including (x1, y1) unless last.
// Liang-Barsky: the part of the segment inside box (false when none).
bool clipSegment(double& x0, double& y0, double& x1, double& y1, const RECT& box) {
    // Each of the four edges (left, right, top, bottom) narrows the kept parameter range [t0, t1]
    // along the segment. A segment parallel to an edge and outside it has no part inside the box.
    double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
    double p[4] = {-dx, dx, -dy, dy};
    double q[4] = {x0 - box.left, box.right - x0, y0 - box.top, box.bottom - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double r = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    // The original start is kept because x0 and y0 are overwritten before x1 and y1 are computed.
    double ox = x0, oy = y0;
    x0 = ox + t0 * dx;
    y0 = oy + t0 * dy;
    x1 = ox + t1 * dx;
    y1 = oy + t1 * dy;
    return true;
}

void penLine(DC* dc, Target& t, const PenInfo& pi, int x0, int y0, int x1, int y1, bool includeLast) {
    int phase = 0;
    // A long line is cut to the clip (with a margin for the pen) before it is stepped through.
    if (std::max(std::abs(int64_t(x1) - x0), std::abs(int64_t(y1) - y0)) > 4096) {
        int m = pi.width + 2;
        RECT box{t.clip.left - m, t.clip.top - m, t.clip.right + m, t.clip.bottom + m};
        double ax = x0, ay = y0, bx = x1, by = y1;
        if (!clipSegment(ax, ay, bx, by, box)) return;
        int nx0 = int(std::lround(ax)), ny0 = int(std::lround(ay)), nx1 = int(std::lround(bx)), ny1 = int(std::lround(by));
        // phase is the number of steps cut off the start, so dashes stay where the unclipped line
        // would put them. The modulo keeps it in int range.
        phase = int(std::max(std::abs(int64_t(nx0) - x0), std::abs(int64_t(ny0) - y0)) % 1000000);
        // If clipping moved the end point, that pixel lies inside the original line and must be
        // drawn.
        if (nx1 != x1 || ny1 != y1) includeLast = true;
        x0 = nx0;
        y0 = ny0;
        x1 = nx1;
        y1 = ny1;
    }
    const auto& pat = dashPattern(pi.style);
    // Dashes apply only to one-pixel pens; wider pens with a dash style draw solid.
    bool styled = !pat.empty() && pi.width == 1;
    int patLen = 0;
    for (int v : pat) patLen += v;
    uint32_t bk = px(dc->st.bk);
    bool opaqueGaps = dc->st.bkMode == OPAQUE;
    // This is the all-octant Bresenham line with ddy negative. err decides whether x, y or both
    // advance at each step.
    int ddx = std::abs(x1 - x0), ddy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = ddx + ddy;
    int x = x0, y = y0, n = phase;
    for (;;) {
        bool last = x == x1 && y == y1;
        if (last && !includeLast) break;
        bool on = true;
        if (styled) {
            // Even pattern entries are on and odd entries are gaps. For example, with dots {3, 3}
            // and n = 4, pos is 4, acc reaches 6 at k = 1, and the pixel is a gap.
            int pos = n % patLen, acc = 0;
            for (size_t k = 0; k < pat.size(); ++k) {
                acc += pat[k];
                if (pos < acc) {
                    on = (k % 2) == 0;
                    break;
                }
            }
        }
        if (pi.width == 1) {
            if (on)
                putPixel(t, x, y, pi.color);
            else if (opaqueGaps)
                putPixel(t, x, y, bk);
        } else {
            // Wide pens stamp a width x width square at each step. For example, width 4 covers x -
            // 2 .. x + 1.
            int h = pi.width / 2;
            fillRectPx(t, RECT{x - h, y - h, x - h + pi.width, y - h + pi.width}, pi.color);
        }
        ++n;
        if (last) break;
        int e2 = 2 * err;
        if (e2 >= ddy) {
            err += ddy;
            x += sx;
        }
        if (e2 <= ddx) {
            err += ddx;
            y += sy;
        }
    }
}

// The pen's line from a to b (logical points), the last pixel left out.
void penSegment(DC* dc, Target& t, const PenInfo& pi, POINT a, POINT b) {
    RECT d = devRect(t, a.x, a.y, b.x, b.y);
    penLine(dc, t, pi, d.left, d.top, d.right, d.bottom, false);
}

// A shape given by one span per row: [L, R] inclusive (L > R = empty). Fills the interior with the brush
// and draws the outline with the pen (thickness w, continuous between rows).
struct Spans {
    // rows[i] is the inclusive span of row top + i.
    int top = 0;
    std::vector<std::pair<int, int>> rows;
};

// With a pen, the outline is whatever part of a row is not interior. The interior comes from inner
// spans (wide pen) or is worked out from the rows above and below (one-pixel pen).
void drawSpans(Target& t, const Spans& outer, const Spans* inner, bool havePen, uint32_t penPx, bool haveBrush,
               uint32_t brushPx) {
    int n = int(outer.rows.size());
    for (int i = 0; i < n; ++i) {
        int y = outer.top + i;
        auto [L, R] = outer.rows[size_t(i)];
        if (L > R) continue;
        if (!havePen) {
            if (haveBrush) fillSpan(t, L, R + 1, y, brushPx);
            continue;
        }
        int il, ir;  // interior [il, ir]
        if (inner) {
            int k = y - inner->top;
            // A row that has no inner span is all outline.
            if (k < 0 || k >= int(inner->rows.size()) || inner->rows[size_t(k)].first > inner->rows[size_t(k)].second) {
                il = R + 1;
                ir = L - 1;
            } else {
                il = inner->rows[size_t(k)].first;
                ir = inner->rows[size_t(k)].second;
            }
        } else {
            // Without a row above and below, the row is the top or bottom of the shape and is all
            // outline.
            bool hasUp = i > 0 && outer.rows[size_t(i - 1)].first <= outer.rows[size_t(i - 1)].second;
            bool hasDown = i + 1 < n && outer.rows[size_t(i + 1)].first <= outer.rows[size_t(i + 1)].second;
            if (!hasUp || !hasDown) {
                il = R + 1;
                ir = L - 1;
            } else {
                // The interior is the overlap of the neighbouring rows, shrunk by one pixel at
                // each end. This keeps slanted edges connected. For example, row [2, 10] with [4,
                // 8] above and [3, 9] below gives il 4 and ir 8, so the outline is 2..3 and 9..10.
                int adjL = std::max(outer.rows[size_t(i - 1)].first, outer.rows[size_t(i + 1)].first);
                int adjR = std::min(outer.rows[size_t(i - 1)].second, outer.rows[size_t(i + 1)].second);
                il = std::max(L + 1, adjL);
                ir = std::min(R - 1, adjR);
            }
        }
        if (il > ir) {
            fillSpan(t, L, R + 1, y, penPx);
        } else {
            fillSpan(t, L, il, y, penPx);
            fillSpan(t, ir + 1, R + 1, y, penPx);
            if (haveBrush) fillSpan(t, il, ir + 1, y, brushPx);
        }
    }
}

// Row spans of the ellipse inscribed in [l, r) x [t, b) (pixel centres inside the ellipse).
std::pair<int, int> ellipseSpan(double l, double tp, double r, double b, int y) {
    // {1, 0} stands for an empty row.
    double cx = (l + r) / 2, cy = (tp + b) / 2, rx = (r - l) / 2, ry = (b - tp) / 2;
    if (rx <= 0 || ry <= 0) return {1, 0};
    double dy = (y + 0.5 - cy) / ry;
    if (dy * dy > 1) return {1, 0};
    double hw = rx * std::sqrt(1 - dy * dy);
    // Keeps pixels whose centre x + 0.5 lies within cx ± hw. For example, l 0, r 10, tp 0, b 10
    // and y 5 give hw ≈ 4.975 and the span [0, 9].
    int x0 = int(std::ceil(cx - hw - 0.5)), x1 = int(std::floor(cx + hw - 0.5));
    return {x0, x1};
}

// Only rows [y0, y1) are made: the clip's rows and one more on each side, for the outline's sake.
Spans ellipseSpans(int l, int tp, int r, int b, int y0, int y1) {
    Spans s;
    s.top = std::max(tp, y0);
    for (int y = s.top; y < std::min(b, y1); ++y) {
        auto sp = ellipseSpan(l, tp, r, b, y);
        // Very flat or narrow ellipses: keep each row at least one pixel so the outline stays closed.
        if (sp.first > sp.second && r > l) {
            // When the computed span is empty, the row falls back to the single pixel at the
            // horizontal middle.
            int mid = (l + r - 1) / 2;
            sp = {mid, mid};
        }
        s.rows.push_back(sp);
    }
    return s;
}

Spans roundRectSpans(int l, int tp, int r, int b, int ew, int eh, int y0, int y1) {
    // Corner sizes are capped to the rectangle. Rows in the top or bottom eh/2 take their ends
    // from the corner ellipses; the rows between span the full width.
    ew = std::min(ew, r - l);
    eh = std::min(eh, b - tp);
    Spans s;
    s.top = std::max(tp, y0);
    for (int y = s.top; y < std::min(b, y1); ++y) {
        int L = l, R = r - 1;
        // Corners of one pixel or less are not rounded.
        if (ew > 1 && eh > 1) {
            if (y < tp + eh / 2) {
                L = ellipseSpan(l, tp, l + ew, tp + eh, y).first;
                R = ellipseSpan(r - ew, tp, r, tp + eh, y).second;
            } else if (y >= b - eh / 2) {
                L = ellipseSpan(l, b - eh, l + ew, b, y).first;
                R = ellipseSpan(r - ew, b - eh, r, b, y).second;
            }
        }
        s.rows.push_back({L, R});
    }
    return s;
}

RECT normRect(int l, int t, int r, int b) { return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)}; }

template <class MakeSpans>
BOOL spanShape(HDC h, int l, int tp, int r, int b, MakeSpans make) {
    DC* dc = dcOf(h);
    Target t;
    if (!target(dc, t)) return FALSE;
    RECT d = devRect(t, l, tp, r, b);
    RECT rc = normRect(d.left, d.top, d.right, d.bottom);
    PenInfo pi = penInfo(dc);
    uint32_t bp = 0;
    bool haveBrush = brushPx(dc->st.brush, bp);
    if (pi.null) {  // without a pen the shape is one pixel smaller on the right and bottom
        rc.right -= 1;
        rc.bottom -= 1;
    }
    // One extra row on each side of the clip lets drawSpans see the neighbours of the clip's edge
    // rows.
    int y0 = t.clip.top - 1, y1 = t.clip.bottom + 1;
    if (rc.right > rc.left && rc.bottom > rc.top && !t.empty()) {
        Spans outer = make(rc.left, rc.top, rc.right, rc.bottom, y0, y1);
        if (!pi.null && pi.width > 1) {
            int w = pi.width;
            // If the shape is no larger than twice the pen width, inner is empty and every row is
            // drawn in the pen colour.
            Spans inner = (rc.right - rc.left > 2 * w && rc.bottom - rc.top > 2 * w)
                              ? make(rc.left + w, rc.top + w, rc.right - w, rc.bottom - w, y0, y1)
                              : Spans{};
            drawSpans(t, outer, &inner, true, pi.color, haveBrush, bp);
        } else {
            drawSpans(t, outer, nullptr, !pi.null, pi.color, haveBrush, bp);
        }
    }
    done(t);
    return TRUE;
}

}  // namespace

// ---- pixels and lines ----
COLORREF SetPixel(HDC h, int x, int y, COLORREF c) {
    GDI_LOCK;
    Target t;
    if (!target(dcOf(h), t)) return CLR_INVALID;
    // The result is the colour actually stored after monoize; a point outside the clip gives
    // CLR_INVALID.
    int sx = lim(int64_t(x) + t.dx), sy = lim(int64_t(y) + t.dy);
    if (!inClip(t, sx, sy)) return CLR_INVALID;
    putPixel(t, sx, sy, px(c));
    COLORREF got = PixelToColor(t.s->at(sx, sy));
    done(t);
    return got;
}

BOOL SetPixelV(HDC h, int x, int y, COLORREF c) { return SetPixel(h, x, y, c) != CLR_INVALID; }

COLORREF GetPixel(HDC h, int x, int y) {
    GDI_LOCK;
    Target t;
    if (!target(dcOf(h), t)) return CLR_INVALID;
    int sx = lim(int64_t(x) + t.dx), sy = lim(int64_t(y) + t.dy);
    if (!inClip(t, sx, sy)) return CLR_INVALID;
    return PixelToColor(t.s->at(sx, sy));
}

BOOL MoveToEx(HDC h, int x, int y, LPPOINT lppt) { return exchangePoint(h, &DCState::cur, POINT{x, y}, lppt); }

BOOL GetCurrentPositionEx(HDC h, LPPOINT lppt) { return readPoint(h, &DCState::cur, lppt); }

BOOL LineTo(HDC h, int x, int y) {
    GDI_LOCK;
    DC* dc = dcOf(h);
    Target t;
    if (!target(dc, t)) return FALSE;
    PenInfo pi = penInfo(dc);
    // The current position moves even when the pen is null, and the end point itself is not drawn.
    if (!pi.null) penSegment(dc, t, pi, dc->st.cur, POINT{x, y});
    dc->st.cur = POINT{x, y};
    done(t);
    return TRUE;
}

BOOL Polyline(HDC h, const POINT* apt, int cpt) {
    GDI_LOCK;
    DC* dc = dcOf(h);
    Target t;
    if (!apt || cpt < 2 || !target(dc, t)) return FALSE;
    PenInfo pi = penInfo(dc);
    if (!pi.null)
        for (int i = 0; i + 1 < cpt; ++i) penSegment(dc, t, pi, apt[i], apt[i + 1]);
    done(t);
    return TRUE;
}

BOOL Polygon(HDC h, const POINT* apt, int cpt) {
    GDI_LOCK;
    DC* dc = dcOf(h);
    Target t;
    if (!apt || cpt < 2 || !target(dc, t)) return FALSE;
    uint32_t bp;
    // The fill is done first and then the outline is drawn over it. The closing edge runs from the
    // last point back to the first.
    if (brushPx(dc->st.brush, bp) && cpt >= 3) {
        // Alternate (even-odd) fill of the pixels whose centres lie inside.
        int ymin = apt[0].y, ymax = apt[0].y;
        for (int i = 1; i < cpt; ++i) {
            ymin = std::min(ymin, int(apt[i].y));
            ymax = std::max(ymax, int(apt[i].y));
        }
        std::vector<double> xs;
        // The rows are limited to the clip, expressed in logical coordinates by removing the t.dy
        // offset.
        ymin = std::max(ymin, int(t.clip.top) - t.dy);
        ymax = std::min(ymax, int(t.clip.bottom) - t.dy);
        for (int y = ymin; y < ymax; ++y) {
            double yc = y + 0.5;
            xs.clear();
            for (int i = 0; i < cpt; ++i) {
                const POINT& a = apt[i];
                const POINT& b = apt[(i + 1) % cpt];
                // This half-open test counts a vertex shared by two edges only once and skips
                // horizontal edges.
                if ((a.y <= yc) == (b.y <= yc)) continue;
                xs.push_back(a.x + (yc - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y));
            }
            std::sort(xs.begin(), xs.end());
            for (size_t k = 0; k + 1 < xs.size(); k += 2) {
                // The fill covers pixels whose centres lie between the crossings. For example,
                // crossings at 2.3 and 7.8 give x0 = 2 and x1 = 8, which is pixels 2..7.
                int x0 = lim(int64_t(std::ceil(xs[k] - 0.5))), x1 = lim(int64_t(std::ceil(xs[k + 1] - 0.5)));
                fillSpan(t, lim(int64_t(x0) + t.dx), lim(int64_t(x1) + t.dx), y + t.dy, bp);
            }
        }
    }
    PenInfo pi = penInfo(dc);
    if (!pi.null)
        for (int i = 0; i < cpt; ++i) penSegment(dc, t, pi, apt[i], apt[(i + 1) % cpt]);
    done(t);
    return TRUE;
}

// ---- shapes ----
BOOL Rectangle(HDC h, int l, int tp, int r, int b) {
    GDI_LOCK;
    DC* dc = dcOf(h);
    Target t;
    if (!target(dc, t)) return FALSE;
    RECT d = devRect(t, l, tp, r, b);
    RECT rc = normRect(d.left, d.top, d.right, d.bottom);
    PenInfo pi = penInfo(dc);
    uint32_t bp = 0;
    bool haveBrush = brushPx(dc->st.brush, bp);
    if (pi.null) {
        // Without a pen, the fill is one pixel smaller on the right and bottom.
        if (haveBrush) fillRectPx(t, RECT{rc.left, rc.top, rc.right - 1, rc.bottom - 1}, bp);
    } else if (!dashPattern(pi.style).empty() && pi.width == 1) {
        // The brush fills inside the one-pixel border. Each side then leaves out its end pixel,
        // which the next side starts on, so the corners are drawn once.
        if (haveBrush) fillRectPx(t, RECT{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1}, bp);
        int x0 = rc.left, y0 = rc.top, x1 = rc.right - 1, y1 = rc.bottom - 1;
        penLine(dc, t, pi, x0, y0, x1, y0, false);
        penLine(dc, t, pi, x1, y0, x1, y1, false);
        penLine(dc, t, pi, x1, y1, x0, y1, false);
        penLine(dc, t, pi, x0, y1, x0, y0, false);
    } else {
        int w = pi.width;
        RECT outer = rc;
        if (w > 1 && pi.style != PS_INSIDEFRAME) {
            // A wide pen is centred on the border. For example, rc.left 10, rc.right 20 and w 4
            // give an outer range of 8..21. PS_INSIDEFRAME keeps the pen inside rc.
            outer = RECT{rc.left - w / 2, rc.top - w / 2, rc.right - w / 2 + w - 1, rc.bottom - w / 2 + w - 1};
        }
        RECT inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
        if (inner.right <= inner.left || inner.bottom <= inner.top) {
            // When the frame leaves no interior, the whole outer rectangle takes the pen colour.
            fillRectPx(t, outer, pi.color);
        } else {
            fillRectPx(t, RECT{outer.left, outer.top, outer.right, inner.top}, pi.color);
            fillRectPx(t, RECT{outer.left, inner.bottom, outer.right, outer.bottom}, pi.color);
            fillRectPx(t, RECT{outer.left, inner.top, inner.left, inner.bottom}, pi.color);
            fillRectPx(t, RECT{inner.right, inner.top, outer.right, inner.bottom}, pi.color);
            if (haveBrush) fillRectPx(t, inner, bp);
        }
    }
    done(t);
    return TRUE;
}

BOOL Ellipse(HDC h, int l, int tp, int r, int b) {
    GDI_LOCK;
    return spanShape(h, l, tp, r, b,
                     [](int L, int T, int R, int B, int y0, int y1) { return ellipseSpans(L, T, R, B, y0, y1); });
}

BOOL RoundRect(HDC h, int l, int tp, int r, int b, int ew, int eh) {
    GDI_LOCK;
    return spanShape(h, l, tp, r, b, [ew, eh](int L, int T, int R, int B, int y0, int y1) {
        // Negative corner sizes count as 0, which means no rounding.
        return roundRectSpans(L, T, R, B, std::max(0, ew), std::max(0, eh), y0, y1);
    });
}

// ---- fills of the window manager ----
int FillRect(HDC h, const RECT* rc, HBRUSH hbr) {
    GDI_LOCK;
    Target t;
    uint32_t bp;
    // The brush is checked before the target, so an unusable brush returns 0 without drawing.
    if (!rc || !brushPx(hbr, bp)) return 0;
    if (!target(dcOf(h), t)) return 0;
    fillRectPx(t, devRect(t, rc->left, rc->top, rc->right, rc->bottom), bp);
    done(t);
    return 1;
}

int FrameRect(HDC h, const RECT* rc, HBRUSH hbr) {
    GDI_LOCK;
    Target t;
    uint32_t bp;
    if (!rc || !brushPx(hbr, bp)) return 0;
    if (!target(dcOf(h), t)) return 0;
    RECT r = devRect(t, rc->left, rc->top, rc->right, rc->bottom);
    // The frame is one pixel wide in the brush colour and is skipped for an empty rectangle.
    if (r.right > r.left && r.bottom > r.top) {
        fillRectPx(t, RECT{r.left, r.top, r.right, r.top + 1}, bp);
        fillRectPx(t, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bp);
        fillRectPx(t, RECT{r.left, r.top, r.left + 1, r.bottom}, bp);
        fillRectPx(t, RECT{r.right - 1, r.top, r.right, r.bottom}, bp);
    }
    done(t);
    return 1;
}

BOOL InvertRect(HDC h, const RECT* rc) {
    GDI_LOCK;
    Target t;
    if (!rc || !target(dcOf(h), t)) return FALSE;
    invertRectPx(t, devRect(t, rc->left, rc->top, rc->right, rc->bottom));
    done(t);
    return TRUE;
}

// The focus rectangle: every other pixel of a one-pixel frame inverted, so a second call removes it.
BOOL DrawFocusRect(HDC h, const RECT* rc) {
    GDI_LOCK;
    Target t;
    if (!rc || !target(dcOf(h), t)) return FALSE;
    RECT r = devRect(t, rc->left, rc->top, rc->right, rc->bottom);
    auto inv = [&](int x, int y) {
        // Choosing pixels by the parity of x + y ties the pattern to the surface, so a second
        // identical call inverts exactly the same pixels back.
        if (((x + y) & 1) == 0 && inClip(t, x, y))
            t.s->at(x, y) ^= 0xFFFFFF;
    };
    if (r.right > r.left && r.bottom > r.top) {
        for (int x = std::max(r.left, t.clip.left); x < std::min(r.right, t.clip.right); ++x) {
            inv(x, r.top);
            if (r.bottom - 1 > r.top) inv(x, r.bottom - 1);
        }
        // The side rows skip the top and bottom rows, so the corners are not inverted twice.
        for (int y = std::max(r.top + 1, t.clip.top); y < std::min(r.bottom - 1, t.clip.bottom); ++y) {
            inv(r.left, y);
            if (r.right - 1 > r.left) inv(r.right - 1, y);
        }
    }
    done(t);
    return TRUE;
}

BOOL DrawEdge(HDC h, LPRECT qrc, UINT edge, UINT flags) {
    GDI_LOCK;
    Target t;
    if (!qrc || !target(dcOf(h), t)) return FALSE;
    RECT r = devRect(t, qrc->left, qrc->top, qrc->right, qrc->bottom);
    auto line = [&](UINT bdrMask, UINT raised, uint32_t tlRaised, uint32_t brRaised, uint32_t tlSunken,
                    uint32_t brSunken) {
        // Each border is one pixel wide. Afterwards the rectangle shrinks on the drawn sides, so
        // the inner border lies inside the outer one.
        if (!(edge & bdrMask)) return;
        bool up = (edge & raised) != 0;
        uint32_t tl = up ? tlRaised : tlSunken, br = up ? brRaised : brSunken;
        if (flags & BF_MONO) tl = br = px(sysColor(bdrMask == BDR_OUTER ? COLOR_WINDOWFRAME : COLOR_WINDOW));
        else if (flags & BF_FLAT) tl = br = px(sysColor(bdrMask == BDR_OUTER ? COLOR_BTNSHADOW : COLOR_BTNFACE));
        if (r.right <= r.left || r.bottom <= r.top) return;
        // The top and left sides stop one pixel short, so the bottom and right colour takes the
        // shared corners.
        if (flags & BF_TOP) fillRectPx(t, RECT{r.left, r.top, r.right - 1, r.top + 1}, tl);
        if (flags & BF_LEFT) fillRectPx(t, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, tl);
        if (flags & BF_BOTTOM) fillRectPx(t, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
        if (flags & BF_RIGHT) fillRectPx(t, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
        if (flags & BF_LEFT) r.left++;
        if (flags & BF_TOP) r.top++;
        if (flags & BF_RIGHT) r.right--;
        if (flags & BF_BOTTOM) r.bottom--;
    };
    uint32_t light = px(sysColor(COLOR_3DLIGHT)), dk = px(sysColor(COLOR_3DDKSHADOW));
    uint32_t hi = px(sysColor(COLOR_BTNHIGHLIGHT)), sh = px(sysColor(COLOR_BTNSHADOW));
    // Outer border: raised = light / dark shadow, sunken = shadow / highlight.
    line(BDR_OUTER, BDR_RAISEDOUTER, light, dk, sh, hi);
    // Inner border: raised = highlight / shadow, sunken = dark shadow / light.
    line(BDR_INNER, BDR_RAISEDINNER, hi, sh, dk, light);
    if (flags & BF_MIDDLE) fillRectPx(t, r, px(sysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE)));
    // BF_ADJUST returns the rectangle left inside the borders, converted back to logical
    // coordinates.
    if (flags & BF_ADJUST) *qrc = RECT{r.left - t.dx, r.top - t.dy, r.right - t.dx, r.bottom - t.dy};
    done(t);
    return TRUE;
}

// The standard look of the small controls: check boxes, radio buttons, push buttons, scroll and
// caption buttons.
BOOL DrawFrameControl(HDC h, LPRECT lprc, UINT type, UINT state) {
    GDI_LOCK;
    if (!lprc) return FALSE;
    DC* dc = dcOf(h);
    if (!dc) return FALSE;
    RECT rc{lim(lprc->left), lim(lprc->top), lim(lprc->right), lim(lprc->bottom)};
    bool inactive = (state & DFCS_INACTIVE) != 0, pushed = (state & DFCS_PUSHED) != 0;
    uint32_t fg = px(sysColor(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    auto button = [&](RECT& r) {
        if (state & DFCS_FLAT) {
            DrawEdge(h, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST | BF_MIDDLE | BF_FLAT);
        } else if (pushed) {
            FrameRect(h, &r, GetSysColorBrush(COLOR_BTNSHADOW));
            RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            FillRect(h, &in, GetSysColorBrush(COLOR_BTNFACE));
        } else {
            DrawEdge(h, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        }
    };
    // Push buttons are drawn through DrawEdge, FrameRect and FillRect only.
    if (type == DFC_BUTTON && (state & 0x1F) == DFCS_BUTTONPUSH) {
        button(rc);
        return TRUE;
    }
    Target t;
    if (type == DFC_BUTTON && (state & 0x0F) == DFCS_BUTTONCHECK) {
        // The check box is a square of the smaller side, centred in rc.
        int sz = std::min(rc.right - rc.left, rc.bottom - rc.top);
        RECT box{rc.left, rc.top, rc.left + sz, rc.top + sz};
        box.left = rc.left + (rc.right - rc.left - sz) / 2;
        box.top = rc.top + (rc.bottom - rc.top - sz) / 2;
        box.right = box.left + sz;
        box.bottom = box.top + sz;
        RECT in = box;
        // BF_ADJUST shrinks in to the area inside the two-pixel sunken edge.
        DrawEdge(h, &in, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillRect(h, &in, GetSysColorBrush((inactive || pushed) ? COLOR_BTNFACE : COLOR_WINDOW));
        if ((state & DFCS_CHECKED) && target(dc, t)) {
            // The check mark: seven columns, three pixels tall each, centred in the box.
            static const int rise[7] = {2, 3, 4, 3, 2, 1, 0};
            // The target offset is added because putPixel takes surface coordinates, not logical
            // ones.
            int ox = in.left + (in.right - in.left - 7) / 2 + t.dx, oy = in.top + (in.bottom - in.top - 7) / 2 + t.dy;
            for (int c = 0; c < 7; ++c)
                for (int k = 0; k < 3; ++k) putPixel(t, ox + c, oy + rise[c] + k, fg);
            done(t);
        }
        return TRUE;
    }
    if (type == DFC_BUTTON && (state & 0x0F) == DFCS_BUTTONRADIO) {
        if (!target(dc, t)) return FALSE;
        // The classic 12 x 12 radio button: shadow and dark shadow arcs top-left, highlight and light
        // bottom-right, the window colour inside, a 4 x 4 dot when checked.
        static const char* const art[12] = {
            "....SSSS....", "..SSDDDDSS..", ".SDDWWWWDDH.", ".SDWWWWWWLH.", "SDWWWWWWWWLH", "SDWWWWWWWWLH",
            "SDWWWWWWWWLH", "SDWWWWWWWWLH", ".SDWWWWWWLH.", ".HLLWWWWLLH.", "..HHLLLLHH..", "....HHHH....",
        };
        static const char* const dot[4] = {".XX.", "XXXX", "XXXX", ".XX."};
        // The 12 x 12 art is centred in rc.
        int ox = rc.left + (rc.right - rc.left - 12) / 2 + t.dx, oy = rc.top + (rc.bottom - rc.top - 12) / 2 + t.dy;
        uint32_t face = px(sysColor((inactive || pushed) ? COLOR_BTNFACE : COLOR_WINDOW));
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                uint32_t c;
                switch (art[y][x]) {
                case 'S': c = px(sysColor(COLOR_BTNSHADOW)); break;
                case 'D': c = px(sysColor(COLOR_3DDKSHADOW)); break;
                case 'H': c = px(sysColor(COLOR_BTNHIGHLIGHT)); break;
                case 'L': c = px(sysColor(COLOR_3DLIGHT)); break;
                case 'W': c = face; break;
                // '.' cells leave the destination unchanged.
                default: continue;
                }
                if ((state & DFCS_CHECKED) && x >= 4 && x < 8 && y >= 4 && y < 8 && dot[y - 4][x - 4] == 'X') c = fg;
                putPixel(t, ox + x, oy + y, c);
            }
        done(t);
        return TRUE;
    }
    if (type == DFC_SCROLL || type == DFC_CAPTION) {
        button(rc);
        if (!target(dc, t)) return FALSE;
        int w = rc.right - rc.left, hgt = rc.bottom - rc.top;
        // A pushed glyph moves one pixel right and down.
        int cx = rc.left + w / 2 + t.dx + (pushed ? 1 : 0), cy = rc.top + hgt / 2 + t.dy + (pushed ? 1 : 0);
        UINT kind = state & 0xFF;
        if (type == DFC_SCROLL) {
            // For example, a 16 x 16 button gives n = 4.
            int n = clampi(std::min(w, hgt) / 4, 2, 64);  // arrow half-size
            for (int k = 0; k < n; ++k) {
                switch (kind) {
                case DFCS_SCROLLUP:
                    // The up arrow widens by one pixel on each side per row going down; the down
                    // arrow narrows the same way.
                    fillSpan(t, cx - k, cx + k + 1, cy - n / 2 + k, fg);
                    break;
                case DFCS_SCROLLLEFT:
                    for (int y = cy - k; y <= cy + k; ++y) putPixel(t, cx - n / 2 + k, y, fg);
                    break;
                case DFCS_SCROLLRIGHT:
                    for (int y = cy - (n - 1 - k); y <= cy + (n - 1 - k); ++y) putPixel(t, cx - n / 2 + k, y, fg);
                    break;
                default:  // down and the combo box arrow
                    fillSpan(t, cx - (n - 1 - k), cx + (n - 1 - k) + 1, cy - n / 2 + k, fg);
                    break;
                }
            }
        } else {
            int n = clampi(std::min(w, hgt) / 2 - 2, 3, 64);
            int x0 = cx - n / 2, y0 = cy - n / 2;
            switch (kind) {
            // The minimise glyph is a two-pixel bar along the bottom of an n x n box.
            case DFCS_CAPTIONMIN: fillRectPx(t, RECT{x0, y0 + n - 2, x0 + n, y0 + n}, fg); break;
            case DFCS_CAPTIONMAX:
            case DFCS_CAPTIONRESTORE:
                // Maximise and restore are drawn the same: a frame with a two-pixel top edge.
                fillRectPx(t, RECT{x0, y0, x0 + n, y0 + 2}, fg);
                fillRectPx(t, RECT{x0, y0, x0 + 1, y0 + n}, fg);
                fillRectPx(t, RECT{x0 + n - 1, y0, x0 + n, y0 + n}, fg);
                fillRectPx(t, RECT{x0, y0 + n - 1, x0 + n, y0 + n}, fg);
                break;
            default:  // close: a two-pixel cross
                for (int k = 0; k < n; ++k) {
                    fillSpan(t, x0 + k, x0 + k + 2, y0 + k, fg);
                    fillSpan(t, x0 + n - 1 - k - 1 + 1, x0 + n - k + 1, y0 + k, fg);
                }
                break;
            }
        }
        done(t);
        return TRUE;
    }
    return FALSE;
}

// ---- blits ----
namespace {

// These operations use only the brush pattern and the destination.
bool needsSource(DWORD rop) {
    return rop != PATCOPY && rop != PATINVERT && rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS;
}

// All values are 24-bit colours. Operations not listed fall back to copying the source.
uint32_t combine(DWORD rop, uint32_t s, uint32_t d, uint32_t pat) {
    switch (rop) {
    case SRCCOPY: return s;
    case SRCPAINT: return s | d;
    case SRCAND: return s & d;
    case SRCINVERT: return s ^ d;
    case NOTSRCCOPY: return ~s & 0xFFFFFF;
    case PATCOPY: return pat;
    case PATINVERT: return pat ^ d;
    case DSTINVERT: return ~d & 0xFFFFFF;
    case BLACKNESS: return 0;
    case WHITENESS: return 0xFFFFFF;
    default: return s;
    }
}

// The source rectangle as an image in the destination's colours (monochrome maps to text/background).
bool sourceImage(DC* src, DC* dst, int x, int y, int w, int h, Image& img) {
    Target st;
    if (!target(src, st)) return false;
    RECT want = devRect(st, x, y, int64_t(x) + w, int64_t(y) + h);
    want = normRect(want.left, want.top, want.right, want.bottom);
    // The image covers the whole requested rectangle; pixels outside the source surface stay transparent.
    if (int64_t(std::abs(w)) * std::abs(h) > kMaxImagePixels) return false;
    // The image always has the requested size; pixels not filled from the source stay 0 with a
    // zero top byte.
    img.w = std::abs(w);
    img.h = std::abs(h);
    img.px.assign(size_t(img.w) * img.h, 0);
    Target dt;
    bool dstMono = target(dst, dt) && dt.mono;
    uint32_t fg = px(dst->st.text), bg = px(dst->st.bk), srcBk = px(src->st.bk);
    for (int j = 0; j < img.h; ++j) {
        int sy = want.top + j;
        if (sy < 0 || sy >= st.s->height) continue;
        for (int i = 0; i < img.w; ++i) {
            int sx = want.left + i;
            if (sx < 0 || sx >= st.s->width) continue;
            uint32_t p = st.s->at(sx, sy) & 0xFFFFFF;
            if (st.mono && !dstMono) p = p ? bg : fg;            // 1 = background colour, 0 = text colour
            else if (!st.mono && dstMono) p = p == srcBk ? 0xFFFFFF : 0;  // background colour becomes white
            img.px[size_t(j) * img.w + i] = 0xFF000000u | p;
        }
    }
    return true;
}

BOOL blit(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
          int hSrc, DWORD rop, bool stretch) {
    DC* dst = dcOf(hdcDest);
    Target t;
    if (!target(dst, t)) return FALSE;
    if (!needsSource(rop)) {
        uint32_t pat = 0;
        // With no usable brush, the pattern stays 0, which is black.
        brushPx(dst->st.brush, pat);
        RECT d = devRect(t, xDest, yDest, int64_t(xDest) + wDest, int64_t(yDest) + hDest);
        RECT r = intersect(normRect(d.left, d.top, d.right, d.bottom), t.clip);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (inClip(t, x, y)) t.s->at(x, y) = monoize(t, combine(rop, 0, t.s->at(x, y), pat));
        done(t);
        return TRUE;
    }
    DC* src = dcOf(hdcSrc);
    if (!src || wDest == 0 || hDest == 0 || wSrc == 0 || hSrc == 0) return FALSE;
    Image img;
    // Copy the source first: source and destination may be the same surface.
    // A negative extent runs from the given edge backwards, that edge's pixel included.
    int sl = wSrc < 0 ? xSrc + wSrc + 1 : xSrc, st = hSrc < 0 ? ySrc + hSrc + 1 : ySrc;
    if (!sourceImage(src, dst, sl, st, std::abs(wSrc), std::abs(hSrc), img)) {
        return FALSE;
    }
    // Mirroring: a width (or height) whose sign differs between source and destination flips the image.
    bool flipX = (wSrc < 0) != (wDest < 0), flipY = (hSrc < 0) != (hDest < 0);
    int dl = lim((wDest < 0 ? int64_t(xDest) + wDest + 1 : xDest) + t.dx);
    int dtp = lim((hDest < 0 ? int64_t(yDest) + hDest + 1 : yDest) + t.dy);
    int aw = std::abs(wDest), ah = std::abs(hDest);
    bool smooth = stretch && dst->st.stretchMode == HALFTONE;
    RECT r = intersect(RECT{dl, dtp, dl + aw, dtp + ah}, t.clip);
    for (int y = r.top; y < r.bottom; ++y) {
        int j = y - dtp;
        if (flipY) j = ah - 1 - j;
        // For example, img.h 10 and ah 20 give v = (j + 0.5) / 2, so each source row is used
        // twice.
        double v = (j + 0.5) * img.h / ah;
        for (int x = r.left; x < r.right; ++x) {
            int i = x - dl;
            if (flipX) i = aw - 1 - i;
            double u = (i + 0.5) * img.w / aw;
            uint32_t s;
            if (smooth) {
                s = sampleBilinear(img, u, v);
            } else {
                int ix = clampi(int(u), 0, img.w - 1), iy = clampi(int(v), 0, img.h - 1);
                s = img.px[size_t(iy) * img.w + ix];
            }
            // Source pixels with a zero top byte leave the destination unchanged.
            if ((s >> 24) == 0 || !inClip(t, x, y)) continue;  // outside the source surface or the clip
            uint32_t& d = t.s->at(x, y);
            d = monoize(t, combine(rop, s & 0xFFFFFF, d, 0));
        }
    }
    done(t);
    return TRUE;
}

}  // namespace

BOOL PatBlt(HDC h, int x, int y, int w, int hgt, DWORD rop) {
    GDI_LOCK;
    // Raster operations that read a source are rejected here.
    if (needsSource(rop)) return FALSE;
    return blit(h, x, y, w, hgt, nullptr, 0, 0, 0, 0, rop, false);
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    GDI_LOCK;
    // The source has the same size as the destination, so there is no scaling and no smoothing.
    return blit(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop, false);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop) {
    GDI_LOCK;
    // Smoothing is applied only here, and only in the HALFTONE stretch mode.
    return blit(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop, true);
}
