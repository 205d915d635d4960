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
    fuzz_put("C:\\fuzz\\own.exe", data, size);
    ReadTrailer("C:\\fuzz\\own.exe", len, seek);
    CFieldTableT<532> table;
    if (LoadDataBlock("C:\\fuzz\\own.exe", g_pszDataBlockKey, table))
        for (int i = 0; i < 16; ++i) table.NextField();
#endif
    return 0;
}
