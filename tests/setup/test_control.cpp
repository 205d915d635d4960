// A control file for the installation tests: its registration entry writes a value into the
// registry of the program that loads it (through that program's own registry calls), naming the
// file it was loaded from, so a test can read that the registration really ran.
#include <dlfcn.h>

#include <cstring>

#include "winreg.h"

extern "C" __attribute__((visibility("default"))) int DllRegisterServer() {
    Dl_info info{};
    const char* self = dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) && info.dli_fname ? info.dli_fname : "";
    const char* slash = strrchr(self, '/');
    const char* name = slash ? slash + 1 : self;
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\TestControl", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        return -1;
    const LONG set = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>("registered"), 11);
    RegCloseKey(key);
    return set == ERROR_SUCCESS ? 0 : -1;
}
