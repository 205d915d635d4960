// The dialog manager, modal loops and message boxes.
#include "fixture.h"

#include <cstdio>
#include <fstream>

namespace {

// Dialog template text in dialog units. IDOK_ is a placeholder that Ask replaces. The ICON control
// 1027 names resource 128, and edit 1000 is multi-line and read-only, with its default border
// removed.
const std::string kAsk = R"(136 DIALOG 0, 0, 134, 55
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "安装"
FONT 10, "宋体"
BEGIN
    DEFPUSHBUTTON "继续安装", IDOK_, 34, 37, 39, 14
    PUSHBUTTON "退出安装", 2, 87, 37, 39, 14
    ICON 128, 1027, 7, 10, 18, 20
    EDITTEXT 1000, 34, 10, 91, 22, ES_MULTILINE | ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | ES_WANTRETURN | NOT WS_BORDER
END
)";

// Replaces the five-character placeholder "IDOK_" with "1", so the default button gets the id
// IDOK. find assumes the placeholder is present once.
std::string Ask() {
    std::string s = kAsk;
    s.replace(s.find("IDOK_"), 5, "1");
    return s;
}

// Records the commands a dialog gets and ends on IDOK / IDCANCEL.
struct Rec {
    // The ids of clicked buttons, in arrival order.
    std::vector<int> commands;
    // The number of WM_INITDIALOG messages received.
    int init = 0;
    // When set, the dialog ends with 42 from inside WM_INITDIALOG.
    bool end_in_init = false;
    // Milliseconds for timer 9, whose tick ends the dialog with 77. Zero means no timer.
    UINT timer_end = 0;
};

INT_PTR CALLBACK RecProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    // This is null until WM_INITDIALOG stores the lParam, so that branch reads the Rec straight
    // from lp.
    Rec* r = reinterpret_cast<Rec*>(GetWindowLongPtrA(h, DWLP_USER));
    switch (m) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(h, DWLP_USER, lp);
        r = reinterpret_cast<Rec*>(lp);
        ++r->init;
        if (r->end_in_init) EndDialog(h, 42);
        if (r->timer_end) SetTimer(h, 9, r->timer_end, nullptr);
        // Returning TRUE lets the dialog manager give the focus to the first tab stop.
        return TRUE;
    case WM_TIMER:
        KillTimer(h, 9);
        EndDialog(h, 77);
        return TRUE;
    case WM_COMMAND:
        // Only button clicks are recorded; other notifications fall through to default handling.
        if (HIWORD(wp) != BN_CLICKED) return FALSE;
        r->commands.push_back(LOWORD(wp));
        // IDOK and IDCANCEL end the dialog with their own id as the result.
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) EndDialog(h, LOWORD(wp));
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

class DialogTest : public UserTest {};

TEST_F(DialogTest, TemplateFontGivesTheDialogUnits) {
    Rec rec;
    HWND d = CreateDialogIndirectParamA(nullptr, Script(Ask()), nullptr, RecProc, (LPARAM)&rec);
    ASSERT_TRUE(d) << "template rejected";
    EXPECT_EQ(rec.init, 1);
    EXPECT_EQ(ut::Text(d), A936("安装"));
    RECT units{0, 0, 4, 8};
    // MapDialogRect turns 4 x 8 dialog units into pixels: right becomes the average character
    // width and bottom the character height.
    MapDialogRect(d, &units);
    // 宋体 10 pt: about 7 x 13 pixels per 4 x 8 units
    EXPECT_GE(units.right, 5);
    EXPECT_LE(units.right, 8);
    EXPECT_GE(units.bottom, 12);
    EXPECT_LE(units.bottom, 15);
    RECT client;
    GetClientRect(d, &client);
    // Adding half the divisor rounds to nearest. For example, with 7 and 13, the width is
    // (938+2)/4 = 235 and the height is (715+4)/8 = 89.
    EXPECT_EQ(client.right, (134 * units.right + 2) / 4);
    EXPECT_EQ(client.bottom, (55 * units.bottom + 4) / 8);
    HWND ok = GetDlgItem(d, IDOK);
    RECT r;
    GetWindowRect(ok, &r);
    POINT p{r.left, r.top};
    ScreenToClient(d, &p);
    // The button's 34,37 units map to (238+2)/4 = 60 and (481+4)/8 = 60 with the same 7 x 13 cell.
    EXPECT_EQ(p.x, (34 * units.right + 2) / 4);
    EXPECT_EQ(p.y, (37 * units.bottom + 4) / 8);
    // every control got the template font, and the first tab stop the focus once shown
    HFONT f = (HFONT)SendMessageA(d, WM_GETFONT, 0, 0);
    ASSERT_TRUE(f);
    EXPECT_EQ((HFONT)SendMessageA(ok, WM_GETFONT, 0, 0), f);
    ShowWindow(d, SW_SHOW);
    EXPECT_EQ(GetFocus(), ok);
    EXPECT_EQ(ut::Text(ok), A936("继续安装"));
    // NOT WS_BORDER in the template clears the border style that EDITTEXT otherwise carries.
    EXPECT_FALSE(GetWindowLongA(GetDlgItem(d, 1000), GWL_STYLE) & WS_BORDER);
}

