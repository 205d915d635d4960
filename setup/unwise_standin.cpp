// The program the build packs as the uninstaller while the real one is not built: it only says so.
#include <cstdio>

int main() {
    std::fputs("unwise: the uninstaller of this build does nothing yet\n", stderr);
    return 0;
}
