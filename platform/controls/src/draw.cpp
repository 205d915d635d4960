// Shared text layout, labels and colour requests of the controls.
#include "draw.h"

#include <algorithm>

namespace ctl {

// Walks from the start, one character at a time, because a trail byte cannot be recognised on its
// own. The result is the start of the character holding byte i. For example, a two-byte character
// at 3 with i 4 gives 3; an i at or past the end gives the size.
size_t BoundaryAtOrBefore(std::string_view s, size_t i) {
    if (i >= s.size()) return s.size();
    size_t p = 0;
    while (p < i) {
        size_t n = CharLen(s, p);
        if (p + n > i) break;
        p += n;
    }
    return p;
}

// Start of the character just before byte i, or 0 at the start.
size_t PrevChar(std::string_view s, size_t i) {
    if (i == 0) return 0;
    return BoundaryAtOrBefore(s, i - 1);
}

// Counts characters, so each double-byte pair counts once.
size_t CharCount(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += CharLen(s, i)) ++n;
    return n;
}

int TextWidth(HDC dc, std::string_view s) {
    if (s.empty()) return 0;
    SIZE sz{0, 0};
    GetTextExtentPoint32A(dc, s.data(), int(s.size()), &sz);
    return sz.cx;
}

int LineHeight(HDC dc) {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // A height of 12 stands in when the metrics call fails or reports no height.
    return tm.tmHeight > 0 ? tm.tmHeight : 12;
}

namespace {

// Extents of a paragraph: ext[i] = width of s[from, from + i + 1) (both bytes of a double-byte
// character carry the extent up to its end).
std::vector<int> Extents(HDC dc, std::string_view s, size_t from, size_t to) {
    std::vector<int> ext(to - from, 0);
    if (to > from) {
        int fit = 0;
        SIZE sz{0, 0};
        // If the batch call fails, every prefix is measured on its own, which is quadratic in the
        // paragraph length.
        if (!GetTextExtentExPointA(dc, s.data() + from, int(to - from), 0x7FFFFFFF, &fit, ext.data(), &sz)) {
            for (size_t i = from; i < to; i += CharLen(s, i)) {
                size_t n = std::min(CharLen(s, i), to - i);
                int w = TextWidth(dc, s.substr(from, i + n - from));
                for (size_t k = 0; k < n; ++k) ext[i - from + k] = w;
            }
        }
    }
    return ext;
}

// End of the bytes from s onwards (s a boundary) that fit into width pixels, on a boundary.
size_t Fit(std::string_view text, const std::vector<int>& ext, size_t para, size_t s, size_t to, int width) {
    // base is the width up to s, so the loop measures from s. For example, ext {5, 10, 15, 20}, s
    // 2 and width 8 give base 10; byte 2 fits at 5, byte 3 reaches 10 > 8, so fit is 3.
    int base = s > para ? ext[s - para - 1] : 0;
    size_t fit = s;
    for (size_t p = s; p < to;) {
        size_t n = std::min(CharLen(text, p), to - p);
        if (ext[p + n - 1 - para] - base > width) break;
        p += n;
        fit = p;
    }
    return fit;
}

// A break is allowed after a run of blanks, before the next non-blank, and next to any double-byte
// character.
bool BreakBefore(std::string_view s, size_t prev, size_t at) {
    unsigned char a = static_cast<unsigned char>(s[prev]);
    unsigned char b = static_cast<unsigned char>(s[at]);
    if (a == ' ' || a == '\t') return b != ' ' && b != '\t';
    return IsLead(a) || IsLead(b);
}

}  // namespace