TEST_F(DialogTest, BadTemplatesAreRefused) {
    // The bad templates are: empty text, three numbers instead of four, an unknown style name, a
    // button missing its coordinates, and no END. Each must yield null.
    for (const char* bad : {"", "1 DIALOG 0, 0, 10\nBEGIN\nEND\n", "1 DIALOG 0,0,10,10\nSTYLE WS_NOSUCH\nBEGIN\nEND\n",
                            "1 DIALOG 0,0,10,10\nBEGIN\nPUSHBUTTON \"a\", 1, 2\nEND\n", "1 DIALOG 0,0,10,10\nBEGIN\n"}) {
        EXPECT_EQ(CreateDialogIndirectParamA(nullptr, Script(bad), nullptr, RecProc, 0), nullptr) << bad;
    }
}

TEST_F(DialogTest, KeyboardEnterEscTabAndTheCloseBox) {
    struct Case {
        const char* keys;
        int focus_id;  // 0 = the initial focus
        int want;
    };
    // Enter presses the default button, or the focused push button; Esc and Alt+F4 give IDCANCEL;
    // Enter in the want-return edit stays there
    const Case cases[] = {{"Enter", 0, IDOK}, {"Esc", 0, IDCANCEL}, {"Enter", IDCANCEL, IDCANCEL},
                          {"Tab Enter", 0, IDCANCEL}, {"Tab Tab Shift+Tab Enter", 0, IDCANCEL}, {"Alt+F4", 0, IDCANCEL},
                          {"Enter", 1000, -1}};
    for (const Case& c : cases) {
        Rec rec;
        // Each case gets a fresh dialog, so focus and recorded commands do not carry over between
        // cases.
        HWND d = CreateDialogIndirectParamA(nullptr, Script(Ask()), nullptr, RecProc, (LPARAM)&rec);
        ASSERT_TRUE(d);
        ShowWindow(d, SW_SHOW);
        if (c.focus_id) SetFocus(GetDlgItem(d, c.focus_id));
        std::string keys = c.keys;
        size_t at = 0;
        // Splits keys on spaces, so "Tab Tab Shift+Tab Enter" becomes four presses. On the last
        // word find gives npos, substr takes the rest, and at jumps to the end.
        while (at < keys.size()) {
            size_t sp = keys.find(' ', at);
            ut::PressKeyName(keys.substr(at, sp - at));
            at = sp == std::string::npos ? keys.size() : sp + 1;
        }
        ut::PumpUntilIdle();
        // A want of -1 means no command at all arrived.
        if (c.want < 0) {
            EXPECT_TRUE(rec.commands.empty()) << c.keys;
        } else {
            ASSERT_EQ(rec.commands.size(), 1u) << c.keys;
            EXPECT_EQ(rec.commands[0], c.want) << c.keys;
        }
        DestroyWindow(d);
    }
    // no buttons at all: Enter gives IDOK, the close box IDCANCEL
    Rec rec;
    // This template has no controls and carries WS_VISIBLE, so it is shown without ShowWindow.
    HWND d = CreateDialogIndirectParamA(nullptr, Script("1 DIALOG 10,10,100,50\nSTYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|WS_VISIBLE\nCAPTION \"x\"\nBEGIN\nEND\n"),
                                        nullptr, RecProc, (LPARAM)&rec);
    ASSERT_TRUE(d);
    ut::PressKeyName("Enter");
    ut::PumpUntilIdle();
    ShowWindow(d, SW_SHOW);  // Enter ended (and hid) it
    ut::ClickClose(d);
    ut::PumpUntilIdle();
    // Both presses are recorded because the dialog manager sends IDOK and IDCANCEL as WM_COMMAND
    // with notification code BN_CLICKED, which is 0.
    EXPECT_EQ(rec.commands, (std::vector<int>{IDOK, IDCANCEL}));
}

