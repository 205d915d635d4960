// A machine root of its own for the fuzz targets that go through files.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "scoped_root.h"

inline ScopedRoot& fuzz_root() {
    static ScopedRoot* root = [] {
        ScopedRoot* r = new ScopedRoot;  // lives as long as the process
        std::filesystem::create_directories(r->host("C:\\fuzz"));
        return r;
    }();
    return *root;
}

inline void fuzz_put(const char* win_path, const uint8_t* data, size_t size) {
    std::ofstream(fuzz_root().host(win_path), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
