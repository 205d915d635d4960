// Builds without the X11 backend.
#include "internal.h"
namespace usr {
Backend* MakeX11Backend() { return nullptr; }
bool X11Snapshot(const std::string&) { return false; }
}  // namespace usr