TEST_F(DialogTest, ModalDialogDisablesItsOwnerAndEndsFromATimer) {
    HWND owner = MakeWindow("owner", WS_POPUP | WS_CAPTION | WS_VISIBLE);
    Rec rec;
    rec.timer_end = 500;
    bool owner_disabled_inside = false;
    // Read from inside the modal loop: the owner must be disabled and some other window must be
    // the active modal one.
    ut::WhenIdle([&] { owner_disabled_inside = !IsWindowEnabled(owner) && ut::ActiveModal() != owner; });
    INT_PTR r = DialogBoxIndirectParamA(nullptr, Script(Ask()), owner, RecProc, (LPARAM)&rec);
    EXPECT_EQ(r, 77);
    EXPECT_TRUE(owner_disabled_inside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // After the dialog ends, activation returns to the owner.
    EXPECT_EQ(GetActiveWindow(), owner);
    // EndDialog inside WM_INITDIALOG: never shown, the owner never stays disabled
    Rec early;
    early.end_in_init = true;
    // The result is the 42 from WM_INITDIALOG, and the timer is not set since timer_end is zero.
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, Script(Ask()), owner, RecProc, (LPARAM)&early), 42);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, NestedModalBoxesAnsweredThroughTheHooks) {
    HWND owner = MakeWindow("owner", WS_POPUP | WS_CAPTION | WS_VISIBLE);
    struct Nest {
        HWND owner;
        int inner = 0, innermost = 0;
        bool dialog_disabled = false;
    } n{owner};
    // A static pointer is used because proc must be captureless to serve as a DLGPROC.
    static Nest* s;
    s = &n;
    // On IDOK, proc queues work and then opens a yes/no box owned by the dialog. The queued work
    // records whether the dialog is disabled, opens an ownerless box that its own queued step
    // answers, and then answers the yes/no box No.
    auto proc = [](HWND h, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
        if (m == WM_COMMAND && LOWORD(wp) == IDOK) {
            // a box owned by the dialog, answered from inside a second box's loop
            ut::WhenIdle([h] {
                s->dialog_disabled = !IsWindowEnabled(h);
                ut::WhenIdle([] { ut::Answer(A936("确定")); });
                s->innermost = MessageBoxA(nullptr, "inner", nullptr, MB_OK);
                ut::Answer(A936("否(N)"));
            });
            s->inner = MessageBoxA(h, A936("要覆盖吗?"), "setup", MB_YESNO | MB_ICONQUESTION);
            EndDialog(h, 5);
            return TRUE;
        }
        return FALSE;
    };
    // Clicking the button by its text sends IDOK into proc.
    ut::WhenIdle([] { ut::Answer(A936("继续安装")); });
    INT_PTR r = DialogBoxIndirectParamA(nullptr, Script(Ask()), owner, proc, 0);
    EXPECT_EQ(r, 5);
    EXPECT_EQ(n.inner, IDNO);
    EXPECT_EQ(n.innermost, IDOK);
    EXPECT_TRUE(n.dialog_disabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    const auto& boxes = ut::MessageBoxes();
    // Only the two message boxes are recorded, not the dialog. The yes/no box comes first although
    // it closed last.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "setup");
    EXPECT_EQ(boxes[0].result, IDNO);
    EXPECT_EQ(boxes[1].caption, A936("错误"));  // no caption given
}

TEST_F(DialogTest, MessageBoxKeysFollowItsButtons) {
    struct Case {
        UINT type;
        const char* key;
        int want;
    };
    // The default button is the first one unless MB_DEFBUTTON2 is given. Esc on a lone OK button
    // answers IDOK.
    const Case cases[] = {{MB_OK, "Esc", IDOK}, {MB_OKCANCEL, "Esc", IDCANCEL}, {MB_YESNOCANCEL, "Enter", IDYES},
                          {MB_YESNO | MB_DEFBUTTON2, "Enter", IDNO}, {MB_RETRYCANCEL, "Enter", IDRETRY},
                          {MB_OKCANCEL | MB_DEFBUTTON2, "Enter", IDCANCEL}};
    for (const Case& c : cases) {
        ut::WhenIdle([&] { ut::PressKeyName(c.key); });
        EXPECT_EQ(MessageBoxA(nullptr, "text", "cap", c.type | MB_ICONWARNING), c.want) << c.type << " " << c.key;
    }
    // a yes/no box cannot be escaped: Esc does nothing, then No answers
    ut::WhenIdle([] { ut::PressKeyName("Esc"); });
    // The two queued steps run in turn in the same loop; had Esc closed the box, the result would
    // not be IDNO.
    ut::WhenIdle([] { ut::Answer(A936("否(N)")); });
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_YESNO), IDNO);
}

