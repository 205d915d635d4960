// "msctls_progress32": a bar of blocks filled in proportion to the position within the range.
#include <algorithm>

#include "commctrl.h"
#include "controls_internal.h"
#include "draw.h"
#include "state.h"

namespace ctl {
namespace {

// Range lo..hi is 0..100 and the step is 10 until changed. CLR_DEFAULT colours are replaced by
// system colours at paint time.
struct Progress {
    int lo = 0, hi = 100, pos = 0, step = 10;
    COLORREF bar = CLR_DEFAULT, back = CLR_DEFAULT;
};

// Takes a long long, so sums beyond int range still clamp correctly. An empty or inverted range
// pins the position to lo.
int Clamp(const Progress& p, long long v) {
    if (p.hi <= p.lo) return p.lo;
    return int(std::clamp<long long>(v, p.lo, p.hi));
}

// Width in pixels of the filled part of a bar of inner width w.
int Filled(const Progress& p, int w) {
    if (p.hi <= p.lo || w <= 0) return 0;
    // The product is formed in 64 bits so that large ranges times widths cannot overflow. For
    // example, lo 0, hi 100, pos 25 and w 200 give 50 px.
    long long num = (long long)(p.pos - (long long)p.lo) * w;
    return int(std::clamp<long long>(num / ((long long)p.hi - p.lo), 0, w));
}

void Paint(HWND hwnd, const Progress& p, HDC dc) {
    RECT rc = ClientRect(hwnd);
    RECT edge = rc;
    // BF_ADJUST shrinks edge to the inside of the border, so the background fill leaves the border
    // alone.
    DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (p.back == CLR_DEFAULT)
        FillRect(dc, &edge, SysBrush(COLOR_3DFACE));
    else
        FillSolid(dc, edge.left, edge.top, edge.right, edge.bottom, p.back);
    RECT inner = edge;
    InflateRect(&inner, -1, -1);
    int w = inner.right - inner.left, h = inner.bottom - inner.top;
    if (w <= 0 || h <= 0) return;
    COLORREF bar = p.bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : p.bar;
    bool vertical = (Style(hwnd) & PBS_VERTICAL) != 0;
    int len = vertical ? h : w;
    int thick = vertical ? w : h;
    int fill = Filled(p, len);
    bool smooth = (Style(hwnd) & PBS_SMOOTH) != 0;
    // Blocks are two thirds of the thickness, at least 2 px, with 2 px gaps; smooth bars draw one
    // block. For example, 18 px thick with a fill of 41 gives blocks at 0-12 and 14-26, and a last
    // one at 28 stretched from 40 to 41.
    int block = smooth ? len : std::max(2, thick * 2 / 3);
    int gap = smooth ? 0 : 2;
    for (int at = 0; at < fill; at += block + gap) {
        int end = std::min(at + block, fill);
        if (at + block + gap >= fill) end = fill;  // the last block reaches the edge of the fill
        // Vertical bars grow upward from the bottom.
        if (vertical)
            FillSolid(dc, inner.left, inner.bottom - end, inner.right, inner.bottom - at, bar);
        else
            FillSolid(dc, inner.left + at, inner.top, inner.left + end, inner.bottom, bar);
    }
}

// Returns the previous position and repaints only when it changed.
LRESULT SetPos(HWND hwnd, Progress& p, long long v) {
    int old = p.pos;
    p.pos = Clamp(p, v);
    if (p.pos != old) RepaintNow(hwnd);
    return old;
}

LRESULT Handle(HWND hwnd, Progress& p, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT painted = 0;
    if (PaintMessage(hwnd, msg, wp, &painted, [&](HDC dc) { Paint(hwnd, p, dc); })) return painted;
    switch (msg) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        // The old range is packed with lo in the low word and hi in the high word, and is returned
        // for both messages.
        LRESULT old = MAKELONG(p.lo, p.hi);
        if (msg == PBM_SETRANGE) {
            // PBM_SETRANGE takes unsigned 16-bit bounds, 0 to 65535.
            p.lo = int(LOWORD(lp));
            p.hi = int(HIWORD(lp));
        } else {
            p.lo = int(wp);
            p.hi = int(lp);
        }
        // The position is clamped into the new range.
        p.pos = Clamp(p, p.pos);
        RepaintNow(hwnd);
        return old;
    }
    case PBM_GETRANGE: {
        if (auto* r = reinterpret_cast<PBRANGE*>(lp)) {
            r->iLow = p.lo;
            r->iHigh = p.hi;
        }
        // A nonzero wp asks for the low bound, zero for the high.
        return wp ? p.lo : p.hi;
    }
    case PBM_SETPOS:
        return SetPos(hwnd, p, int(wp));
    case PBM_GETPOS:
        return p.pos;
    case PBM_DELTAPOS:
        return SetPos(hwnd, p, (long long)p.pos + int(wp));
    case PBM_SETSTEP: {
        int old = p.step;
        p.step = int(wp);
        return old;
    }
    case PBM_STEPIT: {
        // past the maximum the bar starts over from the minimum
        long long v = (long long)p.pos + p.step;
        long long span = (long long)p.hi - p.lo;
        // Wraps around the span. For example, lo 0, hi 100, pos 95 and step 10 give 105, which
        // becomes 5. With step -10 from pos 5 the value is -5, which becomes 95.
        if (span > 0 && v > p.hi) v = p.lo + (v - p.lo) % span;
        if (span > 0 && v < p.lo) v = p.hi - (p.lo - v) % span;
        return SetPos(hwnd, p, v);
    }
    case PBM_SETBARCOLOR: {
        COLORREF old = p.bar;
        p.bar = COLORREF(lp);
        RepaintNow(hwnd);
        return old;
    }
    case PBM_SETBKCOLOR: {
        COLORREF old = p.back;
        p.back = COLORREF(lp);
        RepaintNow(hwnd);
        return old;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

// Window procedure registered for the progress class; one Progress per window.
LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return ControlProc<Progress, Handle>(hwnd, msg, wp, lp);
}

}  // namespace ctl
