/*
 * Shared set-up for the tests: SetUp registers the plain class once, uses the virtual clock, turns
 * a stall into a quit and clears the recorded message boxes; TearDown destroys every window and
 * the temporary map, then fails the test on a stall.
 */
#include "fixture.h"

namespace {
void RegisterPlainClass() {
    // The flag keeps later tests from registering the same class again.
    static bool registered = false;
    if (registered) return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = kPlainClass;
    wc.hbrBackground = (HBRUSH)(COLOR_3DFACE + 1);
    RegisterClassA(&wc);
    registered = true;
}
}  // namespace

HWND MakePlainWindow(const char* text, DWORD style, HWND owner) {
    return CreateWindowExA(0, kPlainClass, text, style, 20, 20, 300, 200, owner, nullptr, nullptr, nullptr);
}

void MfcTest::SetUp() {
    RegisterPlainClass();
    ut::UseVirtualClock(true);
    ut::SetStallHandler([this] {
        stalled_ = true;
        // Quitting ends whichever loop is waiting, so a stall fails in TearDown instead of
        // hanging.
        PostQuitMessage(99);
    });
    ut::ClearMessageBoxes();
}

void MfcTest::TearDown() {
    ut::DestroyAllWindows();
    CWnd::DeleteTempMap();
    EXPECT_FALSE(stalled_) << "a message loop waited for something that never came";
}

void AppTest::SetUp() {
    MfcTest::SetUp();
    AfxWinInit(reinterpret_cast<HINSTANCE>(GetModuleHandleA(nullptr)), nullptr, const_cast<LPSTR>(""), SW_SHOW);
}
