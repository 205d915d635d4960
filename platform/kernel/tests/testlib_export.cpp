// A library with the registration entry point: it counts its calls in a file named by an
// environment variable, so a test sees that the call really ran.
#include <cstdio>
#include <cstdlib>

extern "C" int DllRegisterServer() {
    if (const char* f = std::getenv("KERNEL_TESTLIB_LOG")) {
        if (FILE* fp = std::fopen(f, "a")) {
            std::fputs("registered\n", fp);
            std::fclose(fp);
        }
    }
    return 0;
}
