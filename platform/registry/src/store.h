// The registry tree in memory and its text file.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "wintypes.h"

namespace regstore {

struct Value {
    std::string name;  // "" = the default value
    DWORD type = 0;
    std::string data;  // the bytes as stored
};

// Windows' limits: levels of keys below a root, and the bytes of a key name (one level) and of a value name.
constexpr size_t kMaxDepth = 512;
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;

struct Key {
    Key() = default;
    Key(Key&&) = default;
    Key& operator=(Key&&) = default;
    ~Key();  // takes the sub-tree apart level by level, however deep it is

    std::string name;
    uint64_t id = 0;                         // never reused, so a stale handle can tell
    std::vector<std::unique_ptr<Key>> subs;  // sorted by name, letter case ignored

    Key* find(std::string_view sub) const;
    // Index of the sub-key, or of the place where it would go.
    size_t lower_bound(std::string_view sub) const;

    // The values, in the order they were made.
    const std::vector<Value>& values() const { return values_; }
    Value* find_value(std::string_view value_name);
    // Gives the value of that name (letter case ignored) the type and data of v, or adds v at the end.
    // With respell, a value that is there also takes the spelling of v's name.
    void put_value(Value v, bool respell = false);
    // Removes the value of that name; false when there is none.
    bool erase_value(std::string_view value_name);

private:
    std::vector<Value> values_;
    // For a key of many values: folded name -> index in values_. Empty while the key has few.
    std::unordered_map<std::string, size_t> index_;
    size_t index_of(std::string_view value_name);  // values_.size() when there is none
};

constexpr int kRootCount = 5;
// Root indices: 0 HKEY_CLASSES_ROOT, 1 HKEY_CURRENT_USER, 2 HKEY_LOCAL_MACHINE, 3 HKEY_USERS,
// 4 HKEY_CURRENT_CONFIG.
const char* root_name(int root);

struct Tree {
    Key roots[kRootCount];
    uint64_t next_id = kRootCount + 1;
    Tree();
    uint64_t take_id() { return next_id++; }
};

// Names: letter case of single-byte letters ignored; double-byte characters compared whole.
std::string fold(std::string_view name);
int compare_names(std::string_view a, std::string_view b);
// A key path split at its backslashes (never at the second byte of a double-byte character);
// empty parts are dropped.
std::vector<std::string> split_path(std::string_view path);

// The text file. parse() returns false for a file that is not a whole registry file: one that does not
// end with the end line, breaks a limit above, or does not read. A leading UTF-8 byte-order mark is
// passed over. Both run in time linear in the size of the text, without recursion.
std::string serialize(const Tree& tree);
bool parse(std::string_view text, Tree& tree);

// Runs fn on the current tree under the file lock (shared when !write). When fn returns
// ERROR_SUCCESS and set changed, the new tree is written atomically before the lock is released; a
// failed write makes the result ERROR_CANTWRITE.
//
// The tree last read or written is kept while the file stays the same file (device, inode number, size,
// change and modification times to the nanosecond); the file it came from is held open, so its inode
// number cannot pass to a new file meanwhile.
LONG transact(bool write, const std::function<LONG(Tree&, bool& changed)>& fn);

// Forgets the kept tree: the next call reads the file again.
void drop_cache();

}  // namespace regstore
