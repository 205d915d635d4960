// The field-table reader over arbitrary text, plain and as a scrambled block, with both buffer sizes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fieldtable_core.h"
#include "scramble.h"

#ifdef FUZZ_WITH_FILES
#include "fieldtable.h"
#include "fuzz_files.h"
#endif

namespace {

void read_all(const char* text, int length, int capacity) {
    std::vector<char> field(static_cast<size_t>(capacity));
    int pos = 0;
    for (int calls = 0; calls <= length + 1; ++calls) {
        const int before = pos;
        const int found = ReadNextField(text, length, pos, field.data(), capacity);
        const size_t n = strlen(field.data());
        if (n >= static_cast<size_t>(capacity)) __builtin_trap();
        if (!found) {
            if (pos != before || n != 0) __builtin_trap();
            break;
        }
        if (pos <= before) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    std::vector<char> text(data, data + size);
    read_all(text.data(), static_cast<int>(text.size()), 4100);
    read_all(text.data(), static_cast<int>(text.size()), 532);
    // As a block: unscrambled with the data-block key and cut at its first NUL, as a load does.
    Unscramble(reinterpret_cast<BYTE*>(text.data()), static_cast<int>(text.size()), g_pszDataBlockKey);
    text.push_back('\0');
    read_all(text.data(), static_cast<int>(strlen(text.data())), 532);
#ifdef FUZZ_WITH_FILES
    // Through the class and its file, as unwise loads its block.
    fuzz_put("C:\\fuzz\\block.bin", data, size);
    CFieldTableT<532> table;
    if (table.LoadFile("C:\\fuzz\\block.bin", g_pszDataBlockKey)) {
        for (;;) {  // every field, until the read position stops moving
            const int before = table.m_nReadPos;
            if (strlen(table.NextField()) >= 532) __builtin_trap();
            if (table.m_nReadPos == before) break;
        }
    }
#endif
    return 0;
}
