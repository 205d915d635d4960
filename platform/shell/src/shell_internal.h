// Pieces shared by the shell's source files.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "wintypes.h"

struct IUnknown;

namespace shell {

// A new shell link object with one reference.
IUnknown* new_shell_link();

// Windows paths (code page 936): components split at backslashes (and slashes), never at the second
// byte of a double-byte character.
std::vector<std::string> split_path(std::string_view path);
// Position of the last separator, or npos.
size_t last_separator(std::string_view path);
// Letter case of single-byte letters ignored.
bool same_name(std::string_view a, std::string_view b);
// The path relative to a folder, ".\" or "..\" first, as shell links store it; "" when the two lie
// on different drives. Both are full Windows paths.
std::string relative_path(const std::string& from_folder, const std::string& to);

// FILETIME value of a host time.
uint64_t filetime_of(long long seconds, long nanoseconds);

}  // namespace shell
