// Message boxes: a modal dialog of the layer's own look with the text, an icon and buttons.
#include <algorithm>

#include "cp936.h"
#include "dialog.h"
#include "user_testing.h"

namespace usr {
// Each MessageBoxExA call appends one record here, with the caption, text and type, before the box
// runs. The result is filled in afterwards by the index saved at that moment.
extern std::vector<user_testing::BoxRecord> g_boxes;

namespace {

// Shared by MessageBoxExA and BoxProc through the dialog's DWLP_USER slot. It lives on
// MessageBoxExA's stack, which stays valid because RunModal does not return until the box has
// closed.
struct Box {
    UINT type;
    int icon;  // MB_ICON* bits
    // Client coordinates. The layout sets it to a 32-pixel square at the top-left margin.
    RECT icon_rc;
    // Button command ids in left-to-right order. The MB_DEFMASK bits of type index into this list
    // to pick the default button.
    std::vector<int> ids;
    // True when IDCANCEL is one of the buttons. Otherwise an IDCANCEL command is remapped or
    // ignored, so it cannot end the box with a value the caller never offered.
    bool has_cancel;
};

// Draws the icon with plain GDI shapes instead of an icon resource: a red circle for MB_ICONHAND,
// a yellow triangle for MB_ICONEXCLAMATION, a blue circle otherwise, then one bold glyph on top.
// Every pen, brush and font it creates is deselected and deleted before return, so the caller's DC
// is left as it was.
void DrawBoxIcon(HDC dc, int kind, RECT r) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ op = SelectObject(dc, pen);
    COLORREF fill = kind == MB_ICONHAND ? RGB(220, 0, 0) : kind == MB_ICONEXCLAMATION ? RGB(255, 210, 0) : RGB(0, 64, 200);
    HBRUSH b = CreateSolidBrush(fill);
    HGDIOBJ ob = SelectObject(dc, b);
    if (kind == MB_ICONEXCLAMATION) {
        // The apex is at the top centre and the base sits 2 pixels above the bottom of r.
        POINT tri[3] = {{(r.left + r.right) / 2, r.top + 1}, {r.right - 1, r.bottom - 2}, {r.left + 1, r.bottom - 2}};
        Polygon(dc, tri, 3);
    } else {
        Ellipse(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    }
    // The old objects go back in first so the pen and brush are no longer selected when they are
    // deleted.
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(b);
    DeleteObject(pen);
    const char* glyph = kind == MB_ICONHAND ? "X" : kind == MB_ICONEXCLAMATION ? "!" : kind == MB_ICONQUESTION ? "?" : "i";
    HFONT f = CreateFontA(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
    HGDIOBJ of = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kind == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
    RECT t = r;
    // On the triangle the glyph is moved down 6 pixels so it sits in the wider lower part, below
    // the narrow apex.
    if (kind == MB_ICONEXCLAMATION) t.top += 6;
    DrawTextA(dc, glyph, 1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, of);
    DeleteObject(f);
}

// Returns FALSE for anything it does not handle, so the dialog manager's default handling still
// runs.
INT_PTR CALLBACK BoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Box* box = reinterpret_cast<Box*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        // Until this message arrives the slot holds no Box, and box may be null. That is why
        // WM_PAINT checks it.
        SetWindowLongPtrA(hwnd, DWLP_USER, lp);
        box = reinterpret_cast<Box*>(lp);
        // The default-button bits shifted right by 8 give a zero-based index, e.g. MB_DEFBUTTON2
        // (0x100) gives 1. An index past the last button falls back to the first, e.g.
        // MB_DEFBUTTON3 on an OK/Cancel box.
        int def = int((box->type & MB_DEFMASK) >> 8);
        if (def >= int(box->ids.size())) def = 0;
        HWND b = GetDlgItem(hwnd, box->ids[size_t(def)]);
        SendMessageA(hwnd, DM_SETDEFID, WPARAM(box->ids[size_t(def)]), 0);
        SetFocus(b);
        // FALSE because focus was set here. Returning TRUE would let the dialog manager move focus
        // to the first control instead.
        return FALSE;
    }
    case WM_PAINT:
        // Only the icon is painted by hand. With no icon, FALSE leaves the whole paint to the
        // default handling.
        if (box && box->icon) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            DrawBoxIcon(dc, box->icon, box->icon_rc);
            EndPaint(hwnd, &ps);
            return TRUE;
        }
        return FALSE;
    case WM_COMMAND: {
        int id = LOWORD(wp);
        if (HIWORD(wp) != BN_CLICKED) return FALSE;
        if (id == IDCANCEL && !box->has_cancel) {
            // With several buttons and no Cancel among them, IDCANCEL is swallowed and the box
            // stays open.
            if (box->ids.size() == 1) id = box->ids[0];  // a one-button box closes with its button
            else return TRUE;
        }
        // Ids that are not among this box's buttons are ignored. Help is in ids when MB_HELP is
        // set, so clicking it closes the box with IDHELP.
        if (std::find(box->ids.begin(), box->ids.end(), id) == box->ids.end()) return TRUE;
        // The button id becomes the dialog result, which RunModal returns to MessageBoxExA.
        EndDialog(hwnd, id);
        return TRUE;
    }
    default: return FALSE;
    }
}

