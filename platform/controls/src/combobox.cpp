// "COMBOBOX": a selection field (drop-down list) or an edit field (drop-down) with a list that drops
// below it in a pop-up window of the class "ComboLBox".
#include <algorithm>

#include "controls_internal.h"
#include "draw.h"
#include "listmodel.h"
#include "state.h"

namespace ctl {
namespace {

// The child-window id given to the edit through the HMENU argument of CreateWindowExA.
constexpr int kEditId = 1001;

// Per-combo state, kept in Combos() so the edit hook and the dropped list can reach it. m holds
// the items and the real selection (cur). hot is the row highlighted in the open list, and it
// becomes cur only when the list closes with acceptance.
struct Combo {
    HFONT font = nullptr;
    ListModel m;
    HWND edit = nullptr;
    WNDPROC edit_proc = nullptr;
    HWND drop = nullptr;  // the dropped list, while shown
    int hot = -1;         // item under the mouse / keyboard in the dropped list
    // Index of the first item row shown in the dropped list, i.e. its scroll offset.
    int drop_top = 0;
    // Pixel height available to the dropped list. WM_CREATE sets it from the height asked at
    // creation, then shrinks the window itself to one field.
    int list_height = 100;  // height of the dropped list (from the created height)
    // Set while the combo, or its edit, holds focus. Paint uses it to highlight the field of a
    // drop-down-list combo.
    bool focus = false;
    // Chooses the pushed look of the drop button in Paint.
    bool pressed = false;
};

// State of the pop-up list window. combo is the owning combo's handle, taken from the creation
// parameter at WM_NCCREATE and used to look up that combo's Combo.
struct DropList {
    HWND combo = nullptr;
};

// The combo boxes' states, which their drop-down lists and edits look up too.
StateMap<Combo>& Combos() { return OwnStates<Combo>(); }

// The low two style bits pick the combo kind. Only CBS_DROPDOWNLIST has no child edit; the other
// kinds get one in WM_CREATE.
UINT Kind(HWND h) { return UINT(Style(h)) & 3; }
bool IsList(HWND h) { return Kind(h) == CBS_DROPDOWNLIST; }

// Measures one row as the line height of the combo's font (or the system font) on a temporary DC.
// The old font is restored before the DC is released.
int ItemHeight(HWND hwnd, const Combo& c) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, FontOrSystem(c.font));
    int h = LineHeight(dc);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return h;
}

// Adds room for the 3-pixel insets that PlaceEdit and Paint keep on each side. For example, a
// 16-pixel line gives a 24-pixel field.
int FieldHeight(HWND hwnd, const Combo& c) { return ItemHeight(hwnd, c) + 8; }

// A strip of scroll-bar width at the right, inside a 2-pixel margin. The left edge never passes
// rc.left + 2. For example, a 100-wide client with w 16 gives left max(2, 82) = 82 and right 98.
RECT ButtonRect(HWND hwnd) {
    RECT rc = ClientRect(hwnd);
    int w = GetSystemMetrics(SM_CXVSCROLL);
    if (w <= 0) w = 16;
    return RECT{std::max<LONG>(rc.left + 2, rc.right - 2 - w), rc.top + 2, rc.right - 2, rc.bottom - 2};
}

// The whole text is selected after setting it, so typing replaces it.
void SetEditText(Combo& c, const std::string& s) {
    if (c.edit) {
        SetWindowTextA(c.edit, s.c_str());
        SendMessageA(c.edit, EM_SETSEL, 0, -1);
    }
}

// Select an item (or none) and show it in the field.
void Select(HWND hwnd, Combo& c, int i) {
    // No range check and no notification here. Callers pass -1 or a valid index, because items[i]
    // is read for the edit, and callers acting for the user send CBN_SELCHANGE themselves.
    c.m.cur = i;
    if (c.edit) SetEditText(c, i >= 0 ? c.m.items[i].text : std::string());
    RepaintNow(hwnd);
    if (c.drop) RepaintNow(c.drop);
}

