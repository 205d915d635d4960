/* A control library for the registration tests: its exports append their name to the file that
   OCX_MARKER names and give the status that OCX_STATUS holds (0 when unset). */
#include <stdio.h>
#include <stdlib.h>

static int mark(const char* what) {
    const char* path = getenv("OCX_MARKER");
    const char* status = getenv("OCX_STATUS");
    if (path) {
        FILE* f = fopen(path, "a");
        if (f) {
            fprintf(f, "%s\n", what);
            fclose(f);
        }
    }
    return status ? atoi(status) : 0;
}

__attribute__((visibility("default"))) int DllRegisterServer(void) { return mark("register"); }
__attribute__((visibility("default"))) int DllUnregisterServer(void) { return mark("unregister"); }
