// The Win32 surface of the platform layer: each area adds its own header when it is built.
#pragma once
#include "wintypes.h"
#if __has_include("winbase.h")
#include "winbase.h"
#endif
#if __has_include("winreg.h")
#include "winreg.h"
#endif
#if __has_include("wingdi.h")
#include "wingdi.h"
#endif
#if __has_include("winuser.h")
#include "winuser.h"
#endif
