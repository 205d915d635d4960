// The machine's file system: Windows paths mapped onto host folders.
//
// One host folder (the root) holds the drives of this machine. The environment variable WINROOT names
// it; without it the root is $XDG_DATA_HOME/winroot (or ~/.local/share/winroot). Drive C: is the
// folder "c" inside the root; Z: maps the host's "/". Windows paths are code page 936 text; host names
// are UTF-8.
#pragma once
#include <string>
#include "wintypes.h"

namespace vfs {

// The host folder of the root, created on first use.
const std::string& root();
// Forget everything cached about the root (its folder, drive table, current folder): the next call
// reads WINROOT again. Tests call it after they point WINROOT at a fresh folder.
void reset();

// Drive types as GetDriveTypeA reports them.
enum class DriveType : UINT { Unknown = 0, NoRoot = 1, Removable = 2, Fixed = 3, Remote = 4, CdRom = 5, RamDisk = 6 };
// Configure a drive letter: its type and the host folder it maps (empty host = a drive without media).
void set_drive(char letter, DriveType type, const std::string& host_folder);
DriveType drive_type(char letter);

// The host folder a drive maps (empty for a drive without media); false for an absent drive.
bool drive_host(char letter, std::string& host_folder);

// The full Windows form of a path: drive, backslashes, "." and ".." resolved against the current
// folder, the spelling kept as given. False for an absent drive or a name Windows would refuse.
bool full_path(const char* win_path, std::string& full);

// Map a Windows path (CP936, absolute or relative to the current folder) to a host path (UTF-8).
// Existing components are matched without regard to letter case; missing ones keep their spelling.
// ".." stops at the drive root. Fails (false) on an absent drive or a name Windows would refuse.
bool to_host(const char* win_path, std::string& host_path);
// Map a host path back to a Windows path (CP936); false when no drive holds it.
bool to_win(const std::string& host_path, std::string& win_path);

// The current folder (full Windows path) and its change; the change fails unless the folder exists.
std::string current_dir();
bool set_current_dir(const char* win_path);

// The machine's standard folders, as Windows paths without a trailing backslash; each exists
// (it is created on first use).
std::string windows_dir();      // C:\WINDOWS
std::string system_dir();       // C:\WINDOWS\system32
std::string temp_dir();         // the user's temporary folder (GetTempPathA adds the backslash)
std::string program_files_dir();// C:\Program Files
std::string profile_dir();      // C:\Documents and Settings\<user>
std::string desktop_dir();      // the user's Desktop
std::string start_menu_dir();   // the user's Start Menu
std::string programs_dir();     // the Programs folder inside the Start Menu

}  // namespace vfs
