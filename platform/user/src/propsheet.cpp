// The property sheet in wizard mode.
#include <algorithm>

#include "cp936.h"
#include "dialog.h"
#include "prsht.h"

// Heap wrapper behind an HPROPSHEETPAGE. It holds a copy of the caller's page description, and
// PropertySheetA reads `psp` back through the handle when PSH_PROPSHEETPAGE is not set.
struct _PSP {
    PROPSHEETPAGEA psp;
};

namespace usr {
namespace {

// Per-page state. `psp` is the sheet's own copy, `tmpl` is the parsed dialog template, and `hwnd`
// stays null until CreatePage makes the child. `template_id` is nonzero only for templates named
// by an integer resource id, and it is how page answers that name a template are turned into
// indexes.
struct Page {
    PROPSHEETPAGEA psp;
    DlgTemplate tmpl;
    HWND hwnd = nullptr;
    int template_id = 0;
};

// State shared by SheetProc and its helpers for one modal run. It lives on PropertySheetA's stack
// and is reached through DWLP_USER. `current` is -1 until a page has been activated.
// `page_w`/`page_h` are the largest page size in pixels. `result` is what PropertySheetA returns.
struct Sheet {
    HWND hwnd = nullptr;
    std::vector<Page> pages;
    int current = -1;
    int result = 0;
    int page_w = 0, page_h = 0;
    PFNPROPSHEETCALLBACK callback = nullptr;
    HICON icon = nullptr;
    int start = 0;
};

// Layout in pixels: outer margin, button width and height, gap between buttons, and the height of
// the band that holds the etched line between the page area and the buttons.
constexpr int kMargin = 8, kBw = 75, kBh = 23, kGap = 6, kLine = 11;

// Pages that are out of range or not yet created answer 0, so callers treat them as agreeing.
LRESULT Notify(Sheet& s, int index, UINT code) {
    if (index < 0 || index >= int(s.pages.size()) || !s.pages[size_t(index)].hwnd) return 0;
    HWND page = s.pages[size_t(index)].hwnd;
    PSHNOTIFY nm{{s.hwnd, 0, code}, 0};
    // Cleared first so that a value left from an earlier notification is not read back as this
    // page's answer.
    SetWindowLongPtrA(page, DWLP_MSGRESULT, 0);
    return SendMessageA(page, WM_NOTIFY, 0, (LPARAM)&nm);
}

// Creates the page child on first use and returns true at once if it already exists. A
// PSPCB_CREATE callback that returns 0 vetoes the page.
bool CreatePage(Sheet& s, int index) {
    Page& p = s.pages[size_t(index)];
    if (p.hwnd) return true;
    if ((p.psp.dwFlags & PSP_USECALLBACK) && p.psp.pfnCallback && !p.psp.pfnCallback(nullptr, PSPCB_CREATE, &p.psp))
        return false;
    DlgTemplate t = p.tmpl;
    // Strips the top-level frame so a template written as a popup becomes a borderless child.
    // DS_CONTROL and WS_EX_CONTROLPARENT let tab navigation pass from the sheet into the page's
    // controls.
    t.style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | DS_MODALFRAME |
                 WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    t.style |= WS_CHILD | DS_CONTROL;
    t.exstyle &= ~(WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW | WS_EX_TOPMOST | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE);
    t.exstyle |= WS_EX_CONTROLPARENT;
    t.x = t.y = 0;
    // The page's WM_INITDIALOG gets a pointer to its Page's `psp` copy. That pointer stays valid
    // because `pages` is filled completely before the modal run starts.
    p.hwnd = CreateDialogFrom(t, p.psp.hInstance, s.hwnd, p.psp.pfnDlgProc, (LPARAM)&p.psp);
    if (!p.hwnd) return false;
    // HWND_BOTTOM keeps the page below the sheet's buttons. Every page is sized to the common page
    // area so that switching pages does not change the layout.
    SetWindowPos(p.hwnd, HWND_BOTTOM, 0, 0, s.page_w, s.page_h, SWP_NOACTIVATE | SWP_NOMOVE);
    return true;
}

// Focus is only handed to windows that are both visible and enabled.
bool Usable(HWND h) { return h && IsWindowVisible(h) && IsWindowEnabled(h); }

HWND FirstTab(HWND page) {
    HWND f = GetNextDlgTabItem(page, nullptr, FALSE);
    return f;
}

// Makes the page at index the shown one; false when it cannot be made or refuses (then the next
// page in the direction is tried).
bool Activate(Sheet& s, int index, int dir) {
    // The loop ends with false once the index leaves the page range, for example when every page
    // in the direction refuses.
    while (index >= 0 && index < int(s.pages.size())) {
        if (!CreatePage(s, index)) return false;
        int old = s.current;
        LRESULT r = Notify(s, index, PSN_SETACTIVE);
        // -1 means the page refuses; the next page in the same direction is tried, and a zero
        // direction counts as forward. With four pages, activating page 1 with direction -1 while
        // page 1 refuses tries page 0 next.
        if (r == -1) {
            index += dir ? dir : 1;
            continue;
        }
        if (r != 0) {  // a template id to go to instead
            int other = -1;
            // If several pages share the id, the last one wins. If no other page has it, the page
            // that answered is shown itself.
            for (size_t i = 0; i < s.pages.size(); ++i)
                if (s.pages[i].template_id == int(r) && int(i) != index) other = int(i);
            if (other >= 0) {
                index = other;
                continue;
            }
        }
        s.current = index;
        // The old page is hidden only after the new one has accepted, so a refused move leaves the
        // old page on screen.
        if (old >= 0 && old != index && s.pages[size_t(old)].hwnd) ShowWindow(s.pages[size_t(old)].hwnd, SW_HIDE);
        ShowWindow(s.pages[size_t(index)].hwnd, SW_SHOW);
        HWND f = FirstTab(s.pages[size_t(index)].hwnd);
        // A page with no tab stop gives focus to the sheet's default button, which is Next or
        // Finish depending on SetButtons.
        if (!f) {
            LRESULT d = SendMessageA(s.hwnd, DM_GETDEFID, 0, 0);
            if (HIWORD(d) == DC_HASDEFID) f = GetDlgItem(s.hwnd, LOWORD(d));
        }
        if (Usable(f)) SetFocus(f);
        return true;
    }
    return false;
}

// Leaves the current page for index when the current page agrees (PSN_KILLACTIVE).
bool ChangeTo(Sheet& s, int index, int dir) {
    if (index < 0 || index >= int(s.pages.size())) return false;
    // The index is checked before the current page is asked, so a bad target never sends
    // PSN_KILLACTIVE. A nonzero answer keeps the current page.
    if (s.current >= 0 && Notify(s, s.current, PSN_KILLACTIVE)) return false;
    return Activate(s, index, dir);
}

// Returns -1 when no page has that id; ChangeTo then rejects the move.
int IndexOfTemplate(Sheet& s, LRESULT id) {
    for (size_t i = 0; i < s.pages.size(); ++i)
        if (s.pages[i].template_id == int(id)) return int(i);
    return -1;
}

// The page's answer decides the target: -1 stays put, 0 means the neighbouring index, and anything
// else is a template id. With current 2, Next answering 0 targets 3. Back from page 0 targets -1,
// which ChangeTo rejects.
void Move(Sheet& s, bool next) {
    LRESULT r = Notify(s, s.current, next ? PSN_WIZNEXT : PSN_WIZBACK);
    if (r == -1) return;
    int target = r == 0 ? s.current + (next ? 1 : -1) : IndexOfTemplate(s, r);
    ChangeTo(s, target, next ? 1 : -1);
}

// Next and Finish sit at the same position, so exactly one of them is shown. PSWIZB_DISABLEDFINISH
// shows Finish greyed. The default id follows the shown button so that Enter presses it.
void SetButtons(Sheet& s, LPARAM flags) {
    HWND back = GetDlgItem(s.hwnd, ID_WIZBACK), next = GetDlgItem(s.hwnd, ID_WIZNEXT), fin = GetDlgItem(s.hwnd, ID_WIZFINISH);
    // Focus is read before any button changes, so it can be moved off a button that is about to
    // become unusable.
    HWND focus = GetFocus();
    EnableWindow(back, (flags & PSWIZB_BACK) != 0);
    bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    if (finish) {
        ShowWindow(next, SW_HIDE);
        EnableWindow(fin, (flags & PSWIZB_FINISH) != 0);
        ShowWindow(fin, SW_SHOW);
        SendMessageA(s.hwnd, DM_SETDEFID, ID_WIZFINISH, 0);
    } else {
        ShowWindow(fin, SW_HIDE);
        EnableWindow(next, (flags & PSWIZB_NEXT) != 0);
        ShowWindow(next, SW_SHOW);
        SendMessageA(s.hwnd, DM_SETDEFID, ID_WIZNEXT, 0);
    }
    // a button that had the focus and is now hidden or disabled hands it to the default button
    if (focus && (focus == back || focus == next || focus == fin) && !Usable(focus)) {
        HWND def = finish ? fin : next;
        if (Usable(def)) SetFocus(def);
    }
}

INT_PTR CALLBACK SheetProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // This is null for messages that arrive before WM_INITDIALOG, which is why the later cases
    // test `s`.
    Sheet* s = reinterpret_cast<Sheet*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        s = reinterpret_cast<Sheet*>(lp);
        SetWindowLongPtrA(hwnd, DWLP_USER, lp);
        s->hwnd = hwnd;
        if (s->icon) {
            SendMessageA(hwnd, WM_SETICON, ICON_BIG, (LPARAM)s->icon);
            SendMessageA(hwnd, WM_SETICON, ICON_SMALL, (LPARAM)s->icon);
        }
        SendMessageA(hwnd, DM_SETDEFID, ID_WIZNEXT, 0);
        // PSCB_INITIALIZED is sent before any page exists, then the start page is activated going
        // forward.
        if (s->callback) s->callback(hwnd, PSCB_INITIALIZED, 0);
        Activate(*s, s->start, 1);
        // the sheet lays itself out once its first page exists, before it is shown
        RECT rc;
        GetClientRect(hwnd, &rc);
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
        // FALSE tells the dialog manager that focus was already set by Activate and must not be
        // moved to the first control.
        return FALSE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // The etched line sits in the band below the page area, inset half a margin on each side.
        // With page_h 300 it spans y 305 to 307.
        RECT line{kMargin / 2, s->page_h + kLine / 2, s->page_w - kMargin / 2, s->page_h + kLine / 2 + 2};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        EndPaint(hwnd, &ps);
        return TRUE;
    }
    case WM_COMMAND: {
        // Only button clicks are handled here; PSM_PRESSBUTTON also arrives through this path.
        if (HIWORD(wp) != BN_CLICKED || !s) return FALSE;
        switch (LOWORD(wp)) {
        case ID_WIZNEXT:
            // Next is also checked for visibility because a hidden Next has Finish in its place.
            if (IsWindowEnabled(GetDlgItem(hwnd, ID_WIZNEXT)) && IsWindowVisible(GetDlgItem(hwnd, ID_WIZNEXT))) Move(*s, true);
            return TRUE;
        case ID_WIZBACK:
            if (IsWindowEnabled(GetDlgItem(hwnd, ID_WIZBACK))) Move(*s, false);
            return TRUE;
        case ID_WIZFINISH:
            if (!IsWindowEnabled(GetDlgItem(hwnd, ID_WIZFINISH))) return TRUE;
            // A nonzero PSN_WIZFINISH answer keeps the sheet open.
            if (Notify(*s, s->current, PSN_WIZFINISH)) return TRUE;
            s->result = 1;
            EndDialog(hwnd, 1);
            return TRUE;
        case IDCANCEL:
            // A nonzero PSN_QUERYCANCEL answer vetoes the cancel. Otherwise each created page gets
            // PSN_RESET; pages never created are skipped by Notify.
            if (Notify(*s, s->current, PSN_QUERYCANCEL)) return TRUE;
            for (size_t i = 0; i < s->pages.size(); ++i) Notify(*s, int(i), PSN_RESET);
            s->result = 0;
            EndDialog(hwnd, 0);
            return TRUE;
        case IDHELP: Notify(*s, s->current, PSN_HELP); return TRUE;
        default: return FALSE;
        }
    }
    case PSM_SETWIZBUTTONS:
        if (s) SetButtons(*s, lp);
        return TRUE;
    case PSM_SETCURSEL: {
        if (!s) return FALSE;
        // `wp` is an index, but a nonzero `lp` naming a page by its `psp` copy or its window
        // overrides it.
        int index = int(wp);
        if (lp)
            for (size_t i = 0; i < s->pages.size(); ++i)
                if ((LPARAM)&s->pages[i].psp == lp || s->pages[i].hwnd == (HWND)lp) index = int(i);
        // The direction comes from the target's place relative to the current page, and the
        // success flag goes back through DWLP_MSGRESULT.
        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, ChangeTo(*s, index, index >= s->current ? 1 : -1));
        return TRUE;
    }
    case PSM_PRESSBUTTON: {
        // Unknown PSBTN values map to 0 and do nothing. The known ones go through WM_COMMAND, so
        // the same enabled checks apply as for a real click.
        int id = wp == PSBTN_BACK ? ID_WIZBACK : wp == PSBTN_NEXT ? ID_WIZNEXT : wp == PSBTN_FINISH ? ID_WIZFINISH
                 : wp == PSBTN_CANCEL ? IDCANCEL : wp == PSBTN_HELP ? IDHELP : 0;
        if (id) SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(hwnd, id));
        return TRUE;
    }
    case PSM_GETCURRENTPAGEHWND:
        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, s && s->current >= 0 ? (LONG_PTR)s->pages[size_t(s->current)].hwnd : 0);
        return TRUE;
    case PSM_INDEXTOHWND:
        // `wp` is unsigned, so a negative index fails the bound check and returns 0.
        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, s && wp < s->pages.size() ? (LONG_PTR)s->pages[wp].hwnd : 0);
        return TRUE;
    case PSM_HWNDTOINDEX: {
        LONG_PTR r = -1;
        for (size_t i = 0; s && i < s->pages.size(); ++i)
            if (s->pages[i].hwnd == (HWND)wp) r = LONG_PTR(i);
        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, r);
        return TRUE;
    }
    case PSM_SETTITLEA: SetWindowTextA(hwnd, (LPCSTR)lp); return TRUE;
    // Besides relabelling Finish, this hides both Back and Next and forces Finish enabled and
    // default.
    case PSM_SETFINISHTEXTA: {
        HWND fin = GetDlgItem(hwnd, ID_WIZFINISH);
        SetWindowTextA(fin, (LPCSTR)lp);
        ShowWindow(GetDlgItem(hwnd, ID_WIZNEXT), SW_HIDE);
        ShowWindow(GetDlgItem(hwnd, ID_WIZBACK), SW_HIDE);
        EnableWindow(fin, TRUE);
        ShowWindow(fin, SW_SHOW);
        SendMessageA(hwnd, DM_SETDEFID, ID_WIZFINISH, 0);
        return TRUE;
    }
    case PSM_CANCELTOCLOSE: SetDlgItemTextA(hwnd, IDCANCEL, A936("关闭")); return TRUE;
    // Accepted but not tracked; the sheet keeps no changed state.
    case PSM_CHANGED: case PSM_UNCHANGED: return TRUE;
    default: return FALSE;
    }
}

}  // namespace
}  // namespace usr

