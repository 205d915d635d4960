// Where the registry of the machine lives, for tools and tests that look at it from outside.
//
// The registry is one text file in the machine root, <root>/registry.txt. Every operation takes a
// lock on <root>/registry.lock, reads the file, and, when it changed something, writes a complete new
// file beside it and renames it into place, so the file is always whole.
#pragma once
#include <string>

namespace regstore {

std::string file_path();
std::string lock_path();

}  // namespace regstore
