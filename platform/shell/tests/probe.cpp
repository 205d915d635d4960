// A program for the tests of starting programs: writes its folder and arguments, one a line, to
// probe.out in its working folder and ends with code 7.
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return 1;
    FILE* f = std::fopen("probe.out", "w");
    if (!f) return 2;
    std::fprintf(f, "%s\n", cwd);
    for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return 7;
}
