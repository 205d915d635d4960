// A fresh machine for one test: a new root folder with its own drives, registry and folders.
#pragma once
#include <gtest/gtest.h>
#include <string>

class ScopedRoot {
public:
    ScopedRoot();
    ~ScopedRoot();
    ScopedRoot(const ScopedRoot&) = delete;
    ScopedRoot& operator=(const ScopedRoot&) = delete;
    const std::string& path() const { return path_; }
    // Host path of a Windows path inside this root (for checks made from outside the layer).
    std::string host(const char* win_path) const;

private:
    std::string path_;
    std::string saved_;
    bool had_saved_ = false;
};

// Fixture: every test runs on its own root.
class RootTest : public ::testing::Test {
protected:
    ScopedRoot root;
};
