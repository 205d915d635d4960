// Scrambler, field-table text and trailer window: the parts of the data blocks that need no files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fieldtable_core.h"
#include "scramble.h"
#include "trailer.h"

namespace {

std::vector<BYTE> all_bytes() {
    std::vector<BYTE> v(256);
    for (int i = 0; i < 256; ++i) v[static_cast<size_t>(i)] = static_cast<BYTE>(i);
    return v;
}

std::vector<BYTE> scrambled(std::vector<BYTE> v, const char* key) {
    Scramble(v.data(), static_cast<int>(v.size()), key);
    return v;
}

TEST(Scrambler, UnscrambleUndoesScrambleForEveryByteAndKey) {
    for (const char* key : {"", "a", "Kq7#mW2x", "abcdefgh", "longer than eight", "\xB0\xB2\xD7\xB0"}) {
        std::vector<BYTE> v = scrambled(all_bytes(), key);
        EXPECT_NE(v, all_bytes()) << key;
        Unscramble(v.data(), static_cast<int>(v.size()), key);
        EXPECT_EQ(v, all_bytes()) << key;
    }
}

TEST(Scrambler, XorsFirstThenNegates) {
    // "abcdefgh" XORs to 0x08: 0x01 -> 256 - (0x01 ^ 0x08) = 0xF7; unscrambling negates first.
    BYTE b[2] = {0x01, 0xF7};
    Scramble(b, 1, "abcdefgh");
    EXPECT_EQ(b[0], 0xF7);
    Unscramble(b + 1, 1, "abcdefgh");
    EXPECT_EQ(b[1], 0x01);
    // Only the XOR of the eight key bytes counts; XOR 0 makes scrambling plain negation.
    EXPECT_EQ(ScrambleKeyByte("abcdefgh"), 0x08);
    EXPECT_EQ(ScrambleKeyByte("aabbccdd"), 0x00);
    EXPECT_EQ(scrambled({0x01, 0x00, 0x80, 0x7F}, "aabbccdd"), (std::vector<BYTE>{0xFF, 0x00, 0x80, 0x81}));
}

TEST(Scrambler, KeyIsPaddedWithBlanksCutToEightAndEmptyMeansTheDefault) {
    EXPECT_EQ(scrambled(all_bytes(), "abc"), scrambled(all_bytes(), "abc     "));
    EXPECT_EQ(scrambled(all_bytes(), "abcdefghXYZ"), scrambled(all_bytes(), "abcdefgh"));
    EXPECT_EQ(scrambled(all_bytes(), "abcdefgh"), scrambled(all_bytes(), "badcfehg"));
    EXPECT_EQ(scrambled(all_bytes(), ""), scrambled(all_bytes(), g_pszDefaultKey));
    EXPECT_EQ(strlen(g_pszDefaultKey), 8u);
    EXPECT_EQ(strlen(g_pszDataBlockKey), 8u);
    // A length of 0 changes nothing.
    BYTE b = 0x42;
    Scramble(&b, 0, "abc");
    EXPECT_EQ(b, 0x42);
}

// Reads every field of text until the end; the fields returned before the first empty read at end.
std::vector<std::string> read_all(const std::string& text, int capacity, int& pos, int calls) {
    std::vector<std::string> out;
    std::vector<char> field(static_cast<size_t>(capacity));
    for (int i = 0; i < calls; ++i) {
        ReadNextField(text.data(), static_cast<int>(text.size()), pos, field.data(), capacity);
        out.emplace_back(field.data());
    }
    return out;
}

TEST(FieldTableText, ReadsFieldsAndEndsWithEmptyTextForEver) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> fields;  // what six calls return
        int final_pos;
    };
    const Case cases[] = {
        {"empty text", "", {"", "", "", "", "", ""}, 0},
        {"record end skips two bytes", std::string("a\x07\x07" "b\x08\r\n", 7), {"a", "", "b", "", "", ""}, 7},
        {"unterminated last field", std::string("a\x07" "bc", 4), {"a", "", "", "", "", ""}, 2},
        {"lone 0x08 at the end", std::string("a\x07" "b\x08", 4), {"a", "b", "", "", "", ""}, 6},
        {"bytes after 0x08 not looked at", std::string("x\x08\x07\x07y\x07", 6), {"x", "y", "", "", "", ""}, 6},
    };
    for (const Case& c : cases) {
        int pos = 0;
        EXPECT_EQ(read_all(c.text, 4100, pos, 6), c.fields) << c.name;
        EXPECT_EQ(pos, c.final_pos) << c.name;
    }
}

