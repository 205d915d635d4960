// The LZW decoder over arbitrary code streams, with the extraction's callbacks in memory.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lzw.h"
#include "lzw_encode.h"

#ifdef FUZZ_WITH_FILES
#include "fuzz_files.h"
#include "kmrw.h"
#endif

namespace {

const uint8_t* g_data;
size_t g_size;
size_t g_pos;
size_t g_written;

int read_block(BYTE* buffer, int count) {
    if (count < 0) __builtin_trap();
    size_t n = g_size - g_pos < static_cast<size_t>(count) ? g_size - g_pos : static_cast<size_t>(count);
    memcpy(buffer, g_data + g_pos, n);
    g_pos += n;
    return static_cast<int>(n);
}

std::vector<uint8_t> g_out;
int keep_byte(BYTE b) {
    g_out.push_back(b);
    return 1;
}

int write_byte(BYTE) {
    // A stream can expand a lot; stop long outputs so each run stays short.
    return ++g_written < (8u << 20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    g_data = data;
    g_size = size;
    g_pos = 0;
    g_written = 0;
    CLzwDecoder decoder;
    decoder.Decode(static_cast<int>(size), read_block, write_byte, 1024, nullptr, 0);
    if (g_pos > size) __builtin_trap();

    // The same bytes as data: what the packing tool's encoder writes decodes back to them.
    const std::vector<uint8_t> stream = pack::lzw_encode(data, size);
    g_data = stream.data();
    g_size = stream.size();
    g_pos = 0;
    g_out.clear();
    CLzwDecoder round;
    if (!round.Decode(static_cast<int>(stream.size()), read_block, keep_byte, 1024, nullptr, 0)) __builtin_trap();
    if (g_out.size() != size || (size > 0 && memcmp(g_out.data(), data, size) != 0)) __builtin_trap();
#ifdef FUZZ_WITH_FILES
    // The same bytes as a container file, whole and at an offset inside a bigger file.
    g_pfnKmrwMessage = [](LPCSTR) {};
    fuzz_put("C:\\fuzz\\c.kmrw", data, size);
    ExtractKmrwMember("C:\\fuzz\\c.kmrw", "C:\\fuzz\\out.bin", size > 0 ? data[0] % 3 : 0, nullptr);
    if (size > 8)
        ExtractKmrwMemberAt("C:\\fuzz\\c.kmrw", "C:\\fuzz\\at.bin", data[1] % 8, static_cast<LONG>(size - 8), 0,
                            nullptr);
#endif
    return 0;
}
