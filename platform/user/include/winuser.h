// The window system: window classes and windows, messages and queues, painting, timers, focus and
// activation, dialogs from templates, the dialog manager and message boxes (A versions only).
//
// Drawing services that Windows keeps in this library (FillRect, DrawTextA, DrawEdge, GetSysColor,
// icons, LoadImageA) are declared in wingdi.h; this header includes it.
#pragma once
#include "wintypes.h"
#if __has_include("wingdi.h")
#include "wingdi.h"
#endif

// Type of a window procedure. It gets each message sent or dispatched to its window, and the
// LRESULT it returns is what SendMessageA hands back to the caller. Messages it does not handle go
// on to DefWindowProcA.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// A dialog procedure returns nonzero when it handled the message and zero to let the dialog
// manager do the default. A value meant for the sender is stored at DWLP_MSGRESULT, not returned.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
// Called in place of a WM_TIMER message when SetTimer is given a function; the last argument is
// the tick count in milliseconds.
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
// Returning FALSE stops the enumeration early. The LPARAM is passed through unchanged, so a caller
// can hand in a pointer to its own state.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
// With WH_MSGFILTER, code is the MSGF_* kind of the modal loop that took the message. A procedure
// that gets a negative code passes straight on to CallNextHookEx.
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
DECLARE_HANDLE(HHOOK);
typedef int* LPINT;

