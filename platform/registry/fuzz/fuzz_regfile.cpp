// The registry file reader on arbitrary text: a file it accepts keeps to the limits of keys and names,
// and writes back in a form that reads back to the same file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "store.h"

namespace {

// Every key within 512 levels of its root, every name within its length.
bool within_limits(const regstore::Tree& tree) {
    std::vector<std::pair<const regstore::Key*, size_t>> stack;
    for (const regstore::Key& root : tree.roots) stack.emplace_back(&root, 0);
    while (!stack.empty()) {
        auto [k, depth] = stack.back();
        stack.pop_back();
        if (depth > regstore::kMaxDepth || (depth && (k->name.empty() || k->name.size() > regstore::kMaxKeyName)))
            return false;
        for (const regstore::Value& v : k->values())
            if (v.name.size() > regstore::kMaxValueName) return false;
        for (const auto& s : k->subs) stack.emplace_back(s.get(), depth + 1);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text((const char*)data, size);
    regstore::Tree tree;
    if (!regstore::parse(text, tree)) return 0;
    if (!within_limits(tree)) std::abort();
    std::string once = regstore::serialize(tree);
    regstore::Tree again;
    if (!regstore::parse(once, again)) std::abort();
    if (regstore::serialize(again) != once) std::abort();
    return 0;
}
