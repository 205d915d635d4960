// The items of a list box or of a combo box's list, and how they are drawn.
#pragma once
#include <string>
#include <vector>

#include "windows.h"

namespace ctl {

struct ListItem {
    std::string text;
    LPARAM data = 0;
};

struct ListModel {
    std::vector<ListItem> items;
    int cur = -1;  // selected item, -1 none

    int Count() const { return int(items.size()); }
    // Insert at index (-1 = end), or in sorted place; returns the index or -1.
    int Insert(int index, const char* text, bool sorted);
    // Remove one item; returns the count left or -1.
    int Remove(int index);
    void Clear() {
        items.clear();
        cur = -1;
    }
    // First item after start (wrapping; start -1 = from the top) whose text begins with (prefix) or
    // equals (exact) s, letter case ignored; -1 if none.
    int Find(int start, const char* s, bool exact) const;
};

// Case-insensitive comparison of code page 936 text (ASCII letters folded; double-byte characters
// compared as they stand).
int CompareNoCase(const std::string& a, const std::string& b);

// Draw items from top into rc (one item_h high each): the selected one highlighted, a focus rectangle
// around focus_item when it is >= 0. The text colour and background are those in dc.
void PaintItems(HDC dc, const RECT& rc, const ListModel& m, int top, int item_h, int focus_item, bool enabled);

}  // namespace ctl
