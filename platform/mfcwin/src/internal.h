// State shared by the window classes: the message being handled, the window being created and the
// application object.
#pragma once
#include <vector>

#include "afxwin.h"

namespace afxw {

// The messages being handled now, innermost last (CWnd::Default uses the last).
struct CurrentMessage {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
std::vector<CurrentMessage>& MessageStack();

// The CWnd whose window the next dialog procedure call for an unknown window belongs to.
extern CWnd* g_pWndInit;

// The application object (set by CWinApp's constructor).
extern CWinApp* g_pApp;

// Makes pWnd the owner of hWnd's messages: maps it and replaces the window procedure.
bool AttachAndSubclass(CWnd* pWnd, HWND hWnd);

// Installs the message filter that gives the window system's modal loops' messages to the
// program's pre-translation (once).
void InstallMessageFilter();

// Drops the temporary CDC and drawing-object wrappers.
void DeleteTempGdiMaps();

// The text of a window as a CString.
CString WindowText(HWND hWnd);

}  // namespace afxw

