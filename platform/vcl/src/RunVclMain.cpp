// The entry of programs on the class library, apart from main() so that tests can run it.
#include "Forms.h"
#include "vcl_internal.h"
#include "vcl_main.h"
#include "winuser.h"

int RunVclMain(int (*entry)()) {
    TApplication* app = Application ? nullptr : new TApplication;
    int code = 0;
    try {
        code = entry();
    } catch (const Exception& e) {
        MessageBoxExA(nullptr, vcl::ErrorText(e.Message.str()).c_str(), "Application Error", MB_OK | MB_ICONHAND, vcl::kBoxLanguage);
        code = 1;
    } catch (const std::exception& e) {
        MessageBoxExA(nullptr, vcl::ErrorText(e.what()).c_str(), "Application Error", MB_OK | MB_ICONHAND, vcl::kBoxLanguage);
        code = 1;
    }
    delete app;
    return code;
}

