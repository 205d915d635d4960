// Files of the test machine, written and read from the host side.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scoped_root.h"

// Writes the bytes to the host file that the root maps the Windows path to, replacing any earlier
// content; parent folders are made first, so a path into folders not yet made still works.
inline void put_file(const ScopedRoot& root, const char* win_path, const std::string& bytes) {
    const std::string host = root.host(win_path);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void put_file(const ScopedRoot& root, const char* win_path, const std::vector<uint8_t>& bytes) {
    put_file(root, win_path, std::string(bytes.begin(), bytes.end()));
}

inline bool has_file(const ScopedRoot& root, const char* win_path) {
    return std::filesystem::exists(root.host(win_path));
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, just as
// an empty file does.
inline std::string get_file(const ScopedRoot& root, const char* win_path) {
    std::ifstream in(root.host(win_path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
