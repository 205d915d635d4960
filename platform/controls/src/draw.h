// Shared pieces of the controls: text layout (double-byte aware, CJK breaks between characters),
// labels with '&' mnemonics, the classic 3-D colours, asking the parent for colours, notifications.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "windows.h"

namespace ctl {

// The paint messages every control answers alike: its paint covers the whole control, so erasing
// does nothing, and WM_PAINT and WM_PRINTCLIENT both draw through paint(dc). True (with *result set)
// when msg was one of them.
template <class Paint>
bool PaintMessage(HWND hwnd, UINT msg, WPARAM wp, LRESULT* result, Paint&& paint) {
    switch (msg) {
    case WM_ERASEBKGND:
        *result = 1;
        return true;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc) paint(dc);
        EndPaint(hwnd, &ps);
        *result = 0;
        return true;
    }
    case WM_PRINTCLIENT:
        paint(reinterpret_cast<HDC>(wp));
        *result = 0;
        return true;
    default:
        return false;
    }
}

// ---- text in code page 936 ----
inline bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// Length in bytes of the character starting at i (1 or 2; a lead byte at the very end counts 1).
inline size_t CharLen(std::string_view s, size_t i) {
    return (i + 1 < s.size() && IsLead(static_cast<unsigned char>(s[i]))) ? 2 : 1;
}
// The character boundary at or before i, scanning from the start (a trail byte may look like a lead).
size_t BoundaryAtOrBefore(std::string_view s, size_t i);
// Start of the character before i (i must be a boundary > 0).
size_t PrevChar(std::string_view s, size_t i);
// Number of characters in s (a double-byte character counts one).
size_t CharCount(std::string_view s);

// One line of laid-out text: bytes [start, end) are shown; the next line starts at next. A soft
// break keeps its blanks in the line (end == next); a hard break ("\n" or "\r\n") lies between end
// and next.
struct Line {
    size_t start, end, next;
};
// Lay out text in lines no wider than width pixels when wrap is true: breaks after blanks and between
// any two characters when one of them is double-byte; a word longer than the width is cut between
// characters. Always at least one line.
std::vector<Line> LayoutText(HDC dc, std::string_view text, int width, bool wrap);
int TextWidth(HDC dc, std::string_view s);
int LineHeight(HDC dc);

// ---- labels ----
// Text with "&x" mnemonics removed ("&&" stays "&"); *underline = byte index of the marked character
// or -1.
std::string StripPrefix(std::string_view text, int* underline);
// Draw a label into rc: DT_LEFT/DT_CENTER/DT_RIGHT, DT_VCENTER, DT_BOTTOM, DT_SINGLELINE, DT_WORDBREAK,
// DT_NOPREFIX and DT_CALCRECT (rc gets the size, nothing drawn) are honoured. Disabled text is drawn
// embossed in the 3-D highlight and shadow colours. Returns the height of the text.
int DrawLabel(HDC dc, std::string_view text, RECT* rc, UINT format, bool disabled = false);

// ---- windows ----
std::string WindowText(HWND hwnd);
HFONT FontOrSystem(HFONT font);
// Ask the parent for the colours of a control (WM_CTLCOLOR*): the brush to fill with; text and
// background colours are left in dc. A parent that does not answer gets the platform's colours.
HBRUSH ParentColor(HWND hwnd, HDC dc, UINT msg);
// Send WM_COMMAND(id, code) to the parent.
void NotifyParent(HWND hwnd, WORD code);
// Make a change visible now, also when the thread does not return to its message loop.
void RepaintNow(HWND hwnd);
LONG Style(HWND hwnd);
RECT ClientRect(HWND hwnd);
HBRUSH SysBrush(int index);

// Two 16-bit halves in one result (low, high).
inline LRESULT Pack(int lo, int hi) {
    return LRESULT(DWORD(uint16_t(lo)) | (DWORD(uint16_t(hi)) << 16));
}

// A solid 1-pixel horizontal or vertical line, or a filled rectangle in one colour.
void FillSolid(HDC dc, int l, int t, int r, int b, COLORREF c);

}  // namespace ctl
