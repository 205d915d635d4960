// A small program of the window system for end-to-end runs: a dialog asks for a name, a box
// greets, and the exit code tells which button ended it (0 OK, 1 Cancel).
#include <cstdio>
#include <string>

#include "cp936.h"
#include "windows.h"

static const char kDialog[] = R"(100 DIALOG 0, 0, 160, 64
STYLE DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "问候"
FONT 9, "宋体"
BEGIN
    LTEXT "姓名:", -1, 7, 9, 30, 8
    EDITTEXT 1000, 40, 7, 110, 14, ES_AUTOHSCROLL
    DEFPUSHBUTTON "确定", 1, 40, 40, 50, 14
    PUSHBUTTON "取消", 2, 100, 40, 50, 14
END
)";

static std::string g_name;

static INT_PTR CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM) {
    if (m == WM_INITDIALOG) return TRUE;
    if (m == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        char buf[256];
        GetDlgItemTextA(h, 1000, buf, sizeof buf);
        g_name = buf;
        EndDialog(h, LOWORD(wp));
        return TRUE;
    }
    return FALSE;
}

int main() {
    INT_PTR r = DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(kDialog), nullptr, Proc, 0);
    if (r != IDOK) return 1;
    std::string text = std::string(A936("你好, ")) + g_name;
    MessageBoxA(nullptr, text.c_str(), A936("问候"), MB_OK | MB_ICONINFORMATION);
    printf("%s\n", cp936_to_utf8(g_name).c_str());
    return 0;
}
