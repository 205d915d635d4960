// Free-standing routines of setup and unwise: moving bytes between files, the program's resources,
// shell folders and shortcuts, file types and controls in the registry, and a path fitted into a
// status line. Each reports failure only through its result; none shows a message.
#pragma once
#include "afx.h"

// Copies length bytes (-1: to the end) from offset of source into destination, which is created or
// emptied (an existing read-only file is replaced). 1, or 0 when the source cannot be opened, the
// destination cannot be created, or a read or write fails. A source that ends early gives what is
// there and 1.
int CopyFileRange(LPCSTR destination, LPCSTR source, LONG offset, LONG length);

// A new buffer (free it with delete[]) of length + 1 bytes holding length bytes of the file from
// offset; a length of -1 becomes the rest of the file (for the caller too). Bytes not read from the
// file are 0: those past its end when it ends early, and all of them for a range that starts past
// its end or before its start (no position there); the length is not reduced, and the byte after
// the range is 0 too. NULL when the file cannot be
// opened or read, the length is negative, or the buffer cannot be had (the length is then left as
// the caller gave it).
BYTE* ReadFileRange(LPCSTR path, LONG& length, LONG offset);

// The bytes of the program's resource of that integer id and type name (they belong to the program
// image), with their size; NULL and size 0 when there is none.
const BYTE* LoadResourceBytes(WORD id, LPCSTR type, DWORD& size);

// Loads the library and calls its "DllRegisterServer" / "DllUnregisterServer". 1 when it ran with a
// status that is not negative or the library has no such export, 0 when the library cannot be loaded
// or the status is negative.
int RegisterServer(LPCSTR path);
int UnregisterServer(LPCSTR path);

// Saves a shortcut file (.lnk) to target: working folder the target's folder, the description, shown
// normally. 1 when the file was saved. The shortcut's folder must exist.
int CreateShortcut(LPCSTR target, LPCSTR shortcutFile, LPCSTR description);

// Creates every missing folder named by the text before each backslash of path (the part after the
// last backslash is never created). Failures are ignored.
void MakePathDirs(LPCSTR path);

// The file-system path of a shell folder (CSIDL_DESKTOPDIRECTORY, CSIDL_STARTMENU, CSIDL_PROGRAMS),
// ending with exactly one backslash, at most 255 bytes.
CString GetSpecialFolder(int csidl);

// An icon of the system's default size from the bytes of an .ico file (through zent.tmp in the
// temporary folder, deleted again); NULL when the bytes hold no icon or the file cannot be written.
HICON LoadIconFromBytes(const BYTE* bytes, DWORD length);

// Registers a file type under HKEY_CLASSES_ROOT: "." + ext (default value ext + "file"),
// ext + "file" with \DefaultIcon (program + ",0") and \shell\open\command ("program" "%1").
// Every value text is cut to 255 bytes. Failures are silent.
void RegisterFileType(LPCSTR ext, LPCSTR program);

// The path fitted into maximum bytes: unchanged when it fits; otherwise its first folder, "...\", the
// end of its folder part and its file name, exactly maximum bytes long; or "..." and the file name
// when even that is too long (then longer than the maximum).
CString ShortenPath(LPCSTR path, int maximum);

// Whether the path's last character is a backslash (never the second byte of a double-byte character).
inline bool EndsWithBackslash(const CString& path) {
    return !path.IsEmpty() && path.ReverseFind('\\') == path.GetLength() - 1;
}

// The name of the temporary file that the routines and the data-block loaders use, in the user's
// temporary folder (at most 255 bytes).
CString TempFilePath();
