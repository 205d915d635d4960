// Test and automation hooks of the window system: drive windows as a person would (through the
// same input path as the mouse and the keyboard), step the timer clock, run messages until idle,
// answer boxes, take snapshots. The script runner (WIN_SCRIPT) uses the same hooks.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gdi_surface.h"
#include "windows.h"

namespace user_testing {

// ---- settings ----
void SetScreenSize(int w, int h);
// The timer clock: real milliseconds, or a virtual clock that moves only by AdvanceClock and, when a
// loop has nothing else to do, jumps to the next timer that is due.
void UseVirtualClock(bool on);
bool VirtualClock();
void AdvanceClock(uint32_t ms);
uint64_t ClockNow();
// Called when a message loop on the virtual clock has nothing left to wait for (no timers, no test
// actions); the default posts WM_QUIT so that every loop ends instead of hanging.
void SetStallHandler(std::function<void()> handler);

// ---- running ----
// Processes sent, posted, input and paint messages and timers that are due, until none is left.
// Messages go through IsDialogMessageA for the dialog they belong to. Returns how many were handled.
int PumpUntilIdle(int max_messages = 100000);
// Runs action at the next idle moment of a message loop of this thread (a modal box, DialogBox, the
// program's own loop). Actions run one per idle moment, in order.
void WhenIdle(std::function<void()> action);
// Number of actions not run yet.
size_t PendingActions();

// ---- finding ----
// Top-level windows, visible ones only unless all is true, top of the Z order first.
std::vector<HWND> TopLevelWindows(bool all = false);
// Takes every message left in this thread's queue without handling it.
void DrainMessages();
// Destroys every top-level window, then drains the queue: what a test leaves behind, gone.
void DestroyAllWindows();
// A visible top-level window with exactly this caption (code page 936), or nullptr.
HWND FindTopLevel(const std::string& caption);
// The topmost visible and enabled top-level window (where a person's eyes go).
HWND ActiveModal();
// A descendant control by id or by exact text; nullptr when none.
HWND FindControl(HWND parent, int id);
HWND FindControlByText(HWND parent, const std::string& text);
// A control named by a script word: a number is an id, else an exact text, else the name a framework
// gave the window (SetWindowName), searched in the window.
HWND FindByName(HWND top, const std::string& name);
// The name a framework knows a window by (a form's "Edit1"); scripts find controls by it.
void SetWindowName(HWND hwnd, const std::string& name);
std::string WindowName(HWND hwnd);
std::string Text(HWND hwnd);
std::string ClassName(HWND hwnd);

// ---- driving (input is queued; a loop or PumpUntilIdle delivers it) ----
// Mouse down and up at the centre of the window through the input path: a hidden, covered or
// disabled window does not get it. False when the centre point is not on the screen.
bool Click(HWND hwnd);
void ClickAt(POINT screen);
// The mouse moves to this screen point (no button): the window under it gets WM_MOUSEMOVE.
void MoveMouse(POINT screen);
// The close box of a top-level window.
bool ClickClose(HWND top);
// One WM_CHAR per byte of the text (a double-byte character arrives as its two bytes).
void TypeText(const std::string& cp936);
void PressKey(UINT vk, bool shift = false, bool ctrl = false, bool alt = false);
// Key names: Enter, Esc, Tab, Shift+Tab, Alt+F4, Space, Up, Down, Left, Right, Home, End, Delete,
// Backspace, F1..F12, a letter or digit, with Ctrl+ / Shift+ / Alt+ prefixes. False for an unknown name.
bool PressKeyName(const std::string& name);
// Clicks the button with this caption (or id) in the topmost modal window; false when there is none.
bool Answer(const std::string& caption_or_id);

// ---- message boxes seen ----
struct BoxRecord {
    std::string caption;
    std::string text;
    UINT type;
    int result;
};
const std::vector<BoxRecord>& MessageBoxes();
void ClearMessageBoxes();

// ---- pictures ----
gdi::Surface WindowImage(HWND top);  // the window's own surface (its whole window)
gdi::Surface ScreenImage();
bool SaveWindowPng(HWND hwnd, const std::string& host_path);
bool SaveScreenPng(const std::string& host_path);

// ---- scripts ----
// Runs a script file (see the README) in the message loops of this thread, as WIN_SCRIPT does.
bool LoadScript(const std::string& host_path);
// Lines run so far and the first error ("" when none).
int ScriptLine();
std::string ScriptError();

}  // namespace user_testing
