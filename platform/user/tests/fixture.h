// Shared set-up of the window-system tests: a virtual clock, a stall that fails the test instead of
// hanging, and no window left behind.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cp936.h"
#include "prsht.h"
#include "user_testing.h"
#include "windows.h"

namespace ut = user_testing;

class UserTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Messages seen by windows of the recording class, as "name:message" (name = window text).
    static std::vector<std::string>& Log();
    static HWND MakeWindow(const char* text, DWORD style, HWND parent = nullptr, DWORD ex = 0, int x = 10, int y = 10,
                           int w = 200, int h = 100, int id = 0);
    static int Count(const std::string& entry);
    static int IndexOf(const std::string& entry, int from = 0);
    // Place of a shown top-level window in the Z order, 0 = on top (past the end when not shown).
    static long ZPos(HWND top);
    bool stalled_ = false;
};

const char* MsgName(UINT msg);
// A template script of the layer from UTF-8 text.
inline LPCDLGTEMPLATEA Script(const std::string& s) { return reinterpret_cast<LPCDLGTEMPLATEA>(s.c_str()); }