std::vector<Line> LayoutText(HDC dc, std::string_view text, int width, bool wrap) {
    std::vector<Line> lines;
    size_t pos = 0;
    for (;;) {
        size_t nl = text.find('\n', pos);
        size_t hard = nl == std::string_view::npos ? text.size() : nl;
        size_t content_end = (hard > pos && text[hard - 1] == '\r') ? hard - 1 : hard;
        size_t next_after = nl == std::string_view::npos ? text.size() : nl + 1;
        // No wrapping, a non-positive width or an empty paragraph gives one line per paragraph.
        if (!wrap || width <= 0 || pos == content_end) {
            lines.push_back({pos, content_end, next_after});
        } else {
            std::vector<int> ext = Extents(dc, text, pos, content_end);
            size_t s = pos;
            while (s < content_end) {
                size_t fit = Fit(text, ext, pos, s, content_end, width);
                if (fit >= content_end) {
                    // The last piece of a paragraph carries next_after, so the next position skips
                    // the line break.
                    lines.push_back({s, content_end, next_after});
                    break;
                }
                // blanks right at the break stay on this line
                size_t after_blanks = fit;
                while (after_blanks < content_end && (text[after_blanks] == ' ' || text[after_blanks] == '\t'))
                    ++after_blanks;
                // Only blanks remain after the fit, so they stay on this line as its end.
                if (after_blanks >= content_end) {
                    lines.push_back({s, content_end, next_after});
                    break;
                }
                size_t brk = 0;
                if (after_blanks > fit) {
                    brk = after_blanks;
                } else {
                    size_t prev = s;
                    // Otherwise the last allowed break at or before fit is used.
                    for (size_t p = s + CharLen(text, s); p <= fit && p < content_end; p += CharLen(text, p)) {
                        if (BreakBefore(text, prev, p)) brk = p;
                        prev = p;
                    }
                }
                // With no break point, the word is cut at fit, or after one character, so s always
                // advances.
                if (brk <= s) brk = fit > s ? fit : s + CharLen(text, s);  // cut a long word
                // A wrapped line continues at its own end, since no line break is consumed.
                lines.push_back({s, brk, brk});
                s = brk;
            }
        }
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return lines;
}

// A doubled "&&" becomes "&". A single '&' is dropped, and the first one marks the byte index of
// the underlined character in out. A lone final '&' is kept. For example, "&Save && Exit" gives
// "Save & Exit" with underline 0.
std::string StripPrefix(std::string_view text, int* underline) {
    std::string out;
    int u = -1;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '&' && i + 1 < text.size()) {
            if (text[i + 1] == '&') {
                out += '&';
                i += 2;
                continue;
            }
            if (u < 0) u = int(out.size());
            ++i;
            continue;
        }
        size_t n = CharLen(text, i);
        out.append(text.substr(i, n));
        i += n;
    }
    if (underline) *underline = u;
    return out;
}

namespace {

void DrawLines(HDC dc, std::string_view shown, const std::vector<Line>& lines, const RECT& rc, int top, int lh,
               UINT format, int underline, COLORREF color) {
    COLORREF old = SetTextColor(dc, color);
    int y = top;
    for (const Line& ln : lines) {
        size_t end = ln.end;
        while (end > ln.start && shown[end - 1] == ' ') --end;  // trailing blanks of a wrapped line
        std::string_view part = shown.substr(ln.start, end - ln.start);
        int w = TextWidth(dc, part);
        int x = rc.left;
        if (format & DT_CENTER)
            x = rc.left + (rc.right - rc.left - w) / 2;
        else if (format & DT_RIGHT)
            x = rc.right - w;
        ExtTextOutA(dc, x, y, ETO_CLIPPED, &rc, part.data(), UINT(part.size()), nullptr);
        // The underline goes only on the line holding that byte: one pixel below the baseline,
        // under that one character, clipped to rc.
        if (underline >= 0 && size_t(underline) >= ln.start && size_t(underline) < end) {
            TEXTMETRICA tm{};
            GetTextMetricsA(dc, &tm);
            int ux = x + TextWidth(dc, part.substr(0, underline - ln.start));
            int uw = TextWidth(dc, part.substr(underline - ln.start, CharLen(shown, underline)));
            int uy = y + tm.tmAscent + 1;
            if (uy >= rc.top && uy < rc.bottom)
                FillSolid(dc, std::max<int>(ux, rc.left), uy, std::min<int>(ux + uw, rc.right), uy + 1, color);
        }
        y += lh;
    }
    SetTextColor(dc, old);
}

}  // namespace

