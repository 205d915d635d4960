// The LZW decoder of KMRW members against streams of the packing tool's encoder and handmade ones.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lzw.h"
#include "lzw_encode.h"

namespace {

// The decoder's callbacks are plain functions; they reach the test's buffers through these.
struct Memory {
    const std::vector<uint8_t>* input = nullptr;
    size_t read_pos = 0;
    size_t max_request = 0;  // the largest count the decoder asked for
    bool asked_beyond = false;  // the decoder asked for more than the packed size allowed
    size_t packed_size = 0;
    size_t short_after = SIZE_MAX;  // the source delivers nothing after this many bytes
    std::vector<uint8_t> output;
    size_t fail_write_at = SIZE_MAX;
    int progress_calls = 0;
    std::vector<size_t> output_at_read;  // bytes written when each read was asked for
} g;

int read_memory(BYTE* buffer, int count) {
    g.output_at_read.push_back(g.output.size());
    if (static_cast<size_t>(count) > g.max_request) g.max_request = static_cast<size_t>(count);
    if (g.read_pos + static_cast<size_t>(count) > g.packed_size) g.asked_beyond = true;
    size_t end = std::min(g.input->size(), g.short_after);
    size_t left = end > g.read_pos ? end - g.read_pos : 0;
    size_t n = std::min(left, static_cast<size_t>(count));
    memcpy(buffer, g.input->data() + g.read_pos, n);
    g.read_pos += n;
    return static_cast<int>(n);
}

int write_memory(BYTE value) {
    if (g.output.size() >= g.fail_write_at) return 0;
    g.output.push_back(value);
    return 1;
}

void count_progress() { ++g.progress_calls; }


// Makes stream the source of the next decode, the first packed_size bytes counting as packed data.
void feed(const std::vector<uint8_t>& stream, long packed_size = -1) {
    g = Memory{};
    g.input = &stream;
    g.packed_size = packed_size < 0 ? stream.size() : static_cast<size_t>(packed_size);
}

// Decodes stream with the extraction's block size.
int decode(const std::vector<uint8_t>& stream, CLzwDecoder& decoder, long packed_size = -1) {
    feed(stream, packed_size);
    return decoder.Decode(static_cast<int>(g.packed_size), read_memory, write_memory, 1024, nullptr, 0);
}

int decode(const std::vector<uint8_t>& stream, long packed_size = -1) {
    CLzwDecoder decoder;
    return decode(stream, decoder, packed_size);
}

// The block form of the output: every block is counted and must be neither empty nor over 64 KiB.
struct Blocks {
    std::vector<uint8_t> output;
    size_t calls = 0;
    bool bad_size = false;
    size_t fail_at_call = SIZE_MAX;
} gb;

int write_blocks(const BYTE* bytes, int count) {
    if (count <= 0 || count > 64 * 1024) gb.bad_size = true;
    if (gb.calls++ == gb.fail_at_call) return 0;
    gb.output.insert(gb.output.end(), bytes, bytes + count);
    return 1;
}

int decode_blocks(const std::vector<uint8_t>& stream, CLzwDecoder& decoder) {
    feed(stream);
    gb = Blocks{};
    return decoder.DecodeBlocks(static_cast<int>(stream.size()), read_memory, write_blocks, 1024, count_progress,
                                1000);
}

std::vector<uint8_t> codes(std::initializer_list<std::pair<unsigned, int>> list) {
    pack::BitWriter w;
    for (auto [code, width] : list) w.put(code, width);
    return w.finish();
}

std::vector<uint8_t> random_bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// Text-like data: words from a small vocabulary with occasional binary runs, so strings of every
// length appear and the table fills several times.
std::vector<uint8_t> mixed_data(size_t n, uint32_t seed) {
    static const char* words[] = {"setup ", "install ", "folder ", "\xB0\xB2\xD7\xB0 ", "file\r\n", "unwise ",
                                  "registry ", "shortcut ", "0123456789", "program "};
    std::mt19937 rng(seed);
    std::vector<uint8_t> v;
    v.reserve(n);
    while (v.size() < n) {
        if (rng() % 16 == 0) {
            for (int i = 0, k = static_cast<int>(rng() % 64); i < k; ++i) v.push_back(static_cast<uint8_t>(rng()));
        } else {
            const char* w = words[rng() % 10];
            v.insert(v.end(), w, w + strlen(w));
        }
    }
    v.resize(n);
    return v;
}

struct RoundTrip {
    const char* name;
    std::vector<uint8_t> data;
    int min_clears;  // clear codes the stream must hold, the first included
    int max_width;   // widest code the stream must reach
};

class LzwRoundTrip : public ::testing::TestWithParam<int> {};

std::vector<RoundTrip>& round_trips() {
    static std::vector<RoundTrip> cases = [] {
        std::vector<RoundTrip> c;
        c.push_back({"empty", {}, 1, 9});
        c.push_back({"one byte", {0x00}, 1, 9});
        c.push_back({"tiny", {'a', 'b', 'a', 'b', 'a', 'b', 'a'}, 1, 9});
        c.push_back({"incompressible", random_bytes(256 * 1024, 7), 20, 12});
        c.push_back({"repetitive", std::vector<uint8_t>(1 << 20, 0xAA), 1, 11});
        // One growing string fills the whole table: the longest strings the table can hold.
        c.push_back({"one long run", std::vector<uint8_t>(8 << 20, 'a'), 2, 12});
        c.push_back({"multi-megabyte mix", mixed_data(3 << 20, 11), 4, 12});
        return c;
    }();
    return cases;
}

TEST_P(LzwRoundTrip, DecodesWhatTheEncoderWrote) {
    const RoundTrip& rt = round_trips()[static_cast<size_t>(GetParam())];
    pack::LzwStats stats;
    const std::vector<uint8_t> stream = pack::lzw_encode(rt.data, &stats);
    EXPECT_GE(stats.clears, rt.min_clears) << rt.name;
    EXPECT_EQ(stats.max_width, rt.max_width) << rt.name;
    CLzwDecoder decoder;
    ASSERT_EQ(decode(stream, decoder), 1) << rt.name;
    EXPECT_EQ(decoder.BytesWritten(), rt.data.size()) << rt.name;
    EXPECT_EQ(decoder.NextCode(), stats.final_next) << rt.name;
    ASSERT_TRUE(g.output == rt.data) << rt.name;
    EXPECT_LE(g.max_request, 1024u);
    EXPECT_FALSE(g.asked_beyond);

    // The same stream with the output in blocks, by a decoder that has decoded before.
    ASSERT_EQ(decode_blocks(stream, decoder), 1) << rt.name;
    EXPECT_FALSE(gb.bad_size) << rt.name;
    ASSERT_TRUE(gb.output == rt.data) << rt.name;
    EXPECT_EQ(decoder.BytesWritten64(), rt.data.size()) << rt.name;
    EXPECT_EQ(decoder.NextCode(), stats.final_next) << rt.name;
    EXPECT_EQ(g.progress_calls, static_cast<int>(rt.data.size() / 1000)) << rt.name;
    EXPECT_FALSE(g.asked_beyond);
}

INSTANTIATE_TEST_SUITE_P(Data, LzwRoundTrip, ::testing::Range(0, 7));

TEST(LzwDecoder, EmptySlotCaseAddsTheDoubledByte) {
    CLzwDecoder decoder;
    ASSERT_EQ(decode(codes({{256, 9}, {97, 9}, {258, 9}, {257, 9}}), decoder), 1);
    EXPECT_EQ(g.output, (std::vector<uint8_t>{0x61, 0x61, 0x61}));
    const BYTE* entry = decoder.GetEntry(258);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(CLzwDecoder::EntryLength(entry), 2);
    EXPECT_EQ(CLzwDecoder::EntryBytes(entry)[0], 0x61);
    EXPECT_EQ(CLzwDecoder::EntryBytes(entry)[1], 0x61);
    EXPECT_EQ(decoder.GetEntry(259), nullptr);
}

TEST(LzwDecoder, ClearAndEndGiveNothing) {
    EXPECT_EQ(decode(codes({{256, 9}, {257, 9}})), 1);
    EXPECT_TRUE(g.output.empty());
    // Two clears in a row leave no previous code: the literal after them adds no string.
    CLzwDecoder decoder;
    ASSERT_EQ(decode(codes({{256, 9}, {256, 9}, {98, 9}, {99, 9}, {257, 9}}), decoder), 1);
    EXPECT_EQ(g.output, (std::vector<uint8_t>{'b', 'c'}));
    EXPECT_EQ(decoder.NextCode(), 259);
}

// A stream of clear and n literals, then the codes of tail at the widths given; after the literals
// the decoder's next free code is 258 + n - 1.
std::vector<uint8_t> literals_then(int n, std::initializer_list<std::pair<unsigned, int>> tail) {
    pack::BitWriter w;
    w.put(256, 9);
    int next = 258;
    for (int i = 0; i < n; ++i) {
        w.put(static_cast<unsigned>('A' + i % 26), pack::lzw_code_width(next));
        if (i > 0) ++next;
    }
    for (auto [code, width] : tail) w.put(code, width);
    return w.finish();
}

TEST(LzwDecoder, WidthGrowsWhenTheNextFreeCodeReaches511) {
    EXPECT_EQ(CLzwDecoder::CodeWidth(510), 9);
    EXPECT_EQ(CLzwDecoder::CodeWidth(511), 10);
    EXPECT_EQ(CLzwDecoder::CodeWidth(1022), 10);
    EXPECT_EQ(CLzwDecoder::CodeWidth(1023), 11);
    EXPECT_EQ(CLzwDecoder::CodeWidth(2047), 12);
    EXPECT_EQ(CLzwDecoder::CodeWidth(4095), 13);

    // 254 literals bring the next free code to 511: the end code must then come in 10 bits.
    CLzwDecoder decoder;
    ASSERT_EQ(decode(literals_then(254, {{257, 10}}), decoder), 1);
    EXPECT_EQ(decoder.NextCode(), 511);
    EXPECT_EQ(g.output.size(), 254u);
    EXPECT_EQ(decode(literals_then(254, {{257, 9}})), 0);
    // One literal fewer, and 9 bits are still right.
    EXPECT_EQ(decode(literals_then(253, {{257, 9}})), 1);
}

TEST(LzwDecoder, FullTableEndsWith13BitCodesAndRefusesAnotherEntry) {
    // 3839 literals fill slots 258 to 4095; the next code is read with 13 bits.
    CLzwDecoder decoder;
    ASSERT_EQ(decode(literals_then(3839, {{257, 13}}), decoder), 1);
    EXPECT_EQ(decoder.NextCode(), 4096);
    ASSERT_NE(decoder.GetEntry(4095), nullptr);

    EXPECT_EQ(decode(literals_then(3839, {{'A', 13}, {257, 13}})), 0);  // would add a string at slot 4096
    EXPECT_EQ(decode(literals_then(3839, {{4096, 13}})), 0);
}

TEST(LzwDecoder, RefillsWhenFewerThanFiveUnreadBytesAreLeft) {
    // Clear and literal pairs: every code is 9 bits wide and every second one writes a byte, so the
    // output tells how many codes were read when the decoder asked for more input. The first 1024
    // bytes hold 8192 bits: after 906 codes 38 bits (5 bytes, rounded up) are unread and there is no
    // refill yet; after 907 codes 29 bits (4 bytes) are left and the refill comes before code 908.
    // With a leading literal the 907th code is a literal (454 written), without one a clear (453).
    for (const bool lead : {true, false}) {
        pack::BitWriter w;
        if (lead) w.put('x', 9);
        for (int i = 0; i < 1000; ++i) {
            w.put(256, 9);
            w.put(static_cast<unsigned>('a' + i % 26), 9);
        }
        w.put(257, 9);
        ASSERT_EQ(decode(w.finish()), 1) << lead;
        ASSERT_EQ(g.output.size(), lead ? 1001u : 1000u);
        ASSERT_EQ(g.output_at_read.size(), 3u) << lead;
        EXPECT_EQ(g.output_at_read[0], 0u) << lead;
        EXPECT_EQ(g.output_at_read[1], lead ? 454u : 453u) << lead;
        EXPECT_EQ(g.max_request, 1024u) << lead;
    }
}

TEST(LzwDecoder, CorruptStreamsGiveZero) {
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
    };
    const Case cases[] = {
        {"code above the next free code", codes({{256, 9}, {97, 9}, {260, 9}, {257, 9}})},
        {"empty slot without a previous code", codes({{258, 9}, {257, 9}})},
        {"string code right after a clear", codes({{256, 9}, {97, 9}, {98, 9}, {256, 9}, {258, 9}, {257, 9}})},
        {"end code missing", codes({{256, 9}, {97, 9}, {98, 9}})},
        {"no input at all", {}},
        {"half a code", {0x80}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.stream), 0) << c.name;
}