TEST(FieldTableText, LongFieldsReadBackWholeUpToTheBufferAndAreCutBeyond) {
    for (int capacity : {4100, 532}) {
        const std::string whole(static_cast<size_t>(capacity - 1), 'x');
        std::string text = whole + "\x07" + whole + "y\x07" + "next\x07";
        int pos = 0;
        std::vector<std::string> f = read_all(text, capacity, pos, 3);
        EXPECT_EQ(f[0], whole) << capacity;
        EXPECT_EQ(f[1], whole) << capacity;  // one byte longer: cut to the buffer
        EXPECT_EQ(f[2], "next") << capacity;
    }
}

TEST(FieldTableText, SixteenColumnsEndARecordAfterTheSixteenthField) {
    std::string text;
    int column = -1;
    for (int i = 0; i < 17; ++i) AppendField(text, std::to_string(i).c_str(), 16, column);
    std::string expected;
    for (int i = 0; i < 15; ++i) expected += std::to_string(i) + "\x07";
    expected += "15\x08\r\n16\x07";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(column, 0);
    // With one column every field ends a record.
    std::string one;
    column = -1;
    AppendField(one, "a", 1, column);
    AppendField(one, "", 1, column);
    EXPECT_EQ(one, "a\x08\r\n\x08\r\n");
}

bool parse(const std::string& window, LONG& len, LONG& seek) {
    return ParseTrailerWindow(reinterpret_cast<const BYTE*>(window.data()), static_cast<int>(window.size()), len, seek);
}

std::string window_ending(const std::string& trailer, char fill = 'x') {
    return std::string(static_cast<size_t>(kTrailerWindow) - trailer.size(), fill) + trailer;
}

TEST(TrailerWindow, ReadsLenAndSeek) {
    struct Case {
        const char* trailer;
        LONG len, seek;
    };
    const Case cases[] = {
        {"&LEN:3163,SEEK:5973374.", 3163, 5973374},
        {"&LEN:55,SEEK:53248.", 55, 53248},
        {"&LEN:12SEEK:34.", 0, 0},        // no ','
        {"&LEN:12,SEEK:34", 12, 0},       // no closing '.'
        {"&LEN 12,SEEK 34.", 0, 0},       // no ':' at all: the parts start at T's start
        {"&LEN:1.5,SEEK:7.", 1, 0},       // the first '.' comes before SEEK's ':'
        {"&LEN:-5,SEEK: +9.", -5, 9},
        {"&LEN:99999999999,SEEK:-99999999999.", 2147483647, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        LONG len = -1, seek = -1;
        ASSERT_TRUE(parse(window_ending(c.trailer), len, seek)) << c.trailer;
        EXPECT_EQ(len, c.len) << c.trailer;
        EXPECT_EQ(seek, c.seek) << c.trailer;
    }
}

TEST(TrailerWindow, FindsTheLastAmpersandWithinTheLast126Bytes) {
    LONG len = 0, seek = 0;
    // Scrambled bytes before the trailer may hold '&': the last one counts.
    EXPECT_TRUE(parse(window_ending("&LEN:1,SEEK:2.", '&'), len, seek));
    EXPECT_EQ(len, 1);
    EXPECT_EQ(seek, 2);
    std::string w(kTrailerWindow, 'x');
    w[0] = '&';  // the 127th byte from the end
    EXPECT_FALSE(parse(w, len, seek));
    w[1] = '&';  // the 126th
    EXPECT_TRUE(parse(w, len, seek));
    EXPECT_FALSE(parse(std::string(kTrailerWindow, 'x'), len, seek));
}

}  // namespace
