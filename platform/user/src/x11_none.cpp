// Builds without the X11 backend.
#include "internal.h"
namespace usr {
struct Backend;
Backend* MakeX11Backend() { return nullptr; }
}  // namespace usr
