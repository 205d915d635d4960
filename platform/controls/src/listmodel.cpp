// List items shared by the list box and the combo box.
#include "listmodel.h"

#include <algorithm>

#include "draw.h"

namespace ctl {

// Returns -1, 0 or 1. Only ASCII A-Z are folded. A string that is a prefix of the other sorts
// first, so "ab" comes before "abc".
int CompareNoCase(const std::string& a, const std::string& b) {
    size_t i = 0;
    for (; i < a.size() && i < b.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Both sides need a lead byte followed by one more byte. A lead byte in the last position,
        // or one facing a single-byte character, falls through to the byte compare.
        if (IsLead(x) && IsLead(y) && i + 1 < a.size() && i + 1 < b.size()) {
            // a double-byte character compares as a whole
            int d = (x << 8 | static_cast<unsigned char>(a[i + 1])) - (y << 8 | static_cast<unsigned char>(b[i + 1]));
            if (d) return d < 0 ? -1 : 1;
            ++i;
            continue;
        }
        if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
        if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Sorted inserts ignore index and go after any equal texts, because upper_bound is used, so equal
// texts keep their insertion order. A null text becomes empty, and an index past Count() returns
// -1.
int ListModel::Insert(int index, const char* text, bool sorted) {
    ListItem it{text ? text : "", 0};
    int at;
    if (sorted) {
        auto pos = std::upper_bound(items.begin(), items.end(), it,
                                    [](const ListItem& a, const ListItem& b) { return CompareNoCase(a.text, b.text) < 0; });
        at = int(pos - items.begin());
    } else if (index < 0) {
        at = Count();
    } else if (index <= Count()) {
        at = index;
    } else {
        return -1;
    }
    items.insert(items.begin() + at, std::move(it));
    // The selection index is shifted so it keeps naming the same item; cur 2 with an insert at 1
    // becomes 3.
    if (cur >= at) ++cur;
    return at;
}

int ListModel::Remove(int index) {
    if (index < 0 || index >= Count()) return -1;
    items.erase(items.begin() + index);
    // Removing the selected item clears the selection.
    if (cur == index)
        cur = -1;
    else if (cur > index)
        --cur;
    return Count();
}

int ListModel::Find(int start, const char* s, bool exact) const {
    std::string want = s ? s : "";
    int n = Count();
    if (n == 0) return -1;
    // The search begins just after start; a start outside the list begins at 0. For example, n 5
    // and start 3 visit 4, 0, 1, 2, 3.
    int from = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (from + k) % n;
        const std::string& t = items[i].text;
        if (exact) {
            if (CompareNoCase(t, want) == 0) return i;
        } else if (t.size() >= want.size() && CompareNoCase(t.substr(0, want.size()), want) == 0) {
            return i;
        }
    }
    return -1;
}

// Saves the DC and clips to rc, so rows never spill into the scroll bar. A disabled list uses gray
// text. Colour, background mode and DC state are put back at the end.
void PaintItems(HDC dc, const RECT& rc, const ListModel& m, int top, int item_h, int focus_item, bool enabled) {
    int saved = SaveDC(dc);
    IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    COLORREF text = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    int mode = SetBkMode(dc, TRANSPARENT);
    for (int i = std::max(0, top); i < m.Count(); ++i) {
        int y = rc.top + (i - top) * item_h;
        // Stops at the first row that starts at or below the bottom; a row cut off by the bottom
        // is still drawn, clipped.
        if (y >= rc.bottom) break;
        RECT item{rc.left, y, rc.right, y + item_h};
        const std::string& s = m.items[i].text;
        if (i == m.cur) {
            FillSolid(dc, item.left, item.top, item.right, item.bottom, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, text);
        }
        ExtTextOutA(dc, rc.left + 2, y, ETO_CLIPPED, &item, s.data(), UINT(s.size()), nullptr);
        if (i == focus_item) DrawFocusRect(dc, &item);
    }
    SetTextColor(dc, text);
    SetBkMode(dc, mode);
    RestoreDC(dc, saved);
}

}  // namespace ctl
