// Throughput of the LZW decoder of KMRW members, through the extraction's block size of 1024 and a
// write callback per byte, as the extraction runs it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "lzw.h"
#include "lzw_encode.h"

namespace {

const std::vector<uint8_t>* g_input;
size_t g_pos;
std::vector<uint8_t> g_out;

int read_block(BYTE* buffer, int count) {
    size_t n = std::min(static_cast<size_t>(count), g_input->size() - g_pos);
    memcpy(buffer, g_input->data() + g_pos, n);
    g_pos += n;
    return static_cast<int>(n);
}

int write_byte(BYTE b) {
    g_out.push_back(b);
    return 1;
}

// Something like a program file: code-like bytes with a small alphabet, zero-filled tables, strings.
std::vector<uint8_t> program_like(size_t n) {
    std::mt19937 rng(1);
    std::vector<uint8_t> v;
    v.reserve(n);
    static const uint8_t ops[] = {0x48, 0x89, 0x8B, 0xE8, 0x0F, 0x85, 0xC3, 0x83, 0xEC, 0x55, 0x5D, 0x31, 0xC0};
    while (v.size() < n) {
        switch (rng() % 8) {
        case 0:
            v.insert(v.end(), 64 + rng() % 512, 0);
            break;
        case 1: {
            const char* s = "GetModuleFileNameA\0CreateFileA\0setup.log\0unwise.exe\0";
            v.insert(v.end(), s, s + 52);
            break;
        }
        default:
            for (int i = 0; i < 256; ++i) {
                v.push_back(ops[rng() % sizeof ops]);
                if (rng() % 4 == 0) v.push_back(static_cast<uint8_t>(rng()));
            }
        }
    }
    v.resize(n);
    return v;
}

// Plain text from a vocabulary.
std::vector<uint8_t> text_like(size_t n) {
    static const char* words[] = {"the ", "setup ", "program ", "installs ", "files ", "into ", "a ", "folder ",
                                  "and ", "writes ", "its ", "uninstaller.\r\n", "registry ", "key ", "value "};
    std::mt19937 rng(2);
    std::vector<uint8_t> v;
    while (v.size() < n) {
        const char* w = words[rng() % 15];
        v.insert(v.end(), w, w + strlen(w));
    }
    v.resize(n);
    return v;
}

void run(benchmark::State& state, const std::vector<uint8_t>& data) {
    const std::vector<uint8_t> stream = pack::lzw_encode(data);
    g_out.reserve(data.size());
    for (auto _ : state) {
        g_input = &stream;
        g_pos = 0;
        g_out.clear();
        CLzwDecoder decoder;
        int ok = decoder.Decode(static_cast<int>(stream.size()), read_block, write_byte, 1024, nullptr, 0);
        if (!ok || g_out.size() != data.size()) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(g_out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
    state.counters["ratio"] = static_cast<double>(stream.size()) / static_cast<double>(data.size());
}

void BM_DecodeProgramLike(benchmark::State& state) {
    static const std::vector<uint8_t> data = program_like(4 << 20);
    run(state, data);
}

void BM_DecodeText(benchmark::State& state) {
    static const std::vector<uint8_t> data = text_like(4 << 20);
    run(state, data);
}

BENCHMARK(BM_DecodeProgramLike)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