TEST_F(DialogTest, BoxInsideAPaintHandler) {
    // These are statics because P::Proc is a plain function with no context. done stops the box
    // from opening again on later paints.
    static int answer = 0;
    static bool done = false;
    struct P {
        static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
            if (m == WM_PAINT) {
                PAINTSTRUCT ps;
                // BeginPaint comes before the box opens, so the update region is already validated
                // while the box's loop runs.
                BeginPaint(h, &ps);
                if (!done) {
                    done = true;
                    ut::WhenIdle([] { ut::Answer(A936("确定")); });
                    answer = MessageBoxA(h, "in paint", "p", MB_OKCANCEL);
                }
                EndPaint(h, &ps);
                return 0;
            }
            return DefWindowProcA(h, m, wp, lp);
        }
    };
    WNDCLASSA wc{};
    wc.lpfnWndProc = P::Proc;
    wc.lpszClassName = "PaintBox";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "PaintBox", "w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    // Pumping delivers the first WM_PAINT, which opens the box inside the handler; the pump
    // returns once the box is answered and the queue is idle.
    ut::PumpUntilIdle();
    EXPECT_EQ(answer, IDOK);
    // The window owned the box and must be enabled again once the box closes.
    EXPECT_TRUE(IsWindowEnabled(w));
}

TEST_F(DialogTest, QuestionBoxRendersToAPng) {
    Rec rec;
    HWND d = CreateDialogIndirectParamA(nullptr, Script(Ask()), nullptr, RecProc, (LPARAM)&rec);
    ASSERT_TRUE(d);
    SetDlgItemTextA(d, 1000, A936("安装程序尚未进行,您真得要取消安装吗?"));
    ShowWindow(d, SW_SHOW);
    ut::PumpUntilIdle();
    std::string path = ::testing::TempDir() + "ask136.png";
    ASSERT_TRUE(ut::SaveWindowPng(d, path));
    gdi::Surface png;
    ASSERT_TRUE(gdi::LoadPng(path, png));
    RECT wr;
    GetWindowRect(d, &wr);
    // The PNG covers the whole window, frame included.
    EXPECT_EQ(png.width, wr.right - wr.left);
    EXPECT_EQ(png.height, wr.bottom - wr.top);
    // the button face shows dark text pixels: the caption was drawn
    HWND ok = GetDlgItem(d, IDOK);
    RECT br;
    GetWindowRect(ok, &br);
    int dark = 0;
    // Scans the button rectangle inset by 3 pixels to skip its edges. It counts pixels whose low
    // byte, the blue channel in the 0xRRGGBB layout seen below, is under 0x60.
    for (int y = br.top - wr.top + 3; y < br.bottom - wr.top - 3; ++y)
        for (int x = br.left - wr.left + 3; x < br.right - wr.left - 3; ++x) dark += (png.at(x, y) & 0xFF) < 0x60;
    EXPECT_GT(dark, 10);
}

TEST_F(DialogTest, DialogItemHelpers) {
    // Radios 11 to 13 form one group: 11 starts it with WS_GROUP, and the edit's WS_GROUP starts
    // the next group.
    const std::string t = "1 DIALOG 0,0,100,60\nSTYLE WS_POPUP\nBEGIN\n"
                          "AUTORADIOBUTTON \"a\", 11, 0,0,40,10, WS_GROUP | WS_TABSTOP\nAUTORADIOBUTTON \"b\", 12, 0,10,40,10\n"
                          "AUTORADIOBUTTON \"c\", 13, 0,20,40,10\nEDITTEXT 20, 0,30,40,12, WS_GROUP\nEND\n";
    Rec rec;
    HWND d = CreateDialogIndirectParamA(nullptr, Script(t), nullptr, RecProc, (LPARAM)&rec);
    ASSERT_TRUE(d);
    // CheckRadioButton checks 12 and clears the others in the range 11 to 13.
    CheckRadioButton(d, 11, 13, 12);
    EXPECT_EQ(IsDlgButtonChecked(d, 11), 0u);
    EXPECT_EQ(IsDlgButtonChecked(d, 12), 1u);
    // UINT(-35) with bSigned TRUE reads back as -35.
    SetDlgItemInt(d, 20, UINT(-35), TRUE);
    BOOL ok = FALSE;
    EXPECT_EQ(int(GetDlgItemInt(d, 20, &ok, TRUE)), -35);
    EXPECT_TRUE(ok);
    SetDlgItemTextA(d, 20, "12x");
    // "12x" is not a whole number, so the read fails and sets ok to FALSE.
    GetDlgItemInt(d, 20, &ok, FALSE);
    EXPECT_FALSE(ok);
    // the group: arrows move inside it and wrap, Tab leaves it
    EXPECT_EQ(GetNextDlgGroupItem(d, GetDlgItem(d, 13), FALSE), GetDlgItem(d, 11));
    EXPECT_EQ(GetNextDlgGroupItem(d, GetDlgItem(d, 11), TRUE), GetDlgItem(d, 13));
    // Radios 12 and 13 have no WS_TABSTOP, so Tab from 11 goes straight to edit 20.
    EXPECT_EQ(GetNextDlgTabItem(d, GetDlgItem(d, 11), FALSE), GetDlgItem(d, 20));
    ShowWindow(d, SW_SHOW);
    SetFocus(GetDlgItem(d, 12));
    // The Down arrow on an auto radio moves the focus to the next radio and checks it.
    ut::PressKeyName("Down");
    ut::PumpUntilIdle();
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 13));
    EXPECT_EQ(IsDlgButtonChecked(d, 13), 1u);
    EXPECT_EQ(IsDlgButtonChecked(d, 12), 0u);
}

