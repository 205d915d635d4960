// A parent window for controls under test: it records the notifications it gets and answers the
// colour requests as a test sets them. Input goes through the window system's test hooks.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls.h"
#include "scoped_root.h"
#include "user_testing.h"
#include "windows.h"

struct Notice {
    int id;
    int code;
    bool operator==(const Notice& o) const { return id == o.id && code == o.code; }
};

class ControlsTest : public RootTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A child control of the test window.
    HWND Make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id, DWORD ex = 0);
    // A modeless dialog from a template script; its procedure records the buttons pressed.
    HWND MakeDialog(const std::string& script);
    // Ids of the BN_CLICKED commands the dialog got since the last call.
    std::vector<int> DialogCommands();
    // Notifications (WM_COMMAND) the test window got since the last call, oldest first.
    std::vector<Notice> TakeNotices();
    // Colour answers: brush colour and text colour for one WM_CTLCOLOR* message (0: not answered).
    void AnswerColour(UINT msg, COLORREF brush, COLORREF text);
    // The WM_CTLCOLOR* messages asked since the last call.
    std::vector<UINT> TakeColourRequests();

    // Input as a person gives it.
    void Click(HWND w, int x, int y);
    void PressMouse(HWND w, int x, int y);
    void MoveMouse(HWND w, int x, int y);
    void ReleaseMouse(HWND w, int x, int y);
    void Key(HWND w, int vk);
    void KeyWith(HWND w, int modifier_vk, int vk);
    void Type(HWND w, const std::string& cp936);
    void Pump();

    // Pixels of a control's client area as drawn now (0x00BBGGRR).
    COLORREF Pixel(HWND w, int x, int y);
    // Rows/columns of the client area holding a pixel of colour c, within rect r.
    int CountColour(HWND w, const RECT& r, COLORREF c);
    // Bounding box of pixels that differ from the colour bg, in the client area.
    RECT InkBox(HWND w, COLORREF bg);
    void Snapshot(HWND w, const std::string& name);
    std::string Text(HWND w);

    HWND parent = nullptr;
};

COLORREF Sys(int index);
