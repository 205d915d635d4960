// "BUTTON": push and default push buttons, automatic radio buttons and check boxes, group boxes,
// owner-drawn buttons.
#include <algorithm>

#include "controls_internal.h"
#include "draw.h"
#include "state.h"

namespace ctl {
namespace {

// Holds the per-window state that Handle reads and updates. check holds 0, 1 or 2 as BST_ values.
struct Button {
    HFONT font = nullptr;
    int check = BST_UNCHECKED;
    bool pushed = false;   // shown pressed
    bool tracking = false; // mouse captured after a press
    bool space = false;    // pressed by the space bar
    bool focus = false;
};

UINT Type(HWND hwnd) { return UINT(Style(hwnd)) & BS_TYPEMASK; }

bool IsCheckKind(UINT t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsRadioKind(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// Uncheck the other radio buttons of the group that holds hwnd: the siblings from the nearest
// WS_GROUP control at or before it up to the next WS_GROUP control.
void UncheckGroupMates(HWND hwnd) {
    HWND first = hwnd;
    while (!(Style(first) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev) break;
        first = prev;
    }
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w != first && (Style(w) & WS_GROUP)) break;
        if (w == hwnd) continue;
        if (SendMessageA(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessageA(w, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Only the auto types change their check state. Plain check boxes, radio buttons and push buttons
// just notify, leaving the parent to use BM_SETCHECK. BN_CLICKED is sent in every case.
void Click(HWND hwnd, Button& b) {
    UINT t = Type(hwnd);
    if (t == BS_AUTOCHECKBOX) {
        b.check = b.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        RepaintNow(hwnd);
    } else if (t == BS_AUTO3STATE) {
        // Cycles unchecked, checked, indeterminate, then back to unchecked.
        b.check = (b.check + 1) % 3;
        RepaintNow(hwnd);
    } else if (t == BS_AUTORADIOBUTTON) {
        if (b.check != BST_CHECKED) {
            b.check = BST_CHECKED;
            RepaintNow(hwnd);
        }
        UncheckGroupMates(hwnd);
    }
    NotifyParent(hwnd, BN_CLICKED);
}

void SetPushed(HWND hwnd, Button& b, bool on) {
    if (b.pushed == on) return;
    b.pushed = on;
    RepaintNow(hwnd);
}

void PaintPush(HWND hwnd, Button& b, HDC dc, RECT rc, bool enabled) {
    HBRUSH outside = ParentColor(hwnd, dc, WM_CTLCOLORBTN);
    FillRect(dc, &rc, outside);
    bool is_default = Type(hwnd) == BS_DEFPUSHBUTTON;
    RECT r = rc;
    // The one-pixel black frame marks the default button. The face is inset inside it.
    if (is_default) {  // the default button's extra black frame
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&r, -1, -1);
    }
    FillRect(dc, &r, SysBrush(COLOR_3DFACE));
    if (b.pushed) {
        FrameRect(dc, &r, SysBrush(COLOR_3DSHADOW));
    } else {
        RECT e = r;
        DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
    }
    RECT text = r;
    InflateRect(&text, -3, -2);
    // A pressed face is drawn flat, with its label shifted one pixel down and right.
    if (b.pushed) OffsetRect(&text, 1, 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    UINT fmt = DT_CENTER;
    if (Style(hwnd) & BS_MULTILINE) {
        RECT calc = text;
        int h = DrawLabel(dc, WindowText(hwnd), &calc, fmt | DT_WORDBREAK | DT_CALCRECT);
        // Word-wrapped text cannot use DT_VCENTER, so it is centred by hand. An area 30 pixels
        // high with 16-pixel text moves down by 7.
        text.top += std::max(0, int(text.bottom - text.top - h) / 2);
        fmt |= DT_WORDBREAK;
    } else {
        fmt |= DT_SINGLELINE | DT_VCENTER;
    }
    DrawLabel(dc, WindowText(hwnd), &text, fmt, !enabled);
    if (b.focus) {
        RECT f = r;
        InflateRect(&f, -3, -3);
        DrawFocusRect(dc, &f);
    }
}

void PaintCheckOrRadio(HWND hwnd, Button& b, HDC dc, RECT rc, bool enabled, bool radio) {
    HBRUSH br = ParentColor(hwnd, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &rc, br);
    const int box = 13;
    LONG style = Style(hwnd);
    bool left_text = (style & BS_LEFTTEXT) != 0;
    // The 13-pixel mark is vertically centred. BS_LEFTTEXT puts it at the right edge, and the
    // label keeps a 4-pixel gap from it.
    int top = rc.top + (rc.bottom - rc.top - box) / 2;
    RECT mark{left_text ? rc.right - box : rc.left, top, 0, 0};
    mark.right = mark.left + box;
    mark.bottom = mark.top + box;
    UINT state = radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (b.check != BST_UNCHECKED) state |= DFCS_CHECKED;
    if (b.pushed) state |= DFCS_PUSHED;
    // The indeterminate state is drawn as a greyed, checked mark.
    if (!enabled || b.check == BST_INDETERMINATE) state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &mark, DFC_BUTTON, state);
    RECT text = rc;
    if (left_text)
        text.right = mark.left - 4;
    else
        text.left = mark.right + 4;
    UINT fmt = (style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    std::string s = WindowText(hwnd);
    RECT calc = text;
    DrawLabel(dc, s, &calc, fmt | DT_CALCRECT);
    if (fmt & DT_WORDBREAK) {
        int h = calc.bottom - calc.top;
        OffsetRect(&text, 0, std::max(0, int(text.bottom - text.top - h) / 2));
    }
    int mode = SetBkMode(dc, TRANSPARENT);
    DrawLabel(dc, s, &text, fmt, !enabled);
    SetBkMode(dc, mode);
    if (b.focus && !s.empty()) {
        int h = calc.bottom - calc.top;
        int w = calc.right - calc.left;
        int y = (fmt & DT_WORDBREAK) ? text.top : text.top + (text.bottom - text.top - h) / 2;
        // The focus rectangle hugs the measured text but is clipped to the client area.
        RECT f{text.left - 1, y - 1, std::min<int>(text.left + w + 1, rc.right), std::min<int>(y + h + 1, rc.bottom)};
        DrawFocusRect(dc, &f);
    }
}

void PaintGroup(HWND hwnd, HDC dc, RECT rc, bool enabled) {
    HBRUSH br = ParentColor(hwnd, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &rc, br);
    std::string s = WindowText(hwnd);
    int lh = LineHeight(dc);
    RECT frame = rc;
    // The frame starts half a line down, so the label line straddles its top edge.
    frame.top += lh / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!s.empty()) {
        RECT calc{0, 0, 0, 0};
        DrawLabel(dc, s, &calc, DT_SINGLELINE | DT_CALCRECT);
        RECT text{rc.left + 8, rc.top, std::min<LONG>(rc.left + 8 + calc.right + 4, rc.right - 4), rc.top + lh};
        // Painting the label background with the parent's brush cuts the frame line behind the
        // text. The cut is the text width plus 4, kept 4 pixels short of the right edge.
        FillRect(dc, &text, br);
        text.left += 2;
        int mode = SetBkMode(dc, TRANSPARENT);
        DrawLabel(dc, s, &text, DT_SINGLELINE, !enabled);
        SetBkMode(dc, mode);
    }
}

void PaintOwnerDraw(HWND hwnd, Button& b, HDC dc, RECT rc, bool enabled) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = UINT(GetDlgCtrlID(hwnd));
    dis.itemAction = ODA_DRAWENTIRE;
    // The parent does all drawing. dis lives on the stack and is valid only during this
    // synchronous SendMessageA.
    dis.itemState = (b.pushed ? ODS_SELECTED : 0) | (b.focus ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = rc;
    if (HWND parent = GetParent(hwnd)) SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void Paint(HWND hwnd, Button& b, HDC dc) {
    RECT rc = ClientRect(hwnd);
    HGDIOBJ old = SelectObject(dc, FontOrSystem(b.font));
    bool enabled = IsWindowEnabled(hwnd) != 0;
    UINT t = Type(hwnd);
    if (t == BS_GROUPBOX)
        PaintGroup(hwnd, dc, rc, enabled);
    else if (t == BS_OWNERDRAW)
        PaintOwnerDraw(hwnd, b, dc, rc, enabled);
    else if (IsCheckKind(t))
        PaintCheckOrRadio(hwnd, b, dc, rc, enabled, false);
    else if (IsRadioKind(t))
        PaintCheckOrRadio(hwnd, b, dc, rc, enabled, true);
    else
        PaintPush(hwnd, b, dc, rc, enabled);
    SelectObject(dc, old);
}

bool Inside(HWND hwnd, LPARAM lp) {
    RECT rc = ClientRect(hwnd);
    // Coordinates are taken as signed shorts, so a captured mouse left of or above the control
    // gives negative values and counts as outside.
    int x = short(LOWORD(lp)), y = short(HIWORD(lp));
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

LRESULT Handle(HWND hwnd, Button& b, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT painted = 0;
    if (PaintMessage(hwnd, msg, wp, &painted, [&](HDC dc) { Paint(hwnd, b, dc); })) return painted;
    UINT t = Type(hwnd);
    switch (msg) {
    case WM_GETDLGCODE:
        // These codes let dialog navigation and UncheckGroupMates tell the button kinds apart.
        if (t == BS_GROUPBOX) return DLGC_STATIC;
        if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (t == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadioKind(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    case WM_NCHITTEST:
        // Group boxes are transparent to hit testing, so clicks pass to whatever lies beneath
        // them.
        if (t == BS_GROUPBOX) return HTTRANSPARENT;
        break;
    case WM_SETFONT:
        b.font = reinterpret_cast<HFONT>(wp);
        if (LOWORD(lp)) RepaintNow(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(b.font);
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
        RepaintNow(hwnd);
        return r;
    }
    case WM_ENABLE:
        // Disabling drops any press, mouse capture or space-bar press, so nothing is still held
        // when the button is enabled again.
        if (!wp) {
            b.pushed = false;
            if (b.tracking) ReleaseCapture();
            b.tracking = b.space = false;
        }
        RepaintNow(hwnd);
        return 0;
    case WM_SETFOCUS:
        b.focus = true;
        RepaintNow(hwnd);
        if (Style(hwnd) & BS_NOTIFY) NotifyParent(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        b.focus = false;
        if (Style(hwnd) & BS_NOTIFY) NotifyParent(hwnd, BN_KILLFOCUS);
        // Losing focus during a space-bar press cancels it without a click.
        if (b.space) b.space = false, b.pushed = false;
        RepaintNow(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (t == BS_GROUPBOX) return 0;
        // Capture keeps mouse moves and the release coming even outside the control, so the press
        // can be shown and undone by position.
        SetCapture(hwnd);
        b.tracking = true;
        if (GetFocus() != hwnd) SetFocus(hwnd);
        SetPushed(hwnd, b, true);
        return 0;
    case WM_MOUSEMOVE:
        if (b.tracking) SetPushed(hwnd, b, Inside(hwnd, lp));
        return 0;
    case WM_LBUTTONUP:
        if (!b.tracking) return 0;
        // tracking is cleared before ReleaseCapture. That way, the WM_CAPTURECHANGED it triggers
        // does nothing more.
        b.tracking = false;
        {
            // A click needs the release inside the control while it is still shown pressed.
            bool hit = b.pushed && Inside(hwnd, lp);
            b.pushed = false;
            ReleaseCapture();
            RepaintNow(hwnd);
            if (hit) Click(hwnd, b);
        }
        return 0;
    case WM_CAPTURECHANGED:
        if (b.tracking) {
            b.tracking = false;
            SetPushed(hwnd, b, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_SPACE && t != BS_GROUPBOX) {
            // Bit 30 of lp is set for auto-repeat, so holding the space bar presses the button
            // only once.
            if (!b.space && !(lp & 0x40000000)) {
                b.space = true;
                SetPushed(hwnd, b, true);
            }
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wp == VK_SPACE && b.space) {
            b.space = false;
            b.pushed = false;
            RepaintNow(hwnd);
            Click(hwnd, b);
            return 0;
        }
        break;
    case WM_CHAR:
        // The space key is fully handled through WM_KEYDOWN and WM_KEYUP, so its character is
        // consumed here.
        if (wp == ' ') return 0;
        break;
    case BM_GETCHECK:
        return (IsCheckKind(t) || IsRadioKind(t)) ? b.check : 0;
    case BM_SETCHECK: {
        // wp is masked to 0 to 3, and 3 is treated as 2. Types that are not 3-state take
        // indeterminate as checked.
        int c = int(wp) & 3;
        if (c > 2) c = 2;
        if (!IsCheckKind(t) && !IsRadioKind(t)) return 0;
        if (c == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) c = BST_CHECKED;
        if (c != b.check) {
            b.check = c;
            RepaintNow(hwnd);
        }
        return 0;
    }
    case BM_GETSTATE:
        return b.check | (b.pushed ? BST_PUSHED : 0) | (b.focus ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPushed(hwnd, b, wp != 0);
        return 0;
    case BM_CLICK:
        if (!IsWindowEnabled(hwnd)) return 0;
        Click(hwnd, b);
        return 0;
    case BM_SETSTYLE: {
        LONG style = Style(hwnd);
        // Replaces only the low 16 style bits and keeps the window style bits above them.
        LONG ns = (style & ~LONG(0xFFFF)) | LONG(wp & 0xFFFF);
        if (ns != style) SetWindowLongA(hwnd, GWL_STYLE, ns);
        if (lp) RepaintNow(hwnd);
        return 0;
    }
    case BM_GETIMAGE:
    // Images are not supported, and both messages return 0.
    case BM_SETIMAGE:
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

// Hands every message to ControlProc, with Button as the state type and Handle as the handler.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return ControlProc<Button, Handle>(hwnd, msg, wp, lp);
}

}  // namespace ctl