// Clamps into the item range. With 5 items, Up from 0 asks for -1 and gets 0, and Down from 4 asks
// for 5 and gets 4. CBN_SELCHANGE is sent only when cur actually changes.
void UserSelect(HWND hwnd, Combo& c, int i) {
    if (c.m.Count() == 0) return;
    i = std::clamp(i, 0, c.m.Count() - 1);
    bool changed = c.m.cur != i;
    c.hot = i;
    Select(hwnd, c, i);
    if (changed) NotifyParent(hwnd, CBN_SELCHANGE);
}

// Rows that fit inside list_height less the 2-pixel border, kept between 1 and the item count. For
// example, list_height 100 and ih 16 give 98/16 = 6 rows, or 3 rows if there are only 3 items.
int DropVisible(const Combo& c, HWND hwnd) {
    int ih = std::max(1, ItemHeight(hwnd, c));
    return std::max(1, std::min(c.m.Count(), (c.list_height - 2) / ih));
}

// Scrolls drop_top just enough to bring hot into view. With vis 6, top 0 and hot 9, top becomes 4.
// A hot of -1 resets top to 0.
void EnsureHotShown(HWND hwnd, Combo& c) {
    int vis = DropVisible(c, hwnd);
    if (c.hot < c.drop_top) c.drop_top = std::max(0, c.hot);
    if (c.hot >= c.drop_top + vis) c.drop_top = c.hot - vis + 1;
}

// c.drop is cleared before the pop-up is destroyed. Any re-entry during destruction, such as the
// capture release, then sees the list as closed and returns early.
void CloseUp(HWND hwnd, Combo& c, bool accept) {
    if (!c.drop) return;
    HWND d = c.drop;
    c.drop = nullptr;
    if (GetCapture() == d) ReleaseCapture();
    DestroyWindow(d);
    // Only an accepted hot row that differs from cur changes the selection. Notifications follow
    // the order SELCHANGE, then SELENDOK or SELENDCANCEL, then CLOSEUP.
    if (accept && c.hot >= 0 && c.hot != c.m.cur) {
        Select(hwnd, c, c.hot);
        NotifyParent(hwnd, CBN_SELCHANGE);
    }
    NotifyParent(hwnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    NotifyParent(hwnd, CBN_CLOSEUP);
    RepaintNow(hwnd);
}

// CBN_DROPDOWN goes out before anything is measured, so the parent can still fill the list. rows
// repeats DropVisible, except an empty list still gets one row.
void DropDown(HWND hwnd, Combo& c) {
    if (c.drop) return;
    NotifyParent(hwnd, CBN_DROPDOWN);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    int ih = ItemHeight(hwnd, c);
    int rows = std::max(1, std::min(std::max(1, c.m.Count()), std::max(1, (c.list_height - 2) / std::max(1, ih))));
    c.hot = c.m.cur;
    c.drop_top = 0;
    EnsureHotShown(hwnd, c);
    // The pop-up sits under the combo's screen rectangle at the same width, rows * ih + 2 high.
    // The combo's handle travels as the creation parameter that DropHandle reads at WM_NCCREATE.
    c.drop = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", "", WS_POPUP | WS_BORDER, wr.left, wr.bottom,
                             wr.right - wr.left, rows * ih + 2, hwnd, nullptr, nullptr, reinterpret_cast<LPVOID>(hwnd));
    if (!c.drop) return;
    // Shown without activation, so focus stays in the combo. Capture then routes every mouse
    // message, including clicks outside, to the list.
    ShowWindow(c.drop, SW_SHOWNA);
    UpdateWindow(c.drop);
    SetCapture(c.drop);
    RepaintNow(hwnd);
}

