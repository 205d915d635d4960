// Shared set-up of the tests that run setup's windows: a fresh machine, the virtual clock, a
// 1024 x 768 screen, a stall that fails the test instead of hanging, the class library started, the
// application object with its own path, and no window left behind.
#pragma once
#include <gtest/gtest.h>

#include "SetupApp.h"
#include "scoped_root.h"
#include "user_testing.h"

class SetupWindowTest : public RootTest {
protected:
    static constexpr const char* kOwnPath = "C:\\s\\setup.exe";

    void SetUp() override {
        user_testing::UseVirtualClock(true);
        user_testing::SetScreenSize(1024, 768);
        user_testing::SetStallHandler([this] {
            stalled_ = true;
            PostQuitMessage(99);
        });
        AfxWinInit(reinterpret_cast<HINSTANCE>(GetModuleHandleA(nullptr)), nullptr, const_cast<LPSTR>(""), SW_SHOW);
        CreateDirectoryA("C:\\s", nullptr);
        app.m_strOwnPath = kOwnPath;
    }
    void TearDown() override {
        user_testing::DestroyAllWindows();
        CWnd::DeleteTempMap();
        EXPECT_FALSE(stalled_) << "a message loop waited for something that never came";
    }
    // Takes every message left in the queue without handling it.
    static void Drain() { user_testing::DrainMessages(); }

    CSetupApp app;
    bool stalled_ = false;
};