// ---- window classes ----
struct WNDCLASSA {
    // CS_* bits, which apply to every window of the class.
    UINT style;
    WNDPROC lpfnWndProc;
    // Extra bytes kept once per class; they are read and written with the non-negative offsets of
    // GetClassLongPtrA and SetClassLongPtrA.
    int cbClsExtra;
    // Extra bytes kept per window, reached with non-negative offsets of GetWindowLongPtrA. A class
    // used for dialogs needs at least DLGWINDOWEXTRA here, so that the DWLP_* slots exist.
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // The +1 keeps colour index 0 from turning into a null brush, which would mean no background
    // at all.
    HBRUSH hbrBackground;  // a brush, or (HBRUSH)(COLOR_xxx + 1)
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
typedef WNDCLASSA* LPWNDCLASSA;
struct WNDCLASSEXA {
    // Callers set this to sizeof(WNDCLASSEXA) before RegisterClassExA or GetClassInfoExA.
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};
typedef WNDCLASSEXA* LPWNDCLASSEXA;
typedef WNDCLASSA WNDCLASS;
typedef WNDCLASSEXA WNDCLASSEX;

// CS_VREDRAW and CS_HREDRAW make a change of height or width invalidate the whole window, not just
// the newly uncovered strip.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
// Without CS_DBLCLKS, a quick second click arrives as another WM_LBUTTONDOWN and never as
// WM_LBUTTONDBLCLK.
#define CS_DBLCLKS 0x0008
// CS_OWNDC gives each window a DC of its own, kept across GetDC calls. CS_CLASSDC shares one DC
// among the windows of the class. CS_PARENTDC draws with the parent's clipping.
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

// Arrives in the lParam of WM_NCCREATE and WM_CREATE. It mirrors the CreateWindowExA arguments,
// but position and size come in reverse order (cy, cx, y, x), so code that fills it field by field
// must keep that order.
struct CREATESTRUCTA {
    // The lpParam given to CreateWindowExA. It is read in WM_NCCREATE or WM_CREATE to tie a window
    // to an object of the program, often by storing it at GWLP_USERDATA.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCTA* LPCREATESTRUCTA;
typedef CREATESTRUCTA CREATESTRUCT;
typedef LPCREATESTRUCTA LPCREATESTRUCT;

// ---- window styles ----
#define WS_OVERLAPPED 0x00000000
// WS_OVERLAPPED is 0, so it cannot be tested with &. A window is overlapped when neither WS_POPUP
// nor WS_CHILD is set.
#define WS_POPUP 0x80000000
#define WS_CHILD 0x40000000
#define WS_MINIMIZE 0x20000000
#define WS_VISIBLE 0x10000000
#define WS_DISABLED 0x08000000
#define WS_CLIPSIBLINGS 0x04000000
#define WS_CLIPCHILDREN 0x02000000
#define WS_MAXIMIZE 0x01000000
// WS_CAPTION is WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000). A caption test must be (style &
// WS_CAPTION) == WS_CAPTION, since either bit alone is only a border or a dialog frame.
#define WS_CAPTION 0x00C00000
#define WS_BORDER 0x00800000
#define WS_DLGFRAME 0x00400000
#define WS_VSCROLL 0x00200000
#define WS_HSCROLL 0x00100000
#define WS_SYSMENU 0x00080000
#define WS_THICKFRAME 0x00040000
#define WS_GROUP 0x00020000
#define WS_TABSTOP 0x00010000
// These share their bits with WS_GROUP and WS_TABSTOP. The same bit means a group or tab stop for
// a control in a dialog, and a minimize or maximize box for a top-level window.
#define WS_MINIMIZEBOX 0x00020000
#define WS_MAXIMIZEBOX 0x00010000
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
// 0x00C00000 | 0x00080000 | 0x00040000 | 0x00020000 | 0x00010000 = 0x00CF0000.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
// 0x80000000 | 0x00800000 | 0x00080000 = 0x80880000.
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_DLGMODALFRAME 0x00000001
#define WS_EX_NOPARENTNOTIFY 0x00000004
#define WS_EX_TOPMOST 0x00000008
#define WS_EX_ACCEPTFILES 0x00000010
#define WS_EX_TRANSPARENT 0x00000020
#define WS_EX_MDICHILD 0x00000040
#define WS_EX_TOOLWINDOW 0x00000080
#define WS_EX_WINDOWEDGE 0x00000100
#define WS_EX_CLIENTEDGE 0x00000200
#define WS_EX_CONTEXTHELP 0x00000400
#define WS_EX_RIGHT 0x00001000
#define WS_EX_LEFT 0x00000000
// With WS_EX_CONTROLPARENT set on a child, Tab and the arrow keys of the dialog manager step into
// that child's own controls.
#define WS_EX_CONTROLPARENT 0x00010000
#define WS_EX_STATICEDGE 0x00020000
#define WS_EX_APPWINDOW 0x00040000
#define WS_EX_NOACTIVATE 0x08000000

// INT_MIN stands for "let the system choose" in the X or nWidth arguments of CreateWindowExA; it
// is never a real coordinate.
#define CW_USEDEFAULT ((int)0x80000000)
#define HWND_DESKTOP ((HWND)0)
// HWND_MESSAGE, HWND_TOPMOST (-1) and HWND_NOTOPMOST (-2) are negative pseudo-handles, never real
// windows. HWND_TOP shares the value 0 with HWND_DESKTOP.
#define HWND_MESSAGE ((HWND)(intptr_t)-3)

// ---- dialog styles ----
#define DS_ABSALIGN 0x01
// Dialog styles sit in the low word of the template's style, beside the WS_* bits in the high
// word.
#define DS_SYSMODAL 0x02
#define DS_LOCALEDIT 0x20
#define DS_SETFONT 0x40
#define DS_MODALFRAME 0x80
#define DS_NOIDLEMSG 0x100
#define DS_SETFOREGROUND 0x200
#define DS_3DLOOK 0x0004
#define DS_FIXEDSYS 0x0008
#define DS_NOFAILCREATE 0x0010
#define DS_CONTROL 0x0400
#define DS_CENTER 0x0800
#define DS_CENTERMOUSE 0x1000
#define DS_CONTEXTHELP 0x2000
// DS_SETFONT | DS_FIXEDSYS = 0x40 | 0x08 = 0x48.
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// ---- messages ----
#define WM_NULL 0x0000
// A WM_CREATE handler that returns -1 makes creation fail, and CreateWindowExA then returns
// nullptr.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
// Not posted like other messages. It is produced when the queue has nothing else and a window's
// update region is not empty. BeginPaint empties that region, so a handler that skips BeginPaint
// or ValidateRect gets WM_PAINT again.
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
// WM_QUIT is never dispatched to a window procedure; GetMessageA returns 0 when it takes it. On
// the virtual clock of user_testing, the default stall handler posts it so that loops end.
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
// A handler returns nonzero to say it erased the background, which sets fErase of the next
// PAINTSTRUCT to FALSE.
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_SETTINGCHANGE 0x001A
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_QUEUESYNC 0x0023
#define WM_GETMINMAXINFO 0x0024
#define WM_PAINTICON 0x0026
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_NOTIFYFORMAT 0x0055
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
// WM_NCCREATE is the first message a window gets; returning FALSE from it makes CreateWindowExA
// fail. WM_NCDESTROY is the last message, after the children are gone.
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
// The result is one of the HT* codes and decides how a mouse event on the frame is treated. For
// example, HTCAPTION moves the window and HTCLOSE is the close box.
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
// The dialog manager asks a control for this before taking Tab, arrows, Enter or characters
// itself. The result is a set of DLGC_* bits.
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
// WM_KEYFIRST through WM_KEYLAST (0x100 to 0x109) is the range a key filter of GetMessageA or
// PeekMessageA takes. WM_IME_CHAR (0x286) lies outside it.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0109
#define WM_IME_CHAR 0x0286
// The dialog procedure returns TRUE to let the dialog manager set the focus to the first tab-stop
// control, or FALSE after setting the focus itself.
#define WM_INITDIALOG 0x0110
// LOWORD(wParam) holds the control id and HIWORD(wParam) the notification code (0 for a menu, 1
// for an accelerator); lParam holds the control's HWND.
#define WM_COMMAND 0x0111
// The low four bits of wParam are used by the system, so a handler compares (wParam & 0xFFF0) with
// the SC_* values.
#define WM_SYSCOMMAND 0x0112
// wParam is the timer id given to SetTimer. On the virtual clock of user_testing, timers come due
// only as that clock moves.
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERIDLE 0x0121
#define WM_CHANGEUISTATE 0x0127
#define WM_UPDATEUISTATE 0x0128
#define WM_QUERYUISTATE 0x0129
// wParam is the control's HDC and lParam its HWND. The brush returned paints the control's
// background.
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
// WM_MOUSEFIRST through WM_MOUSELAST (0x200 to 0x20A) covers the client-area mouse messages, the
// wheel included. The WM_NC* mouse messages lie outside this range.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
// Unlike the other mouse messages, the point in lParam is in screen coordinates.
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_CAPTURECHANGED 0x0215
#define WM_MOVING 0x0216
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
#define WM_APP 0x8000
// Messages from WM_USER up are private to a window class. The DM_* messages of dialogs take
// WM_USER + 0..2, so a dialog's own messages start above those. WM_APP and up are private to the
// program as a whole.
#define WM_USER 0x0400

// WM_ACTIVATE
#define WA_INACTIVE 0
// LOWORD(wParam) of WM_ACTIVATE is one of these, and HIWORD(wParam) is nonzero when the window is
// minimized.
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
// WM_SIZE
#define SIZE_RESTORED 0
// wParam of WM_SIZE; lParam packs the new client width in the low word and the height in the high
// word. For example, 640 by 480 gives 0x01E00280.
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
// WM_SETICON / WM_GETICON
#define ICON_SMALL 0
#define ICON_BIG 1
#define ICON_SMALL2 2
// WM_PRINT
#define PRF_CHECKVISIBLE 0x00000001
#define PRF_NONCLIENT 0x00000002
#define PRF_CLIENT 0x00000004
#define PRF_ERASEBKGND 0x00000008
#define PRF_CHILDREN 0x00000010
// WM_MOUSEACTIVATE results
#define MA_ACTIVATE 1
// The WM_MOUSEACTIVATE result decides whether a click on an inactive window activates it. The
// *ANDEAT forms also drop the click itself.
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4
// WM_CTLCOLOR (the CTLCOLOR_* kinds of the class library's OnCtlColor)
#define CTLCOLOR_MSGBOX 0
// WM_CTLCOLORMSGBOX through WM_CTLCOLORSTATIC (0x132 to 0x138) run in the same order as these
// kinds. The kind is therefore the message minus WM_CTLCOLORMSGBOX, for example 0x133 - 0x132 = 1
// = CTLCOLOR_EDIT.
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// WM_SYSCOMMAND
#define SC_SIZE 0xF000
// SC_* values are multiples of 0x10, which leaves the low nibble of WM_SYSCOMMAND's wParam free.
// SC_CLOSE from the close box or Alt+F4 leads DefWindowProcA to send WM_CLOSE.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130
#define SC_ICON SC_MINIMIZE
#define SC_ZOOM SC_MAXIMIZE

// WM_NCHITTEST results
#define HTERROR (-2)
// HTTRANSPARENT sends the mouse event on to the window beneath in the same thread. HTERROR also
// makes DefWindowProcA beep.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTBOTTOM 15
#define HTBORDER 18
#define HTREDUCE HTMINBUTTON
#define HTZOOM HTMAXBUTTON
#define HTCLOSE 20
#define HTHELP 21

// mouse key flags (wParam of mouse messages)
#define MK_LBUTTON 0x0001
// MK_* bits in wParam of mouse messages give the button and Shift/Ctrl state at the time of the
// event, so a handler does not need GetKeyState.
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// The cast through short keeps negative coordinates, which a point left of or above the client
// area has during capture. For example, lParam 0x0010FFF6 gives x = -10 and y = 16.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
// A signed multiple of WHEEL_DELTA: wParam 0xFF880000 gives HIWORD 0xFF88, which is -120, one
// notch toward the user.
#define GET_WHEEL_DELTA_WPARAM(wp) ((short)HIWORD(wp))
#define WHEEL_DELTA 120
// The first argument is the low word: MAKELPARAM(10, 20) = 0x0014000A.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))

// ---- virtual keys ----
#define VK_LBUTTON 0x01
// The mouse buttons have virtual keys too, so GetKeyState(VK_LBUTTON) tells whether the left
// button is down.
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
// Letters and digits have no VK_ names here. Their virtual keys are the ASCII codes of the
// upper-case letters (0x41 to 0x5A) and of the digits (0x30 to 0x39).
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
// VK_MENU is the Alt key. Alt combinations arrive as WM_SYSKEYDOWN, not WM_KEYDOWN.
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
// VK_PRIOR is Page Up and VK_NEXT is Page Down.
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// F1 through F12 run in a row, so Fn is VK_F1 + n - 1; for example, F5 = 0x70 + 4 = 0x74.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
// Key messages carry VK_SHIFT, VK_CONTROL and VK_MENU. The left and right forms are for
// GetKeyState and GetAsyncKeyState.
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
// lParam of key messages: bit 29 = Alt held, bit 30 = key was down, bit 31 = key going up
#define KF_ALTDOWN 0x2000
// These are bits of HIWORD(lParam). 0x2000 moved up 16 bits is bit 29 (Alt held) and 0x8000 is bit
// 31 (key going up), so the test is HIWORD(lParam) & KF_ALTDOWN.
#define KF_UP 0x8000

// ---- messages and queues ----
struct MSG {
    // nullptr for a thread message, such as those from PostThreadMessageA or PostQuitMessage.
    // DispatchMessageA has no window procedure to give such a message to.
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // time is the tick in milliseconds when the message was queued; pt is the cursor in screen
    // coordinates at that moment.
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;
typedef MSG* PMSG;

#define PM_NOREMOVE 0x0000
// PM_NOREMOVE leaves the message in the queue, so the next GetMessageA or PeekMessageA sees it
// again.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
// QS_INPUT = 0x01 | 0x02 | 0x04 = 0x07; QS_ALLEVENTS = 0x3F; QS_ALLINPUT = 0x7F.
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT)
#define QS_ALLINPUT (QS_ALLEVENTS | QS_SENDMESSAGE)

#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
// With HWND_BROADCAST, a message goes to every top-level window.
#define HWND_BROADCAST ((HWND)(intptr_t)0xffff)

// ---- painting ----
struct PAINTSTRUCT {
    // BeginPaint fills this structure, and EndPaint takes the same one back. hdc is clipped to the
    // update region.
    HDC hdc;
    // Nonzero when the background still needs erasing, that is, when WM_ERASEBKGND returned 0.
    BOOL fErase;
    // The bounding box of the region to paint, in client coordinates. Drawing outside it is
    // clipped away.
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
// RDW_UPDATENOW sends WM_PAINT before RedrawWindow returns, instead of leaving it for the loop.
// RDW_ERASENOW only forces the erase.
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// GetDCEx
#define DCX_WINDOW 0x00000001
// DCX_WINDOW covers the whole window, frame included, as GetWindowDC does. Without it, the DC
// covers the client area only.
#define DCX_CACHE 0x00000002
#define DCX_CLIPCHILDREN 0x00000008
#define DCX_CLIPSIBLINGS 0x00000010
#define DCX_PARENTCLIP 0x00000020

// ---- ShowWindow ----
#define SW_HIDE 0
// nCmdShow of ShowWindow. Several names share a number: SW_NORMAL is SW_SHOWNORMAL (1) and
// SW_MAXIMIZE is SW_SHOWMAXIMIZED (3).
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11
// WM_SHOWWINDOW lParam
#define SW_PARENTCLOSING 1
#define SW_OTHERZOOM 2
#define SW_PARENTOPENING 3
#define SW_OTHERUNZOOM 4

// ---- SetWindowPos ----
#define HWND_TOP ((HWND)0)
// hWndInsertAfter of SetWindowPos takes a sibling or one of these pseudo-handles; it is ignored
// when SWP_NOZORDER is given.
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(intptr_t)-1)
#define HWND_NOTOPMOST ((HWND)(intptr_t)-2)
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
// After changing WS_* bits with SetWindowLongA, SetWindowPos with SWP_NOMOVE | SWP_NOSIZE |
// SWP_NOZORDER | SWP_FRAMECHANGED makes the frame be recomputed and redrawn.
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

// lParam of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED. A handler of the first can change x, y,
// cx, cy or flags to alter the move before it happens.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
typedef WINDOWPOS* LPWINDOWPOS;

// lParam of WM_STYLECHANGING and WM_STYLECHANGED; wParam is GWL_STYLE or GWL_EXSTYLE.
struct STYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
};
typedef STYLESTRUCT* LPSTYLESTRUCT;

struct WINDOWPLACEMENT {
    // Callers set length to sizeof(WINDOWPLACEMENT) before GetWindowPlacement.
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

// ---- GetWindow ----
#define GW_HWNDFIRST 0
// GW_HWNDFIRST through GW_HWNDPREV walk siblings in Z order, topmost first. GW_CHILD gives the
// topmost child.
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6
// GA_ROOT climbs parents only; GA_ROOTOWNER also follows owners of top-level windows.
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// ---- window data ----
#define GWL_WNDPROC (-4)
// Negative indexes name fixed data of the window. Zero and up are byte offsets into the cbWndExtra
// bytes.
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
// GWL_USERDATA is a slot the window system never reads, free for the program.
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_USERDATA (-21)
#define GWLP_ID (-12)
// Dialog windows: the result of the last message (0), the dialog procedure, and a value of the
// program's own. Written with SetWindowLongPtrA (or SetWindowLongA for the first and last).
#define DWLP_MSGRESULT 0
// DWLP_* are byte offsets into the extra bytes of a dialog window, 8 bytes apart so that each
// holds a pointer.
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DWL_MSGRESULT DWLP_MSGRESULT
#define DWL_DLGPROC DWLP_DLGPROC
#define DWL_USER DWLP_USER
// The cbWndExtra a class used with DefDlgProcA has to reserve.
#define DLGWINDOWEXTRA 30
#define GCL_HBRBACKGROUND (-10)
#define GCL_HICON (-14)
#define GCL_HICONSM (-34)
#define GCL_STYLE (-26)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HICON (-14)
#define GCLP_HICONSM (-34)
#define GCLP_WNDPROC (-24)

// ---- system metrics ----
#define SM_CXSCREEN 0
// GetSystemMetrics indexes; SM_CXSCREEN and SM_CYSCREEN follow user_testing::SetScreenSize.
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXMINIMIZED 57
#define SM_CYMINIMIZED 58
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXSMSIZE 52
#define SM_CYSMSIZE 53
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_CMONITORS 80
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79

// ---- timers ----
#define USER_TIMER_MINIMUM 0x0000000A
// Bounds of SetTimer's uElapse in milliseconds: 0x0A is 10 ms and 0x7FFFFFFF is about 24.8 days.
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

// ---- hooks (the message filter a modal loop of the layer calls for each message it takes) ----
#define WH_MSGFILTER (-1)
// MSGF_DIALOGBOX and MSGF_MESSAGEBOX arrive as the code of a WH_MSGFILTER hook and tell which kind
// of modal loop took the message.
#define WH_GETMESSAGE 3
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define HC_ACTION 0

// ---- icons and cursors ----
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
#define IDI_WINLOGO MAKEINTRESOURCEA(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK
// Icon and cursor ids overlap (IDI_APPLICATION and IDC_ARROW are both 32512). Which one is meant
// depends on whether LoadIconA or LoadCursorA is called.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_HAND MAKEINTRESOURCEA(32649)

// ---- resource types: winbase.h ----
#include "winbase.h"

// ---- dialog boxes ----
// A dialog template in memory: the layer's own text script (see the platform/user README), given
// to CreateDialogIndirectParamA and DialogBoxIndirectParamA as its bytes. The script is UTF-8 and
// ends at its first NUL byte or at the length the pointer carries; DLGTEMPLATE only names it.
struct DLGTEMPLATE {
    // Only the first byte is declared; a template pointer points at the whole script that follows.
    char script[1];
};
typedef DLGTEMPLATE* LPDLGTEMPLATEA;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;
typedef LPCDLGTEMPLATEA LPCDLGTEMPLATE;

// Ids of the standard buttons, also the results of MessageBoxA and of a DialogBox ended with
// EndDialog.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11
#define IDTIMEOUT 32000

// dialog messages
#define DM_GETDEFID (WM_USER + 0)
// DM_* messages sit at WM_USER + 0..2, in the private range of the dialog class.
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
// The high word of the DM_GETDEFID result holds this value when the dialog has a default button;
// the low word holds its id.
#define DC_HASDEFID 0x534B

// WM_GETDLGCODE results
#define DLGC_WANTARROWS 0x0001
// WM_GETDLGCODE results are bits and can be combined, for example DLGC_WANTARROWS | DLGC_WANTCHARS
// for a control that handles both.
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// DLGC_WANTMESSAGE shares the value of DLGC_WANTALLKEYS.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// ---- message boxes ----
#define MB_OK 0x00000000
// The uType of MessageBoxA packs four fields: buttons in the low nibble, icon in the next, default
// button in the next, and modality and flags above.
#define MB_OKCANCEL 0x00000001
#define MB_ABORTRETRYIGNORE 0x00000002
#define MB_YESNOCANCEL 0x00000003
#define MB_YESNO 0x00000004
#define MB_RETRYCANCEL 0x00000005
#define MB_CANCELTRYCONTINUE 0x00000006
#define MB_ICONHAND 0x00000010
#define MB_ICONQUESTION 0x00000020
#define MB_ICONEXCLAMATION 0x00000030
#define MB_ICONASTERISK 0x00000040
#define MB_USERICON 0x00000080
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
#define MB_DEFBUTTON1 0x00000000
// (uType & MB_DEFMASK) >> 8 is the zero-based index of the default button. MB_YESNO |
// MB_ICONQUESTION | MB_DEFBUTTON2 = 0x124 makes No, index 1, the default.
#define MB_DEFBUTTON2 0x00000100
#define MB_DEFBUTTON3 0x00000200
#define MB_DEFBUTTON4 0x00000300
#define MB_APPLMODAL 0x00000000
#define MB_SYSTEMMODAL 0x00001000
#define MB_TASKMODAL 0x00002000
#define MB_HELP 0x00004000
#define MB_SETFOREGROUND 0x00010000
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000
#define MB_TOPMOST 0x00040000
#define MB_RIGHT 0x00080000
// Each field is a value, not a set of bits, so the test is (uType & MB_TYPEMASK) == MB_YESNO.
#define MB_TYPEMASK 0x0000000F
#define MB_ICONMASK 0x000000F0
#define MB_DEFMASK 0x00000F00

// ---- standard controls: class names, styles, messages and notifications ----
#define WC_BUTTONA "BUTTON"
// Class names for CreateWindowExA; they are matched as strings. user_testing::ClassName returns a
// window's class name.
#define WC_STATICA "STATIC"
#define WC_EDITA "EDIT"
#define WC_LISTBOXA "LISTBOX"
#define WC_COMBOBOXA "COMBOBOX"
// WC_DIALOG is an integer atom in pointer form, not a string, so it is compared as a pointer and
// never passed to strcmp.
#define WC_DIALOG MAKEINTRESOURCEA(0x8002)

// buttons
#define BS_PUSHBUTTON 0x00000000
// The low nibble is a button type, not flags. BS_AUTORADIOBUTTON (9, binary 1001) contains the bit
// of BS_DEFPUSHBUTTON, so a test must compare (style & BS_TYPEMASK) with the type.
#define BS_DEFPUSHBUTTON 0x00000001
#define BS_CHECKBOX 0x00000002
#define BS_AUTOCHECKBOX 0x00000003
#define BS_RADIOBUTTON 0x00000004
#define BS_3STATE 0x00000005
#define BS_AUTO3STATE 0x00000006
#define BS_GROUPBOX 0x00000007
#define BS_USERBUTTON 0x00000008
#define BS_AUTORADIOBUTTON 0x00000009
#define BS_PUSHBOX 0x0000000A
#define BS_OWNERDRAW 0x0000000B
#define BS_TYPEMASK 0x0000000F
#define BS_LEFTTEXT 0x00000020
#define BS_TEXT 0x00000000
#define BS_ICON 0x00000040
#define BS_BITMAP 0x00000080
#define BS_LEFT 0x00000100
#define BS_RIGHT 0x00000200
#define BS_CENTER 0x00000300
#define BS_TOP 0x00000400
#define BS_BOTTOM 0x00000800
#define BS_VCENTER 0x00000C00
#define BS_PUSHLIKE 0x00001000
#define BS_MULTILINE 0x00002000
#define BS_NOTIFY 0x00004000
#define BS_FLAT 0x00008000
// A button's notification goes to its parent as WM_COMMAND with wParam MAKEWPARAM(id, code). A
// click on IDOK gives wParam 0x00000001.
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_PUSHED 2
#define BN_UNPUSHED 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7
// BM_GETCHECK returns one of the BST_* check states; BM_GETSTATE can also carry BST_PUSHED and
// BST_FOCUS.
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
// BM_CLICK makes the button act as if clicked, so its parent gets BN_CLICKED.
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

// statics
#define SS_LEFT 0x00000000
// The low five bits (SS_TYPEMASK) are one static type, so SS_ETCHEDFRAME (0x12) is compared, not
// tested as a bit.
#define SS_CENTER 0x00000001
#define SS_RIGHT 0x00000002
#define SS_ICON 0x00000003
#define SS_BLACKRECT 0x00000004
#define SS_GRAYRECT 0x00000005
#define SS_WHITERECT 0x00000006
#define SS_BLACKFRAME 0x00000007
#define SS_GRAYFRAME 0x00000008
#define SS_WHITEFRAME 0x00000009
#define SS_USERITEM 0x0000000A
#define SS_SIMPLE 0x0000000B
#define SS_LEFTNOWORDWRAP 0x0000000C
#define SS_OWNERDRAW 0x0000000D
#define SS_BITMAP 0x0000000E
#define SS_ENHMETAFILE 0x0000000F
#define SS_ETCHEDHORZ 0x00000010
#define SS_ETCHEDVERT 0x00000011
#define SS_ETCHEDFRAME 0x00000012
#define SS_TYPEMASK 0x0000001F
#define SS_NOPREFIX 0x00000080
#define SS_NOTIFY 0x00000100
#define SS_CENTERIMAGE 0x00000200
#define SS_RIGHTJUST 0x00000400
#define SS_REALSIZEIMAGE 0x00000800
#define SS_SUNKEN 0x00001000
#define SS_ENDELLIPSIS 0x00004000
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define STN_CLICKED 0
#define STN_DBLCLK 1
#define STN_ENABLE 2
#define STN_DISABLE 3

// edits
#define ES_LEFT 0x0000
// ES_LEFT, ES_CENTER and ES_RIGHT are values in the low two bits; ES_LEFT is 0 and cannot be
// tested with &.
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_MULTILINE 0x0004
#define ES_UPPERCASE 0x0008
#define ES_LOWERCASE 0x0010
#define ES_PASSWORD 0x0020
#define ES_AUTOVSCROLL 0x0040
#define ES_AUTOHSCROLL 0x0080
#define ES_NOHIDESEL 0x0100
#define ES_OEMCONVERT 0x0400
#define ES_READONLY 0x0800
// In a multiline edit inside a dialog, Enter goes to the default button unless ES_WANTRETURN is
// set.
#define ES_WANTRETURN 0x1000
#define ES_NUMBER 0x2000
// EN_* codes arrive in the high word of WM_COMMAND's wParam: EN_CHANGE from an edit with id 1001
// gives wParam 0x030003E9.
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602
// EM_GETSEL returns the start of the selection in the low word and the end in the high word.
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SETRECT 0x00B3
#define EM_SETRECTNP 0x00B4
#define EM_SCROLL 0x00B5
#define EM_LINESCROLL 0x00B6
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
#define EM_SETHANDLE 0x00BC
#define EM_GETHANDLE 0x00BD
#define EM_GETTHUMB 0x00BE
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_FMTLINES 0x00C8
#define EM_LINEFROMCHAR 0x00C9
#define EM_SETTABSTOPS 0x00CB
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY 0x00CF
#define EM_GETPASSWORDCHAR 0x00D2
#define EM_SETMARGINS 0x00D3
#define EM_GETMARGINS 0x00D4
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_GETLIMITTEXT 0x00D5
#define EM_POSFROMCHAR 0x00D6
#define EM_CHARFROMPOS 0x00D7

// scroll bars (the controls draw their own)
#define SB_HORZ 0
// Which bar is meant comes from whether the message is WM_HSCROLL or WM_VSCROLL; the SB_* codes in
// LOWORD(wParam) are the same for both.
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
// For SB_THUMBTRACK and SB_THUMBPOSITION, HIWORD(wParam) carries the 16-bit thumb position.
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

// list boxes
#define LB_OKAY 0
// LB_ERR (-1) is also what an index query returns when nothing is selected.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
// List boxes report running out of space with -2, combo boxes (CBN_ERRSPACE) with -1.
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_SELITEMRANGEEX 0x0183
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_DIR 0x018D
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_GETSELCOUNT 0x0190
#define LB_GETSELITEMS 0x0191
#define LB_SETTABSTOPS 0x0192
#define LB_GETHORIZONTALEXTENT 0x0193
#define LB_SETHORIZONTALEXTENT 0x0194
#define LB_SETCOLUMNWIDTH 0x0195
#define LB_ADDFILE 0x0196
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SELITEMRANGE 0x019B
#define LB_SETANCHORINDEX 0x019C
#define LB_GETANCHORINDEX 0x019D
#define LB_SETCARETINDEX 0x019E
#define LB_GETCARETINDEX 0x019F
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LB_ITEMFROMPOINT 0x01A9
#define LBS_NOTIFY 0x0001
#define LBS_SORT 0x0002
#define LBS_NOREDRAW 0x0004
#define LBS_MULTIPLESEL 0x0008
#define LBS_OWNERDRAWFIXED 0x0010
#define LBS_OWNERDRAWVARIABLE 0x0020
#define LBS_HASSTRINGS 0x0040
#define LBS_USETABSTOPS 0x0080
#define LBS_NOINTEGRALHEIGHT 0x0100
#define LBS_MULTICOLUMN 0x0200
#define LBS_WANTKEYBOARDINPUT 0x0400
#define LBS_EXTENDEDSEL 0x0800
#define LBS_DISABLENOSCROLL 0x1000
#define LBS_NODATA 0x2000
#define LBS_NOSEL 0x4000
// 0x0001 | 0x0002 | 0x00200000 | 0x00800000 = 0x00A00003.
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

// combo boxes
#define CB_OKAY 0
// CB_ERR (-1) is also the result of CB_GETCURSEL when nothing is selected.
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10
// The low two bits hold one kind: 1 simple, 2 drop-down with an edit, 3 list only. Testing
// CBS_DROPDOWN with & would also match CBS_DROPDOWNLIST.
#define CBS_SIMPLE 0x0001
#define CBS_DROPDOWN 0x0002
#define CBS_DROPDOWNLIST 0x0003
#define CBS_OWNERDRAWFIXED 0x0010
#define CBS_OWNERDRAWVARIABLE 0x0020
#define CBS_AUTOHSCROLL 0x0040
#define CBS_OEMCONVERT 0x0080
#define CBS_SORT 0x0100
#define CBS_HASSTRINGS 0x0200
#define CBS_NOINTEGRALHEIGHT 0x0400
#define CBS_DISABLENOSCROLL 0x0800
#define CBS_UPPERCASE 0x2000
#define CBS_LOWERCASE 0x4000
#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_DIR 0x0145
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_SETEXTENDEDUI 0x0155
#define CB_GETEXTENDEDUI 0x0156
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158

// owner drawing
#define ODT_MENU 1
// CtlType in DRAWITEMSTRUCT and MEASUREITEMSTRUCT tells which kind of control asks for drawing.
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_DEFAULT 0x0020
// lParam of WM_DRAWITEM, sent to the control's parent. itemAction holds ODA_* bits, itemState
// holds ODS_* bits, and itemData is the value set for the item.
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;
// lParam of WM_MEASUREITEM. The parent writes itemWidth and itemHeight before returning.
struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

// WM_NOTIFY header (common controls and the property sheet)
struct NMHDR {
    // Every WM_NOTIFY structure starts with an NMHDR, so lParam can be read as NMHDR* first and
    // cast further by code.
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

// ---- window classes and windows ----
ATOM RegisterClassA(const WNDCLASSA* lpWndClass);
// Returns 0 when registration fails. The atom can stand for the class name wherever an LPCSTR
// class is taken.
ATOM RegisterClassExA(const WNDCLASSEXA* lpWndClass);
BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
BOOL GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASSA lpWndClass);
BOOL GetClassInfoExA(HINSTANCE hInstance, LPCSTR lpszClass, LPWNDCLASSEXA lpwcx);
int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
DWORD GetClassLongA(HWND hWnd, int nIndex);
ULONG_PTR GetClassLongPtrA(HWND hWnd, int nIndex);
ULONG_PTR SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);

// The window gets WM_NCCREATE, then WM_NCCALCSIZE, then WM_CREATE before this returns. A failure
// in the first or last of these gives nullptr.
HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
#define CreateWindowA(cls, name, style, x, y, w, h, parent, menu, inst, param) \
    CreateWindowExA(0, cls, name, style, x, y, w, h, parent, menu, inst, param)
// Sends WM_DESTROY and then WM_NCDESTROY, and destroys the children too.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);
BOOL IsChild(HWND hWndParent, HWND hWnd);
// Returns the visibility the window had before the call, not success.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
// Returns nonzero when the window was disabled before the call.
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL CloseWindow(HWND hWnd);
BOOL OpenIcon(HWND hWnd);

HWND GetParent(HWND hWnd);
HWND SetParent(HWND hWndChild, HWND hWndNewParent);
HWND GetAncestor(HWND hwnd, UINT gaFlags);
HWND GetWindow(HWND hWnd, UINT uCmd);
HWND GetTopWindow(HWND hWnd);
HWND GetNextWindow(HWND hWnd, UINT wCmd);
HWND GetDesktopWindow();
HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
HWND FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow);
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam);
HWND WindowFromPoint(POINT Point);
HWND ChildWindowFromPoint(HWND hWndParent, POINT Point);
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL BringWindowToTop(HWND hWnd);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu);
BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
// These convert in place through the point's own fields. MapWindowPoints returns the shift as x in
// the low word and y in the high word.
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl);

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString);
int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
int GetWindowTextLengthA(HWND hWnd);
// GetWindowLongA and SetWindowLongA hold 32 bits. Pointer-sized slots, such as GWLP_WNDPROC or
// DWLP_DLGPROC, go through the Ptr forms.
LONG GetWindowLongA(HWND hWnd, int nIndex);
LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex);
LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
// A named handle kept on the window; RemovePropA returns it and takes it off.
BOOL SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData);
HANDLE GetPropA(HWND hWnd, LPCSTR lpString);
HANDLE RemovePropA(HWND hWnd, LPCSTR lpString);