int DrawLabel(HDC dc, std::string_view text, RECT* rc, UINT format, bool disabled) {
    int underline = -1;
    // Returns the total height, which is line height times line count.
    std::string shown = (format & DT_NOPREFIX) ? std::string(text) : StripPrefix(text, &underline);
    bool single = (format & DT_SINGLELINE) != 0;
    bool wrap = !single && (format & DT_WORDBREAK);
    int width = rc->right - rc->left;
    std::vector<Line> lines;
    if (single) {
        std::string flat;
        // A single line turns every CR and LF into a space, keeping byte offsets unchanged for the
        // underline.
        for (char c : shown) flat += (c == '\r' || c == '\n') ? ' ' : c;
        shown = flat;
        lines.push_back({0, shown.size(), shown.size()});
    } else {
        lines = LayoutText(dc, shown, width, wrap);
    }
    int lh = LineHeight(dc);
    int height = lh * int(lines.size());
    // DT_CALCRECT draws nothing. It only sets rc's right edge to the widest line and its bottom to
    // the total height.
    if (format & DT_CALCRECT) {
        int w = 0;
        for (const Line& ln : lines) w = std::max(w, TextWidth(dc, std::string_view(shown).substr(ln.start, ln.end - ln.start)));
        rc->right = rc->left + w;
        rc->bottom = rc->top + height;
        return height;
    }
    int top = rc->top;
    if (single && (format & DT_VCENTER))
        top = rc->top + (rc->bottom - rc->top - lh) / 2;
    else if (single && (format & DT_BOTTOM))
        top = rc->bottom - lh;
    // Disabled text is embossed: a highlight copy offset by one pixel, with the shadow copy drawn
    // over it.
    if (disabled) {
        int mode = SetBkMode(dc, TRANSPARENT);
        RECT shifted{rc->left + 1, rc->top + 1, rc->right + 1, rc->bottom + 1};
        DrawLines(dc, shown, lines, shifted, top + 1, lh, format, underline, GetSysColor(COLOR_3DHILIGHT));
        DrawLines(dc, shown, lines, *rc, top, lh, format, underline, GetSysColor(COLOR_3DSHADOW));
        SetBkMode(dc, mode);
    } else {
        DrawLines(dc, shown, lines, *rc, top, lh, format, underline, GetTextColor(dc));
    }
    return height;
}

std::string WindowText(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    if (n <= 0) return {};
    std::string s(size_t(n) + 1, '\0');
    int got = GetWindowTextA(hwnd, s.data(), n + 1);
    // Trims to what GetWindowTextA actually copied, or to empty if it failed.
    s.resize(size_t(std::max(got, 0)));
    return s;
}

HFONT FontOrSystem(HFONT font) { return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

HBRUSH SysBrush(int index) { return GetSysColorBrush(index); }

HBRUSH ParentColor(HWND hwnd, HDC dc, UINT msg) {
    HWND parent = GetParent(hwnd);
    HBRUSH br = nullptr;
    if (parent) br = reinterpret_cast<HBRUSH>(SendMessageA(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    // When the parent supplies no brush, system window or 3D-face colours are set on the DC and
    // their system brush is returned.
    if (!br) {
        bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
        br = SysBrush(window ? COLOR_WINDOW : COLOR_3DFACE);
    }
    return br;
}

void NotifyParent(HWND hwnd, WORD code) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    int id = GetDlgCtrlID(hwnd);
    // The control id and the notification code travel in wParam, and the control's handle in
    // lParam.
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(hwnd));
}

// Invalidates and then paints at once, instead of waiting for the message loop.
void RepaintNow(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
}

LONG Style(HWND hwnd) { return GetWindowLongA(hwnd, GWL_STYLE); }

RECT ClientRect(HWND hwnd) {
    RECT rc{0, 0, 0, 0};
    GetClientRect(hwnd, &rc);
    return rc;
}

void FillSolid(HDC dc, int l, int t, int r, int b, COLORREF c) {
    // An empty or inverted rectangle draws nothing. The brush is created and deleted on each call.
    if (r <= l || b <= t) return;
    HBRUSH br = CreateSolidBrush(c);
    RECT rc{l, t, r, b};
    FillRect(dc, &rc, br);
    DeleteObject(br);
}

}  // namespace ctl
