// RegisterFileType, RegisterServer and UnregisterServer.
#include <cstdio>
#include <cstring>

#include "setuphelpers.h"
#include "winreg.h"

namespace {

// Makes sure the key below HKEY_CLASSES_ROOT exists. It is closed at once, and any failure is
// ignored, since set_default only opens keys that exist.
void create_key(const CString& path) {
    HKEY key = nullptr;
    char no_class[] = "";
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path, 0, no_class, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) == ERROR_SUCCESS)
        RegCloseKey(key);
}

// Sets the default value of an existing key to text, cut to 255 bytes.
void set_default(const CString& path, const char* text) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    char value[256];
    snprintf(value, sizeof value, "%s", text);
    // The size includes the terminating NUL, as REG_SZ expects.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
    RegCloseKey(key);
}

// The no-argument signature of the DllRegisterServer/DllUnregisterServer exports.
typedef HRESULT (*ServerEntry)();

int call_server(LPCSTR path, LPCSTR entry) {
    HMODULE library = LoadLibraryA(path);
    if (library == nullptr) return 0;
    // The export takes no arguments and gives a 32-bit status.
    ServerEntry fn = reinterpret_cast<ServerEntry>(reinterpret_cast<void (*)()>(GetProcAddress(library, entry)));
    if (fn == nullptr) {
        FreeLibrary(library);
        return 1;
    }
    // The export is called before FreeLibrary, because its code lives in the loaded library.
    const HRESULT status = fn();
    FreeLibrary(library);
    // A negative HRESULT is a failure code; zero and positive success codes both give 1.
    return status < 0 ? 0 : 1;
}

}  // namespace

// Example: ext "txt" and program C:\App\app.exe give .txt → "txtfile", txtfile\DefaultIcon →
// "C:\App\app.exe,0" and txtfile\shell\open\command → "\"C:\App\app.exe\" \"%1\"".
void RegisterFileType(LPCSTR ext, LPCSTR program) {
    const CString e(ext);
    const CString type = e + "file";
    // Every key is created before any value is set, parents before children, because set_default
    // does nothing on a missing key.
    create_key("." + e);
    create_key(type);
    create_key(type + "\\DefaultIcon");
    create_key(type + "\\shell");
    create_key(type + "\\shell\\open");
    create_key(type + "\\shell\\open\\command");

    set_default("." + e, type);
    set_default(type + "\\DefaultIcon", CString(program) + ",0");
    set_default(type + "\\shell\\open\\command", "\"" + CString(program) + "\" \"%1\"");
}

int RegisterServer(LPCSTR path) { return call_server(path, "DllRegisterServer"); }

int UnregisterServer(LPCSTR path) { return call_server(path, "DllUnregisterServer"); }
