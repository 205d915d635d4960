// Bytes shaped like a program file for the LZW benchmarks: code-like bytes with a small alphabet,
// zero-filled tables and strings. The same seed gives the same bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

inline std::vector<uint8_t> program_like(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v;
    v.reserve(n + 1024);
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