TEST_F(DialogTest, ModalDialogFromATemplateResource) {
    HWND owner = MakeWindow("owner", WS_POPUP | WS_CAPTION | WS_VISIBLE);
    Rec rec;
    std::string text;
    ut::WhenIdle([&] {
        HWND d = ut::ActiveModal();
        text = ut::Text(GetDlgItem(d, IDOK));
        ut::PressKeyName("Enter");
    });
    // The template is found by id 136; the button text read inside the loop matches kAsk's default
    // button.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(136), owner, RecProc, (LPARAM)&rec), IDOK);
    EXPECT_EQ(text, A936("继续安装"));
    // An unknown id gives -1, and the owner is left enabled.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(137), owner, RecProc, (LPARAM)&rec), -1);  // no such template
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, DialogBackgroundComesFromItsCtlColorAnswer) {
    // The brush is static so the captureless proc can return it. RGB(101,202,0) reads back as
    // 0x65CA00 in the surface's layout.
    static HBRUSH brush = CreateSolidBrush(RGB(101, 202, 0));
    auto proc = [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR {
        if (m == WM_CTLCOLORDLG) return (INT_PTR)brush;
        // Returns TRUE for WM_INITDIALOG and FALSE for every other message except the one above.
        return m == WM_INITDIALOG;
    };
    HWND d = CreateDialogIndirectParamA(
        nullptr, Script("1 DIALOG 0,0,80,40\nSTYLE WS_POPUP|WS_VISIBLE\nBEGIN\nEND\n"), nullptr, proc, 0);
    ASSERT_TRUE(d);
    ut::PumpUntilIdle();
    gdi::Surface s = ut::WindowImage(d);
    ASSERT_GT(s.width, 10);
    // Both a point near the top-left and the last bottom-right pixel show the brush: WS_POPUP
    // gives no frame, so the image is all client area.
    EXPECT_EQ(s.at(5, 5), 0x65CA00u);
    EXPECT_EQ(s.at(s.width - 1, s.height - 1), 0x65CA00u);
}

TEST_F(DialogTest, ModalBoxSequenceAtItsOwner) {
    HWND owner = MakeWindow("owner", WS_POPUP | WS_CAPTION | WS_VISIBLE);
    ut::PumpUntilIdle();
    // Clearing after the pump leaves only the entries that the box causes.
    Log().clear();
    bool focus_in_box = false;
    ut::WhenIdle([&] {
        HWND f = GetFocus();
        focus_in_box = f && GetAncestor(f, GA_ROOT) == ut::ActiveModal() && ut::ActiveModal() != owner;
        ut::PressKeyName("Enter");
    });
    EXPECT_EQ(MessageBoxA(owner, "text", "cap", MB_OKCANCEL), IDOK);
    EXPECT_TRUE(focus_in_box);
    // disabled (losing the focus) and deactivated while the box is up; enabled, then activated and
    // focused after it
    std::vector<std::string> want = {"owner:KILLFOCUS", "owner:ENABLE", "owner:NCACTIVATE", "owner:ACTIVATE",
                                     "owner:ENABLE", "owner:NCACTIVATE", "owner:ACTIVATE", "owner:SETFOCUS"};
    std::vector<std::string> got;
    for (auto& e : Log())
        if (e.rfind("owner:", 0) == 0 && e != "owner:PAINT") got.push_back(e);
    EXPECT_EQ(got, want);
    EXPECT_EQ(GetFocus(), owner);
}

#include "resources.h"

namespace {
// A 32 x 32 icon of one colour, 32 bits a pixel, as an .ico file.
std::vector<uint8_t> SolidIco(uint32_t bgra) {
    std::vector<uint8_t> v;
    // Both helpers write little-endian: low byte first, then low half first.
    auto u16 = [&](unsigned x) { v.push_back(uint8_t(x)), v.push_back(uint8_t(x >> 8)); };
    auto u32 = [&](uint32_t x) { u16(x & 0xFFFF), u16(x >> 16); };
    // The image takes 40 header bytes, 32*32*4 = 4096 colour bytes and 32*4 = 128 mask bytes, 4264
    // in all.
    const uint32_t image = 40 + 32 * 32 * 4 + 32 * 4;
    // Icon directory header: reserved, type 1 for an icon, and one image.
    u16(0), u16(1), u16(1);
    // Directory entry: 32 x 32, no palette, reserved byte.
    v.push_back(32), v.push_back(32), v.push_back(0), v.push_back(0);
    // One plane, 32 bits, the image size, and offset 22, which is the 6-byte header plus the
    // 16-byte entry.
    u16(1), u16(32), u32(image), u32(22);
    // The bitmap header gives height 64 because an .ico image stacks the colour rows and the mask
    // rows. Compression is 0, followed by 4096 colour bytes.
    u32(40), u32(32), u32(64), u16(1), u16(32), u32(0), u32(32 * 32 * 4), u32(0), u32(0), u32(0), u32(0);
    for (int i = 0; i < 32 * 32; ++i) u32(bgra);
    // An all-zero AND mask shows every colour pixel.
    for (int i = 0; i < 32 * 4; ++i) v.push_back(0);
    return v;
}
}  // namespace

TEST_F(DialogTest, IconStaticsLoadTheProgramsIconResource) {
    static const std::vector<uint8_t> ico = SolidIco(0xFF0000FF);  // blue
    // Group icon 128 is the resource that kAsk's ICON control names.
    kernel::register_resource(RT_GROUP_ICON, 128, ico.data(), ico.size());
    HICON icon = LoadIconA(nullptr, MAKEINTRESOURCEA(128));
    ASSERT_TRUE(icon);
    int cx = 0, cy = 0;
    EXPECT_TRUE(gdi::IconSize(icon, &cx, &cy));
    EXPECT_EQ(cx, 32);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(129)), nullptr);
    Rec rec;
    HWND d = CreateDialogIndirectParamA(nullptr, Script(Ask()), nullptr, RecProc, (LPARAM)&rec);
    ASSERT_TRUE(d);
    // The static with id 1027 loaded icon 128 while the template was built.
    EXPECT_TRUE(SendDlgItemMessageA(d, 1027, STM_GETICON, 0, 0));
}

