// Whole files for tests: written and read through the layer's own file calls (Windows paths), or read
// from the host side.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "winbase.h"

// Writes bytes as the whole file; false when the file cannot be written.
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

// The bytes of a host file ("" when it cannot be read).
inline std::string host_file(const std::string& host) {
    std::ifstream f(host, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
