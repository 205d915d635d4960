// The standard and common controls of the platform: "BUTTON", "STATIC", "EDIT", "LISTBOX",
// "COMBOBOX" (with its pop-up list "ComboLBox"), "msctls_progress32" and "SysAnimate32".
#pragma once
#include <string>
#include <string_view>

#include "commctrl.h"
#include "wintypes.h"

// Register every control class (idempotent). The window system calls it before it creates its
// first window.
void controls_register_classes();

namespace controls {

// The process's clipboard text (code page 936) that the edit controls cut, copy and paste.
void SetClipboardText(std::string_view text);
// False when the clipboard holds no text.
bool GetClipboardText(std::string& text);
void ClearClipboard();

// Animation controls play their clips on a player thread of their own. Tests may stop that thread
// and move the clips themselves: with manual stepping on, the thread does nothing and each call of
// AdvanceAnimations advances every playing clip by one frame and presents it.
void SetManualAnimationStepping(bool manual);
void AdvanceAnimations();
// The frame an animation control shows (-1: no clip), and whether it is playing.
int AnimationFrame(HWND animation);

}  // namespace controls
