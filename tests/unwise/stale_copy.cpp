// Stands for an earlier run's glb1a2b.exe in the temporary folder: when started it leaves a mark
// (the host file named by UNWISE_STALE_MARK) holding its command line, so a test sees that it ran.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (const char* mark = getenv("UNWISE_STALE_MARK"))
        if (FILE* f = fopen(mark, "wb")) {
            for (int i = 1; i < argc; ++i) fprintf(f, "%s%s", i > 1 ? " " : "", argv[i]);
            fclose(f);
        }
    return 0;
}