TEST(LzwDecoder, CutStreamKeepsThePrefixAndReadsNoFurther) {
    const std::vector<uint8_t> data = mixed_data(200000, 5);
    std::vector<uint8_t> stream = pack::lzw_encode(data);
    for (size_t cut : {size_t(1), size_t(2), size_t(100), size_t(1023), size_t(1024), size_t(1025), stream.size() / 2,
                       stream.size() - 1}) {
        // Cut by the packed size given to the decoder (the source still holds more).
        ASSERT_EQ(decode(stream, static_cast<long>(cut)), 0) << cut;
        EXPECT_FALSE(g.asked_beyond) << cut;
        EXPECT_LE(g.read_pos, cut);
        ASSERT_LE(g.output.size(), data.size());
        EXPECT_TRUE(std::equal(g.output.begin(), g.output.end(), data.begin())) << cut;
        // Cut by a source that ends early.
        feed(stream);
        g.short_after = cut;
        CLzwDecoder decoder;
        EXPECT_EQ(decoder.Decode(static_cast<int>(stream.size()), read_memory, write_memory, 1024, nullptr, 0), 0);
        EXPECT_TRUE(std::equal(g.output.begin(), g.output.end(), data.begin())) << cut;
    }
}

TEST(LzwDecoder, FailedWriteStopsTheDecode) {
    const std::vector<uint8_t> data = mixed_data(10000, 3);
    const std::vector<uint8_t> stream = pack::lzw_encode(data);
    feed(stream);
    g.fail_write_at = 5000;
    CLzwDecoder decoder;
    EXPECT_EQ(decoder.Decode(static_cast<int>(stream.size()), read_memory, write_memory, 1024, nullptr, 0), 0);
    EXPECT_EQ(g.output.size(), 5000u);
}

