/*
 * Gives each test its own temporary root by pointing WINROOT at a fresh folder and resetting vfs;
 * destruction removes that folder and restores WINROOT's earlier value or absence.
 */
#include "scoped_root.h"

#include <cstdlib>
#include <filesystem>

#include "vfs.h"

ScopedRoot::ScopedRoot() {
    if (const char* old = std::getenv("WINROOT")) {
        saved_ = old;
        had_saved_ = true;
    }
    std::string tmpl = (std::filesystem::temp_directory_path() / "winroot-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    setenv("WINROOT", path_.c_str(), 1);
    vfs::reset();
}

ScopedRoot::~ScopedRoot() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (had_saved_)
        setenv("WINROOT", saved_.c_str(), 1);
    else
        unsetenv("WINROOT");
    vfs::reset();
}

std::string ScopedRoot::host(const char* win_path) const {
    std::string h;
    // An empty string when the path cannot be mapped.
    if (!vfs::to_host(win_path, h)) return std::string();
    return h;
}
