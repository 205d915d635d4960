// "STATIC": text (left, centred, right, left without wrapping, simple), icons, bitmaps, rectangles,
// frames and etched lines.
#include <algorithm>
#include <cstdlib>

#include "controls_internal.h"
#include "draw.h"
#include "state.h"

namespace ctl {
namespace {

// The font comes from WM_SETFONT; icon and bitmap come from creation or the STM messages. These
// handles are only stored; nothing here destroys them.
struct Static {
    HFONT font = nullptr;
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
};

// The type bits are exclusive values, not flags, so they are compared with == rather than tested
// bit by bit.
UINT Kind(HWND hwnd) { return UINT(Style(hwnd)) & SS_TYPEMASK; }

// An icon static takes the size of its icon (unless it centres the image in a fixed size).
void FitToIcon(HWND hwnd, HICON icon) {
    int cx = 0, cy = 0;
    // SS_CENTERIMAGE keeps the window's size. A failed size query leaves the size unchanged too.
    if (!icon || (Style(hwnd) & SS_CENTERIMAGE) || !gdi::IconSize(icon, &cx, &cy)) return;
    SetWindowPos(hwnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns the previous icon. It serves STM_SETICON, icon and cursor STM_SETIMAGE, and WM_CREATE.
HICON SetIcon(HWND hwnd, Static& s, HICON icon) {
    HICON old = s.icon;
    s.icon = icon;
    FitToIcon(hwnd, icon);
    RepaintNow(hwnd);
    return old;
}

// Fills the background first, then draws the image at the top-left, or centred when SS_CENTERIMAGE
// is set. For example, a 64 px wide client with a 32 px icon gives x 16; an image larger than the
// client gets a negative offset.
void PaintImage(HWND hwnd, Static& s, HDC dc, RECT rc, HBRUSH br) {
    FillRect(dc, &rc, br);
    bool centre = (Style(hwnd) & SS_CENTERIMAGE) != 0;
    if (Kind(hwnd) == SS_ICON && s.icon) {
        int cx = 0, cy = 0;
        gdi::IconSize(s.icon, &cx, &cy);
        int x = centre ? (rc.right - cx) / 2 : 0, y = centre ? (rc.bottom - cy) / 2 : 0;
        DrawIconEx(dc, x, y, s.icon, cx, cy, 0, nullptr, DI_NORMAL);
    } else if (Kind(hwnd) == SS_BITMAP && s.bitmap) {
        int cx = 0, cy = 0;
        gdi::BitmapSize(s.bitmap, &cx, &cy);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, s.bitmap);
        int x = centre ? (rc.right - cx) / 2 : 0, y = centre ? (rc.bottom - cy) / 2 : 0;
        BitBlt(dc, x, y, cx, cy, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
}

// Rectangle, frame and etched types use system colours and return without a font or the parent's
// brush. Owner-draw hands the whole client to the parent through WM_DRAWITEM. Text and image types
// use the parent's WM_CTLCOLORSTATIC brush.
void Paint(HWND hwnd, Static& s, HDC dc) {
    RECT rc = ClientRect(hwnd);
    UINT kind = Kind(hwnd);
    LONG style = Style(hwnd);
    switch (kind) {
    case SS_BLACKRECT: FillRect(dc, &rc, SysBrush(COLOR_3DDKSHADOW)); return;
    case SS_GRAYRECT: FillRect(dc, &rc, SysBrush(COLOR_3DSHADOW)); return;
    case SS_WHITERECT: FillRect(dc, &rc, SysBrush(COLOR_3DHILIGHT)); return;
    case SS_BLACKFRAME: FrameRect(dc, &rc, SysBrush(COLOR_3DDKSHADOW)); return;
    case SS_GRAYFRAME: FrameRect(dc, &rc, SysBrush(COLOR_3DSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(dc, &rc, SysBrush(COLOR_3DHILIGHT)); return;
    case SS_ETCHEDHORZ: {
        // The horizontal line occupies the top 2 px of the client; the vertical one occupies the
        // left 2 px.
        RECT r{rc.left, rc.top, rc.right, rc.top + 2};
        DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
        return;
    }
    case SS_ETCHEDVERT: {
        RECT r{rc.left, rc.top, rc.left + 2, rc.bottom};
        DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
        return;
    }
    case SS_ETCHEDFRAME: DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT); return;
    case SS_OWNERDRAW: {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_STATIC;
        dis.CtlID = UINT(GetDlgCtrlID(hwnd));
        dis.itemAction = ODA_DRAWENTIRE;
        // Only the disabled state is reported to the owner.
        dis.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = rc;
        if (HWND parent = GetParent(hwnd)) SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    default: break;
    }
    HGDIOBJ old_font = SelectObject(dc, FontOrSystem(s.font));
    HBRUSH br = ParentColor(hwnd, dc, WM_CTLCOLORSTATIC);
    if (kind == SS_ICON || kind == SS_BITMAP) {
        PaintImage(hwnd, s, dc, rc, br);
    } else {
        FillRect(dc, &rc, br);
        // Tabs expand for every text type. SS_LEFTNOWORDWRAP does not wrap, and SS_SIMPLE is drawn
        // on a single line.
        UINT fmt = DT_EXPANDTABS;
        switch (kind) {
        case SS_CENTER: fmt |= DT_CENTER | DT_WORDBREAK; break;
        case SS_RIGHT: fmt |= DT_RIGHT | DT_WORDBREAK; break;
        case SS_LEFTNOWORDWRAP: fmt |= DT_LEFT; break;
        case SS_SIMPLE: fmt |= DT_LEFT | DT_SINGLELINE; break;
        default: fmt |= DT_LEFT | DT_WORDBREAK; break;
        }
        if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
        // SS_CENTERIMAGE on text drops wrapping and centres a single line vertically.
        if (style & SS_CENTERIMAGE) fmt = (fmt & ~UINT(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
        RECT text = rc;
        // The last argument asks DrawLabel for the disabled look.
        DrawLabel(dc, WindowText(hwnd), &text, fmt, !IsWindowEnabled(hwnd));
    }
    SelectObject(dc, old_font);
}

LRESULT Handle(HWND hwnd, Static& s, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT painted = 0;
    if (PaintMessage(hwnd, msg, wp, &painted, [&](HDC dc) { Paint(hwnd, s, dc); })) return painted;
    switch (msg) {
    case WM_NCCREATE: {
        // an icon or bitmap static may be created with a resource number in place of its text
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        // When the title is a resource number, default processing gets a copy with an empty title,
        // so the number is never read as a string. WM_CREATE still sees the original title.
        if (cs && cs->lpszName && IS_INTRESOURCE(cs->lpszName)) {
            CREATESTRUCTA copy = *cs;
            copy.lpszName = "";
            return DefWindowProcA(hwnd, msg, wp, reinterpret_cast<LPARAM>(&copy));
        }
        break;
    }
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        // An icon is loaded only for a title that is a resource number or a non-empty string.
        if (cs && cs->lpszName && Kind(hwnd) == SS_ICON && (IS_INTRESOURCE(cs->lpszName) || *cs->lpszName)) {
            HICON icon = LoadIconA(cs->hInstance, cs->lpszName);
            // a template names an icon by number as its digits
            if (!icon && !IS_INTRESOURCE(cs->lpszName)) {
                char* end = nullptr;
                unsigned long id = strtoul(cs->lpszName, &end, 10);
                if (end && !*end && id > 0 && id < 0x10000) icon = LoadIconA(cs->hInstance, MAKEINTRESOURCEA(id));
            }
            if (icon) SetIcon(hwnd, s, icon);
        }
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        // Without SS_NOTIFY the control reports HTTRANSPARENT, so clicks go to the window
        // underneath and the button cases below see nothing.
        return (Style(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wp);
        if (LOWORD(lp)) RepaintNow(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s.font);
    case WM_SETTEXT: {
        // Default processing stores the text before the repaint shows it.
        LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
        RepaintNow(hwnd);
        return r;
    }
    case WM_ENABLE:
        RepaintNow(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        if (Style(hwnd) & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (Style(hwnd) & SS_NOTIFY) NotifyParent(hwnd, STN_DBLCLK);
        return 0;
    case STM_SETICON:
        return reinterpret_cast<LRESULT>(SetIcon(hwnd, s, reinterpret_cast<HICON>(wp)));
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(s.icon);
    case STM_SETIMAGE:
        // Cursors are stored and drawn as icons.
        if (wp == IMAGE_ICON || wp == IMAGE_CURSOR) return reinterpret_cast<LRESULT>(SetIcon(hwnd, s, reinterpret_cast<HICON>(lp)));
        if (wp == IMAGE_BITMAP) {
            HBITMAP old = s.bitmap;
            s.bitmap = reinterpret_cast<HBITMAP>(lp);
            int cx = 0, cy = 0;
            // A new bitmap resizes the window the same way FitToIcon does for icons.
            if (s.bitmap && !(Style(hwnd) & SS_CENTERIMAGE) && gdi::BitmapSize(s.bitmap, &cx, &cy))
                SetWindowPos(hwnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            RepaintNow(hwnd);
            return reinterpret_cast<LRESULT>(old);
        }
        // Other image types are ignored and 0 is returned.
        return 0;
    case STM_GETIMAGE:
        if (wp == IMAGE_ICON || wp == IMAGE_CURSOR) return reinterpret_cast<LRESULT>(s.icon);
        if (wp == IMAGE_BITMAP) return reinterpret_cast<LRESULT>(s.bitmap);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

// Window procedure registered for "STATIC"; one Static per window.
LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return ControlProc<Static, Handle>(hwnd, msg, wp, lp);
}

}  // namespace ctl
