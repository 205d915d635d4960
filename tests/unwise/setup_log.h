// setup.log as setup writes it, for the uninstaller's tests: the three sections, every line ended
// by CR CR LF.
#pragma once

#include <string>
#include <vector>

inline std::string LogText(const std::vector<std::string>& files, const std::vector<std::string>& types,
                           const std::vector<std::string>& links) {
    std::string s = "[FILELIST]\r\r\n";
    for (const auto& f : files) s += f + "\r\r\n";
    s += "\r\r\n[TYPELIST]\r\r\n";
    for (const auto& t : types) s += t + "\r\r\n";
    s += "\r\r\n[SHORTCUTLIST]\r\r\n";
    for (const auto& l : links) s += l + "\r\r\n";
    return s;
}