TEST(LzwDecoder, FailedBlockWriteStopsTheDecode) {
    const std::vector<uint8_t> data = mixed_data(300000, 4);
    const std::vector<uint8_t> stream = pack::lzw_encode(data);
    CLzwDecoder decoder;
    feed(stream);
    gb = Blocks{};
    gb.fail_at_call = 3;
    EXPECT_EQ(decoder.DecodeBlocks(static_cast<int>(stream.size()), read_memory, write_blocks, 1024, nullptr, 0), 0);
    EXPECT_EQ(gb.calls, 4u);  // nothing more is handed over after the failed block
    EXPECT_LT(g.read_pos, stream.size());
    EXPECT_TRUE(std::equal(gb.output.begin(), gb.output.end(), data.begin()));
    // A corrupt stream hands over what came before the fault, and no more.
    std::vector<uint8_t> broken = pack::lzw_encode(std::vector<uint8_t>(data.begin(), data.begin() + 5000));
    broken.resize(broken.size() - 3);
    broken.insert(broken.end(), stream.begin(), stream.end());  // codes that no longer fit the table
    EXPECT_EQ(decode_blocks(broken, decoder), 0);
    ASSERT_LE(gb.output.size(), 5000u + 4000u);
    EXPECT_TRUE(std::equal(gb.output.begin(), gb.output.begin() + 4000, data.begin()));
    // The same decoder after both failures decodes the whole stream again.
    ASSERT_EQ(decode_blocks(stream, decoder), 1);
    EXPECT_TRUE(gb.output == data);
}