// Button captions in English, for a box asked for in that language (primary language 0x09).
const char* EnglishCaption(int id) {
    // An ampersand marks the mnemonic letter. Unknown ids get an empty caption.
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    case IDRETRY: return "&Retry";
    case IDABORT: return "&Abort";
    case IDIGNORE: return "&Ignore";
    case IDTRYAGAIN: return "&Try Again";
    case IDCONTINUE: return "&Continue";
    case IDHELP: return "Help";
    default: return "";
    }
}

// Used for every language other than English, including 0. Each literal is passed through A936,
// and unknown ids get an empty caption.
const char* Caption(int id) {
    switch (id) {
    case IDOK: return A936("确定");
    case IDCANCEL: return A936("取消");
    case IDYES: return A936("是(Y)");
    case IDNO: return A936("否(N)");
    case IDRETRY: return A936("重试(R)");
    case IDABORT: return A936("中止(A)");
    case IDIGNORE: return A936("忽略(I)");
    case IDTRYAGAIN: return A936("重试(T)");
    case IDCONTINUE: return A936("继续(C)");
    case IDHELP: return A936("帮助");
    default: return "";
    }
}

}  // namespace
}  // namespace usr

using namespace usr;

// Builds the Box from type and lays out a pixel-sized dialog template: the text is measured with
// the template font, and the icon, text and button row are placed. The box is centred on the
// owner's root window or on the screen, run modally, and its result is recorded in g_boxes.
int MessageBoxExA(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD language) {
    // The low 10 bits are the primary language, e.g. 0x0409 gives 0x09 and so English captions,
    // while 0 gives the default captions.
    const bool english = (language & 0x3FF) == 0x09;
    Box box{};
    box.type = type;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: box.ids = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: box.ids = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: box.ids = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: box.ids = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: box.ids = {IDRETRY, IDCANCEL}; break;
    case MB_CANCELTRYCONTINUE: box.ids = {IDCANCEL, IDTRYAGAIN, IDCONTINUE}; break;
    // MB_OK and any unlisted type value give a single OK button.
    default: box.ids = {IDOK}; break;
    }
    // Help always goes last, after the type's own buttons.
    if (type & MB_HELP) box.ids.push_back(IDHELP);
    box.has_cancel = std::find(box.ids.begin(), box.ids.end(), IDCANCEL) != box.ids.end();
    box.icon = int(type & MB_ICONMASK);
    // Any other value in the icon bits draws no icon and takes no icon column in the layout.
    if (box.icon != MB_ICONHAND && box.icon != MB_ICONQUESTION && box.icon != MB_ICONEXCLAMATION && box.icon != MB_ICONASTERISK)
        box.icon = 0;
    std::string body = text ? text : "";
    // A null caption falls back to a default title, English or converted through A936 depending on
    // the language.
    std::string cap = caption ? caption : english ? "Error" : A936("错误");

    // layout in pixels
    DlgTemplate t = PixelDialog(cap, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    if (type & (MB_TOPMOST | MB_SYSTEMMODAL)) t.exstyle |= WS_EX_TOPMOST;
    // The font is selected into a screen DC only to measure the text, and is deleted right after.
    HFONT font = TemplateFont(t);
    HDC dc = GetDC(nullptr);
    HGDIOBJ of = SelectObject(dc, font);
    // The text wraps at 5/8 of the screen width, e.g. 640 pixels on a 1024-pixel screen.
    int max_w = GetSystemMetrics(SM_CXSCREEN) * 5 / 8;
    RECT tr{0, 0, max_w, 0};
    // With DT_CALCRECT nothing is drawn. tr.right and tr.bottom become the width and height of the
    // wrapped text.
    DrawTextA(dc, body.c_str(), int(body.size()), &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SIZE capsz{0, 0};
    GetTextExtentPoint32A(dc, cap.c_str(), int(cap.size()), &capsz);
    SelectObject(dc, of);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    const int margin = 12, bw = 75, bh = 23, gap = 6;
    int icon_w = box.icon ? 32 + margin : 0;
    // At least 12 pixels high, so empty text still gets a row.
    int text_w = std::max<int>(tr.right, 0), text_h = std::max<int>(tr.bottom, 12);
    int n = int(box.ids.size());
    // For example, two buttons take 2*75 + 6 = 156 pixels.
    int buttons_w = n * bw + (n - 1) * gap;
    int content_h = std::max(text_h, box.icon ? 32 : 0);
    // The widest of four needs wins. Example: icon and 200-pixel text give 12+44+200+12 = 268, two
    // buttons give 180, and the floor is 120. So 268 is used unless the caption is wider than 208.
    int cw = std::max({margin + icon_w + text_w + margin, buttons_w + 2 * margin, int(capsz.cx) + 60, 120});
    // With a 32-pixel icon row: 12+32+12+23+12 = 91 pixels of client height.
    int ch = margin + content_h + margin + bh + margin;
    t.cx = cw;
    t.cy = ch;
    box.icon_rc = RECT{margin, margin, margin + 32, margin + 32};
    // The text is centred against the icon, e.g. text_h 14 and content_h 32 give ty = 12 + 9 = 21.
    int ty = margin + (content_h - text_h) / 2;
    t.controls.push_back(CtlTemplate{body, 0xFFFF, "STATIC", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | WS_GROUP, 0, margin + icon_w,
                                     ty, text_w + 1, text_h});
    // The button row is centred across the client width.
    int bx = (cw - buttons_w) / 2;
    for (int i = 0; i < n; ++i) {
        int id = box.ids[size_t(i)];
        // Only the first button carries WS_GROUP, so all buttons form one group. Each is placed at
        // bw + gap steps from bx.
        t.controls.push_back(CtlTemplate{english ? EnglishCaption(id) : Caption(id), id, "BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0u), 0,
                                         bx + i * (bw + gap), margin + content_h + margin, bw, bh});
    }
    // The box centres on the owner's root window only when that window is visible and not
    // minimised; otherwise it centres on the whole screen.
    RECT owner_rc{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    if (top && IsWindowVisible(top) && !IsIconic(top)) GetWindowRect(top, &owner_rc);
    RECT outer{0, 0, cw, ch};
    // Turns the client size into the outer window size, so centring uses the frame as well.
    AdjustWindowRectEx(&outer, t.style, FALSE, t.exstyle | WS_EX_DLGMODALFRAME);
    int ow = outer.right - outer.left, oh = outer.bottom - outer.top;
    // Example: an owner spanning 0..800 and a 300-pixel-wide box give x = 250.
    t.x = (owner_rc.left + owner_rc.right - ow) / 2;
    t.y = (owner_rc.top + owner_rc.bottom - oh) / 2;
    // DS_ABSALIGN makes x and y screen coordinates instead of being relative to the owner.
    t.style |= DS_ABSALIGN;
    size_t rec = g_boxes.size();
    g_boxes.push_back(user_testing::BoxRecord{cap, body, type, 0});
    // The box runs modal to the owner's root window, with MSGF_MESSAGEBOX as its message-filter
    // code. The result is the id passed to EndDialog.
    int r = int(RunModal(t, nullptr, top, BoxProc, (LPARAM)&box, MSGF_MESSAGEBOX));
    // The index is checked because g_boxes may have been shortened while the box was open.
    if (rec < g_boxes.size()) g_boxes[rec].result = r;
    return r;
}

// Language 0 is not English, so this path uses the default captions.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) { return MessageBoxExA(owner, text, caption, type, 0); }
