// What the kernel offers beyond the Win32 calls: the program's raw command line and starting a host
// program (for document openers and batch files).
#pragma once
#include <string>
#include <vector>

#include "wintypes.h"

namespace kernel {

// The raw command-line tail of the running program: the text after the program name, as the starter
// gave it (CreateProcessA passes it as one argument; from a host shell the arguments are joined by
// single blanks).
const std::string& command_tail();

// The running program's file name without folder and extension ("setup" for ...\setup.exe).
std::string program_name();

// Starts a host program (argv[0] a host path or a name searched on PATH) in a host folder (empty: the
// host folder of the current Windows folder). Gives a process handle for WaitForSingleObject,
// GetExitCodeProcess and CloseHandle, or NULL (GetLastError tells why).
HANDLE start_host_process(const std::vector<std::string>& argv, const std::string& host_folder);

// The clock behind GetTickCount and Sleep: the host's monotonic milliseconds unless another clock is
// installed (the window system installs its virtual clock while it runs on one, so a program's
// ticks and pauses follow its timers). Both functions or neither; NULL restores the host clock.
void set_clock(DWORD (*tick)(), void (*sleep)(DWORD));

}  // namespace kernel
