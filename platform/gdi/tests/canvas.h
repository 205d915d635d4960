// A white surface with a device context on it, and helpers that read pixels back.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include "gdi_surface.h"
#include "wingdi.h"

// Owns a surface and a device context that draws into it. Copying is deleted so the context is
// destroyed exactly once, in the destructor.
struct Canvas {
    gdi::Surface s;
    HDC dc;
    // The rect gives the context's clip as the whole surface in surface coordinates, while origin
    // moves where logical (0, 0) lands.
    explicit Canvas(int w = 200, int h = 100, uint32_t fill = 0xFFFFFF, POINT origin = {0, 0}) : s(w, h, fill) {
        dc = gdi::CreateSurfaceDC(&s, origin, RECT{0, 0, w, h});
    }
    ~Canvas() { gdi::DestroySurfaceDC(dc); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    uint32_t at(int x, int y) const { return s.at(x, y); }
    // Counts matching pixels over the half-open rect r, read straight from the surface with no
    // clamping. For example, {5, 6, 15, 20} covers 10 x 14 = 140 pixels.
    int count(std::function<bool(uint32_t)> pred, RECT r) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (pred(s.at(x, y))) ++n;
        return n;
    }
    int count(uint32_t px, RECT r) const {
        return count([px](uint32_t p) { return p == px; }, r);
    }
    int count(uint32_t px) const { return count(px, RECT{0, 0, s.width, s.height}); }
    // Bounding box of the pixels that differ from bg; empty rect when none.
    RECT inkBox(uint32_t bg = 0xFFFFFF) const {
        // The box starts inverted (left = width, right = 0), so the first differing pixel sets all
        // four edges. If no pixel differs, right stays at or below left and the empty rect is
        // returned.
        RECT b{s.width, s.height, 0, 0};
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (s.at(x, y) != bg) {
                    b.left = std::min<LONG>(b.left, x);
                    b.top = std::min<LONG>(b.top, y);
                    b.right = std::max<LONG>(b.right, x + 1);
                    b.bottom = std::max<LONG>(b.bottom, y + 1);
                }
        if (b.right <= b.left) return RECT{0, 0, 0, 0};
        return b;
    }
    int ink(uint32_t bg = 0xFFFFFF) const {
        return count([bg](uint32_t p) { return p != bg; }, RECT{0, 0, s.width, s.height});
    }
};
