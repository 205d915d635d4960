// The KMRW container reader: head faults with their messages, extraction through files, containers
// inside bigger files, and containers that end too early.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "kernel.h"
#include "kmrw.h"
#include "user_testing.h"
#include "lzw_encode.h"
#include "scoped_root.h"
#include "setup_writer.h"
#include "fieldtable_core.h"

namespace {

std::vector<std::string> g_messages;
void record_message(LPCSTR text) { g_messages.emplace_back(text); }
int g_progress = 0;
void count_progress() { ++g_progress; }

class Kmrw : public RootTest {
protected:
    void SetUp() override {
        g_messages.clear();
        saved_ = g_pfnKmrwMessage;
        g_pfnKmrwMessage = record_message;
        std::filesystem::create_directories(root.host("C:\\k"));
    }
    void TearDown() override { g_pfnKmrwMessage = saved_; }

    void put(const char* win, const std::vector<uint8_t>& bytes) {
        std::ofstream(root.host(win), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> get(const char* win) {
        std::ifstream in(root.host(win), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool exists(const char* win) { return std::filesystem::exists(root.host(win)); }

    KmrwMessageHook saved_ = nullptr;
};

std::vector<uint8_t> sample(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng() % 7 == 0 ? rng() : 'a' + rng() % 4);
    return v;
}

// A one-member container whose member has the given stream in place of the encoder's.
std::vector<uint8_t> with_stream(const std::string& name, const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> c = pack::make_kmrw_container({{name, {}}});
    const size_t entry = 18;
    const uint32_t packed = c[entry + 12] | (c[entry + 13] << 8);
    c.resize(c.size() - packed);
    const uint32_t n = static_cast<uint32_t>(stream.size());
    for (int i = 0; i < 4; ++i) c[entry + 12 + i] = static_cast<uint8_t>(n >> (8 * i));
    c.insert(c.end(), stream.begin(), stream.end());
    return c;
}

void put_u16(std::vector<uint8_t>& c, size_t at, unsigned v) {
    c[at] = static_cast<uint8_t>(v);
    c[at + 1] = static_cast<uint8_t>(v >> 8);
}

TEST_F(Kmrw, HeadFaultsShowTheirMessages) {
    const std::vector<uint8_t> good = pack::make_kmrw_container({{"unwise.exe", sample(3000, 1)}});
    struct Case {
        const char* name;
        size_t at;       // offset of the u16 changed (SIZE_MAX: none)
        unsigned value;
        int member;
        const char* message;  // nullptr: extracted
    };
    const Case cases[] = {
        {"magic", 0, 0x4B4C, 0, "not kmrw file"},
        {"version 11", 4, 11, 0, "not the version"},
        {"version 0x010A", 4, 0x010A, 0, "not the version"},
        {"version 10", 4, 10, 0, nullptr},
        {"version 0", 4, 0, 0, nullptr},
        {"node word 1", 12, 0x00EF, 0, "not kmrw file node"},
        {"node word 2", 14, 0x0091, 0, "not begin compress"},
        {"node word 3 is not read", 16, 0xFFFF, 0, nullptr},
        {"entry marker", 18, 0x00FE, 0, "not kmrw single file head"},
        {"member 1 of one", SIZE_MAX, 0, 1, "not kmrw single file head"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        if (c.at != SIZE_MAX) put_u16(bytes, c.at, c.value);
        put("C:\\k\\c.kmrw", bytes);
        g_messages.clear();
        std::filesystem::remove(root.host("C:\\k\\out.exe"));
        const int r = ExtractKmrwMember("C:\\k\\c.kmrw", "C:\\k\\out.exe", c.member, nullptr);
        if (c.message) {
            EXPECT_EQ(r, 0) << c.name;
            EXPECT_EQ(g_messages, std::vector<std::string>{c.message}) << c.name;
            EXPECT_FALSE(exists("C:\\k\\out.exe")) << c.name;
        } else {
            EXPECT_EQ(r, 1) << c.name;
            EXPECT_TRUE(g_messages.empty()) << c.name;
            EXPECT_EQ(get("C:\\k\\out.exe"), sample(3000, 1)) << c.name;
        }
        // At an offset inside a bigger file: the same results, no message.
        std::vector<uint8_t> outer;
        outer.reserve(bytes.size() + 150);
        outer.resize(100, 0xCC);
        outer.insert(outer.end(), bytes.begin(), bytes.end());
        outer.resize(outer.size() + 50, 0xDD);
        put("C:\\k\\setup.exe", outer);
        g_messages.clear();
        EXPECT_EQ(ExtractKmrwMemberAt("C:\\k\\setup.exe", "C:\\k\\at.exe", 100, static_cast<LONG>(bytes.size()),
                                      c.member, nullptr),
                  c.message ? 0 : 1)
            << c.name;
        EXPECT_TRUE(g_messages.empty()) << c.name;
    }
}

TEST_F(Kmrw, ContainersTooSmallOrMissing) {
    // 38 bytes: head, node and an entry with no name and no stream, the smallest container read.
    std::vector<uint8_t> small = with_stream("", {});
    ASSERT_EQ(small.size(), 38u);
    put("C:\\k\\38.kmrw", small);
    EXPECT_EQ(ExtractKmrwMember("C:\\k\\38.kmrw", "C:\\k\\empty.out", 0, nullptr), 1);
    EXPECT_TRUE(g_messages.empty());
    small.pop_back();
    put("C:\\k\\37.kmrw", small);
    EXPECT_EQ(ExtractKmrwMember("C:\\k\\37.kmrw", "C:\\k\\o", 0, nullptr), 0);
    EXPECT_EQ(g_messages, std::vector<std::string>{"error kmrw file"});
    g_messages.clear();
    EXPECT_EQ(ExtractKmrwMemberAt("C:\\k\\37.kmrw", "C:\\k\\o", 0, 37, 0, nullptr), 0);
    EXPECT_EQ(ExtractKmrwMember("C:\\k\\missing.kmrw", "C:\\k\\o", 0, nullptr), 0);
    EXPECT_TRUE(g_messages.empty());  // a container that cannot be opened shows nothing
    // An output that cannot be created: 0 without a message.
    const std::vector<uint8_t> good = pack::make_kmrw_container({{"a", sample(100, 2)}});
    put("C:\\k\\good.kmrw", good);
    EXPECT_EQ(ExtractKmrwMember("C:\\k\\good.kmrw", "C:\\k\\nofolder\\o", 0, nullptr), 0);
    EXPECT_TRUE(g_messages.empty());
}

// Without a test hook the message is the class library's box: the text, one OK button, the
// application's name as caption; the reader goes on once the box is answered.
TEST_F(Kmrw, MessagesAreTheClassLibrarysBox) {
    g_pfnKmrwMessage = saved_;
    put("C:\\k\\37.kmrw", std::vector<uint8_t>(37, 0));
    user_testing::ClearMessageBoxes();
    user_testing::WhenIdle([] { user_testing::Answer("1"); });
    EXPECT_EQ(ExtractKmrwMember("C:\\k\\37.kmrw", "C:\\k\\o", 0, nullptr), 0);
    const auto& boxes = user_testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "error kmrw file");
    EXPECT_EQ(boxes[0].caption, kernel::program_name());
    EXPECT_EQ(boxes[0].type & 0x0F, static_cast<UINT>(MB_OK));
    EXPECT_EQ(boxes[0].result, IDOK);
}

TEST_F(Kmrw, PackedSizeZeroGivesAnEmptyFile) {
    // The packing tool never writes an empty stream, so make one: an entry with packed size 0.
    put("C:\\k\\zero.kmrw", with_stream("x", {}));
    put("C:\\k\\zero.out", {1, 2, 3});
    EXPECT_EQ(ExtractKmrwMember("C:\\k\\zero.kmrw", "C:\\k\\zero.out", 0, nullptr), 1);
    EXPECT_TRUE(exists("C:\\k\\zero.out"));
    EXPECT_TRUE(get("C:\\k\\zero.out").empty());
}

TEST_F(Kmrw, ExtractsEveryMemberOfABigContainer) {
    const std::vector<uint8_t> a = sample(3 << 20, 3), b = sample(5000, 4), empty;
    const std::vector<uint8_t> c = pack::make_kmrw_container({{"a.bin", a}, {"\xB0\xB2.bin", b}, {"e", empty}});
    put("C:\\k\\multi.kmrw", c);
    g_progress = 0;
    ASSERT_EQ(ExtractKmrwMember("C:\\k\\multi.kmrw", "C:\\k\\a.bin", 0, count_progress), 1);
    EXPECT_EQ(get("C:\\k\\a.bin"), a);
    EXPECT_GT(g_progress, 0);
    ASSERT_EQ(ExtractKmrwMember("C:\\k\\multi.kmrw", "C:\\k\\b.bin", 1, nullptr), 1);
    EXPECT_EQ(get("C:\\k\\b.bin"), b);
    ASSERT_EQ(ExtractKmrwMember("C:\\k\\multi.kmrw", "C:\\k\\e.bin", 2, nullptr), 1);
    EXPECT_TRUE(get("C:\\k\\e.bin").empty());
    EXPECT_EQ(ExtractKmrwMember("C:\\k\\multi.kmrw", "C:\\k\\x.bin", 3, nullptr), 0);
    EXPECT_EQ(g_messages, std::vector<std::string>{"not kmrw single file head"});
}

TEST_F(Kmrw, ProgressOnlyAbove1000PackedBytesEveryHundredthOfThem) {
    std::vector<uint8_t> data;
    for (int i = 0; i < 5000; ++i) data.push_back(static_cast<uint8_t>("setup"[i % 5]));
    const std::vector<uint8_t> stream = pack::lzw_encode(data);
    ASSERT_LT(stream.size(), 1000u);
    // Bytes after the end code mean nothing: they only set the packed size.
    for (size_t packed : {size_t(1000), size_t(1001), size_t(1999)}) {
        std::vector<uint8_t> padded = stream;
        padded.resize(packed, 0);
        put("C:\\k\\p.kmrw", with_stream("m", padded));
        g_progress = 0;
        ASSERT_EQ(ExtractKmrwMember("C:\\k\\p.kmrw", "C:\\k\\p.out", 0, count_progress), 1) << packed;
        EXPECT_EQ(get("C:\\k\\p.out"), data) << packed;
        const int expected = packed > 1000 ? static_cast<int>(data.size() / (packed / 100)) : 0;
        EXPECT_EQ(g_progress, expected) << packed;
    }
}

TEST_F(Kmrw, NothingPastTheContainerIsRead) {
    const std::vector<uint8_t> data = sample(20000, 5);
    const std::vector<uint8_t> c = pack::make_kmrw_container({{"m", data}});
    // The bytes after the container in the bigger file are another copy of the stream's end: a reader
    // that went past the given length would decode it.
    std::vector<uint8_t> outer = c;
    outer.insert(outer.end(), c.begin(), c.end());
    put("C:\\k\\outer.bin", outer);
    for (LONG cut : {static_cast<LONG>(c.size()) - 1, static_cast<LONG>(c.size()) - 1000, LONG(39 + 1)}) {
        std::filesystem::remove(root.host("C:\\k\\cut.out"));
        EXPECT_EQ(ExtractKmrwMemberAt("C:\\k\\outer.bin", "C:\\k\\cut.out", 0, cut, 0, nullptr), 0) << cut;
        EXPECT_FALSE(exists("C:\\k\\cut.out")) << cut;
    }
    EXPECT_EQ(ExtractKmrwMemberAt("C:\\k\\outer.bin", "C:\\k\\whole.out", static_cast<LONG>(c.size()),
                                  static_cast<LONG>(c.size()), 0, nullptr),
              1);
    EXPECT_EQ(get("C:\\k\\whole.out"), data);
    // A container file cut inside its packed data.
    put("C:\\k\\cut.kmrw", std::vector<uint8_t>(c.begin(), c.end() - 100));
    EXPECT_EQ(ExtractKmrwMember("C:\\k\\cut.kmrw", "C:\\k\\cut2.out", 0, nullptr), 0);
    EXPECT_TRUE(g_messages.empty());
    // Given bounds outside the file.
    EXPECT_EQ(ExtractKmrwMemberAt("C:\\k\\outer.bin", "C:\\k\\o", -1, 100, 0, nullptr), 0);
    EXPECT_EQ(ExtractKmrwMemberAt("C:\\k\\outer.bin", "C:\\k\\o", static_cast<LONG>(outer.size()), 100, 0, nullptr), 0);
}

TEST_F(Kmrw, StreamWithoutEndCodeKeepsWhatWasDecoded) {
    // clear, 'a', 'b', 'c' and no end code: the output holds "abc" and the result is 0.
    pack::BitWriter w;
    for (unsigned code : {256u, 97u, 98u, 99u}) w.put(code, 9);
    put("C:\\k\\noend.kmrw", with_stream("m", w.finish()));
    EXPECT_EQ(ExtractKmrwMember("C:\\k\\noend.kmrw", "C:\\k\\noend.out", 0, nullptr), 0);
    EXPECT_EQ(get("C:\\k\\noend.out"), (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(Kmrw, FailedMemberInsideABiggerFileLeavesNoOutput) {
    // The same kinds of broken stream at an offset of a bigger file: 0, and no partial output, also
    // where the output file existed before (it was emptied when the extraction began). A member
    // big enough to pass through several output blocks is cut near its end.
    const std::vector<uint8_t> big = sample(3 << 20, 8);
    std::vector<uint8_t> cut = pack::lzw_encode(big);
    cut.resize(cut.size() - 10);
    pack::BitWriter noend;
    for (unsigned code : {256u, 97u, 98u, 99u}) noend.put(code, 9);
    pack::BitWriter bad;
    for (std::pair<unsigned, int> c : {std::pair{256u, 9}, {97u, 9}, {300u, 9}, {257u, 9}}) bad.put(c.first, c.second);
    const struct {
        const char* name;
        std::vector<uint8_t> stream;
    } cases[] = {{"no end code", noend.finish()}, {"code above the next free one", bad.finish()}, {"cut", cut}};
    for (const auto& c : cases) {
        std::vector<uint8_t> outer(64, 0xEE);
        const std::vector<uint8_t> container = with_stream("m", c.stream);
        outer.insert(outer.end(), container.begin(), container.end());
        put("C:\\k\\setup.exe", outer);
        for (const bool existed : {false, true}) {
            if (existed)
                put("C:\\k\\m.out", {1, 2, 3});
            else
                std::filesystem::remove(root.host("C:\\k\\m.out"));
            EXPECT_EQ(ExtractKmrwMemberAt("C:\\k\\setup.exe", "C:\\k\\m.out", 64, static_cast<LONG>(container.size()), 0,
                                          nullptr),
                      0)
                << c.name;
            EXPECT_FALSE(exists("C:\\k\\m.out")) << c.name << existed;
        }
    }
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(Kmrw, PackedFileOfASetupProgramExtractsAtItsOffset) {
    // The road of a packed file: the packing tool stores it as a container in the appended data and
    // its size and offset in its file record; the reader takes it from the setup program's own file.
    const std::string folder = root.path() + "/pkg";
    std::filesystem::create_directories(folder);
    const std::vector<uint8_t> program = sample(300000, 6);
    std::ofstream(folder + "/app.exe", std::ios::binary)
        .write(reinterpret_cast<const char*>(program.data()), static_cast<std::streamsize>(program.size()));
    pack::Manifest m;
    std::string error;
    ASSERT_TRUE(pack::parse_manifest("[file]\nsource = app.exe\nname = app.exe\npacked = TRUE\n"
                                     "[file]\nsource = app.exe\nname = plain.exe\n",
                                     folder, m, error));
    pack::SetupImage setup;
    std::vector<std::string> errors;
    ASSERT_TRUE(pack::build_setup(std::vector<uint8_t>(4096, 0x90), m, "key", setup, errors));
    put("C:\\k\\setup.exe", setup.bytes);

    std::vector<std::string> fields;
    char buf[4100];
    for (int pos = 0; ReadNextField(setup.table.data(), static_cast<int>(setup.table.size()), pos, buf, 4100);)
        fields.emplace_back(buf);
    ASSERT_GE(fields.size(), 160u);
    const LONG size = std::stol(fields[128 + 5]), offset = std::stol(fields[128 + 6]);
    EXPECT_LT(size, static_cast<LONG>(program.size()));
    ASSERT_EQ(ExtractKmrwMemberAt("C:\\k\\setup.exe", "C:\\k\\app.exe", offset, size, 0, nullptr), 1);
    EXPECT_EQ(get("C:\\k\\app.exe"), program);
    // The plain copy right after it is no container.
    EXPECT_EQ(ExtractKmrwMemberAt("C:\\k\\setup.exe", "C:\\k\\x.exe", std::stol(fields[144 + 6]),
                                  std::stol(fields[144 + 5]), 0, nullptr),
              0);
    EXPECT_TRUE(g_messages.empty());
}

}  // namespace
