// The script runner drives a modal dialog as a person would.
#include "fixture.h"

#include <fstream>

class ScriptTest : public UserTest {};

TEST_F(ScriptTest, ScriptTypesClicksChecksAndSnapshots) {
    const std::string t = "1 DIALOG 0,0,150,60\nSTYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME\nCAPTION \"输入\"\nFONT 9, \"宋体\"\nBEGIN\n"
                          "EDITTEXT 1000, 5,5,100,12\nDEFPUSHBUTTON \"确定\", 1, 5, 30, 40, 14\nEND\n";
    std::string dir = ::testing::TempDir();
    std::string png = dir + "script_snap.png";
    std::remove(png.c_str());
    std::string path = dir + "steps.txt";
    {
        std::ofstream f(path);
        f << "# a person fills in the box\nwait 输入\ntype 你好ab\nexpect-text 1000 你好ab\nsnapshot 输入 " << png
          << "\ntimer 100\nclick 确定\n";
    }
    ASSERT_TRUE(ut::LoadScript(path));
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
    EXPECT_EQ(ut::ScriptError(), "");
    gdi::Surface s;
    EXPECT_TRUE(gdi::LoadPng(png, s));
    EXPECT_GT(s.width, 150);
}