using namespace usr;

// The caller's struct is copied, so it may go away afterwards. The handle is owned by whoever
// calls DestroyPropertySheetPage.
HPROPSHEETPAGE CreatePropertySheetPageA(LPCPROPSHEETPAGEA p) {
    if (!p) return nullptr;
    auto* h = new _PSP{*p};
    return h;
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE h) {
    delete h;
    return TRUE;
}

// Returns -1 for a null or empty header, a template that cannot be loaded or parsed, or a failed
// modal run. Otherwise it returns 1 after Finish and 0 after Cancel.
INT_PTR PropertySheetA(LPCPROPSHEETHEADERA h) {
    if (!h || h->nPages == 0) return -1;
    Sheet s;
    s.callback = (h->dwFlags & PSH_USECALLBACK) ? h->pfnCallback : nullptr;
    if (h->dwFlags & PSH_USEHICON) s.icon = h->hIcon;
    // An out-of-range start page falls back to the first.
    s.start = h->nStartPage < h->nPages ? int(h->nStartPage) : 0;
    for (UINT i = 0; i < h->nPages; ++i) {
        Page p;
        p.psp = (h->dwFlags & PSH_PROPSHEETPAGE) ? h->ppsp[i] : h->phpage[i]->psp;
        bool ok;
        if (p.psp.dwFlags & PSP_DLGINDIRECT) {
            std::string err;
            ok = p.psp.pResource && ParseDialogScript(p.psp.pResource->script, SIZE_MAX, p.tmpl, &err);
        } else {
            ok = LoadDialogResource(p.psp.hInstance, p.psp.pszTemplate, p.tmpl);
            // Only integer resource names get a template id, so string-named and indirect
            // templates cannot be the target of a page's answer.
            if (IS_INTRESOURCE(p.psp.pszTemplate)) p.template_id = int((uintptr_t)p.psp.pszTemplate);
        }
        if (!ok) return -1;
        HFONT f = TemplateFont(p.tmpl);
        int bx, by;
        FontBaseUnits(f, &bx, &by);
        if (f) DeleteObject(f);
        // Dialog units become pixels with rounding. With cx 200 and a base width of 7, (1400+2)/4
        // gives 350. With cy 150 and a base height of 15, (2250+4)/8 gives 281.
        s.page_w = std::max(s.page_w, (p.tmpl.cx * bx + 2) / 4);
        s.page_h = std::max(s.page_h, (p.tmpl.cy * by + 4) / 8);
        s.pages.push_back(p);
    }
    // the sheet speaks in the first page's font
    DlgTemplate t = PixelDialog(h->pszCaption && !IS_INTRESOURCE(h->pszCaption) ? h->pszCaption : "",
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN, s.page_w,
                                s.page_h + kLine + kBh + kMargin);
    if (s.pages[0].tmpl.font_size > 0) {
        t.font_size = s.pages[0].tmpl.font_size;
        t.font_face = s.pages[0].tmpl.font_face;
    }
    t.exstyle = WS_EX_CONTROLPARENT;
    // The button row starts below the page area and the separator band; the client height adds a
    // bottom margin below it.
    int y = s.page_h + kLine;
    int xr = s.page_w - kMargin;
    auto button = [&](int id, const char* text, int x, DWORD style) {
        t.controls.push_back(CtlTemplate{text, id, "BUTTON", WS_CHILD | WS_TABSTOP | style, 0, x, y, kBw, kBh});
    };
    // Buttons are placed right to left: Help, Cancel and Next with gaps between them, and Back
    // touching Next. With page_w 350 the x values are 267, 186, 105 and 30.
    int help_x = xr - kBw;
    int cancel_x = help_x - kGap - kBw;
    int next_x = cancel_x - kGap - kBw;
    int back_x = next_x - kBw;
    button(ID_WIZBACK, A936("< 上一步(B)"), back_x, WS_VISIBLE | BS_PUSHBUTTON);
    button(ID_WIZNEXT, A936("下一步(N) >"), next_x, WS_VISIBLE | BS_DEFPUSHBUTTON);
    // Finish starts hidden at Next's position, and SetButtons swaps the two.
    button(ID_WIZFINISH, A936("完成"), next_x, BS_PUSHBUTTON);
    button(IDCANCEL, A936("取消"), cancel_x, WS_VISIBLE | BS_PUSHBUTTON);
    button(IDHELP, A936("帮助"), help_x, WS_VISIBLE | BS_PUSHBUTTON);
    RECT outer{0, 0, t.cx, t.cy};
    // The whole frame, caption and border included, is centred on the screen. DS_ABSALIGN makes x
    // and y screen coordinates.
    AdjustWindowRectEx(&outer, t.style, FALSE, t.exstyle | WS_EX_DLGMODALFRAME);
    t.x = (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2;
    t.y = (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2;
    t.style |= DS_ABSALIGN;
    if (s.callback) s.callback(nullptr, PSCB_PRECREATE, 0);
    INT_PTR r = RunModal(t, h->hInstance, h->hwndParent, SheetProc, (LPARAM)&s);
    // PSPCB_RELEASE goes to every page that has a callback, created or not.
    for (Page& p : s.pages)
        if ((p.psp.dwFlags & PSP_USECALLBACK) && p.psp.pfnCallback) p.psp.pfnCallback(nullptr, PSPCB_RELEASE, &p.psp);
    return r < 0 ? -1 : s.result;
}
