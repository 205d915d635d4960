/*
 * Helpers for code page 936 Windows paths and host times. last_separator and same_name step over
 * double-byte characters, so a trail byte is never taken as a separator or case-folded.
 * relative_path compares components with split_path and same_name.
 */
#include "cp936.h"
#include "shell_internal.h"

namespace shell {

std::vector<std::string> split_path(std::string_view path) { return cp936_split(path, "\\/"); }

size_t last_separator(std::string_view path) {
    size_t last = std::string_view::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = (unsigned char)path[i];
        // A lead byte takes the next byte with it; a lead byte at the very end counts alone.
        if (IsCp936Lead(c) && i + 1 < path.size())
            ++i;
        else if (c == '\\' || c == '/')
            last = i;
    }
    return last;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    bool trail = false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (!trail && x >= 'A' && x <= 'Z') x = (unsigned char)(x - 'A' + 'a');
        if (!trail && y >= 'A' && y <= 'Z') y = (unsigned char)(y - 'A' + 'a');
        if (x != y) return false;
        // Lead bytes lie above ASCII, so folding never changes which bytes are leads.
        trail = !trail && IsCp936Lead(x);
    }
    return true;
}

std::string relative_path(const std::string& from_folder, const std::string& to) {
    std::vector<std::string> from = split_path(from_folder), dest = split_path(to);
    if (from.empty() || dest.empty() || !same_name(from[0], dest[0]) || from[0].size() != 2 || from[0][1] != ':')
        return std::string();
    size_t common = 0;
    while (common < from.size() && common < dest.size() && same_name(from[common], dest[common])) ++common;
    if (common == dest.size()) return std::string();  // the target is the folder itself or above it
    std::string rel;
    // From C:\a\b to C:\a\c\d.exe, common is 2, giving ..\c\d.exe; from C:\a to C:\a\x.exe it
    // gives .\x.exe.
    if (common == from.size()) {
        rel = ".\\";
    } else {
        for (size_t i = common; i < from.size(); ++i) rel += "..\\";
    }
    for (size_t i = common; i < dest.size(); ++i) {
        if (i > common) rel += '\\';
        rel += dest[i];
    }
    return rel;
}

uint64_t filetime_of(long long seconds, long nanoseconds) {
    const long long kEpochDiff = 11644473600LL;  // 1601-01-01 to 1970-01-01
    // Times before 1601 give 0; the result counts 100-nanosecond units.
    if (seconds < -kEpochDiff) return 0;
    return (uint64_t)(seconds + kEpochDiff) * 10000000ULL + (uint64_t)(nanoseconds / 100);
}

}  // namespace shell