// Returns the window that had the focus before, which gets WM_KILLFOCUS while the new one gets
// WM_SETFOCUS.
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hWnd);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hWnd);
HWND SetCapture(HWND hWnd);
HWND GetCapture();
BOOL ReleaseCapture();
// The result is negative (high bit set) while the key is down; the low bit is the toggle state, as
// for Caps Lock.
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int vKey);
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL SetCursorPos(int X, int Y);
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
BOOL MessageBeep(UINT uType);
BOOL FlashWindow(HWND hWnd, BOOL bInvert);

int GetSystemMetrics(int nIndex);
BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
#define SPI_GETWORKAREA 0x0030
#define SPI_GETNONCLIENTMETRICS 0x0029

// ---- messages ----
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// SendMessageA calls the window procedure directly and waits for its result; PostMessageA queues
// and returns at once. This form also returns the result through lpdwResult.
LRESULT SendMessageTimeoutA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                            DWORD_PTR* lpdwResult);
BOOL SendNotifyMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
// Posts WM_QUIT to this thread's queue with the exit code as wParam.
void PostQuitMessage(int nExitCode);
// Returns 0 for WM_QUIT and -1 on error, so a loop is written as while (GetMessageA(...) > 0).
BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// Returns at once with FALSE when no message matches, which lets a loop do idle work between
// messages.
BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL WaitMessage();
DWORD GetQueueStatus(UINT flags);
BOOL InSendMessage();
// Makes WM_CHAR from WM_KEYDOWN by posting it. user_testing::TypeText queues WM_CHAR itself, one
// per byte.
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessageA(const MSG* lpMsg);
LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
DWORD GetMessagePos();
LONG GetMessageTime();
// The same string gives the same number for as long as the program runs.
UINT RegisterWindowMessageA(LPCSTR lpString);
HHOOK SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);
BOOL UnhookWindowsHookEx(HHOOK hhk);
LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);
// Lets a loop of the program run the WH_MSGFILTER hooks on a message, as the layer's own modal
// loops do.
BOOL CallMsgFilterA(LPMSG lpMsg, int nCode);

