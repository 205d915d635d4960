// Shared set-up of the window-class tests: a fresh machine root, the virtual clock, a stall that
// fails the test instead of hanging, an application object, and no window left behind.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "afxwin.h"
#include "cp936.h"
#include "resources.h"
#include "scoped_root.h"
#include "user_testing.h"

namespace ut = user_testing;

// A window class whose procedure is DefWindowProcA (registered by the fixture).
constexpr const char* kPlainClass = "MfcTestPlain";
// A top-level window of that class (DefWindowProcA), for owners and main windows.
HWND MakePlainWindow(const char* text, DWORD style = WS_POPUP | WS_VISIBLE | WS_CAPTION, HWND owner = nullptr);

class MfcTest : public RootTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the action at the next idle moment of whichever loop is waiting.
    static void Then(std::function<void()> action) { ut::WhenIdle(std::move(action)); }
    bool stalled_ = false;
};

// The same with the application object that the programs have.
class AppTest : public MfcTest {
protected:
    void SetUp() override;
    CWinApp app;
};