TEST(LzwDecoder, EntriesSetAfterADecodeLeaveItsStringsAlone) {
    // The table's strings share blocks; a string set afterwards goes after the last one.
    const std::vector<uint8_t> data = mixed_data(20000, 6);
    CLzwDecoder decoder;
    ASSERT_EQ(decode(pack::lzw_encode(data), decoder), 1);
    const int last = decoder.NextCode() - 1;
    std::vector<std::vector<uint8_t>> before;
    for (int code = kLzwFirstCode; code <= last; ++code) {
        const BYTE* e = decoder.GetEntry(code);
        ASSERT_NE(e, nullptr) << code;
        before.emplace_back(CLzwDecoder::EntryBytes(e), CLzwDecoder::EntryBytes(e) + CLzwDecoder::EntryLength(e));
    }
    const std::vector<uint8_t> big(0xFFFF, 0x5A);  // the longest string, bigger than a block of strings
    decoder.SetEntry(last + 1, big.data(), static_cast<int>(big.size()));
    decoder.SetEntry(last + 2, data.data(), 3000);
    decoder.SetEntry(last + 3, data.data(), 0x10000);  // too long: the slot stays empty
    EXPECT_EQ(decoder.GetEntry(last + 3), nullptr);
    for (int code = kLzwFirstCode; code <= last; ++code) {
        const BYTE* e = decoder.GetEntry(code);
        EXPECT_EQ(std::vector<uint8_t>(CLzwDecoder::EntryBytes(e), CLzwDecoder::EntryBytes(e) + CLzwDecoder::EntryLength(e)),
                  before[static_cast<size_t>(code - kLzwFirstCode)])
            << code;
    }
    const BYTE* e = decoder.GetEntry(last + 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(CLzwDecoder::EntryLength(e), 0xFFFF);
    EXPECT_TRUE(std::equal(big.begin(), big.end(), CLzwDecoder::EntryBytes(e)));
    e = decoder.GetEntry(last + 2);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 3000, CLzwDecoder::EntryBytes(e)));
}