// Returns the timer id, or 0 on failure. A second call with the same window and id replaces the
// first timer.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// ---- painting ----
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
// Each BeginPaint is paired with one EndPaint. GetDC and GetWindowDC are paired with ReleaseDC.
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
HDC GetDC(HWND hWnd);
HDC GetWindowDC(HWND hWnd);
HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags);
int ReleaseDC(HWND hWnd, HDC hDC);
// Adds to the update region without painting; the WM_PAINT comes later from the loop, or at once
// through UpdateWindow.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
BOOL UpdateWindow(HWND hWnd);
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
HWND WindowFromDC(HDC hDC);
BOOL LockWindowUpdate(HWND hWndLock);

// ---- rectangles ----
BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
// Rectangles are half-open: right and bottom are outside the rectangle. IsRectEmpty is true when
// right <= left or bottom <= top.
BOOL SetRectEmpty(LPRECT lprc);
BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc);
BOOL InflateRect(LPRECT lprc, int dx, int dy);
BOOL OffsetRect(LPRECT lprc, int dx, int dy);
BOOL IsRectEmpty(const RECT* lprc);
BOOL EqualRect(const RECT* lprc1, const RECT* lprc2);
// With the rectangle (0,0,10,10), the point (9,9) is inside and (10,10) is not.
BOOL PtInRect(const RECT* lprc, POINT pt);
// Returns FALSE and sets the result empty when the two do not overlap.
BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
BOOL SubtractRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);

