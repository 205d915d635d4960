// Display backends: headless (nothing shown; the screen image is composed on demand) and, when
// asked for, X11 (x11.cpp).
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace usr {

namespace {
Backend* g_backend = nullptr;
bool g_init = false;

Backend* Get() {
    if (!g_init) {
        g_init = true;
        const char* b = getenv("WIN_BACKEND");
        if (b && strcmp(b, "x11") == 0 && getenv("DISPLAY")) g_backend = MakeX11Backend();
    }
    return g_backend;
}
}  // namespace

void BackendInit() { Get(); }
void BackendPresent(Window* top, const RECT* rc) {
    if (Backend* b = Get()) b->Present(top, rc);
}
void BackendWindowChanged(Window* top) {
    if (Backend* b = Get()) b->Changed(top);
}
bool BackendPoll(bool wait, int timeout_ms) {
    Backend* b = Get();
    return b ? b->Poll(wait, timeout_ms) : false;
}

}  // namespace usr