TEST_F(DialogTest, ModelessDialogEndsHiddenAndDiesWithItsOwner) {
    HWND owner = MakeWindow("owner", WS_POPUP | WS_CAPTION | WS_VISIBLE);
    Rec rec;
    HWND d = CreateDialogIndirectParamA(nullptr, Script(Ask()), owner, RecProc, (LPARAM)&rec);
    ASSERT_TRUE(d);
    ShowWindow(d, SW_SHOW);
    EXPECT_TRUE(IsWindowEnabled(owner));  // modeless: the owner stays usable
    // On a modeless dialog EndDialog only hides the window; it is not destroyed.
    EndDialog(d, IDOK);
    EXPECT_TRUE(IsWindow(d));
    EXPECT_FALSE(IsWindowVisible(d));
    DestroyWindow(owner);
    // Owned windows are destroyed along with their owner.
    EXPECT_FALSE(IsWindow(d));
}

TEST_F(DialogTest, ControlChangesShowWithoutAMessageLoop) {
    Rec rec;
    HWND d = CreateDialogIndirectParamA(nullptr, Script(Ask()), nullptr, RecProc, (LPARAM)&rec);
    ASSERT_TRUE(d);
    ShowWindow(d, SW_SHOW);
    ut::PumpUntilIdle();
    HWND ok = GetDlgItem(d, IDOK);
    RECT wr, br;
    GetWindowRect(d, &wr);
    GetWindowRect(ok, &br);
    // Takes a fresh window image on each call, counting dark pixels within the same inset button
    // rectangle.
    auto dark = [&] {
        gdi::Surface s = ut::WindowImage(d);
        int n = 0;
        for (int y = br.top - wr.top + 3; y < br.bottom - wr.top - 3; ++y)
            for (int x = br.left - wr.left + 3; x < br.right - wr.left - 3; ++x) n += (s.at(x, y) & 0xFF) < 0x60;
        return n;
    };
    int before = dark();
    ASSERT_GT(before, 10);
    SetWindowTextA(ok, "");  // no pumping from here on
    // The change is drawn without any messages being pumped: fewer than a quarter of the dark
    // pixels remain.
    EXPECT_LT(dark(), before / 4);
    SetWindowTextA(ok, A936("继续安装"));
    EXPECT_EQ(dark(), before);
    ShowWindow(ok, SW_HIDE);
    // With the button hidden, no dark pixels are left in its rectangle.
    EXPECT_EQ(dark(), 0);
}

