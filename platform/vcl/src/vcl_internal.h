// What the visual library's units share: its window class, reflected notifications, helpers.
#pragma once
#include <string>

#include "Controls.h"
#include "windows.h"

namespace vcl {

// Notifications a parent passes back to the control that sent them.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
// Sent to a tool button or tab when the action it shows changed.
constexpr UINT CM_ACTIONUPDATE = 0xB000;

// The library's own window class (registered on first use).
const char* WindowClass();
// Language of the boxes' button captions (English).
constexpr WORD kBoxLanguage = 0x0409;
// The box shown for an error: the "." rule.
std::string ErrorText(const std::string& msg);
// The library's message-only helper window (timers, hints).
HWND UtilityWindow();

}  // namespace vcl
