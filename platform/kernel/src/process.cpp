// Processes: the running program's command line, starting programs, waiting for them.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "cp936.h"
#include "internal.h"
#include "kernel.h"
#include "vfs.h"
#include "winbase.h"

extern char** environ;

namespace kint {
std::string own_host_path();
}

namespace {

// This is the handle object for a started program. done and exit_code are filled once the child is
// reaped, and terminated and terminate_code let TerminateProcess's code replace the signal status.
// mu guards these fields across poll, GetExitCodeProcess and TerminateProcess.
struct ProcObj : kint::KObject {
    ProcObj() : KObject(Process) {}
    pid_t pid = 0;
    bool done = false;
    DWORD exit_code = STILL_ACTIVE;
    bool terminated = false;
    DWORD terminate_code = 0;
    std::mutex mu;
};

// The process behind h; null, with ERROR_INVALID_HANDLE set, when h is none.
ProcObj* proc_of(HANDLE h) {
    // Passing the Process kind makes a handle of any other kind yield null here.
    auto* p = static_cast<ProcObj*>(kint::lookup_handle(h, kint::KObject::Process));
    if (!p) SetLastError(ERROR_INVALID_HANDLE);
    return p;
}

// Called with p->mu held. A code requested through TerminateProcess wins. Otherwise a normal exit
// gives its status, and death by a signal gives 128 plus the signal number; SIGKILL (9), for
// example, gives 137.
void record(ProcObj* p, int status) {
    p->done = true;
    if (p->terminated)
        p->exit_code = p->terminate_code;
    else if (WIFEXITED(status))
        p->exit_code = (DWORD)WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        p->exit_code = 128u + (DWORD)WTERMSIG(status);
    else
        p->exit_code = 0;
}

// Reaps the process when it has ended; blocks when wait is set.
bool poll(ProcObj* p, bool wait) {
    // mu stays held across a blocking waitpid, so other calls on the same handle wait until the
    // child ends.
    std::lock_guard<std::mutex> lock(p->mu);
    if (p->done) return true;
    int status = 0;
    for (;;) {
        // With WNOHANG, waitpid returns 0 while the child is still running. A signal interrupting
        // the call makes the loop retry it.
        pid_t r = waitpid(p->pid, &status, wait ? 0 : WNOHANG);
        if (r == p->pid) {
            record(p, status);
            return true;
        }
        if (r == 0) return false;
        if (errno == EINTR) continue;
        // Reaped elsewhere: it has ended, its code is lost.
        p->done = true;
        p->exit_code = p->terminated ? p->terminate_code : 0;
        return true;
    }
}

// search selects posix_spawnp, which looks args[0] up in PATH; start_host_process passes true and
// CreateProcessA passes false with a resolved path. The child gets this process's environment, and
// it starts in host_folder when that is non-empty.
HANDLE spawn(const std::vector<std::string>& argv, const std::string& host_folder, bool search) {
    if (argv.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<char*> args;
    // The pointers refer to argv's own strings, which live through the spawn call.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (!host_folder.empty()) posix_spawn_file_actions_addchdir_np(&fa, host_folder.c_str());
    pid_t pid = 0;
    int rc = search ? posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ)
                    : posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        // posix_spawn reports failure through its return value, not errno. ENOENT and ENOEXEC get
        // specific codes, and the rest go through win_error.
        SetLastError(rc == ENOENT ? ERROR_FILE_NOT_FOUND : rc == ENOEXEC ? ERROR_BAD_EXE_FORMAT : kint::win_error(rc));
        return nullptr;
    }
    auto* p = new ProcObj();
    p->pid = pid;
    // Once registered, the ProcObj itself serves as the handle.
    kint::register_handle(p);
    return p;
}

