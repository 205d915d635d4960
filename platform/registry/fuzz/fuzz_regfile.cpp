// The registry file reader on arbitrary text: a file it accepts writes back in a form that reads
// back to the same file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text((const char*)data, size);
    regstore::Tree tree;
    if (!regstore::parse(text, tree)) return 0;
    std::string once = regstore::serialize(tree);
    regstore::Tree again;
    if (!regstore::parse(once, again)) std::abort();
    if (regstore::serialize(again) != once) std::abort();
    return 0;
}
