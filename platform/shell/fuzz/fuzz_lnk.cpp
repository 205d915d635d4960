// The .lnk reader on arbitrary bytes: never reads outside them; what it accepts writes and reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lnkfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes((const char*)data, size);
    lnk::File f;
    if (!lnk::parse(bytes, f)) return 0;
    lnk::File again;
    if (!lnk::parse(lnk::write(f), again)) std::abort();
    if (again.local_base_path != f.local_base_path || again.common_path_suffix != f.common_path_suffix ||
        (!f.local_base_path_unicode.empty() && again.local_base_path_unicode != f.local_base_path_unicode) ||
        again.name != f.name || again.working_dir != f.working_dir || again.arguments != f.arguments ||
        again.show_command != f.show_command)
        std::abort();
    return 0;
}
