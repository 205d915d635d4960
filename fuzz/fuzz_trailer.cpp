// The trailer reader over arbitrary file ends.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scramble.h"
#include "trailer.h"

#ifdef FUZZ_WITH_FILES
#include "fieldtable.h"
#include "fuzz_files.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    // The reader sees the last 127 bytes; the input stands for the end of a file.
    const int n = static_cast<int>(size < static_cast<size_t>(kTrailerWindow) ? size : kTrailerWindow);
    std::vector<BYTE> window(data + size - n, data + size);
    LONG len = 0, seek = 0;
    ParseTrailerWindow(window.data(), n, len, seek);
#ifdef FUZZ_WITH_FILES
    // As the end of a program file: the trailer and the data block it points at.
    // A block loads exactly when the trailer names a range inside the file, and never yields more
    // text than that range holds.
    fuzz_put("C:\\fuzz\\own.exe", data, size);
    const bool found = ReadTrailer("C:\\fuzz\\own.exe", len, seek) != FALSE;
    const bool inside = found && len >= 0 && seek >= 0 && static_cast<int64_t>(seek) + len <= static_cast<int64_t>(size);
    CFieldTableT<532> table;
    const int loaded = LoadDataBlock("C:\\fuzz\\own.exe", g_pszDataBlockKey, table);
    if (loaded != (inside ? 1 : 0)) __builtin_trap();
    if (loaded) {
        if (table.m_strText.GetLength() > len) __builtin_trap();
        for (int i = 0; i < 16; ++i) table.NextField();
    }
#endif
    return 0;
}
