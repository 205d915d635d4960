// The connection-string reader over arbitrary text: it refuses only with EDatabaseError, and every
// value it gives back, written again with QuoteConnectionValue, reads back as itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ConnectionString.h"
#include "EDatabaseError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const AnsiString text(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::pair<AnsiString, AnsiString>> pairs;
    try {
        pairs = ParseConnectionString(text);
    } catch (const EDatabaseError&) {
        try {
            ReadConnectionSettings(text);
        } catch (const EDatabaseError&) {
            return 0;
        }
        __builtin_trap();  // the settings reader took what the parser refused
    }
    ReadConnectionSettings(text);
    for (const auto& [key, value] : pairs) {
        if (key.IsEmpty() || !(key == key.Trim())) __builtin_trap();
        const AnsiString again = key + "=" + QuoteConnectionValue(value);
        const auto back = ParseConnectionString(again);
        if (back.size() != 1 || !(back[0].first == key) || !(back[0].second == value)) __builtin_trap();
    }
    return 0;
}
