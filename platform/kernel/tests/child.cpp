// Started by the tests: writes "<tail>|<current folder>|<own file>|<name>" to result.txt in its
// current folder and
// ends with the exit code given as the tail's first number (or 3).
#include <cstdlib>
#include <string>

#include "kernel.h"
#include "winbase.h"

int main() {
    const std::string& tail = kernel::command_tail();
    char cur[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(sizeof cur, cur);
    char self[MAX_PATH];
    DWORD m = GetModuleFileNameA(nullptr, self, sizeof self);
    std::string text = tail + "|" + std::string(cur, n < sizeof cur ? n : 0) + "|" +
                       std::string(self, m < sizeof self ? m : 0) + "|" + kernel::program_name();
    HANDLE h = CreateFileA("result.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 99;
    DWORD w = 0;
    WriteFile(h, text.data(), (DWORD)text.size(), &w, nullptr);
    CloseHandle(h);
    int code = std::atoi(tail.c_str());
    return code ? code : 3;
}