// ---- dialogs ----
HWND CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
// The dialog is modeless. Its messages reach the dialog manager only when the program's loop
// passes them to IsDialogMessageA, as user_testing::PumpUntilIdle does.
HWND CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam);
#define CreateDialogA(inst, name, parent, proc) CreateDialogParamA(inst, name, parent, proc, 0)
#define CreateDialogIndirectA(inst, tmpl, parent, proc) CreateDialogIndirectParamA(inst, tmpl, parent, proc, 0)
INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
// Runs its own modal loop until EndDialog and returns the value given there. Actions queued with
// user_testing::WhenIdle run at that loop's idle moments.
INT_PTR DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam);
#define DialogBoxA(inst, name, parent, proc) DialogBoxParamA(inst, name, parent, proc, 0)
// Only marks the dialog as ended; the modal loop hides and destroys it after the dialog procedure
// returns.
BOOL EndDialog(HWND hDlg, INT_PTR nResult);
LRESULT DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
// Returns TRUE when it handled the message (Tab, arrows, Enter, Esc, mnemonics). The loop then
// skips TranslateMessage and DispatchMessageA for it.
BOOL IsDialogMessageA(HWND hDlg, LPMSG lpMsg);
LONG GetDialogBaseUnits();
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
// lpTranslated becomes FALSE when the text is not a number.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
// Checks nIDCheckButton and unchecks each other button whose id lies in the inclusive range.
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);

