// Starting programs and opening documents through the shell.
//
// What "open" means on this machine:
//   - a .exe (or .com) file starts as a host program; the parameters reach it as one argument,
//     untouched, and the working folder is the mapped directory;
//   - a .bat (or .cmd) file runs through /bin/sh in its own folder (or the given directory);
//   - a .lnk file opens its target, with the link's arguments and working folder;
//   - any other file (or a folder) is handed to the opener named in <root>/shell.conf
//     ("open.<ext>=<host command>" for one extension, "open=<host command>" for all; the document's
//     host path is appended as one argument); with none set, an X11 session ($DISPLAY) with xdg-open
//     installed uses xdg-open, and otherwise the request is appended as one line to
//     <root>/shell-open.log: "<verb or open><TAB><full Windows path><TAB><parameters><TAB><directory>".
//     Tests that read the log run without $DISPLAY.
#pragma once
#include "wintypes.h"

#define SEE_MASK_DEFAULT 0x00000000
#define SEE_MASK_CLASSNAME 0x00000001
#define SEE_MASK_CLASSKEY 0x00000003
#define SEE_MASK_IDLIST 0x00000004
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_CONNECTNETDRV 0x00000080
#define SEE_MASK_NOASYNC 0x00000100
#define SEE_MASK_FLAG_DDEWAIT SEE_MASK_NOASYNC
#define SEE_MASK_DOENVSUBST 0x00000200
#define SEE_MASK_FLAG_NO_UI 0x00000400

// ShellExecuteA results at or below 32 are errors.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_NOASSOC 31

struct SHELLEXECUTEINFOA {
    DWORD cbSize;  // sizeof(SHELLEXECUTEINFOA); 60, the size on 32-bit Windows, is taken as well
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;  // set to a value above 32 on success, else an SE_ERR_ code
    void* lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union {
        HANDLE hIcon;
        HANDLE hMonitor;
    };
    HANDLE hProcess;  // with SEE_MASK_NOCLOSEPROCESS: the started process, or NULL when none started
};
typedef SHELLEXECUTEINFOA* LPSHELLEXECUTEINFOA;

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd);
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* pExecInfo);

#define ShellExecute ShellExecuteA
#define ShellExecuteEx ShellExecuteExA
#define SHELLEXECUTEINFO SHELLEXECUTEINFOA
