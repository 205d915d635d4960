// A private X server (Xvfb) for a test that shows a program on a real display. The server is
// started by the constructor, on a display number it picks itself, and stopped when the object
// goes, also when the test fails half-way.
#pragma once

#include <string>
#include <sys/types.h>

class ScopedXvfb {
public:
    // program: the host path of Xvfb; the screen has the given size and 24-bit colour.
    explicit ScopedXvfb(const std::string& program, int width = 1024, int height = 768);
    ~ScopedXvfb();
    ScopedXvfb(const ScopedXvfb&) = delete;
    ScopedXvfb& operator=(const ScopedXvfb&) = delete;

    bool ok() const { return !number_.empty(); }
    // The display's number ("5"), and the value for DISPLAY (":5"); empty when it did not start.
    const std::string& number() const { return number_; }
    std::string display() const { return ok() ? ":" + number_ : std::string(); }
    // Why it did not start.
    const std::string& error() const { return error_; }

private:
    pid_t pid_ = -1;
    std::string number_, error_;
};