// Returns an empty string when the current virtual folder has no host path; spawn then leaves the
// child in this process's working folder.
std::string host_of_current() {
    std::string h;
    std::string cd = vfs::current_dir();
    if (!vfs::to_host(cd.c_str(), h)) return std::string();
    return h;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

namespace kint {
bool close_process(KObject* o) {
    poll(static_cast<ProcObj*>(o), false);  // reap an ended process now; a running one is left to run
    delete static_cast<ProcObj*>(o);
    return true;
}
}  // namespace kint

namespace kernel {

// Reads the arguments after the program name from /proc/self/cmdline, where each ends in a zero
// byte, and joins them with single spaces once per process. Arguments are not quoted again, so the
// pair a, b and the single argument "a b" give the same tail.
const std::string& command_tail() {
    static const std::string tail = [] {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> args;
        size_t start = 0;
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == 0) {
                args.push_back(all.substr(start, i - start));
                start = i + 1;
            }
        std::string t;
        for (size_t i = 1; i < args.size(); ++i) {
            if (i > 1) t += ' ';
            t += args[i];
        }
        return t;
    }();
    return tail;
}

// Takes the last component of the host path, converts it from UTF-8 to page 936 and drops its last
// extension. A leading dot is kept: .profile stays whole, and app.tar.gz gives app.tar.
std::string program_name() {
    std::string host = kint::own_host_path();
    std::string name = utf8_to_cp936(host.substr(host.rfind('/') + 1));
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// An empty host_folder starts the child in the host form of the current virtual folder.
HANDLE start_host_process(const std::vector<std::string>& argv, const std::string& host_folder) {
    return spawn(argv, host_folder.empty() ? host_of_current() : host_folder, true);
}

}  // namespace kernel

// Built once from the quoted module path followed by the tail. If GetModuleFileNameA fills the
// whole buffer, the path is left out and only a pair of quotes remains.
LPSTR GetCommandLineA() {
    static std::string line = [] {
        char buf[MAX_PATH];
        DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
        std::string l = "\"" + std::string(buf, n < sizeof buf ? n : 0) + "\"";
        if (!kernel::command_tail().empty()) l += " " + kernel::command_tail();
        return l;
    }();
    return line.data();
}

// Security attributes, the inherit flag, creation flags, environment and startup info are not
// used. The process id doubles as the thread id.
BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD, LPVOID, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA, LPPROCESS_INFORMATION lpPi) {
    // Zeroed first, so a failure leaves no stale values behind.
    if (lpPi) std::memset(lpPi, 0, sizeof *lpPi);
    std::string cmd = lpCommandLine ? lpCommandLine : "";
    // The first token of the command line names the program; the rest is its tail.
    size_t i = 0;
    while (i < cmd.size() && is_blank(cmd[i])) ++i;
    std::string token;
    // A quoted first token runs to the next quote, and an unclosed quote takes the rest of the
    // line. For example, "\"a b.exe\" -v" gives the token a b.exe and the tail -v.
    if (i < cmd.size() && cmd[i] == '"') {
        size_t end = cmd.find('"', i + 1);
        token = cmd.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        i = end == std::string::npos ? cmd.size() : end + 1;
    } else {
        size_t start = i;
        while (i < cmd.size() && !is_blank(cmd[i])) ++i;
        token = cmd.substr(start, i - start);
    }
    while (i < cmd.size() && is_blank(cmd[i])) ++i;
    std::string tail = cmd.substr(i);
    // An explicit application name replaces the token, but the tail is still whatever followed the
    // first token.
    std::string app = lpApplicationName ? lpApplicationName : token;
    if (app.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto starts = kint::char_starts(app);
    size_t last_sep = std::string::npos;
    for (size_t k = 0; k < app.size(); ++k)
        if (starts[k] && (app[k] == '\\' || app[k] == '/' || app[k] == ':')) last_sep = k;
    std::string base = last_sep == std::string::npos ? app : app.substr(last_sep + 1);
    // .exe is added only when the name came from the command line and its base contains no dot.
    // For example, notepad becomes notepad.exe, while my.tool stays as it is.
    if (!lpApplicationName && base.find('.') == std::string::npos) app += ".exe";
    // A bare name is looked for in the current folder, the program's own folder, then the system folders.
    std::vector<std::string> candidates{app};
    // A name containing a separator is tried only as given.
    if (last_sep == std::string::npos) {
        char own[MAX_PATH];
        DWORD n = GetModuleFileNameA(nullptr, own, sizeof own);
        if (n > 0 && n < sizeof own) {
            std::string o(own, n);
            auto os = kint::char_starts(o);
            size_t cut = 0;
            for (size_t k = 0; k < o.size(); ++k)
                if (os[k] && o[k] == '\\') cut = k;
            candidates.push_back(o.substr(0, cut + 1) + app);
        }
        candidates.push_back(vfs::system_dir() + "\\" + app);
        candidates.push_back(vfs::windows_dir() + "\\" + app);
    }
    kint::Resolved r;
    bool found = false;
    for (const auto& c : candidates) {
        DWORD err = 0;
        // The first candidate that resolves and exists wins. resolve's own error is discarded, and
        // ERROR_FILE_NOT_FOUND is reported instead.
        if (kint::resolve(c.c_str(), r, err) && r.exists) {
            found = true;
            break;
        }
    }
    if (!found) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (r.is_dir) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Matches a .bat or .cmd suffix in any letter case, with at least one byte before it.
    bool batch = r.name.size() > 4 && (kint::iequal_ascii(r.name.substr(r.name.size() - 4), ".bat") ||
                                       kint::iequal_ascii(r.name.substr(r.name.size() - 4), ".cmd"));
    std::string folder;
    if (lpCurrentDirectory) {
        kint::Resolved d;
        DWORD err = 0;
        if (!kint::resolve(lpCurrentDirectory, d, err) || !d.exists || !d.is_dir) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
        folder = d.host;
    } else {
        folder = host_of_current();
    }
    std::vector<std::string> argv{r.host};
    if (batch) argv.insert(argv.begin(), "/bin/sh");  // batch files of this machine are POSIX shell scripts
    // The whole tail goes as one argument, not split at blanks; a tail of -a -b, for example,
    // arrives as the single argument "-a -b".
    if (!tail.empty()) argv.push_back(tail);
    if (batch) {
        HANDLE h = spawn(argv, folder, false);
        if (!h) return FALSE;
        if (lpPi) {
            lpPi->hProcess = h;
            lpPi->dwProcessId = lpPi->dwThreadId = (DWORD)proc_of(h)->pid;
        }
        return TRUE;
    }
    // Programs are ELF executables.
    unsigned char head[4] = {};
    // Only the first four bytes are read. A file starting with the ELF magic is made executable
    // through the open descriptor before it is started. Anything else, including an unreadable
    // file, gives ERROR_BAD_EXE_FORMAT.
    int fd = open(r.host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    ssize_t got = fd >= 0 ? read(fd, head, sizeof head) : -1;
    if (got == (ssize_t)sizeof head && std::memcmp(head, "\x7f" "ELF", 4) == 0) kint::make_executable(fd);
    if (fd >= 0) close(fd);
    if (got != (ssize_t)sizeof head || std::memcmp(head, "\x7f" "ELF", 4) != 0) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return FALSE;
    }
    HANDLE h = spawn(argv, folder, false);
    if (!h) return FALSE;
    if (lpPi) {
        lpPi->hProcess = h;
        lpPi->hThread = nullptr;
        lpPi->dwProcessId = (DWORD)proc_of(h)->pid;
        lpPi->dwThreadId = (DWORD)proc_of(h)->pid;
    }
    return TRUE;
}

// Only process handles can be waited on. A finite wait polls about every 5 ms, and elapsed time is
// a difference of 32-bit ticks, so it stays correct across the counter's wrap.
DWORD WaitForSingleObject(HANDLE h, DWORD ms) {
    ProcObj* p = proc_of(h);
    if (!p) return WAIT_FAILED;
    if (ms == INFINITE) {
        poll(p, true);
        return WAIT_OBJECT_0;
    }
    DWORD start = GetTickCount();
    for (;;) {
        if (poll(p, false)) return WAIT_OBJECT_0;
        DWORD passed = GetTickCount() - start;
        if (passed >= ms) return WAIT_TIMEOUT;
        // Sleeps at most the time left; 3 ms left, for example, gives Sleep(3).
        Sleep(ms - passed < 5 ? ms - passed : 5);
    }
}

BOOL GetExitCodeProcess(HANDLE h, LPDWORD code) {
    ProcObj* p = proc_of(h);
    if (!p) return FALSE;
    if (!code) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The non-blocking poll first lets a child that has just ended report its code instead of
    // STILL_ACTIVE.
    poll(p, false);
    std::lock_guard<std::mutex> lock(p->mu);
    *code = p->done ? p->exit_code : STILL_ACTIVE;
    return TRUE;
}

// The code is recorded before the signal, so record uses it instead of the signal status once the
// child is reaped. A child already reaped gives ERROR_ACCESS_DENIED.
BOOL TerminateProcess(HANDLE h, UINT code) {
    ProcObj* p = proc_of(h);
    if (!p) return FALSE;
    std::lock_guard<std::mutex> lock(p->mu);
    if (p->done) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    p->terminated = true;
    p->terminate_code = code;
    kill(p->pid, SIGKILL);
    return TRUE;
}

DWORD GetCurrentProcessId() { return (DWORD)getpid(); }

DWORD GetProcessId(HANDLE h) {
    ProcObj* p = proc_of(h);
    if (!p) return 0;
    return (DWORD)p->pid;
}

// std::exit runs static destructors and atexit handlers. Only the low 8 bits of the code reach a
// waiting POSIX parent.
void ExitProcess(UINT code) { std::exit((int)code); }
