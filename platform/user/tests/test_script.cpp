// The script runner drives a modal dialog as a person would.
#include "fixture.h"
#include "xvfb.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

class ScriptTest : public UserTest {};

TEST_F(ScriptTest, ScriptTypesClicksChecksAndSnapshots) {
    const std::string t = "1 DIALOG 0,0,150,60\nSTYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME\nCAPTION \"输入\"\nFONT 9, \"宋体\"\nBEGIN\n"
                          "EDITTEXT 1000, 5,5,100,12\nDEFPUSHBUTTON \"确定\", 1, 5, 30, 40, 14\nEND\n";
    std::string dir = ::testing::TempDir();
    std::string png = dir + "script_snap.png";
    // The old snapshot is removed so that the later LoadPng proves this run wrote it.
    std::remove(png.c_str());
    std::string path = dir + "steps.txt";
    {
        std::ofstream f(path);
        f << "# a person fills in the box\nwait 输入\ntype 你好ab\nexpect-text 1000 你好ab\nsnapshot 输入 " << png
          << "\ntimer 100\nclick 确定\n";
    }
    // The steps run once DialogBoxIndirectParamA's loop starts: wait for the captioned box, type
    // into the focused edit, check edit 1000, snapshot, then click OK.
    ASSERT_TRUE(ut::LoadScript(path));
    // This is static so the captureless proc can store the edit's text before the dialog ends.
    static std::string typed;
    auto proc = [](HWND h, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
        if (m == WM_COMMAND && LOWORD(wp) == IDOK) {
            typed = ut::Text(GetDlgItem(h, 1000));
            EndDialog(h, IDOK);
            return TRUE;
        }
        return m == WM_INITDIALOG;
    };
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, Script(t), nullptr, proc, 0), IDOK);
    EXPECT_EQ(typed, A936("你好ab"));
    // An empty error means every step passed.
    EXPECT_EQ(ut::ScriptError(), "");
    gdi::Surface s;
    EXPECT_TRUE(gdi::LoadPng(png, s));
    // The template is 150 dialog units wide, and the snapshot in pixels, frame included, is wider
    // than that.
    EXPECT_GT(s.width, 150);
}

// A script runs on the virtual clock, unless WIN_CLOCK=real asks for real time.
TEST_F(ScriptTest, ScriptClockIsVirtualUnlessRealTimeIsAsked) {
    std::string path = ::testing::TempDir() + "clock_steps.txt";
    { std::ofstream f(path); f << "# nothing to do\n"; }
    for (const char* setting : {"", "virtual", "real"}) {
        SCOPED_TRACE(setting);
        // The clock is switched off first, so the result comes from LoadScript reading WIN_CLOCK.
        ut::UseVirtualClock(false);
        if (*setting) setenv("WIN_CLOCK", setting, 1); else unsetenv("WIN_CLOCK");
        ASSERT_TRUE(ut::LoadScript(path));
        EXPECT_EQ(ut::VirtualClock(), std::string(setting) != "real");
    }
    unsetenv("WIN_CLOCK");
    // Restores the environment and the virtual clock for the tests that follow.
    ut::UseVirtualClock(true);
}

#ifdef USER_DEMO
// A whole program runs headless from a script file.
TEST_F(ScriptTest, ProgramRunsHeadlessFromAScript) {
    std::string dir = ::testing::TempDir();
    std::string script = dir + "demo_steps.txt", out = dir + "demo_out.txt", png = dir + "demo_box.png";
    std::remove(png.c_str());
    {
        std::ofstream f(script);
        f << "wait 问候\ntype 小明\nkey Enter\nwait 问候\nexpect-box 你好, 小明\nsnapshot 问候 " << png
          << "\nanswer 确定\n";
    }
    // The demo reads the steps from WIN_SCRIPT; its stdout and stderr both go to out, with each
    // path in single quotes.
    std::string cmd = "WIN_SCRIPT='" + script + "' '" USER_DEMO "' > '" + out + "' 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream in(out);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status)) << all;
    EXPECT_EQ(WEXITSTATUS(status), 0) << all;
    // The program's only output is the typed name.
    EXPECT_EQ(all, "小明\n");
    gdi::Surface s;
    EXPECT_TRUE(gdi::LoadPng(png, s));
    // a failing step ends the program with code 2 and says which line
    {
        std::ofstream f(script);
        f << "wait 问候\nexpect-text 1000 not there\n";
    }
    status = std::system(cmd.c_str());
    std::ifstream in2(out);
    std::string err((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(err.find("script line 2"), std::string::npos) << err;
}
#endif

#if defined(USER_DEMO) && defined(XVFB_PROGRAM)
// The same program under Xvfb with the X11 backend: the X window shows what the headless
// compositor makes, pixel for pixel.
TEST_F(ScriptTest, X11WindowShowsTheComposedScreen) {
    std::string dir = ::testing::TempDir();
    std::string script = dir + "x11_steps.txt", out = dir + "x11_out.txt";
    std::string shot = dir + "x11_display.png", composed = dir + "x11_screen.png";
    std::remove(shot.c_str());
    std::remove(composed.c_str());
    {
        std::ofstream f(script);
        f << "wait 问候\ntype abc\nsnapshot screen " << composed << "\nsnapshot-display " << shot << "\nkey Esc\n";
    }
    // The Xvfb server lives as long as this object.
    const ScopedXvfb xvfb(XVFB_PROGRAM);
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    std::string cmd = "DISPLAY=" + xvfb.display() + " WIN_BACKEND=x11 WIN_SCRIPT='" + script + "' '" USER_DEMO "' > '" + out + "' 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream in(out);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(WEXITSTATUS(status), 1) << all;  // Esc cancels the dialog
    gdi::Surface a, b;
    ASSERT_TRUE(gdi::LoadPng(shot, a)) << all;
    ASSERT_TRUE(gdi::LoadPng(composed, b));
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    // The display capture and the composed screen must match in size and in every pixel.
    EXPECT_TRUE(a.pixels == b.pixels);
}
#endif

TEST_F(ScriptTest, HoverMovesTheMouseOverAControl) {
    HWND form = MakeWindow("main", WS_POPUP | WS_VISIBLE, nullptr, 0, 220, 140, 118, 330);
    HWND button = MakeWindow(A936("新建日记"), WS_CHILD | WS_VISIBLE, form, 0, 3, 0, 108, 60, 1);
    std::string path = ::testing::TempDir() + "hover.txt";
    {
        std::ofstream f(path);
        // Hover points at the button by its text, then answer closes the box opened below.
        f << "hover 新建日记\nanswer 确定\n";
    }
    // Pumping first lets the form and button be shown before the script is loaded.
    ut::PumpUntilIdle();
    ASSERT_TRUE(ut::LoadScript(path));
    Log().clear();
    EXPECT_EQ(MessageBoxA(nullptr, "text", "diary", MB_OK), IDOK);  // the script runs in the box's loop
    // The hover gives the button exactly one mouse move.
    EXPECT_EQ(Count(std::string(A936("新建日记")) + ":MOUSEMOVE"), 1);
    // 220 + 3 + 54 is the button's horizontal middle (108 / 2 = 54), and 140 + 30 is its vertical
    // middle (60 / 2 = 30).
    EXPECT_EQ(WindowFromPoint(POINT{220 + 3 + 54, 140 + 30}), button);
    EXPECT_EQ(ut::ScriptError(), "");
}
