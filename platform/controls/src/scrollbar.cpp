// The controls' own vertical scroll bar.
#include "scrollbar.h"

#include <algorithm>

#include "draw.h"

namespace ctl {

int VScrollBar::Width() {
    int w = GetSystemMetrics(SM_CXVSCROLL);
    // Falls back to 16 px when the system metric reports nothing.
    return w > 0 ? w : 16;
}

RECT VScrollBar::Area(const RECT& client) {
    RECT a = client;
    // A client narrower than the bar gets a bar that starts at the client's left edge, not beyond
    // it.
    a.left = std::max<LONG>(client.left, client.right - Width());
    return a;
}

namespace {
int ArrowHeight(const RECT& area) {
    int h = area.bottom - area.top;
    // Arrows are square at the bar's width but each at most half the height, so the two never
    // overlap.
    return std::min(VScrollBar::Width(), h / 2);
}
}  // namespace

RECT VScrollBar::ThumbRect(const RECT& area) const {
    int arrow = ArrowHeight(area);
    int track_top = area.top + arrow, track = area.bottom - area.top - 2 * arrow;
    // Inactive bars, and tracks under 8 px, get an empty thumb.
    if (!Active() || track < 8) return RECT{0, 0, 0, 0};
    // The thumb's length follows page/total, with a minimum of 8 px. For example, track 200, page
    // 10 and total 40 give 50 px; pos 15 of max 30 then puts the top 75 px into the track.
    int thumb = std::max(8, int((long long)track * page / total));
    thumb = std::min(thumb, track);
    int y = track_top + int((long long)(track - thumb) * pos / std::max(1, MaxPos()));
    return RECT{area.left, y, area.right, y + thumb};
}

VScrollBar::Part VScrollBar::HitTest(const RECT& area, POINT pt) const {
    if (pt.x < area.left || pt.x >= area.right || pt.y < area.top || pt.y >= area.bottom) return None;
    int arrow = ArrowHeight(area);
    if (pt.y < area.top + arrow) return Up;
    if (pt.y >= area.bottom - arrow) return Down;
    // On an inactive bar the track answers None.
    if (!Active()) return None;
    RECT t = ThumbRect(area);
    if (pt.y < t.top) return PageUp;
    if (pt.y >= t.bottom) return PageDown;
    return Thumb;
}

int VScrollBar::PosFromThumbTop(const RECT& area, int y) const {
    int arrow = ArrowHeight(area);
    RECT t = ThumbRect(area);
    int thumb = t.bottom - t.top;
    int track = area.bottom - area.top - 2 * arrow - thumb;
    if (track <= 0) return 0;
    int off = std::clamp(y - (area.top + arrow), 0, track);
    // Reverses ThumbRect; adding track/2 rounds to the nearest row.
    return int(((long long)off * MaxPos() + track / 2) / track);
}

void VScrollBar::Draw(HDC dc, const RECT& area, bool enabled) const {
    // An empty area draws nothing.
    if (area.right <= area.left || area.bottom <= area.top) return;
    bool on = enabled && Active();
    int arrow = ArrowHeight(area);
    FillRect(dc, &area, SysBrush(COLOR_SCROLLBAR));
    RECT up{area.left, area.top, area.right, area.top + arrow};
    RECT down{area.left, area.bottom - arrow, area.right, area.bottom};
    DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | (on ? 0 : DFCS_INACTIVE));
    DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | (on ? 0 : DFCS_INACTIVE));
    if (on) {
        RECT t = ThumbRect(area);
        if (t.bottom > t.top) {
            FillRect(dc, &t, SysBrush(COLOR_3DFACE));
            DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
        }
    }
}

}  // namespace ctl
