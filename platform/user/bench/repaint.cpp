// A full repaint of a wizard-sized page (285 x 180 dialog units, 宋体 9) with Chinese texts.
#include <benchmark/benchmark.h>

#include <string>

#include "cp936.h"
#include "user_testing.h"
#include "windows.h"

// Dialog script text passed as the template pointer; a 285 x 180 page with four static texts, a
// read-only multiline edit, two radio buttons and two push buttons.
static const char kPage[] = R"(129 DIALOG 0, 0, 285, 180
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE
CAPTION "安装向导"
FONT 9, "宋体"
BEGIN
    LTEXT "欢迎使用安装程序,它将指导您完成安装设置程序。", 1007, 90, 7, 187, 8
    LTEXT "建议您在继续安装之前关闭所有其他应用程序。", 1008, 90, 20, 186, 8
    LTEXT "单击[下一步]继续,单击[取消]退出安装程序。", 1009, 90, 45, 188, 8
    LTEXT "警告:本程序受著作权法和国际条约保护。", 1010, 90, 60, 187, 8
    EDITTEXT 1006, 91, 80, 191, 50, ES_MULTILINE | ES_READONLY | WS_VSCROLL
    AUTORADIOBUTTON "我接受", 1001, 123, 140, 44, 13
    AUTORADIOBUTTON "我不接受", 1002, 211, 140, 44, 13
    DEFPUSHBUTTON "下一步(N) >", 1, 170, 160, 50, 14
    PUSHBUTTON "取消", 2, 228, 160, 50, 14
END
)";

// Returns TRUE only for WM_INITDIALOG and leaves every other message to the dialog's default
// handling.
static INT_PTR CALLBACK Proc(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }

static void BM_FullRepaint(benchmark::State& state) {
    user_testing::UseVirtualClock(true);
    HWND d = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(kPage), nullptr, Proc, 0);
    SetDlgItemTextA(d, 1006, A936("软件许可协议\r\n请仔细阅读下面的许可协议。"));
    // The first paint and setup messages are handled before timing starts, so each iteration
    // measures a single repaint.
    user_testing::PumpUntilIdle();
    for (auto _ : state) {
        // RDW_UPDATENOW makes painting happen inside this call, covering the frame, the erased
        // background and all children.
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    DestroyWindow(d);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
