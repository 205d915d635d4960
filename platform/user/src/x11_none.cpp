// Builds without the X11 backend.
#include "internal.h"
namespace usr {
struct Backend;
Backend* MakeX11Backend() { return nullptr; }
bool X11Snapshot(const std::string&) { return false; }
}  // namespace usr
