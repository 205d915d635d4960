// Modules: the running program's own module and file name, and libraries loaded over dlopen.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "cp936.h"
#include "internal.h"
#include "vfs.h"
#include "winbase.h"

namespace kint {
// The main module handle is the address of a function-local static byte, so every call returns the
// same value. GetProcAddress and FreeLibrary compare against it before they call any dl function.
HMODULE main_module() {
    static char tag;
    return reinterpret_cast<HMODULE>(&tag);
}

// Reads the /proc/self/exe link and returns empty on failure. One byte is kept for the terminator
// because readlink writes none, so a path that fills the buffer is cut.
std::string own_host_path() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    buf[n] = 0;
    return buf;
}
}  // namespace kint

// A null handle or the main module means the running program. Any other handle is asked for its
// link map to learn the path it was loaded from. A missing path or a failed translation gives
// ERROR_MOD_NOT_FOUND before the buffer is even checked.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    std::string host;
    if (!hModule || hModule == kint::main_module()) {
        host = kint::own_host_path();
    } else {
        link_map* lm = nullptr;
        if (dlinfo(hModule, RTLD_DI_LINKMAP, &lm) == 0 && lm && lm->l_name) host = lm->l_name;
    }
    std::string win;
    if (host.empty() || !vfs::to_win(host, win)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A buffer that is too small gets a truncated, terminated copy and the call returns nSize.
    // Example: a 12-byte name with nSize 8 copies 7 bytes plus the terminator and returns 8.
    if (win.size() + 1 > nSize) {
        std::memcpy(lpFilename, win.data(), nSize - 1);
        lpFilename[nSize - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, win.c_str(), win.size() + 1);
    return (DWORD)win.size();
}

HMODULE GetModuleHandleA(LPCSTR lpModuleName) {
    if (!lpModuleName) return kint::main_module();
    // The running program by its own name, with or without ".exe".
    std::string want = lpModuleName;
    std::string host = kint::own_host_path();
    // The part after the last '/', converted to CP936, is the program's own module name.
    std::string own = utf8_to_cp936(host.substr(host.rfind('/') + 1));
    // 'prog.exe' is found as 'PROG.EXE' or as 'prog', the second only when the own name really
    // ends in .exe. Loaded libraries are not searched, so any other name fails.
    if (kint::iequal_ascii(want, own) ||
        (own.size() > 4 && kint::iequal_ascii(want, own.substr(0, own.size() - 4)) && kint::is_exe_name(own)))
        return kint::main_module();
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE LoadLibraryA(LPCSTR lpLibFileName) {
    kint::Resolved r;
    DWORD err = 0;
    if (!kint::resolve(lpLibFileName, r, err)) {
        SetLastError(err);
        return nullptr;
    }
    if (!r.exists || r.is_dir) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Only an ELF shared object is a library.
    unsigned char head[18] = {};
    // The first 18 bytes cover the ELF magic and the little-endian e_type field at offset 16. An
    // e_type of 3 means a shared object, so executables, short files and foreign files get
    // ERROR_BAD_EXE_FORMAT before dlopen runs.
    int fd = open(r.host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    ssize_t n = fd >= 0 ? read(fd, head, sizeof head) : -1;
    if (fd >= 0) close(fd);
    if (n < (ssize_t)sizeof head || std::memcmp(head, "\x7f" "ELF", 4) != 0 || (head[16] | (head[17] << 8)) != 3) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    // RTLD_LOCAL keeps the library's symbols out of the global scope, so they are found only
    // through this handle.
    void* h = dlopen(r.host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    return static_cast<HMODULE>(h);
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    // Ordinal lookups (IS_INTRESOURCE) are refused with ERROR_PROC_NOT_FOUND.
    if (!hModule || !lpProcName || IS_INTRESOURCE(lpProcName)) {
        SetLastError(hModule ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The main module is searched through RTLD_DEFAULT, the global symbol scope.
    void* handle = hModule == kint::main_module() ? RTLD_DEFAULT : static_cast<void*>(hModule);
    // Clears any earlier dl error state before the lookup.
    dlerror();
    void* p = dlsym(handle, lpProcName);
    if (!p) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(p);
}

BOOL FreeLibrary(HMODULE hLibModule) {
    if (!hLibModule) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The main module never came from dlopen, so freeing it succeeds and does nothing.
    if (hLibModule == kint::main_module()) return TRUE;
    if (dlclose(hLibModule) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
