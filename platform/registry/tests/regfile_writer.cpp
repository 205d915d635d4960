// A separate writer process for the registry file tests. It uses the machine named by WINROOT.
//
//   regfile_writer KEY COUNT      sets the values v0..v(COUNT-1) of HKEY_CURRENT_USER\KEY, each holding
//                                 its own name; exits 0 when every call succeeded
//   regfile_writer KEY forever FD sets v0, v1, ... of 3000 bytes each until killed; writes one byte to
//                                 the file descriptor FD once the first value is in
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "winreg.h"

namespace {

LONG set_value(const char* path, const std::string& name, const std::string& data) {
    HKEY k;
    LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegSetValueExA(k, name.c_str(), 0, REG_SZ, (const BYTE*)data.data(), (DWORD)data.size());
    RegCloseKey(k);
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const char* key = argv[1];
    if (std::strcmp(argv[2], "forever") == 0) {
        if (argc < 4) return 2;
        int ready = std::atoi(argv[3]);
        const std::string data = std::string(3000, 'k') + '\0';
        for (long i = 0;; ++i) {
            set_value(key, "v" + std::to_string(i), data);
            if (i == 0) {
                (void)!write(ready, "r", 1);
                close(ready);
            }
        }
    }
    int count = std::atoi(argv[2]);
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        std::string name = "v" + std::to_string(i);
        ok = set_value(key, name, name + '\0') == ERROR_SUCCESS && ok;
    }
    return ok ? 0 : 1;
}