// Returns the ID* of the button chosen. Under user_testing, each box is also recorded as a
// BoxRecord.
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
int MessageBoxExA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType, WORD wLanguageId);

// ---- A/neutral names ----
#define RegisterClass RegisterClassA
// Only A versions are declared, so the neutral names map to them unconditionally, whether UNICODE
// is defined or not.
#define RegisterClassEx RegisterClassExA
#define UnregisterClass UnregisterClassA
#define GetClassInfo GetClassInfoA
#define GetClassName GetClassNameA
#define CreateWindowEx CreateWindowExA
#define CreateWindow CreateWindowA
#define FindWindow FindWindowA
#define FindWindowEx FindWindowExA
#define SetWindowText SetWindowTextA
#define GetWindowText GetWindowTextA
#define GetWindowTextLength GetWindowTextLengthA
#define GetWindowLong GetWindowLongA
#define SetWindowLong SetWindowLongA
#define GetWindowLongPtr GetWindowLongPtrA
#define SetWindowLongPtr SetWindowLongPtrA
#define SetProp SetPropA
#define GetProp GetPropA
#define RemoveProp RemovePropA
#define SendMessage SendMessageA
#define PostMessage PostMessageA
#define GetMessage GetMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA
#define DefWindowProc DefWindowProcA
#define CallWindowProc CallWindowProcA
#define RegisterWindowMessage RegisterWindowMessageA
#define CreateDialogParam CreateDialogParamA
#define CreateDialogIndirectParam CreateDialogIndirectParamA
#define CreateDialog CreateDialogA
#define DialogBoxParam DialogBoxParamA
#define DialogBoxIndirectParam DialogBoxIndirectParamA
#define DialogBox DialogBoxA
#define DefDlgProc DefDlgProcA
#define IsDialogMessage IsDialogMessageA
#define SetDlgItemText SetDlgItemTextA
#define GetDlgItemText GetDlgItemTextA
#define SendDlgItemMessage SendDlgItemMessageA
#define MessageBox MessageBoxA
#define MessageBoxEx MessageBoxExA
#define LoadIcon LoadIconA
#define LoadCursor LoadCursorA
#define SetWindowsHookEx SetWindowsHookExA
#define CallMsgFilter CallMsgFilterA
#define SystemParametersInfo SystemParametersInfoA
