// "LISTBOX": a single-selection list of texts with a vertical scroll bar.
#include <algorithm>

#include "controls_internal.h"
#include "draw.h"
#include "listmodel.h"
#include "scrollbar.h"
#include "state.h"

namespace ctl {
namespace {

// Per-window state of a list box, kept by ControlProc from WM_NCCREATE to WM_NCDESTROY. top is the
// index of the first visible row. bar only mirrors the count, page and top, so SyncBar must run
// before the bar is drawn or hit-tested.
struct ListBox {
    HFONT font = nullptr;
    ListModel m;
    int top = 0;
    int item_h = 0;  // 0: from the font
    // Unlike m.cur, the caret survives when the selection is cleared to -1, and keyboard movement
    // then starts from it.
    int caret = 0;   // the item with the focus rectangle
    bool focus = false;
    // tracking is set while the left button, pressed over the items, drags the selection.
    // bar_tracking is set while the thumb is dragged. Button up or loss of capture clears both.
    bool tracking = false;
    bool bar_tracking = false;
    VScrollBar bar;
};

LONG St(HWND h) { return Style(h); }

// Uses the height set by LB_SETITEMHEIGHT if there is one. Otherwise it measures a line of the
// current font, or of the system font when none was set, on a screen DC, and puts the old font
// back before the DC is released.
int ItemHeight(HWND hwnd, ListBox& lb) {
    if (lb.item_h > 0) return lb.item_h;
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, FontOrSystem(lb.font));
    int h = LineHeight(dc);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return h;
}

// Counts only whole rows, and at least 1 even when the client is shorter than one item. For
// example, a 100 px client with 16 px items gives 6; the partial seventh row does not count. The
// inner max(1) keeps the division away from zero.
int Visible(HWND hwnd, ListBox& lb) {
    RECT rc = ClientRect(hwnd);
    return std::max(1, int(rc.bottom - rc.top) / std::max(1, ItemHeight(hwnd, lb)));
}

// The bar shows only when the items do not fit (and the style asks for one).
bool BarShown(HWND hwnd, ListBox& lb) {
    if (!(St(hwnd) & WS_VSCROLL)) return false;
    // With LBS_DISABLENOSCROLL the bar stays even when everything fits; it is then drawn inactive,
    // because total does not exceed page. For example, 5 items with 6 visible rows hide the bar
    // unless that style is set.
    return lb.m.Count() > Visible(hwnd, lb) || (St(hwnd) & LBS_DISABLENOSCROLL);
}

RECT ItemsRect(HWND hwnd, ListBox& lb) {
    RECT rc = ClientRect(hwnd);
    // Takes the bar's width off the right only while the bar is shown, so rows and hit tests never
    // reach under it.
    if (BarShown(hwnd, lb)) rc.right = VScrollBar::Area(rc).left;
    return rc;
}

// Every path that changes top ends here, through Redraw or Paint. Out-of-range values from Scroll,
// ShowItem or messages are corrected only at this point. For example, 20 items with 6 visible give
// maxtop 14, so top 17 becomes 14.
void SyncBar(HWND hwnd, ListBox& lb) {
    lb.bar.total = lb.m.Count();
    lb.bar.page = Visible(hwnd, lb);
    int maxtop = std::max(0, lb.m.Count() - lb.bar.page);
    lb.top = std::clamp(lb.top, 0, maxtop);
    lb.bar.pos = lb.top;
}

void Redraw(HWND hwnd, ListBox& lb) {
    SyncBar(hwnd, lb);
    RepaintNow(hwnd);
}

// Scrolls as little as needed to bring item i into view, and leaves clamping to SyncBar. For
// example, top 0 with 6 visible rows and i 9 gives top 4, so rows 4 to 9 show.
void ShowItem(HWND hwnd, ListBox& lb, int i) {
    if (i < 0) return;
    int vis = Visible(hwnd, lb);
    if (i < lb.top) lb.top = i;
    if (i >= lb.top + vis) lb.top = i - vis + 1;
}

// A selection made by the user: shown, and told to the parent when the style asks for it.
void UserSelect(HWND hwnd, ListBox& lb, int i) {
    // Keys and the mouse pass indexes beyond either end; the clamp turns them into the first or
    // last item.
    i = std::clamp(i, 0, lb.m.Count() - 1);
    // On an empty list the selection and caret stay as they are.
    if (lb.m.Count() == 0) return;
    lb.caret = i;
    // Compared before cur is overwritten, so dragging over the already selected item sends no
    // further LBN_SELCHANGE.
    bool changed = lb.m.cur != i;
    lb.m.cur = i;
    ShowItem(hwnd, lb, i);
    Redraw(hwnd, lb);
    if (changed && (St(hwnd) & LBS_NOTIFY)) NotifyParent(hwnd, LBN_SELCHANGE);
}

// Fills the whole client with the parent's WM_CTLCOLORLISTBOX brush, and clamps top before drawing
// the rows left of the bar. The focus rectangle is passed only while the control has focus;
// otherwise -1 is passed. The bar takes the right-hand column of the full client.
void Paint(HWND hwnd, ListBox& lb, HDC dc) {
    RECT client = ClientRect(hwnd);
    HGDIOBJ old = SelectObject(dc, FontOrSystem(lb.font));
    HBRUSH br = ParentColor(hwnd, dc, WM_CTLCOLORLISTBOX);
    FillRect(dc, &client, br);
    SyncBar(hwnd, lb);
    RECT items = ItemsRect(hwnd, lb);
    PaintItems(dc, items, lb.m, lb.top, ItemHeight(hwnd, lb), lb.focus ? lb.caret : -1, IsWindowEnabled(hwnd) != 0);
    if (BarShown(hwnd, lb)) lb.bar.Draw(dc, VScrollBar::Area(client), IsWindowEnabled(hwnd) != 0);
    SelectObject(dc, old);
}

// The scroll is relative and clamped later in Redraw, so a delta past either end is harmless;
// SB_BOTTOM relies on this.
void Scroll(HWND hwnd, ListBox& lb, int delta) {
    lb.top += delta;
    Redraw(hwnd, lb);
}

// The casts through short keep coordinates above or left of the window negative while the mouse is
// captured.
POINT Pt(LPARAM lp) { return POINT{short(LOWORD(lp)), short(HIWORD(lp))}; }

// Maps a y coordinate to a row, then clamps the row into the list. For example, top 3, y 40 and
// height 16 give 3 + 2 = 5. Integer division truncates toward zero, so y -5 would give row top,
// not top-1. The explicit case makes dragging above the items select top-1, which ShowItem then
// scrolls into view.
int ItemAt(HWND hwnd, ListBox& lb, POINT pt) {
    RECT rc = ItemsRect(hwnd, lb);
    int i = lb.top + int(pt.y - rc.top) / std::max(1, ItemHeight(hwnd, lb));
    if (pt.y < rc.top) i = lb.top - 1;
    return std::clamp(i, 0, std::max(0, lb.m.Count() - 1));
}

// Handles LB_GETTEXT. For a valid index it writes size() characters and a terminating zero at lp,
// if lp is non-null, and returns the length without the terminator. A bad index returns LB_ERR.
LRESULT CopyText(const ListBox& lb, WPARAM wp, LPARAM lp) {
    int i = int(wp);
    if (i < 0 || i >= lb.m.Count()) return LB_ERR;
    const std::string& s = lb.m.items[i].text;
    if (lp) {
        std::copy(s.begin(), s.end(), reinterpret_cast<char*>(lp));
        reinterpret_cast<char*>(lp)[s.size()] = '\0';
    }
    return LRESULT(s.size());
}

LRESULT Handle(HWND hwnd, ListBox& lb, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT painted = 0;
    // PaintMessage takes the painting messages first; anything not handled below goes to
    // DefWindowProcA.
    if (PaintMessage(hwnd, msg, wp, &painted, [&](HDC dc) { Paint(hwnd, lb, dc); })) return painted;
    switch (msg) {
    case WM_GETDLGCODE:
        // Asks the dialog manager for arrow keys and characters, so keyboard navigation and
        // type-to-find work inside dialogs.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        lb.font = reinterpret_cast<HFONT>(wp);
        // LOWORD(lp) is the redraw flag. A new font changes the row height when item_h is 0, so
        // the bar and top are synced again.
        if (LOWORD(lp)) Redraw(hwnd, lb);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(lb.font);
    case WM_SIZE:
        // A new size changes Visible, so the page and the largest top are recomputed.
        Redraw(hwnd, lb);
        return 0;
    case WM_ENABLE:
        RepaintNow(hwnd);
        return 0;
    case WM_SETFOCUS:
        lb.focus = true;
        RepaintNow(hwnd);
        if (St(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        lb.focus = false;
        RepaintNow(hwnd);
        if (St(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        POINT pt = Pt(lp);
        // Focus is taken on any click, so keys follow the mouse.
        if (GetFocus() != hwnd) SetFocus(hwnd);
        RECT client = ClientRect(hwnd);
        // Presses in the bar column belong to the bar. SyncBar first gives the hit test the
        // current count and top.
        if (BarShown(hwnd, lb) && pt.x >= VScrollBar::Area(client).left) {
            RECT area = VScrollBar::Area(client);
            SyncBar(hwnd, lb);
            switch (lb.bar.HitTest(area, pt)) {
            case VScrollBar::Up: Scroll(hwnd, lb, -1); break;
            case VScrollBar::Down: Scroll(hwnd, lb, 1); break;
            case VScrollBar::PageUp: Scroll(hwnd, lb, -Visible(hwnd, lb)); break;
            case VScrollBar::PageDown: Scroll(hwnd, lb, Visible(hwnd, lb)); break;
            case VScrollBar::Thumb:
                lb.bar_tracking = true;
                // Remembers where in the thumb the press landed. The pointer then keeps holding
                // that same spot while dragging, and the thumb's top does not jump to the pointer.
                lb.bar.drag_grab = pt.y - lb.bar.ThumbRect(area).top;
                SetCapture(hwnd);
                break;
            default: break;
            }
            return 0;
        }
        // On an empty list a click only takes focus.
        if (lb.m.Count() == 0) return 0;
        lb.tracking = true;
        // Capture lets moves outside the window keep selecting; ItemAt clamps the row and ShowItem
        // scrolls.
        SetCapture(hwnd);
        UserSelect(hwnd, lb, ItemAt(hwnd, lb, pt));
        return 0;
    }
    case WM_MOUSEMOVE:
        if (lb.bar_tracking) {
            RECT area = VScrollBar::Area(ClientRect(hwnd));
            // Converts the thumb's wanted top in pixels into a row; Redraw clamps it.
            lb.top = lb.bar.PosFromThumbTop(area, Pt(lp).y - lb.bar.drag_grab);
            Redraw(hwnd, lb);
        } else if (lb.tracking) {
            UserSelect(hwnd, lb, ItemAt(hwnd, lb, Pt(lp)));
        }
        return 0;
    case WM_LBUTTONUP:
        if (lb.tracking || lb.bar_tracking) {
            // Capture is released only when this control started a drag.
            lb.tracking = lb.bar_tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // When capture moves elsewhere, both drags end, so later moves no longer select or scroll.
        lb.tracking = lb.bar_tracking = false;
        return 0;
    case WM_LBUTTONDBLCLK:
        if (St(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_DBLCLK);
        return 0;
    case WM_MOUSEWHEEL:
        // A positive wheel delta scrolls up. Only the sign counts, so each message moves three
        // rows.
        Scroll(hwnd, lb, short(HIWORD(wp)) > 0 ? -3 : 3);
        return 0;
    case WM_VSCROLL:
        switch (LOWORD(wp)) {
        case SB_LINEUP: Scroll(hwnd, lb, -1); break;
        case SB_LINEDOWN: Scroll(hwnd, lb, 1); break;
        case SB_PAGEUP: Scroll(hwnd, lb, -Visible(hwnd, lb)); break;
        case SB_PAGEDOWN: Scroll(hwnd, lb, Visible(hwnd, lb)); break;
        case SB_TOP: Scroll(hwnd, lb, -lb.top); break;
        // Scrolls by the full count; the clamp in SyncBar lands on the last page.
        case SB_BOTTOM: Scroll(hwnd, lb, lb.m.Count()); break;
        case SB_THUMBTRACK:
        // HIWORD(wp) is taken as an absolute row and clamped on redraw.
        case SB_THUMBPOSITION: lb.top = HIWORD(wp); Redraw(hwnd, lb); break;
        default: break;
        }
        return 0;
    case WM_KEYDOWN: {
        int n = lb.m.Count();
        if (n == 0) return 0;
        // Moves from the selection, or from the caret when nothing is selected.
        int at = lb.m.cur >= 0 ? lb.m.cur : lb.caret;
        switch (wp) {
        case VK_UP: UserSelect(hwnd, lb, at - 1); break;
        // With no selection, Down picks the first item rather than the row after the caret.
        case VK_DOWN: UserSelect(hwnd, lb, lb.m.cur < 0 ? 0 : at + 1); break;
        case VK_HOME: UserSelect(hwnd, lb, 0); break;
        case VK_END: UserSelect(hwnd, lb, n - 1); break;
        // Page keys move one row less than a page, so the row at the old edge stays visible. For
        // example, 6 visible rows from item 10 give 5 for PgUp and 15 for PgDn.
        case VK_PRIOR: UserSelect(hwnd, lb, at - Visible(hwnd, lb) + 1); break;
        case VK_NEXT: UserSelect(hwnd, lb, at + Visible(hwnd, lb) - 1); break;
        default: break;
        }
        return 0;
    }
    case WM_CHAR: {
        unsigned char c = static_cast<unsigned char>(wp);
        // Control characters and double-byte lead bytes do nothing. Otherwise a one-character
        // prefix search starts after the selection and wraps, so pressing the same letter again
        // cycles through the items that start with it.
        if (c < 0x20 || IsLead(c)) return 0;
        char s[2] = {char(c), 0};
        int i = lb.m.Find(lb.m.cur, s, false);
        if (i >= 0) UserSelect(hwnd, lb, i);
        return 0;
    }
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        // Only LB_ADDSTRING follows LBS_SORT. LB_INSERTSTRING puts the text at wp, where -1 means
        // the end.
        bool sorted = msg == LB_ADDSTRING && (St(hwnd) & LBS_SORT);
        int i = lb.m.Insert(msg == LB_ADDSTRING ? -1 : int(wp), reinterpret_cast<const char*>(lp), sorted);
        if (i < 0) return LB_ERR;
        Redraw(hwnd, lb);
        return i;
    }
    case LB_DELETESTRING: {
        int left = lb.m.Remove(int(wp));
        if (left < 0) return LB_ERR;
        // left is the number of items remaining, so the caret is pulled back onto the last one.
        // For example, 3 left and caret 4 give caret 2.
        lb.caret = std::min(lb.caret, std::max(0, left - 1));
        Redraw(hwnd, lb);
        return left;
    }
    case LB_RESETCONTENT:
        lb.m.Clear();
        // Clear also sets the selection to -1.
        lb.top = lb.caret = 0;
        Redraw(hwnd, lb);
        return 0;
    case LB_GETCOUNT:
        return lb.m.Count();
    case LB_GETTEXT:
        return CopyText(lb, wp, lp);
    case LB_GETTEXTLEN:
        if (int(wp) < 0 || int(wp) >= lb.m.Count()) return LB_ERR;
        // The length excludes the terminator.
        return LRESULT(lb.m.items[wp].text.size());
    case LB_SETCURSEL: {
        int i = int(wp);
        // -1 clears the selection and, as the return shows, is answered with LB_ERR. Unlike
        // UserSelect, no LBN_SELCHANGE is sent.
        if (i < -1 || i >= lb.m.Count()) return LB_ERR;
        lb.m.cur = i;
        if (i >= 0) {
            lb.caret = i;
            ShowItem(hwnd, lb, i);
        }
        Redraw(hwnd, lb);
        return i < 0 ? LB_ERR : i;
    }
    case LB_GETCURSEL:
        return lb.m.cur;
    case LB_GETSEL:
        if (int(wp) < 0 || int(wp) >= lb.m.Count()) return LB_ERR;
        // Returns 1 for the selected item and 0 for any other.
        return int(wp) == lb.m.cur;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
        // The search starts after wp and wraps; -1 searches from the top.
        int i = lb.m.Find(int(wp), reinterpret_cast<const char*>(lp), msg == LB_FINDSTRINGEXACT);
        return i < 0 ? LB_ERR : i;
    }
    case LB_SELECTSTRING: {
        int i = lb.m.Find(int(wp), reinterpret_cast<const char*>(lp), false);
        if (i < 0) return LB_ERR;
        // Searches by prefix, selects quietly, and sends no notification.
        lb.m.cur = lb.caret = i;
        ShowItem(hwnd, lb, i);
        Redraw(hwnd, lb);
        return i;
    }
    case LB_GETTOPINDEX:
        return lb.top;
    case LB_SETTOPINDEX:
        // The max(1, …) bound lets 0 be set on an empty list. SyncBar may then lower the value if
        // the last page would not be full.
        if (int(wp) < 0 || int(wp) >= std::max(1, lb.m.Count())) return LB_ERR;
        lb.top = int(wp);
        Redraw(hwnd, lb);
        return 0;
    case LB_GETITEMDATA:
        if (int(wp) < 0 || int(wp) >= lb.m.Count()) return LB_ERR;
        return lb.m.items[wp].data;
    case LB_SETITEMDATA:
        if (int(wp) < 0 || int(wp) >= lb.m.Count()) return LB_ERR;
        lb.m.items[wp].data = lp;
        return 0;
    case LB_GETITEMHEIGHT:
        return ItemHeight(hwnd, lb);
    case LB_SETITEMHEIGHT:
        // Accepts heights from 1 to 255 in LOWORD(lp).
        if (LOWORD(lp) == 0 || LOWORD(lp) > 255) return LB_ERR;
        lb.item_h = LOWORD(lp);
        Redraw(hwnd, lb);
        return 0;
    case LB_GETITEMRECT: {
        int i = int(wp);
        if (i < 0 || i >= lb.m.Count() || !lp) return LB_ERR;
        RECT rc = ItemsRect(hwnd, lb);
        int h = ItemHeight(hwnd, lb);
        *reinterpret_cast<RECT*>(lp) = RECT{rc.left, rc.top + (i - lb.top) * h, rc.right, rc.top + (i - lb.top + 1) * h};
        return 0;
    }
    case LB_ITEMFROMPOINT: {
        POINT pt = Pt(lp);
        RECT rc = ItemsRect(hwnd, lb);
        int i = lb.top + int(pt.y - rc.top) / std::max(1, ItemHeight(hwnd, lb));
        // Unlike ItemAt, a point above or below the rows, or past the last item, is flagged as
        // outside. The index is clamped either way and goes to Pack with the flag.
        bool outside = pt.y < rc.top || pt.y >= rc.bottom || i >= lb.m.Count();
        return Pack(std::clamp(i, 0, std::max(0, lb.m.Count() - 1)), outside ? 1 : 0);
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

// Window procedure registered for "LISTBOX"; ControlProc hands Handle the ListBox of this window.
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return ControlProc<ListBox, Handle>(hwnd, msg, wp, lp);
}

}  // namespace ctl