TEST(LzwDecoder, ProgressAtEveryStep) {
    const std::vector<uint8_t> data = mixed_data(100000, 9);
    const std::vector<uint8_t> stream = pack::lzw_encode(data);
    feed(stream);
    CLzwDecoder decoder;
    ASSERT_EQ(decoder.Decode(static_cast<int>(stream.size()), read_memory, write_memory, 1024, count_progress, 1000), 1);
    EXPECT_EQ(g.progress_calls, 100);
}

TEST(LzwDecoder, RandomBytesStayWithinTheirPackedSize) {
    // Arbitrary input decodes to something or fails, never asking for more than the packed size
    // and counting every byte it wrote; the sanitizers watch the buffers meanwhile.
    for (uint32_t seed = 0; seed < 300; ++seed) {
        std::vector<uint8_t> stream = random_bytes(1 + seed * 7, seed);
        if (seed % 2) {
            stream[0] = 0x80;  // starts with a clear code
            stream[1] &= 0x7F;
        }
        CLzwDecoder decoder;
        decode(stream, decoder, static_cast<long>(stream.size() - stream.size() / 3));
        EXPECT_FALSE(g.asked_beyond) << seed;
        EXPECT_LE(g.max_request, 1024u) << seed;
        EXPECT_EQ(decoder.BytesWritten(), g.output.size()) << seed;
    }
}

TEST(BitBuffer, ReadsMostSignificantBitFirstAndCompactsKeepingTheBitOffset) {
    CBitBuffer bits;
    const BYTE data[] = {0xA5, 0x0F, 0xF0};
    EXPECT_EQ(bits.Append(data, 3), 0);  // nothing allocated
    ASSERT_EQ(bits.Alloc(4 * 8), 1);
    EXPECT_EQ(bits.Capacity(), 4);
    ASSERT_EQ(bits.Append(data, 3), 1);
    EXPECT_EQ(bits.ReadBits(3), 0b101);
    EXPECT_EQ(bits.ReadBits(9), 0b001010000);
    EXPECT_EQ(bits.BytesLeft(), 2);  // 12 bits left
    bits.Compact();
    EXPECT_EQ(bits.ReadPos(), 4);
    EXPECT_EQ(bits.WritePos(), 16);
    EXPECT_EQ(bits.Append(data, 3), 0);  // does not fit
    ASSERT_EQ(bits.Append(data, 2), 1);
    EXPECT_EQ(bits.ReadBits(4), 0xF);
    EXPECT_EQ(bits.ReadBits(16), 0xF0A5);
    EXPECT_EQ(bits.ReadBits(8), 0x0F);
    EXPECT_EQ(bits.BitsLeft(), 0);
    EXPECT_EQ(bits.ReadBits(5), 0);  // nothing past the write position is read
    bits.Compact();
    EXPECT_EQ(bits.ReadPos(), 0);
    EXPECT_EQ(bits.WritePos(), 0);
}

}  // namespace