// Background comes from the parent's colour reply: edit colours when enabled, static colours when
// disabled. Then the sunken frame and the drop button are drawn. Only the list kind draws the
// current item's text itself; the other kinds show it in their edit.
void Paint(HWND hwnd, Combo& c, HDC dc) {
    RECT rc = ClientRect(hwnd);
    bool enabled = IsWindowEnabled(hwnd) != 0;
    HGDIOBJ old = SelectObject(dc, FontOrSystem(c.font));
    HBRUSH br = ParentColor(hwnd, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
    FillRect(dc, &rc, br);
    RECT e = rc;
    DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
    RECT b = ButtonRect(hwnd);
    DrawFrameControl(dc, &b, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (c.pressed ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
    if (IsList(hwnd)) {
        RECT field{rc.left + 3, rc.top + 3, b.left - 1, rc.bottom - 3};
        std::string s = c.m.cur >= 0 ? c.m.items[c.m.cur].text : std::string();
        int mode = SetBkMode(dc, TRANSPARENT);
        // The selection-coloured field marks focus only while the list is closed; while it is
        // open, the highlight lives in the list.
        if (c.focus && !c.drop) {
            FillSolid(dc, field.left, field.top, field.right, field.bottom, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else if (!enabled) {
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        }
        // Centres one text line vertically inside the field.
        int y = field.top + (field.bottom - field.top - LineHeight(dc)) / 2;
        ExtTextOutA(dc, field.left + 2, y, ETO_CLIPPED, &field, s.data(), UINT(s.size()), nullptr);
        if (c.focus && !c.drop) DrawFocusRect(dc, &field);
        SetBkMode(dc, mode);
    }
    SelectObject(dc, old);
}

// F4 or Alt+Up/Down toggles the list. Closing it this way accepts the highlighted row, just as
// Enter does.
void KeyDown(HWND hwnd, Combo& c, WPARAM key) {
    bool alt = GetKeyState(VK_MENU) < 0;
    if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
        if (c.drop)
            CloseUp(hwnd, c, true);
        else
            DropDown(hwnd, c);
        return;
    }
    // While open, keys only move hot. Starting from hot -1, Up gives max(0, -2) = 0 and Down gives
    // 0.
    if (c.drop) {
        int n = c.m.Count();
        if (n == 0) return;
        int at = c.hot;
        switch (key) {
        case VK_UP: at = std::max(0, at - 1); break;
        case VK_DOWN: at = std::min(n - 1, at + 1); break;
        case VK_HOME: at = 0; break;
        case VK_END: at = n - 1; break;
        case VK_RETURN: CloseUp(hwnd, c, true); return;
        case VK_ESCAPE: CloseUp(hwnd, c, false); return;
        default: return;
        }
        // the keys move the highlight; Enter or a click chooses, Esc leaves the choice as it was
        c.hot = at;
        EnsureHotShown(hwnd, c);
        if (c.drop) RepaintNow(c.drop);
        return;
    }
    // While closed, arrows change the selection at once and notify. With no selection, both go to
    // item 0. Home and End act only on the list kind.
    int n = c.m.Count();
    if (n == 0) return;
    int at = c.m.cur;
    switch (key) {
    case VK_UP: UserSelect(hwnd, c, at < 0 ? 0 : at - 1); break;
    case VK_DOWN: UserSelect(hwnd, c, at < 0 ? 0 : at + 1); break;
    case VK_HOME:
        if (IsList(hwnd)) UserSelect(hwnd, c, 0);
        break;
    case VK_END:
        if (IsList(hwnd)) UserSelect(hwnd, c, n - 1);
        break;
    default: break;
    }
}

// Copies item wp with its terminator into the buffer at lp, which must hold size + 1 bytes because
// no length is passed. It returns the length without the terminator; a null lp returns just the
// length.
LRESULT CopyItem(const Combo& c, WPARAM wp, LPARAM lp) {
    int i = int(wp);
    if (i < 0 || i >= c.m.Count()) return CB_ERR;
    const std::string& s = c.m.items[i].text;
    if (lp) {
        std::copy(s.begin(), s.end(), reinterpret_cast<char*>(lp));
        reinterpret_cast<char*>(lp)[s.size()] = '\0';
    }
    return LRESULT(s.size());
}

// While the list is dropped, Enter and Esc belong to it, not to the dialog.
bool DroppedListKey(const Combo& c, LPARAM lp) {
    // For WM_GETDLGCODE, lp is the message under test and may be null.
    auto* m = reinterpret_cast<const MSG*>(lp);
    return c.drop && m && (m->message == WM_KEYDOWN || m->message == WM_CHAR) &&
           (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE);
}

// The child edit of a drop-down combo: the list keys go to the combo.
LRESULT CALLBACK EditHook(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
    HWND combo = GetParent(edit);
    Combo* c = combo ? Combos().Get(combo) : nullptr;
    if (!c || !c->edit_proc) return DefWindowProcA(edit, msg, wp, lp);
    WNDPROC base = c->edit_proc;
    switch (msg) {
    case WM_GETDLGCODE: {
        LRESULT code = CallWindowProcA(base, edit, msg, wp, lp);
        // DLGC_WANTMESSAGE keeps the dialog from treating Enter or Esc as its default or cancel
        // button while the list is open.
        return DroppedListKey(*c, lp) ? (code | DLGC_WANTMESSAGE) : code;
    }
    case WM_KEYDOWN:
        // Arrows and F4 always go to the combo; Enter and Esc go to it only while the list is
        // open.
        if (wp == VK_UP || wp == VK_DOWN || wp == VK_F4 || (c->drop && (wp == VK_RETURN || wp == VK_ESCAPE))) {
            KeyDown(combo, *c, wp);
            return 0;
        }
        break;
    case WM_CHAR:
        // Drops the character half of an Enter or Esc that the combo already used to close the
        // list.
        if (c->drop && (wp == '\r' || wp == 27)) return 0;
        break;
    case WM_SETFOCUS:
        // The flag keeps CBN_SETFOCUS to one per real focus gain. The combo's own WM_SETFOCUS only
        // passes focus on to this edit.
        if (!c->focus) {
            c->focus = true;
            CallWindowProcA(base, edit, msg, wp, lp);
            NotifyParent(combo, CBN_SETFOCUS);
            return 0;
        }
        break;
    case WM_KILLFOCUS:
        // Focus moving to the combo itself is not reported as a loss. Any other loss closes an
        // open list without accepting it and sends CBN_KILLFOCUS.
        if (reinterpret_cast<HWND>(wp) != combo) {
            c->focus = false;
            if (c->drop) CloseUp(combo, *c, false);
            LRESULT r = CallWindowProcA(base, edit, msg, wp, lp);
            NotifyParent(combo, CBN_KILLFOCUS);
            return r;
        }
        break;
    default:
        break;
    }
    return CallWindowProcA(base, edit, msg, wp, lp);
}

// Fills the field inside the 3-pixel inset, ending 1 pixel before the button, and never smaller
// than 1 by 1.
void PlaceEdit(HWND hwnd, Combo& c) {
    if (!c.edit) return;
    RECT rc = ClientRect(hwnd);
    RECT b = ButtonRect(hwnd);
    MoveWindow(c.edit, rc.left + 3, rc.top + 3, std::max<int>(1, b.left - rc.left - 4), std::max<int>(1, rc.bottom - rc.top - 6), TRUE);
}

LRESULT Handle(HWND hwnd, Combo& c, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT painted = 0;
    // Paint messages are served first through PaintMessage, with Paint as the drawing callback.
    if (PaintMessage(hwnd, msg, wp, &painted, [&](HDC dc) { Paint(hwnd, c, dc); })) return painted;
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        int asked = cs ? cs->cy : 0;
        int field = FieldHeight(hwnd, c);
        // The list gets the asked height minus the field, but at least 4 rows plus the border. For
        // example, asked 150, field 24 and ih 16 give max(126, 66) = 126; a null cs gives 66.
        c.list_height = std::max(asked - field, ItemHeight(hwnd, c) * 4 + 2);
        if (!IsList(hwnd)) {
            DWORD es = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ((Style(hwnd) & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
            c.edit = CreateWindowExA(0, "EDIT", "", es, 0, 0, 10, 10, hwnd, reinterpret_cast<HMENU>(intptr_t(kEditId)),
                                     nullptr, nullptr);
            if (c.edit) {
                // Saves the edit's own procedure before replacing it. EditHook chains every
                // message it does not consume back to this saved procedure.
                c.edit_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(c.edit, GWLP_WNDPROC));
                SetWindowLongPtrA(c.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditHook));
            }
        }
        // the combo itself is one field high; the rest of the asked height is for the list
        SetWindowPos(hwnd, nullptr, 0, 0, cs ? cs->cx : 100, field, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        PlaceEdit(hwnd, c);
        return 0;
    }
    case WM_DESTROY:
        // The pop-up is destroyed along with the combo. No close notifications are sent here,
        // unlike in CloseUp.
        if (c.drop) {
            HWND d = c.drop;
            c.drop = nullptr;
            DestroyWindow(d);
        }
        return 0;
    case WM_SIZE:
        PlaceEdit(hwnd, c);
        RepaintNow(hwnd);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (DroppedListKey(c, lp) ? DLGC_WANTMESSAGE : 0);
    case WM_SETFONT:
        // Passes the font on to the edit and refits the window height to the new field height,
        // keeping its width. LOWORD(lp) is the redraw flag.
        c.font = reinterpret_cast<HFONT>(wp);
        if (c.edit) SendMessageA(c.edit, WM_SETFONT, wp, lp);
        {
            RECT wr;
            GetWindowRect(hwnd, &wr);
            SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, FieldHeight(hwnd, c), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (LOWORD(lp)) RepaintNow(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(c.font);
    case WM_SETTEXT: {
        const char* s = lp ? reinterpret_cast<const char*>(lp) : "";
        // Looks for an exact match from the start. The list kind accepts only text that matches an
        // item and otherwise returns CB_ERR with nothing changed. The edit kind takes any text and
        // sets cur to the match or -1.
        int i = c.m.Find(-1, s, true);
        if (IsList(hwnd)) {
            if (i < 0) return CB_ERR;
            Select(hwnd, c, i);
            return TRUE;
        }
        c.m.cur = i;
        SetEditText(c, s);
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        std::string s;
        // The text comes from the edit when there is one, otherwise from the current item.
        if (c.edit)
            s = WindowText(c.edit);
        else if (c.m.cur >= 0)
            s = c.m.items[c.m.cur].text;
        if (msg == WM_GETTEXTLENGTH) return LRESULT(s.size());
        if (!lp || wp == 0) return 0;
        // At most wp - 1 bytes are copied, plus the terminator. For example, wp 4 with "Apple"
        // gives "App" and returns 3.
        size_t n = std::min(s.size(), size_t(wp) - 1);
        std::copy(s.begin(), s.begin() + long(n), reinterpret_cast<char*>(lp));
        reinterpret_cast<char*>(lp)[n] = '\0';
        return LRESULT(n);
    }
    case WM_COMMAND:
        // Edit notifications become the combo's own notifications to its parent. WM_COMMAND from
        // any other source goes to DefWindowProcA.
        if (c.edit && reinterpret_cast<HWND>(lp) == c.edit) {
            if (HIWORD(wp) == EN_CHANGE) NotifyParent(hwnd, CBN_EDITCHANGE);
            if (HIWORD(wp) == EN_UPDATE) NotifyParent(hwnd, CBN_EDITUPDATE);
            return 0;
        }
        break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
        // Colour requests, including the child edit's, go to the combo's parent so it colours
        // every part alike.
        if (HWND parent = GetParent(hwnd)) return SendMessageA(parent, msg, wp, lp);
        break;
    case WM_ENABLE:
        if (c.edit) EnableWindow(c.edit, BOOL(wp));
        RepaintNow(hwnd);
        return 0;
    case WM_SETFOCUS:
        // With an edit, focus is handed to it. EditHook then sets focus and sends CBN_SETFOCUS.
        if (c.edit) {
            SetFocus(c.edit);
            SendMessageA(c.edit, EM_SETSEL, 0, -1);
            return 0;
        }
        c.focus = true;
        RepaintNow(hwnd);
        NotifyParent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // With an edit, losing focus is handled by EditHook instead.
        if (c.edit) return 0;
        c.focus = false;
        if (c.drop) CloseUp(hwnd, c, false);
        RepaintNow(hwnd);
        NotifyParent(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        // Coordinates are sign-extended, so positions left of or above the client stay negative.
        POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
        RECT b = ButtonRect(hwnd);
        bool on_button = pt.x >= b.left;
        if (!c.edit && GetFocus() != hwnd) SetFocus(hwnd);
        if (c.edit && GetFocus() != c.edit) SetFocus(c.edit);
        // The list kind opens on a click anywhere; the edit kinds open only on the button strip,
        // judged by x alone.
        if (IsList(hwnd) || on_button) {
            if (c.drop)
                CloseUp(hwnd, c, false);
            else
                DropDown(hwnd, c);
        }
        return 0;
    }
    case WM_KEYDOWN:
        KeyDown(hwnd, c, wp);
        return 0;
    case WM_CHAR: {
        // Characters sent to the combo are typed into its edit.
        if (c.edit) return SendMessageA(c.edit, msg, wp, lp);
        unsigned char ch = static_cast<unsigned char>(wp);
        if (c.drop && (ch == '\r' || ch == 27)) return 0;
        // Control characters and double-byte lead bytes are ignored. Any other byte is a
        // one-character prefix search counted from the current selection.
        if (ch < 0x20 || IsLead(ch)) return 0;
        char s[2] = {char(ch), 0};
        int i = c.m.Find(c.m.cur, s, false);
        if (i >= 0) UserSelect(hwnd, c, i);
        return 0;
    }
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        // Only CB_ADDSTRING honours CBS_SORT. CB_INSERTSTRING places the item at index wp.
        bool sorted = msg == CB_ADDSTRING && (Style(hwnd) & CBS_SORT);
        int i = c.m.Insert(msg == CB_ADDSTRING ? -1 : int(wp), reinterpret_cast<const char*>(lp), sorted);
        if (c.drop) RepaintNow(c.drop);
        return i < 0 ? CB_ERR : i;
    }
    case CB_DELETESTRING: {
        // Remove returns the number of items left, or a negative value for a bad index.
        int left = c.m.Remove(int(wp));
        if (left < 0) return CB_ERR;
        RepaintNow(hwnd);
        return left;
    }
    case CB_RESETCONTENT:
        c.m.Clear();
        if (c.edit) SetWindowTextA(c.edit, "");
        RepaintNow(hwnd);
        return CB_OKAY;
    case CB_GETCOUNT:
        return c.m.Count();
    case CB_GETCURSEL:
        return c.m.cur;
    case CB_SETCURSEL: {
        int i = int(wp);
        // An out-of-range index clears the selection. So does -1, which also returns CB_ERR.
        if (i < -1 || i >= c.m.Count()) {
            Select(hwnd, c, -1);
            return CB_ERR;
        }
        Select(hwnd, c, i);
        return i < 0 ? CB_ERR : i;
    }
    case CB_GETLBTEXT:
        return CopyItem(c, wp, lp);
    case CB_GETLBTEXTLEN:
        if (int(wp) < 0 || int(wp) >= c.m.Count()) return CB_ERR;
        return LRESULT(c.m.items[wp].text.size());
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT: {
        int i = c.m.Find(int(wp), reinterpret_cast<const char*>(lp), msg == CB_FINDSTRINGEXACT);
        return i < 0 ? CB_ERR : i;
    }
    case CB_SELECTSTRING: {
        // A prefix search counted from wp. The match is selected without CBN_SELCHANGE.
        int i = c.m.Find(int(wp), reinterpret_cast<const char*>(lp), false);
        if (i < 0) return CB_ERR;
        Select(hwnd, c, i);
        return i;
    }
    case CB_GETITEMDATA:
        if (int(wp) < 0 || int(wp) >= c.m.Count()) return CB_ERR;
        return c.m.items[wp].data;
    case CB_SETITEMDATA:
        if (int(wp) < 0 || int(wp) >= c.m.Count()) return CB_ERR;
        c.m.items[wp].data = lp;
        return CB_OKAY;
    case CB_SHOWDROPDOWN:
        // Opening a list that is already open, or closing a closed one, does nothing.
        if (wp)
            DropDown(hwnd, c);
        else
            CloseUp(hwnd, c, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return c.drop != nullptr;
    case CB_LIMITTEXT:
        if (c.edit) SendMessageA(c.edit, EM_LIMITTEXT, wp, 0);
        return c.edit ? TRUE : CB_ERR;
    case CB_GETEDITSEL:
        return c.edit ? SendMessageA(c.edit, EM_GETSEL, wp, lp) : CB_ERR;
    case CB_SETEDITSEL:
        if (!c.edit) return CB_ERR;
        // The low and high words are sign-extended, so -1 reaches EM_SETSEL as -1.
        SendMessageA(c.edit, EM_SETSEL, WPARAM(short(LOWORD(lp))), LPARAM(short(HIWORD(lp))));
        return TRUE;
    case CB_GETITEMHEIGHT:
        return ItemHeight(hwnd, c);
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT ComboHandle(HWND hwnd, Combo& c, UINT msg, WPARAM wp, LPARAM lp) { return Handle(hwnd, c, msg, wp, lp); }

// ---- the dropped list ----

LRESULT DropHandle(HWND hwnd, DropList& d, UINT msg, WPARAM wp, LPARAM lp) {
    // The combo's handle, passed by DropDown as lpCreateParams.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        d.combo = cs ? reinterpret_cast<HWND>(cs->lpCreateParams) : nullptr;
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    Combo* c = d.combo ? Combos().Get(d.combo) : nullptr;
    if (!c) return DefWindowProcA(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_ERASEBKGND:
        // Background erasing is skipped because WM_PAINT fills the whole client area itself.
        return 1;
    case WM_MOUSEACTIVATE:
        // A click never activates the pop-up, so the combo's window keeps focus.
        return MA_NOACTIVATE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc) {
            RECT rc = ClientRect(hwnd);
            HGDIOBJ old = SelectObject(dc, FontOrSystem(c->font));
            HBRUSH br = ParentColor(d.combo, dc, WM_CTLCOLORLISTBOX);
            FillRect(dc, &rc, br);
            // A copy of the model with cur set to hot, so PaintItems highlights the hot row and
            // leaves the real selection alone.
            ListModel shown = c->m;
            shown.cur = c->hot;
            PaintItems(dc, rc, shown, c->drop_top, ItemHeight(d.combo, *c), -1, true);
            SelectObject(dc, old);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        RECT rc = ClientRect(hwnd);
        POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
        bool inside = pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
        if (inside) {
            // Row from y. For example, drop_top 4, ih 16 and y 40 give 4 + 2 = 6. Rows past the
            // last item change nothing and accept nothing.
            int i = c->drop_top + int(pt.y) / std::max(1, ItemHeight(d.combo, *c));
            if (i < c->m.Count() && i != c->hot) {
                c->hot = i;
                RepaintNow(hwnd);
            }
            // A release over an item accepts it and closes the list.
            if (msg == WM_LBUTTONUP && i < c->m.Count()) CloseUp(d.combo, *c, true);
        } else if (msg == WM_LBUTTONDOWN) {
            // Because the list holds capture, a press anywhere outside it arrives here with
            // coordinates outside the client area.
            CloseUp(d.combo, *c, false);  // a press outside the list closes it
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Losing capture leaves the list open.
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return ControlProc<Combo, ComboHandle>(hwnd, msg, wp, lp);
}

LRESULT CALLBACK ComboListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return ControlProc<DropList, DropHandle>(hwnd, msg, wp, lp);
}

}  // namespace ctl
