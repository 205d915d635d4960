// Small helpers of the kernel tests: whole-file writes and reads through the layer.
#pragma once
#include <string>

#include "winbase.h"

inline bool put_file(const std::string& win, const std::string& bytes) {
    HANDLE h = CreateFileA(win.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD w = 0;
    BOOL ok = WriteFile(h, bytes.data(), (DWORD)bytes.size(), &w, nullptr);
    return CloseHandle(h) && ok && w == bytes.size();
}

// The file's bytes, or "<missing>" when it cannot be opened for reading.
inline std::string get_file(const std::string& win) {
    HANDLE h = CreateFileA(win.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string out;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
    CloseHandle(h);
    return out;
}

inline bool exists(const std::string& win) { return GetFileAttributesA(win.c_str()) != INVALID_FILE_ATTRIBUTES; }