TEST_F(DialogTest, MessageBoxCaptionIconAndOwner) {
    HWND sheet = MakeWindow("sheet", WS_POPUP | WS_CAPTION | WS_VISIBLE, nullptr, 0, 100, 100, 500, 400);
    HWND page = MakeWindow("page", WS_CHILD | WS_VISIBLE, sheet, 0, 0, 0, 400, 300, 1);
    // With the sheet top-most, an ownerless box can end up beneath it.
    SetWindowPos(sheet, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    struct Case {
        HWND owner;
        const char* caption;
        UINT type;
        std::string want_caption;
        COLORREF icon;  // colour in the icon's place, 0 = no icon there
    };
    const Case cases[] = {
        {nullptr, "", MB_OK, "", 0},  // an empty caption stays empty
        {nullptr, nullptr, MB_OK, A936("错误"), 0},
        {page, "setup", MB_OK, "setup", 0},
        {nullptr, "Error", MB_OK | MB_ICONERROR, "Error", 0xDC0000},
        {page, "unwise", MB_OK | MB_ICONWARNING, "unwise", 0xFFD200},
    };
    for (const Case& c : cases) {
        std::string caption;
        COLORREF icon = 1;
        bool owner_disabled = false, above_owner = false;
        ut::WhenIdle([&] {
            HWND box = GetActiveWindow();  // an ownerless box lies under the top-most sheet
            caption = ut::Text(box);
            gdi::Surface s = ut::WindowImage(box);
            RECT wr;
            GetWindowRect(box, &wr);
            POINT p{22, 40};  // inside the icon, below its glyph
            ClientToScreen(box, &p);
            uint32_t px = s.at(p.x - wr.left, p.y - wr.top);
            // If the sampled point matches the background pixel 2 + SM_CXDLGFRAME from the left
            // and 5 rows above the bottom, there is no icon (0). Otherwise the point's colour is
            // kept.
            icon = px == s.at(2 + GetSystemMetrics(SM_CXDLGFRAME), s.height - 5) ? 0 : COLORREF(px);
            owner_disabled = !IsWindowEnabled(sheet);
            // A smaller ZPos is read as nearer the top.
            above_owner = ZPos(box) < ZPos(sheet);
            ut::PressKeyName("Enter");
        });
        EXPECT_EQ(MessageBoxA(c.owner, "text", c.caption, c.type), IDOK);
        EXPECT_EQ(caption, c.want_caption) << c.want_caption;
        EXPECT_EQ(icon, c.icon) << c.want_caption;
        // Only a box owned through page disables the sheet; ownerless boxes leave it enabled.
        EXPECT_EQ(owner_disabled, c.owner == page) << c.want_caption;
        // Being above the sheet is required only when the box has an owner.
        EXPECT_TRUE(above_owner || !c.owner) << c.want_caption;
        EXPECT_TRUE(IsWindowEnabled(sheet));
    }
}

namespace {
// A global, because the hook procedure has no context of its own.
HWND g_prepare;
LRESULT CALLBACK PrepareFilter(int code, WPARAM, LPARAM lp) {
    // the framework's pre-translation: the modeless box does its own dialog keys
    return code == MSGF_DIALOGBOX && g_prepare && IsDialogMessageA(g_prepare, reinterpret_cast<MSG*>(lp));
}
}  // namespace

TEST_F(DialogTest, AModelessBoxKeepsItsKeysInsideAModalLoop) {
    const std::string splash = "1 DIALOG 0,0,200,120\nSTYLE WS_POPUP\nBEGIN\nEND\n";
    // Button 2 is IDCANCEL and is also the default button, so Enter cancels.
    const std::string prepare = "145 DIALOG 0,0,160,50\nSTYLE WS_POPUP|WS_CAPTION|DS_MODALFRAME\nCAPTION \"准备\"\nBEGIN\n"
                                "DEFPUSHBUTTON \"取消\", 2, 60, 30, 40, 14\nEND\n";
    struct Run {
        std::vector<std::string> log;
        std::string prepare;
    };
    static Run run;
    // Run is static for the captureless procs and is reset so a repeated run starts with an empty
    // log.
    run = Run{};
    run.prepare = prepare;
    auto prepare_proc = [](HWND h, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
        if (m == WM_COMMAND && LOWORD(wp) == IDCANCEL) {
            run.log.push_back("prepare cancel");
            EndDialog(h, IDCANCEL);  // modeless: it only hides
            // WM_CLOSE to the splash makes default dialog handling send IDCANCEL, which logs
            // "splash cancel" and ends the modal loop.
            SendMessageA(GetWindow(h, GW_OWNER), WM_CLOSE, 0, 0);
            return TRUE;
        }
        return m == WM_INITDIALOG;
    };
    static DLGPROC s_prepare_proc = prepare_proc;
    auto splash_proc = [](HWND h, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
        if (m == WM_INITDIALOG) {
            // The prepare box is owned by the splash and has no WS_VISIBLE, so it stays hidden
            // until the timer shows it.
            g_prepare = CreateDialogIndirectParamA(nullptr, Script(run.prepare), h, s_prepare_proc, 0);
            SetTimer(h, 1224, 10, nullptr);
            return TRUE;
        }
        if (m == WM_TIMER) {
            KillTimer(h, 1224);
            ShowWindow(g_prepare, SW_SHOW);
            // The splash has no controls, so Enter reaches the prepare box only through
            // PrepareFilter, which runs during the splash's modal loop.
            ut::WhenIdle([] { ut::PressKeyName("Enter"); });  // the box's default button is its Cancel
            return TRUE;
        }
        if (m == WM_COMMAND && LOWORD(wp) == IDCANCEL) {
            run.log.push_back("splash cancel");
            EndDialog(h, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    };
    HHOOK hook = SetWindowsHookExA(WH_MSGFILTER, PrepareFilter, nullptr, 0);
    INT_PTR r = DialogBoxIndirectParamA(nullptr, Script(splash), nullptr, splash_proc, 0);
    UnhookWindowsHookEx(hook);
    // Cleared so that any later hook call finds no window.
    g_prepare = nullptr;
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(run.log, (std::vector<std::string>{"prepare cancel", "splash cancel"}));
}

TEST_F(DialogTest, CloseBoxAndEscCancelWithCancelHiddenButNotDisabled) {
    struct Case {
        int cancel_cmd;  // SW_HIDE, or -1 to disable the Cancel button
        const char* how;
        bool cancels;
    };
    const Case cases[] = {{SW_HIDE, "close", true}, {SW_HIDE, "Esc", true}, {-1, "close", false}, {-1, "Esc", false}};
    for (const Case& c : cases) {
        Rec rec;
        HWND d = CreateDialogIndirectParamA(nullptr, Script(Ask()), nullptr, RecProc, (LPARAM)&rec);
        ASSERT_TRUE(d);
        ShowWindow(d, SW_SHOW);
        HWND cancel = GetDlgItem(d, IDCANCEL);
        // A disabled Cancel blocks both the close box and Esc; a hidden but enabled one still lets
        // both cancel.
        if (c.cancel_cmd < 0) EnableWindow(cancel, FALSE);
        else ShowWindow(cancel, c.cancel_cmd);
        if (std::string(c.how) == "close") ut::ClickClose(d);
        else ut::PressKeyName(c.how);
        ut::PumpUntilIdle();
        EXPECT_EQ(rec.commands, c.cancels ? std::vector<int>{IDCANCEL} : std::vector<int>{}) << c.how << " " << c.cancel_cmd;
        DestroyWindow(d);
    }
}

TEST_F(UserTest, BoxInEnglishHasEnglishButtonsAndControlsAreFoundByTheirFrameworkName) {
    struct Case {
        UINT type;
        const char* answer;
        int want;
    } cases[] = {{MB_OK, "OK", IDOK}, {MB_YESNO, "&No", IDNO}, {MB_OKCANCEL, "Cancel", IDCANCEL}};
    for (const Case& c : cases) {
        ut::WhenIdle([&] { EXPECT_TRUE(ut::Answer(c.answer)) << c.answer; });
        // Language 0x0409 gives English buttons and, with no caption, the caption "Error".
        EXPECT_EQ(MessageBoxExA(nullptr, "text", nullptr, c.type, 0x0409), c.want) << c.answer;
        EXPECT_EQ(ut::MessageBoxes().back().caption, "Error");
    }
    HWND top = MakeWindow("named", WS_POPUP | WS_VISIBLE);
    HWND edit = MakeWindow("Diary", WS_CHILD | WS_VISIBLE, top, 0, 5, 5, 50, 20);
    // The name is kept apart from the window text, which stays "Diary".
    ut::SetWindowName(edit, "Edit1");
    EXPECT_EQ(ut::WindowName(edit), "Edit1");
    EXPECT_EQ(ut::FindByName(top, "Edit1"), edit);
    EXPECT_EQ(ut::FindByName(top, "Diary"), edit);  // the text still finds it
    EXPECT_EQ(ut::FindByName(top, "Edit2"), nullptr);
    DestroyWindow(top);
}
