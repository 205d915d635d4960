// Common controls: the progress bar and the animation control (their classes are registered by
// controls_register_classes()).
#pragma once
#include "windows.h"

#define PROGRESS_CLASSA "msctls_progress32"
#define PROGRESS_CLASS PROGRESS_CLASSA
#define ANIMATE_CLASSA "SysAnimate32"
#define ANIMATE_CLASS ANIMATE_CLASSA

#ifndef WM_USER
// Each of these is defined only when missing, so an earlier definition wins.
#define WM_USER 0x0400
#endif
#ifndef CLR_DEFAULT
// CLR_DEFAULT and CLR_NONE are sentinels, above any value RGB can produce.
#define CLR_DEFAULT 0xFF000000u
#endif
#ifndef CLR_NONE
#define CLR_NONE 0xFFFFFFFFu
#endif

// ---- progress bar ----
#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04
// The progress messages are WM_USER plus 1 to 9; PBM_SETBKCOLOR uses a value outside that range.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)
#define PBM_SETBKCOLOR 0x2001
// The lower and upper ends of a progress range.
struct PBRANGE {
    int iLow;
    int iHigh;
};
typedef PBRANGE* PPBRANGE;

// ---- animation ----
#define ACS_CENTER 0x0001
#define ACS_TRANSPARENT 0x0002
#define ACS_AUTOPLAY 0x0004
#define ACS_TIMER 0x0008
#define ACM_OPENA (WM_USER + 100)
#define ACM_OPEN ACM_OPENA
#define ACM_PLAY (WM_USER + 101)
#define ACM_STOP (WM_USER + 102)
#define ACM_ISPLAYING (WM_USER + 104)
#define ACN_START 1
#define ACN_STOP 2
// Creates the control at zero size and position; the id travels in the menu-handle parameter.
#define Animate_Create(hwndP, id, dwStyle, hInstance) \
    CreateWindowExA(0, ANIMATE_CLASSA, nullptr, dwStyle, 0, 0, 0, 0, hwndP, (HMENU)(INT_PTR)(id), hInstance, nullptr)
#define Animate_OpenEx(hwnd, hInst, szName) (BOOL) SendMessageA(hwnd, ACM_OPENA, (WPARAM)(hInst), (LPARAM)(LPCSTR)(szName))
#define Animate_Open(hwnd, szName) Animate_OpenEx(hwnd, nullptr, szName)
// rep goes in wParam, with -1 meaning endless, and from and to are packed low and high. A to of
// 0xFFFF means the clip's last frame.
#define Animate_Play(hwnd, from, to, rep) (BOOL) SendMessageA(hwnd, ACM_PLAY, (WPARAM)(rep), (LPARAM)MAKELONG(from, to))
#define Animate_Stop(hwnd) (BOOL) SendMessageA(hwnd, ACM_STOP, 0, 0)
#define Animate_IsPlaying(hwnd) (BOOL) SendMessageA(hwnd, ACM_ISPLAYING, 0, 0)
// Opening a null name unloads the clip.
#define Animate_Close(hwnd) Animate_Open(hwnd, nullptr)
// A one-frame range shows that frame as a still picture.
#define Animate_Seek(hwnd, frame) Animate_Play(hwnd, frame, frame, 1)

// ---- common-control initialisation (the classes are always there) ----
struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
typedef INITCOMMONCONTROLSEX* LPINITCOMMONCONTROLSEX;
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_ANIMATE_CLASS 0x00000080
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_STANDARD_CLASSES 0x00004000
// The classes are always registered, so these calls change nothing.
void InitCommonControls();
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);
