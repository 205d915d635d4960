// A machine root of its own for the fuzz targets that go through files: made in the temporary
// folder the run is given (TMPDIR) and removed when the target exits.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "scoped_root.h"

inline ScopedRoot& fuzz_root() {
    static ScopedRoot* root = [] {
        // Never destroyed (the layer's own state may already be gone at exit); only its folder is
        // removed then.
        ScopedRoot* r = new ScopedRoot;
        std::filesystem::create_directories(r->host("C:\\fuzz"));
        static const std::string folder = r->path();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        return r;
    }();
    return *root;
}

inline void fuzz_put(const char* win_path, const uint8_t* data, size_t size) {
    std::ofstream(fuzz_root().host(win_path), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
