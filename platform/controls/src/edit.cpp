// "EDIT": single-line and multi-line text fields of code page 936 text.
//
// Positions are byte offsets that always lie on character boundaries: a double-byte character is
// typed, deleted and selected as one unit, and a "\r\n" line break is stepped over as one. The typing
// limit counts bytes; WM_SETTEXT is never cut by it.
#include <algorithm>

#include "controls.h"
#include "controls_internal.h"
#include "draw.h"
#include "scrollbar.h"
#include "state.h"

namespace ctl {
namespace {

// Default typing limit in bytes. EM_LIMITTEXT with 0 raises it to kMaxLimit instead.
constexpr size_t kDefaultLimit = 32767;
constexpr size_t kMaxLimit = 0x7FFFFFFE;
// Pixels left empty at the left and right of the text, inside the client area and the scroll bar.
constexpr int kMargin = 1;

// State of one edit window. anchor and caret are byte offsets, with the selection between them in
// either order (SelMin/SelMax). The text, font, style and size feed lines, line_height and bar
// through Layout.
struct Edit {
    HFONT font = nullptr;
    std::string text;
    size_t anchor = 0, caret = 0;
    // Checked only by ReplaceSelection, against the bytes left outside the selection.
    size_t limit = kDefaultLimit;
    bool modified = false;
    bool focus = false;
    // 0 shows the text as it is. Otherwise each character, single- or double-byte, is shown as
    // this one byte.
    char password = 0;
    // One level of undo: SaveUndo copies the whole text and selection before each undoable change,
    // and Undo swaps them back, so a second undo redoes.
    bool can_undo = false;
    std::string undo_text;
    size_t undo_anchor = 0, undo_caret = 0;
    int first_line = 0;  // multi-line: first visible line
    int xscroll = 0;     // pixels scrolled to the left
    std::vector<Line> lines{Line{0, 0, 0}};  // never empty
    // Placeholder until Layout measures the selected font.
    int line_height = 12;
    bool tracking = false;    // mouse selection under way
    bool bar_tracking = false;
    // Mirrors the layout: total is the line count, page the visible lines, pos the first shown
    // line.
    VScrollBar bar;
    // 0 when no half character is pending. Cleared on focus loss and WM_SETTEXT so a stale lead
    // byte never joins later typing.
    unsigned char lead = 0;  // first byte of a double-byte character typed as two WM_CHARs
    // -1 when unset. Only up, down, Page Up and Page Down keep it.
    int goal_x = -1;         // column kept by up and down
};

LONG St(HWND h) { return Style(h); }
bool Multi(HWND h) { return (St(h) & ES_MULTILINE) != 0; }
bool ReadOnly(HWND h) { return (St(h) & ES_READONLY) != 0; }
bool HasBar(HWND h) { return Multi(h) && (St(h) & WS_VSCROLL); }
// A multi-line field wraps only without ES_AUTOHSCROLL and WS_HSCROLL. Otherwise lines break only
// at hard breaks and the view scrolls sideways after the caret.
bool Wraps(HWND h) { return Multi(h) && !(St(h) & (ES_AUTOHSCROLL | WS_HSCROLL)); }

// A device context with the edit's font selected, for measuring.
struct MeasureDC {
    HWND hwnd;
    HDC dc;
    HGDIOBJ old;
    // Uses the window's own DC with the edit's font (or the system font). The destructor puts the
    // old font back and releases the DC, so the object must not outlive the scope that measures
    // with it.
    MeasureDC(HWND h, const Edit& e) : hwnd(h), dc(GetDC(h)), old(SelectObject(dc, FontOrSystem(e.font))) {}
    ~MeasureDC() {
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
    }
};

// The rectangle the text is drawn in.
RECT TextRect(HWND hwnd) {
    RECT rc = ClientRect(hwnd);
    // The scroll bar's area is taken off the right before the margins.
    if (HasBar(hwnd)) rc.right = VScrollBar::Area(rc).left;
    rc.left += kMargin;
    rc.right -= kMargin;
    // A very narrow control gets a zero width rather than a negative one, which keeps the widths
    // computed from it at 0 or above.
    if (rc.right < rc.left) rc.right = rc.left;
    return rc;
}

int VisibleLines(HWND hwnd, const Edit& e) {
    RECT rc = TextRect(hwnd);
    // Only whole lines count, and never fewer than one. For example, 50 pixels with 12-pixel lines
    // gives 4.
    return std::max(1, int(rc.bottom - rc.top) / std::max(1, e.line_height));
}

// What is shown for bytes [a, b): the text, or one password character per character.
std::string Shown(const Edit& e, size_t a, size_t b) {
    if (!e.password) return e.text.substr(a, b - a);
    // The count is by characters, so a double-byte character shows as one password byte. Widths
    // are always measured on this shown string.
    return std::string(CharCount(std::string_view(e.text).substr(a, b - a)), e.password);
}

// Rebuilds the line list and scroll bar from text, font, width and style. Run it after any of
// these change, before anything that reads lines.
void Layout(HWND hwnd, Edit& e) {
    MeasureDC m(hwnd, e);
    e.line_height = LineHeight(m.dc);
    if (!Multi(hwnd)) {
        // A single-line field is one line covering every byte of the text.
        e.lines = {Line{0, e.text.size(), e.text.size()}};
    } else {
        RECT rc = TextRect(hwnd);
        e.lines = LayoutText(m.dc, e.text, rc.right - rc.left, Wraps(hwnd));
    }
    e.bar.total = int(e.lines.size());
    e.bar.page = VisibleLines(hwnd, e);
    // After the text shrinks, the first visible line is pulled back inside the new line list.
    e.first_line = std::clamp(e.first_line, 0, std::max(0, int(e.lines.size()) - 1));
    e.bar.pos = std::min(e.first_line, e.bar.MaxPos());
}

int LineOf(const Edit& e, size_t pos) {
    for (size_t i = 0; i < e.lines.size(); ++i)
        if (pos < e.lines[i].next || i + 1 == e.lines.size()) {
            if (pos >= e.lines[i].start) return int(i);
        }
    return int(e.lines.size()) - 1;
}

// Only bytes [start, end) are measured, so a hard break's bytes never add width.
int LineWidth(HDC dc, const Edit& e, const Line& ln) { return TextWidth(dc, Shown(e, ln.start, ln.end)); }

// x of the line's start inside the text rectangle (alignment), before scrolling.
int LineOffset(HWND hwnd, HDC dc, const Edit& e, const Line& ln) {
    RECT rc = TextRect(hwnd);
    int w = rc.right - rc.left;
    LONG s = St(hwnd);
    int lw = LineWidth(dc, e, ln);
    if (s & ES_CENTER) return std::max(0, (w - lw) / 2);
    if (s & ES_RIGHT) return std::max(0, w - lw);
    return 0;
}

int XOf(HWND hwnd, HDC dc, const Edit& e, size_t pos) {
    const Line& ln = e.lines[LineOf(e, pos)];
    // A position inside a hard break measures as the end of the visible text.
    size_t p = std::min(pos, ln.end);
    return LineOffset(hwnd, dc, e, ln) + TextWidth(dc, Shown(e, ln.start, p));
}

// The boundary of a line nearest to x (text-rectangle pixels, before scrolling).
size_t PosAtX(HWND hwnd, HDC dc, const Edit& e, int line, int x) {
    const Line& ln = e.lines[std::clamp(line, 0, int(e.lines.size()) - 1)];
    int off = LineOffset(hwnd, dc, e, ln);
    size_t best = ln.start;
    int prev_x = off;
    for (size_t p = ln.start; p < ln.end;) {
        size_t n = CharLen(e.text, p);
        int nx = off + TextWidth(dc, Shown(e, ln.start, p + n));
        if (x < (prev_x + nx) / 2 + ((prev_x + nx) & 1)) return p;
        p += n;
        best = p;
        prev_x = nx;
    }
    // the end of a soft-broken line is the start of the next one: stay before its last blank
    if (best == ln.next && ln.end == ln.next && best > ln.start && line + 1 < int(e.lines.size()))
        best = PrevChar(e.text, best);
    return best;
}

size_t PosFromPoint(HWND hwnd, Edit& e, POINT pt) {
    MeasureDC m(hwnd, e);
    RECT rc = TextRect(hwnd);
    int line = Multi(hwnd) ? e.first_line + int(pt.y - rc.top) / std::max(1, e.line_height) : 0;
    // Integer division truncates toward zero, so 5 pixels above the top would give the first
    // visible line. Points above the rectangle are forced to the line before it, which lets a drag
    // upward scroll.
    if (pt.y < rc.top && Multi(hwnd)) line = e.first_line - 1;
    line = std::clamp(line, 0, int(e.lines.size()) - 1);
    // x is turned into text-rectangle pixels before scrolling, the frame PosAtX works in.
    return PosAtX(hwnd, m.dc, e, line, pt.x - rc.left + e.xscroll);
}

// Brings the caret into view. Vertically it moves as little as possible. Horizontally, wrapping
// fields never scroll. Others jump so the caret lands about a third of the width from the edge it
// crossed.
void ScrollToCaret(HWND hwnd, Edit& e) {
    int line = LineOf(e, e.caret);
    if (Multi(hwnd)) {
        int vis = VisibleLines(hwnd, e);
        if (line < e.first_line) e.first_line = line;
        if (line >= e.first_line + vis) e.first_line = line - vis + 1;
        e.bar.pos = std::min(e.first_line, e.bar.MaxPos());
    }
    if (Wraps(hwnd)) {
        e.xscroll = 0;
        return;
    }
    MeasureDC m(hwnd, e);
    RECT rc = TextRect(hwnd);
    int w = std::max<int>(1, rc.right - rc.left);
    int x = XOf(hwnd, m.dc, e, e.caret);
    // Caret right of the view: for w = 90 and x = 200 this gives xscroll 140, so the caret is
    // drawn at 60.
    if (x - e.xscroll >= w) e.xscroll = x - w + std::min(w / 3, std::max(0, x - w + w / 3) + 1);
    // Caret left of the view: the caret is drawn a third of the width in, or the view goes back to
    // 0.
    if (x - e.xscroll < 0) e.xscroll = std::max(0, x - w / 3);
    // For widths under 3, w/3 is 0 and the line above can leave the caret exactly at w. This puts
    // it at w - 1.
    if (x - e.xscroll >= w) e.xscroll = x - w + 1;
}

size_t SelMin(const Edit& e) { return std::min(e.anchor, e.caret); }
size_t SelMax(const Edit& e) { return std::max(e.anchor, e.caret); }

// The order matters. Lines must match the new text before the caret is scrolled into view.
// EN_UPDATE goes out before the repaint and EN_CHANGE after it.
void Changed(HWND hwnd, Edit& e, bool notify) {
    Layout(hwnd, e);
    if (notify) NotifyParent(hwnd, EN_UPDATE);
    ScrollToCaret(hwnd, e);
    RepaintNow(hwnd);
    if (notify) NotifyParent(hwnd, EN_CHANGE);
}

// Copies the whole text, so each undoable change costs a copy of everything.
void SaveUndo(Edit& e) {
    e.can_undo = true;
    e.undo_text = e.text;
    e.undo_anchor = e.anchor;
    e.undo_caret = e.caret;
}

// Bytes of s that fit into room bytes without splitting a character.
size_t FitBytes(std::string_view s, size_t room) {
    size_t p = 0;
    while (p < s.size()) {
        size_t n = CharLen(s, p);
        if (p + n > room) break;
        p += n;
    }
    return p;
}

// The single-line edit without automatic scrolling takes no text wider than its rectangle.
bool FitsWidth(HWND hwnd, Edit& e, const std::string& candidate) {
    // Only a single-line field without ES_AUTOHSCROLL refuses wider text.
    if (Multi(hwnd) || (St(hwnd) & ES_AUTOHSCROLL)) return true;
    MeasureDC m(hwnd, e);
    RECT rc = TextRect(hwnd);
    // The candidate is measured as it would be shown, so password fields compare the width of
    // their mask characters.
    std::string shown = e.password ? std::string(CharCount(candidate), e.password) : candidate;
    return TextWidth(m.dc, shown) <= rc.right - rc.left;
}

// Replace the selection with ins (cut to the typing limit); false when nothing could be inserted
// although something was asked for.
bool ReplaceSelection(HWND hwnd, Edit& e, std::string_view ins, bool undoable, bool whole_or_nothing) {
    size_t a = SelMin(e), b = SelMax(e);
    size_t kept = e.text.size() - (b - a);
    size_t room = kept >= e.limit ? 0 : e.limit - kept;
    size_t take = ins.size() <= room ? ins.size() : (whole_or_nothing ? 0 : FitBytes(ins, room));
    bool cut = take < ins.size();
    // Nothing to insert and nothing selected: no change. Only a refused non-empty insert reports
    // EN_MAXTEXT and false.
    if (take == 0 && a == b) {
        if (cut) NotifyParent(hwnd, EN_MAXTEXT);
        return !cut;
    }
    std::string next = e.text;
    next.replace(a, b - a, ins.substr(0, take));
    // Checked before SaveUndo, so a change that is too wide leaves text, selection and undo state
    // as they were.
    if (!FitsWidth(hwnd, e, next)) return false;
    if (undoable) SaveUndo(e);
    e.text = std::move(next);
    // The caret ends after the inserted bytes with no selection left.
    e.anchor = e.caret = a + take;
    e.modified = true;
    e.goal_x = -1;
    Changed(hwnd, e, true);
    // Sent after EN_CHANGE, because the cut text is already in place.
    if (cut) NotifyParent(hwnd, EN_MAXTEXT);
    return true;
}

// Clamps both ends to the text, moves them back to character boundaries, then moves them out of
// the middle of a "\r\n". Example: "ab\r\ncd" asked for 3 gives 2. It repaints only on a real
// change and does not scroll.
void SetSel(HWND hwnd, Edit& e, size_t anchor, size_t caret) {
    size_t was_anchor = e.anchor, was_caret = e.caret;
    e.anchor = BoundaryAtOrBefore(e.text, std::min(anchor, e.text.size()));
    e.caret = BoundaryAtOrBefore(e.text, std::min(caret, e.text.size()));
    // never inside a "\r\n"
    auto fix = [&](size_t& p) {
        if (p > 0 && p < e.text.size() && e.text[p - 1] == '\r' && e.text[p] == '\n') --p;
    };
    fix(e.anchor);
    fix(e.caret);
    e.goal_x = -1;
    if (e.anchor != was_anchor || e.caret != was_caret) RepaintNow(hwnd);
}

// No boundary correction is done here: callers pass boundaries from Left, Right, the word moves,
// lines or PosAtX. Without extend, the selection collapses to the new caret.
void Move(HWND hwnd, Edit& e, size_t to, bool extend) {
    e.caret = to;
    if (!extend) e.anchor = to;
    ScrollToCaret(hwnd, e);
    RepaintNow(hwnd);
}

size_t Left(const Edit& e, size_t p) {
    // "\r\n" is one step, so the caret never stops between its bytes.
    if (p >= 2 && e.text[p - 1] == '\n' && e.text[p - 2] == '\r') return p - 2;
    return PrevChar(e.text, p);
}
size_t Right(const Edit& e, size_t p) {
    // At the end of the text the position stays where it is.
    if (p >= e.text.size()) return p;
    if (e.text[p] == '\r' && p + 1 < e.text.size() && e.text[p + 1] == '\n') return p + 2;
    return p + CharLen(e.text, p);
}

// Only blanks and line-break bytes separate words. Every other byte, double-byte characters
// included, is part of a word.
bool WordByte(unsigned char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; }
// Skips separators to the left, then word bytes, landing on a word's start. Example: "ab  cd" from
// 6 gives 4, and from 4 gives 0.
size_t WordLeft(const Edit& e, size_t p) {
    while (p > 0 && !WordByte(static_cast<unsigned char>(e.text[Left(e, p)]))) p = Left(e, p);
    while (p > 0 && WordByte(static_cast<unsigned char>(e.text[Left(e, p)]))) p = Left(e, p);
    return p;
}
// Skips the rest of the current word, then separators, landing on the next word's start. Example:
// "ab  cd" from 1 gives 4.
size_t WordRight(const Edit& e, size_t p) {
    while (p < e.text.size() && WordByte(static_cast<unsigned char>(e.text[p]))) p = Right(e, p);
    while (p < e.text.size() && !WordByte(static_cast<unsigned char>(e.text[p]))) p = Right(e, p);
    return p;
}

void Copy(HWND hwnd, Edit& e) {
    // Password fields never reach the clipboard, and an empty selection copies nothing.
    if (e.password || SelMin(e) == SelMax(e)) return;
    controls::SetClipboardText(e.text.substr(SelMin(e), SelMax(e) - SelMin(e)));
}

void Paste(HWND hwnd, Edit& e) {
    std::string clip;
    if (ReadOnly(hwnd) || !controls::GetClipboardText(clip)) return;
    // A single-line field keeps only what precedes the first line break. Example: "one\r\ntwo"
    // pastes as "one".
    if (!Multi(hwnd)) {
        size_t brk = clip.find_first_of("\r\n");
        if (brk != std::string::npos) clip.resize(brk);
    }
    // Not whole-or-nothing: an oversized paste is cut to the limit.
    ReplaceSelection(hwnd, e, clip, true, false);
}

// Swapping rather than restoring makes the saved state current and the current state saved, so
// repeated undo toggles between two states.
void Undo(HWND hwnd, Edit& e) {
    if (!e.can_undo || ReadOnly(hwnd)) return;
    std::swap(e.text, e.undo_text);
    std::swap(e.anchor, e.undo_anchor);
    std::swap(e.caret, e.undo_caret);
    e.anchor = std::min(e.anchor, e.text.size());
    e.caret = std::min(e.caret, e.text.size());
    e.modified = true;
    Changed(hwnd, e, true);
}

// With no selection, the anchor is moved one character (or a whole "\r\n") away. The deletion then
// goes through ReplaceSelection like any other edit, with undo and notifications.
void DeleteAt(HWND hwnd, Edit& e, bool forward) {
    if (ReadOnly(hwnd)) return;
    if (SelMin(e) == SelMax(e)) {
        if (forward) {
            if (e.caret >= e.text.size()) return;
            e.anchor = Right(e, e.caret);
        } else {
            if (e.caret == 0) return;
            e.anchor = Left(e, e.caret);
        }
    }
    ReplaceSelection(hwnd, e, {}, true, false);
}

// The first line is capped so the last page stays full. Example: 20 lines with 5 visible lets it
// range over 0 to 15. Single-line fields never scroll by lines.
void ScrollLines(HWND hwnd, Edit& e, int delta) {
    if (!Multi(hwnd)) return;
    int maxfirst = std::max(0, int(e.lines.size()) - VisibleLines(hwnd, e));
    int n = std::clamp(e.first_line + delta, 0, maxfirst);
    if (n == e.first_line) return;
    e.first_line = n;
    e.bar.pos = n;
    RepaintNow(hwnd);
}

void KeyDown(HWND hwnd, Edit& e, WPARAM key) {
    // Modifier states are read when the key message is handled.
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool has_sel = SelMin(e) != SelMax(e);
    int line = LineOf(e, e.caret);
    // Goes to the point on the target line under the kept column, so passing a short line keeps
    // the caret's column. Going above the first line lands at the text's start; going below the
    // last lands at its end.
    auto vertical = [&](int to_line) {
        MeasureDC m(hwnd, e);
        if (e.goal_x < 0) e.goal_x = XOf(hwnd, m.dc, e, e.caret);
        int keep = e.goal_x;
        size_t p = PosAtX(hwnd, m.dc, e, std::clamp(to_line, 0, int(e.lines.size()) - 1), keep);
        if (to_line < 0) p = 0;
        if (to_line >= int(e.lines.size())) p = e.text.size();
        Move(hwnd, e, p, shift);
        e.goal_x = keep;
    };
    // Every other key, even Shift or Ctrl pressed alone, drops the kept column.
    if (key != VK_UP && key != VK_DOWN && key != VK_PRIOR && key != VK_NEXT) e.goal_x = -1;
    switch (key) {
    case VK_LEFT:
        // Left without Shift collapses a selection to its start instead of moving.
        if (has_sel && !shift)
            Move(hwnd, e, SelMin(e), false);
        else
            Move(hwnd, e, ctrl ? WordLeft(e, e.caret) : Left(e, e.caret), shift);
        break;
    case VK_RIGHT:
        // Right without Shift collapses a selection to its end instead of moving.
        if (has_sel && !shift)
            Move(hwnd, e, SelMax(e), false);
        else
            Move(hwnd, e, ctrl ? WordRight(e, e.caret) : Right(e, e.caret), shift);
        break;
    case VK_HOME:
        // Home and End use the laid-out line, so in a wrapped field they reach the visual line's
        // start or end. With Ctrl they use the whole text.
        Move(hwnd, e, ctrl ? 0 : e.lines[line].start, shift);
        break;
    case VK_END:
        Move(hwnd, e, ctrl ? e.text.size() : e.lines[line].end, shift);
        break;
    case VK_UP:
        if (Multi(hwnd)) vertical(line - 1);
        break;
    case VK_DOWN:
        if (Multi(hwnd)) vertical(line + 1);
        break;
    case VK_PRIOR:
        // The view is scrolled a page first, then the caret moves a page. Move then scrolls again
        // only if the caret is still out of view.
        if (Multi(hwnd)) {
            int vis = VisibleLines(hwnd, e);
            ScrollLines(hwnd, e, -vis);
            vertical(std::max(0, line - vis));
        }
        break;
    case VK_NEXT:
        if (Multi(hwnd)) {
            int vis = VisibleLines(hwnd, e);
            ScrollLines(hwnd, e, vis);
            vertical(std::min(int(e.lines.size()) - 1, line + vis));
        }
        break;
    case VK_DELETE:
        // Shift+Delete cuts. In a password field Copy refuses, and the delete is skipped too, so
        // nothing happens.
        if (shift) {
            Copy(hwnd, e);
            if (!e.password) DeleteAt(hwnd, e, true);
        } else {
            DeleteAt(hwnd, e, true);
        }
        break;
    case VK_INSERT:
        // Ctrl+Insert copies and Shift+Insert pastes. Insert alone does nothing.
        if (ctrl)
            Copy(hwnd, e);
        else if (shift)
            Paste(hwnd, e);
        break;
    default:
        break;
    }
}

// A double-byte character arrives either as one message with both bytes (lead in the high byte) or
// as two messages, with the lead kept in e.lead in between. Control codes are handled only when no
// lead is pending.
void Char(HWND hwnd, Edit& e, WPARAM wp) {
    std::string ins;
    if (wp > 0xFF) {  // a whole double-byte character in one message
        ins = {char(HIBYTE(LOWORD(wp))), char(LOBYTE(LOWORD(wp)))};
        e.lead = 0;
    } else if (e.lead) {
        ins = {char(e.lead), char(wp)};
        e.lead = 0;
    } else if (IsLead(static_cast<unsigned char>(wp))) {
        e.lead = static_cast<unsigned char>(wp);
        return;
    } else {
        unsigned char c = static_cast<unsigned char>(wp);
        switch (c) {
        case 0x01:  // Ctrl+A
            // Select-all, copy and the other shortcuts return before the read-only check. Those
            // that change text check it themselves.
            SetSel(hwnd, e, 0, e.text.size());
            return;
        case 0x03:  // Ctrl+C
            Copy(hwnd, e);
            return;
        case 0x16:  // Ctrl+V
            Paste(hwnd, e);
            return;
        case 0x18:  // Ctrl+X
            if (!ReadOnly(hwnd) && !e.password) {
                Copy(hwnd, e);
                ReplaceSelection(hwnd, e, {}, true, false);
            }
            return;
        case 0x1A:  // Ctrl+Z
            Undo(hwnd, e);
            return;
        case '\b':
            DeleteAt(hwnd, e, false);
            return;
        case '\r':
        case '\n':
            if (!Multi(hwnd)) return;
            ins = "\r\n";
            break;
        case '\t':
            if (!Multi(hwnd)) return;
            ins = "\t";
            break;
        default:
            // Other control bytes and DEL are dropped.
            if (c < 0x20 || c == 0x7F) return;
            if ((St(hwnd) & ES_NUMBER) && (c < '0' || c > '9')) return;
            // Case folding touches single bytes only; double-byte characters are never changed.
            if (St(hwnd) & ES_UPPERCASE) c = static_cast<unsigned char>(toupper(c));
            if (St(hwnd) & ES_LOWERCASE) c = static_cast<unsigned char>(tolower(c));
            ins = std::string(1, char(c));
        }
    }
    // Read-only is checked after the lead byte is kept, so a read-only field still consumes both
    // halves of a character.
    if (ReadOnly(hwnd)) return;
    // ES_NUMBER takes no double-byte characters.
    if ((St(hwnd) & ES_NUMBER) && ins.size() == 2) return;
    // Whole-or-nothing: a typed character that does not fit is dropped entirely, never split.
    ReplaceSelection(hwnd, e, ins, true, true);
}

void Paint(HWND hwnd, Edit& e, HDC dc) {
    RECT client = ClientRect(hwnd);
    bool enabled = IsWindowEnabled(hwnd) != 0;
    HGDIOBJ old_font = SelectObject(dc, FontOrSystem(e.font));
    // Read-only and disabled fields ask the parent with WM_CTLCOLORSTATIC, others with
    // WM_CTLCOLOREDIT. The returned brush fills the whole client, margins included.
    HBRUSH br = ParentColor(hwnd, dc, (ReadOnly(hwnd) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(dc, &client, br);
    // Read after ParentColor so it is the colour the parent left in the DC.
    COLORREF text_colour = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    RECT rc = TextRect(hwnd);
    // The clip is kept between SaveDC and RestoreDC, so text never draws over the margins or the
    // scroll bar, which is drawn after the restore.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    int mode = SetBkMode(dc, TRANSPARENT);
    bool show_sel = e.focus || (St(hwnd) & ES_NOHIDESEL);
    size_t s0 = SelMin(e), s1 = SelMax(e);
    int first = Multi(hwnd) ? e.first_line : 0;
    int vis = VisibleLines(hwnd, e);
    int lh = e.line_height;
    int top = rc.top;
    // One line more than fit is drawn, so a partly visible last line shows, cut by the clip.
    for (int i = first; i < int(e.lines.size()) && i <= first + vis; ++i) {
        const Line& ln = e.lines[i];
        int y = top + (i - first) * lh;
        int x0 = rc.left - e.xscroll + LineOffset(hwnd, dc, e, ln);
        // three runs: before, inside and after the selection
        size_t cuts[4] = {ln.start, std::clamp(s0, ln.start, ln.end), std::clamp(s1, ln.start, ln.end), ln.end};
        // Without focus or ES_NOHIDESEL, the whole line is drawn as the first run.
        if (!show_sel) cuts[1] = cuts[2] = ln.end;
        for (int k = 0; k < 3; ++k) {
            if (cuts[k + 1] <= cuts[k]) continue;
            std::string part = Shown(e, cuts[k], cuts[k + 1]);
            // Each run's x is the width of the shown prefix from the line start, so runs join
            // without gaps.
            int x = x0 + TextWidth(dc, Shown(e, ln.start, cuts[k]));
            if (k == 1) {
                int w = TextWidth(dc, part);
                FillSolid(dc, x, y, x + w, y + lh, GetSysColor(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                SetTextColor(dc, text_colour);
            }
            TextOutA(dc, x, y, part.data(), int(part.size()));
        }
        // a selected line break shows as a little block
        if (show_sel && s0 <= ln.end && s1 > ln.end && ln.next > ln.end) {
            int x = x0 + LineWidth(dc, e, ln);
            FillSolid(dc, x, y, x + 4, y + lh, GetSysColor(COLOR_HIGHLIGHT));
        }
    }
    // The caret is a 1-pixel bar in the text colour, drawn only with focus and no selection.
    if (e.focus && s0 == s1) {
        int line = LineOf(e, e.caret);
        if (line >= first && line <= first + vis) {
            int x = rc.left - e.xscroll + XOf(hwnd, dc, e, e.caret);
            // A caret at the end of a line that fills the width is kept inside the clip.
            if (x >= rc.right) x = rc.right - 1;
            int y = top + (line - first) * lh;
            FillSolid(dc, x, y, x + 1, y + lh, text_colour);
        }
    }
    SetBkMode(dc, mode);
    RestoreDC(dc, saved);
    if (HasBar(hwnd)) e.bar.Draw(dc, VScrollBar::Area(client), enabled);
    SelectObject(dc, old_font);
}

// Arrows scroll a line and the troughs a page. A press on the thumb starts a drag under mouse
// capture, with drag_grab keeping the press offset so the thumb does not jump.
void BarPress(HWND hwnd, Edit& e, POINT pt) {
    RECT area = VScrollBar::Area(ClientRect(hwnd));
    switch (e.bar.HitTest(area, pt)) {
    case VScrollBar::Up: ScrollLines(hwnd, e, -1); break;
    case VScrollBar::Down: ScrollLines(hwnd, e, 1); break;
    case VScrollBar::PageUp: ScrollLines(hwnd, e, -VisibleLines(hwnd, e)); break;
    case VScrollBar::PageDown: ScrollLines(hwnd, e, VisibleLines(hwnd, e)); break;
    case VScrollBar::Thumb:
        e.bar.dragging = true;
        e.bar.drag_grab = pt.y - e.bar.ThumbRect(area).top;
        e.bar_tracking = true;
        SetCapture(hwnd);
        break;
    default: break;
    }
}

// Coordinates are signed 16-bit, so points left of or above the client, seen during capture, come
// out negative.
POINT Pt(LPARAM lp) { return POINT{short(LOWORD(lp)), short(HIWORD(lp))}; }

LRESULT Handle(HWND hwnd, Edit& e, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT painted = 0;
    // Erase, paint and print-client are answered first for every edit.
    if (PaintMessage(hwnd, msg, wp, &painted, [&](HDC dc) { Paint(hwnd, e, dc); })) return painted;
    switch (msg) {
    case WM_NCCREATE: {
        // The default handler runs first. A zero from it is still turned into TRUE so creation
        // goes on.
        LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        if (cs && cs->lpszName) e.text = cs->lpszName;
        // ES_PASSWORD is honoured only for single-line fields, with '*' as the mask.
        if (cs && (cs->style & ES_PASSWORD) && !(cs->style & ES_MULTILINE)) e.password = '*';
        return r ? r : TRUE;
    }
    case WM_CREATE:
        Layout(hwnd, e);
        return 0;
    case WM_SIZE:
    // Wrapping, alignment and the scroll bar depend on the style, so a style change lays out
    // again. Only a size change re-scrolls to the caret.
    case WM_STYLECHANGED:
        Layout(hwnd, e);
        if (msg == WM_SIZE) ScrollToCaret(hwnd, e);
        RepaintNow(hwnd);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // With ES_WANTRETURN a multi-line field takes every key except Tab and Escape. lp may be
        // null, which counts as no dialog key.
        if (Multi(hwnd) && (St(hwnd) & ES_WANTRETURN)) {
            // Tab and Esc stay the dialog's: they move the focus and cancel
            auto* m = reinterpret_cast<MSG*>(lp);
            bool dialog_key = m && (m->message == WM_KEYDOWN || m->message == WM_CHAR) &&
                              (m->wParam == VK_TAB || m->wParam == VK_ESCAPE);
            if (!dialog_key) code |= DLGC_WANTALLKEYS;
        }
        return code;
    }
    case WM_SETFONT:
        e.font = reinterpret_cast<HFONT>(wp);
        Layout(hwnd, e);
        // The low word of lp asks for a redraw. The new line height is measured either way.
        if (LOWORD(lp)) RepaintNow(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(e.font);
    case WM_SETTEXT:
        // Resets selection, scrolling, the modified flag, undo and any pending lead. Multi-line
        // fields send no EN_UPDATE or EN_CHANGE for it; single-line fields do.
        e.text = lp ? reinterpret_cast<const char*>(lp) : "";
        e.anchor = e.caret = 0;
        e.first_line = 0;
        e.xscroll = 0;
        e.modified = false;
        e.can_undo = false;
        e.undo_text.clear();
        e.lead = 0;
        Changed(hwnd, e, !Multi(hwnd));
        return TRUE;
    case WM_GETTEXT: {
        // wp is the buffer size including the terminator. The result is the bytes copied: wp 5
        // with "abcdefg" gives "abcd" and 4.
        if (!lp || wp == 0) return 0;
        size_t n = std::min(e.text.size(), size_t(wp) - 1);
        std::copy(e.text.begin(), e.text.begin() + long(n), reinterpret_cast<char*>(lp));
        reinterpret_cast<char*>(lp)[n] = '\0';
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(e.text.size());
    case WM_ENABLE:
        RepaintNow(hwnd);
        return 0;
    case WM_SETFOCUS:
        e.focus = true;
        RepaintNow(hwnd);
        NotifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e.focus = false;
        // A half-typed double-byte character is dropped when focus leaves.
        e.lead = 0;
        RepaintNow(hwnd);
        NotifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        POINT pt = Pt(lp);
        // Focus is taken before anything else, so the selection shows as focused.
        if (GetFocus() != hwnd) SetFocus(hwnd);
        if (HasBar(hwnd) && pt.x >= VScrollBar::Area(ClientRect(hwnd)).left) {
            BarPress(hwnd, e, pt);
            return 0;
        }
        // The press starts selection tracking under capture. Shift extends from the current
        // anchor.
        size_t p = PosFromPoint(hwnd, e, pt);
        e.tracking = true;
        SetCapture(hwnd);
        e.goal_x = -1;
        Move(hwnd, e, p, (wp & MK_SHIFT) != 0);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        size_t p = PosFromPoint(hwnd, e, Pt(lp));
        // WordLeft starts one character after p, so a click on a word's first character stays in
        // that word. Example: "ab  cd", a click at 4 selects 4–6, and a click at 2 or 3 selects
        // 0–4.
        size_t a = WordLeft(e, Right(e, p)), b = WordRight(e, p);
        if (a > p) a = p;
        e.anchor = a;
        // The anchor is set directly, and the extending move keeps it.
        Move(hwnd, e, b, true);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (e.bar_tracking) {
            RECT area = VScrollBar::Area(ClientRect(hwnd));
            // The thumb's new top is turned into a first line by the bar, and the view scrolls by
            // the difference.
            int want = e.bar.PosFromThumbTop(area, Pt(lp).y - e.bar.drag_grab);
            ScrollLines(hwnd, e, want - e.first_line);
        } else if (e.tracking) {
            // Points above or below the text map to lines outside the view, and Move scrolls to
            // the caret. Each mouse move past an edge therefore scrolls.
            Move(hwnd, e, PosFromPoint(hwnd, e, Pt(lp)), true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (e.tracking || e.bar_tracking) {
            e.tracking = e.bar_tracking = e.bar.dragging = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Capture lost to another window ends both drags without a button-up.
        e.tracking = e.bar_tracking = e.bar.dragging = false;
        return 0;
    case WM_VSCROLL:
        switch (LOWORD(wp)) {
        case SB_LINEUP: ScrollLines(hwnd, e, -1); break;
        case SB_LINEDOWN: ScrollLines(hwnd, e, 1); break;
        case SB_PAGEUP: ScrollLines(hwnd, e, -VisibleLines(hwnd, e)); break;
        case SB_PAGEDOWN: ScrollLines(hwnd, e, VisibleLines(hwnd, e)); break;
        case SB_TOP: ScrollLines(hwnd, e, -e.first_line); break;
        // The line count overshoots on purpose; ScrollLines clamps it to the last full page.
        case SB_BOTTOM: ScrollLines(hwnd, e, int(e.lines.size())); break;
        case SB_THUMBTRACK:
        // The thumb position is the 16-bit high word of wp.
        case SB_THUMBPOSITION: ScrollLines(hwnd, e, int(HIWORD(wp)) - e.first_line); break;
        default: break;
        }
        return 0;
    case WM_MOUSEWHEEL:
        // Only the sign of the wheel delta counts: three lines per message.
        ScrollLines(hwnd, e, short(HIWORD(wp)) > 0 ? -3 : 3);
        return 0;
    case WM_KEYDOWN:
        KeyDown(hwnd, e, wp);
        return 0;
    case WM_CHAR:
    case WM_IME_CHAR:
        Char(hwnd, e, wp);
        return 0;
    case WM_COPY:
        Copy(hwnd, e);
        return 0;
    case WM_CUT:
        // Password fields and empty selections cut nothing.
        if (!ReadOnly(hwnd) && !e.password && SelMin(e) != SelMax(e)) {
            Copy(hwnd, e);
            ReplaceSelection(hwnd, e, {}, true, false);
        }
        return 0;
    case WM_PASTE:
        Paste(hwnd, e);
        return 0;
    case WM_CLEAR:
        // Clearing a selection can be undone.
        if (!ReadOnly(hwnd) && SelMin(e) != SelMax(e)) ReplaceSelection(hwnd, e, {}, true, false);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        if (!e.can_undo || ReadOnly(hwnd)) return FALSE;
        Undo(hwnd, e);
        return TRUE;
    case EM_CANUNDO:
        return e.can_undo;
    case EM_EMPTYUNDOBUFFER:
        e.can_undo = false;
        e.undo_text.clear();
        return 0;
    case EM_GETSEL: {
        DWORD a = DWORD(SelMin(e)), b = DWORD(SelMax(e));
        // Full offsets are written through the pointers. The packed result holds 16 bits each and
        // is -1 when either end does not fit.
        if (wp) *reinterpret_cast<DWORD*>(wp) = a;
        if (lp) *reinterpret_cast<DWORD*>(lp) = b;
        if (a > 0xFFFF || b > 0xFFFF) return -1;
        return MAKELONG(a, b);
    }
    case EM_SETSEL: {
        long a = long(int(wp)), b = long(int(lp));
        // -1 removes the selection and keeps the caret. Any other negative start becomes 0, and a
        // negative end means the end of the text. SetSel clamps and corrects the rest but does not
        // scroll.
        if (a == -1) {
            SetSel(hwnd, e, e.caret, e.caret);
            return 0;
        }
        size_t end = b < 0 ? e.text.size() : size_t(b);
        SetSel(hwnd, e, a < 0 ? 0 : size_t(a), end);
        return 0;
    }
    case EM_REPLACESEL: {
        const char* s = lp ? reinterpret_cast<const char*>(lp) : "";
        if (!ReplaceSelection(hwnd, e, s, wp != 0, false) && !*s) return 0;
        // Without wp the change was not saved, and the older undo state no longer matches the
        // text, so it is dropped.
        if (!wp) e.can_undo = false;
        return 0;
    }
    case EM_SCROLLCARET: {
        int first = e.first_line, x = e.xscroll;
        ScrollToCaret(hwnd, e);
        // Repaints only when the view actually moved.
        if (first != e.first_line || x != e.xscroll) RepaintNow(hwnd);
        return TRUE;
    }
    case EM_LIMITTEXT:  // == EM_SETLIMITTEXT
        e.limit = wp ? size_t(wp) : kMaxLimit;
        return 0;
    case EM_GETLIMITTEXT:
        return LRESULT(e.limit);
    case EM_GETLINECOUNT:
        return Multi(hwnd) ? LRESULT(e.lines.size()) : 1;
    case EM_GETFIRSTVISIBLELINE:
        return Multi(hwnd) ? e.first_line : 0;
    case EM_LINESCROLL:
        // Only the vertical count in lp is used. Single-line fields return FALSE.
        ScrollLines(hwnd, e, int(lp));
        return Multi(hwnd);
    case EM_SCROLL: {
        if (!Multi(hwnd)) return 0;
        int before = e.first_line;
        switch (wp) {
        case SB_LINEUP: ScrollLines(hwnd, e, -1); break;
        case SB_LINEDOWN: ScrollLines(hwnd, e, 1); break;
        case SB_PAGEUP: ScrollLines(hwnd, e, -VisibleLines(hwnd, e)); break;
        case SB_PAGEDOWN: ScrollLines(hwnd, e, VisibleLines(hwnd, e)); break;
        default: return 0;
        }
        return Pack(e.first_line - before, TRUE);
    }
    case EM_LINEINDEX: {
        // A negative index means the caret's line. An index past the last line gives -1.
        int line = int(wp) < 0 ? LineOf(e, e.caret) : int(wp);
        if (line >= int(e.lines.size())) return -1;
        return LRESULT(e.lines[line].start);
    }
    case EM_LINEFROMCHAR: {
        // A negative position means the selection's start.
        size_t p = int(wp) < 0 ? SelMin(e) : std::min(size_t(wp), e.text.size());
        return LineOf(e, p);
    }
    case EM_LINELENGTH: {
        size_t p = int(wp) < 0 ? e.caret : std::min(size_t(wp), e.text.size());
        const Line& ln = e.lines[LineOf(e, p)];
        // Bytes of the visible part only, without a hard break.
        return LRESULT(ln.end - ln.start);
    }
    case EM_GETLINE: {
        int line = Multi(hwnd) ? int(wp) : 0;
        if (line < 0 || line >= int(e.lines.size()) || !lp) return 0;
        // The buffer's first WORD holds its size in bytes. The line is copied over it and not
        // terminated.
        WORD room = *reinterpret_cast<WORD*>(lp);
        const Line& ln = e.lines[line];
        size_t n = std::min<size_t>(ln.end - ln.start, room);
        std::copy(e.text.begin() + long(ln.start), e.text.begin() + long(ln.start + n), reinterpret_cast<char*>(lp));
        return LRESULT(n);
    }
    case EM_GETMODIFY:
        return e.modified;
    case EM_SETMODIFY:
        e.modified = wp != 0;
        return 0;
    case EM_SETREADONLY: {
        LONG s = St(hwnd);
        // Only the style bit changes. ReadOnly reads the style every time, so it takes effect at
        // once, and the repaint picks up the other colour message.
        SetWindowLongA(hwnd, GWL_STYLE, wp ? (s | ES_READONLY) : (s & ~LONG(ES_READONLY)));
        RepaintNow(hwnd);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        if (Multi(hwnd)) return 0;
        // 0 shows the text again. Layout runs because shown widths change with the mask.
        e.password = char(wp);
        {
            LONG s = St(hwnd);
            SetWindowLongA(hwnd, GWL_STYLE, wp ? (s | ES_PASSWORD) : (s & ~LONG(ES_PASSWORD)));
        }
        Layout(hwnd, e);
        RepaintNow(hwnd);
        return 0;
    case EM_GETPASSWORDCHAR:
        return static_cast<unsigned char>(e.password);
    case EM_GETRECT:
        if (lp) *reinterpret_cast<RECT*>(lp) = TextRect(hwnd);
        return 0;
    case EM_POSFROMCHAR: {
        size_t p = std::min(size_t(wp), e.text.size());
        MeasureDC m(hwnd, e);
        RECT rc = TextRect(hwnd);
        int line = LineOf(e, p);
        int x = rc.left - e.xscroll + XOf(hwnd, m.dc, e, p);
        // The y is relative to the first visible line, so characters above the view get a negative
        // y before packing into 16 bits.
        int y = rc.top + (line - (Multi(hwnd) ? e.first_line : 0)) * e.line_height;
        return Pack(x, y);
    }
    case EM_CHARFROMPOS: {
        POINT pt = Pt(lp);
        size_t p = PosFromPoint(hwnd, e, pt);
        // Low word is the byte position and high word the line, each cut to 16 bits by Pack.
        return Pack(int(p), LineOf(e, p));
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // All edit messages go to Handle through ControlProc with Edit as the state type.
    return ControlProc<Edit, Handle>(hwnd, msg, wp, lp);
}

}  // namespace ctl
