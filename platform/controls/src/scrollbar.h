// The vertical scroll bar that list boxes and multi-line edits draw at the right of their client
// area: arrows, track, thumb; clicks, and dragging the thumb.
#pragma once
#include "windows.h"

namespace ctl {

struct VScrollBar {
    enum Part { None, Up, Down, PageUp, PageDown, Thumb };
    int total = 0;  // lines of content
    int page = 1;   // lines visible
    int pos = 0;    // first visible line, 0 .. total - page
    // dragging
    bool dragging = false;
    int drag_grab = 0;  // pixels from the thumb's top to the press point

    static int Width();
    int MaxPos() const { return total > page ? total - page : 0; }
    bool Active() const { return total > page; }
    // The bar's rectangle in a client area.
    static RECT Area(const RECT& client);
    RECT ThumbRect(const RECT& area) const;
    Part HitTest(const RECT& area, POINT pt) const;
    void Draw(HDC dc, const RECT& area, bool enabled) const;
    // Position for the thumb's top at pixel y of the area (while dragging).
    int PosFromThumbTop(const RECT& area, int y) const;
};

}  // namespace ctl
