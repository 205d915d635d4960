// A control file for the uninstall tests. Its registration writes a value under
// HKEY_CURRENT_USER\Software\ProbeControl, and, as a product's own set-up would, the key
// HKEY_LOCAL_MACHINE\Software\ProbeMaker\App\Settings and the value ProbePath of
// HKEY_CURRENT_USER\Software (which the uninstaller's data block names). Its unregistration takes
// its own value (and key) away again and writes what the uninstall window shows at that moment into the host file named by
// UNWISE_PROBE: the status line, then the progress bar's position, one a line. With
// UNWISE_PROBE_SHOT set it also saves the screen there as a PNG. The calls go to the program that
// loads it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commctrl.h"
#include "winreg.h"
#include "winuser.h"

namespace user_testing {
// The program's own picture of the screen, where the program carries it.
bool SaveScreenPng(const std::string& host_path) __attribute__((weak));
}  // namespace user_testing

extern "C" __attribute__((visibility("default"))) int DllRegisterServer() {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\ProbeControl", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return -1;
    LONG set = RegSetValueExA(key, "probe", 0, REG_SZ, reinterpret_cast<const BYTE*>("registered"), 11);
    RegCloseKey(key);
    if (set != ERROR_SUCCESS) return -1;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\ProbeMaker\\App\\Settings", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return -1;
    RegCloseKey(key);
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return -1;
    set = RegSetValueExA(key, "ProbePath", 0, REG_SZ, reinterpret_cast<const BYTE*>("probe"), 6);
    RegCloseKey(key);
    return set == ERROR_SUCCESS ? 0 : -1;
}

extern "C" __attribute__((visibility("default"))) int DllUnregisterServer() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\ProbeControl", 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, "probe");
        RegCloseKey(key);
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\ProbeControl");
    }
    HWND window = GetActiveWindow();
    char status[512] = {};
    GetDlgItemTextA(window, 1000, status, sizeof status);
    const int position = static_cast<int>(SendMessageA(GetDlgItem(window, 1002), PBM_GETPOS, 0, 0));
    if (const char* record = getenv("UNWISE_PROBE")) {
        if (FILE* f = fopen(record, "wb")) {
            fprintf(f, "%s\n%d\n", status, position);
            fclose(f);
        }
    }
    const char* shot = getenv("UNWISE_PROBE_SHOT");
    if (shot && user_testing::SaveScreenPng) user_testing::SaveScreenPng(shot);
    return 0;
}
