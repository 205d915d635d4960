// The field table with its file, the trailer of a file, and the data block of a packed setup file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fieldtable.h"
#include "scramble.h"
#include "setup_writer.h"
#include "setuphelpers.h"
#include "test_files.h"
#include "trailer.h"

namespace {

class FieldTableFile : public RootTest {};

std::string scrambled(std::string s, const char* key) {
    Scramble(reinterpret_cast<BYTE*>(s.data()), static_cast<int>(s.size()), key);
    return s;
}

TEST_F(FieldTableFile, WrittenRecordReadsBackThroughAScrambledFile) {
    CFieldTable out;
    EXPECT_EQ(out.m_nColumns, 1);
    EXPECT_EQ(out.m_nColumn, -1);
    out.m_nColumns = 16;
    for (int i = 0; i < 16; ++i) out.AddField(i == 3 ? "" : ("f" + std::to_string(i)).c_str());
    int len = 0;
    char* copy = out.GetCopy(len);
    ASSERT_EQ(len, out.m_strText.GetLength());
    EXPECT_EQ(copy[len], '\0');
    std::string text(copy, static_cast<size_t>(len));
    delete[] copy;
    EXPECT_EQ(text.substr(text.size() - 6), "f15\x08\r\n");
    put_file(root, "C:\\t\\block.bin", scrambled(text, g_pszDataBlockKey));

    CFieldTable in;
    ASSERT_EQ(in.LoadFile("C:\\t\\block.bin", g_pszDataBlockKey), 1);
    for (int i = 0; i < 16; ++i) EXPECT_STREQ(in.NextField(), i == 3 ? "" : ("f" + std::to_string(i)).c_str());
    EXPECT_STREQ(in.NextField(), "");
}

TEST_F(FieldTableFile, LoadFileKeysNulsAndFailures) {
    // An empty key: the file's bytes as they are (it is plain, not the default key).
    put_file(root, "C:\\t\\plain.txt", std::string("a\x07" "b\x07", 4));
    CFieldTable plain;
    ASSERT_EQ(plain.LoadFile("C:\\t\\plain.txt", ""), 1);
    EXPECT_STREQ(plain.NextField(), "a");
    EXPECT_STREQ(plain.NextField(), "b");

    // Unscrambled bytes with a NUL: the text ends before it.
    put_file(root, "C:\\t\\nul.bin", scrambled(std::string("ab\x07" "c\0d\x07", 7), "key"));
    CFieldTable nul;
    ASSERT_EQ(nul.LoadFile("C:\\t\\nul.bin", "key"), 1);
    EXPECT_EQ(nul.m_strText.GetLength(), 4);
    EXPECT_STREQ(nul.NextField(), "ab");
    EXPECT_STREQ(nul.NextField(), "");

    // A missing file: 0, the text unchanged.
    CFieldTable missing;
    missing.AddField("kept");
    EXPECT_EQ(missing.LoadFile("C:\\t\\none.bin", "key"), 0);
    EXPECT_STREQ(missing.m_strText, "kept\x08\r\n");
    // A folder cannot be read as a table either.
    put_file(root, "C:\\t\\dir\\x", "");
    EXPECT_EQ(missing.LoadFile("C:\\t\\dir", "key"), 0);
}

TEST(FieldTableBuffer, EachProgramReadsItsLongestFieldWhole) {
    CFieldTableT<4100> setup;
    CFieldTableT<532> unwise;
    const std::string f4099(4099, 's'), f531(531, 'u');
    for (const std::string* f : {&f4099, &f531, &f4099}) {
        setup.AddField(f->c_str());
        unwise.AddField(f->c_str());
    }
    EXPECT_EQ(std::string(setup.NextField()), f4099);
    EXPECT_EQ(std::string(setup.NextField()), f531);
    EXPECT_EQ(std::string(unwise.NextField()), std::string(531, 's'));  // cut to the 532-byte buffer
    EXPECT_EQ(std::string(unwise.NextField()), f531);
    EXPECT_EQ(std::string(unwise.NextField()), std::string(531, 's'));
    EXPECT_STREQ(unwise.NextField(), "");
}

TEST_F(FieldTableFile, TrailerAtTheEndOfAFile) {
    put_file(root, "C:\\t\\shipped.exe", std::string(5000, '\x90') + "&LEN:3163,SEEK:5973374.");
    LONG len = 0, seek = 0;
    ASSERT_TRUE(ReadTrailer("C:\\t\\shipped.exe", len, seek));
    EXPECT_EQ(len, 3163);
    EXPECT_EQ(seek, 5973374);

    // 127 bytes are enough; the '&' must stand within the last 126.
    put_file(root, "C:\\t\\127.bin", "x&" + std::string(125, 'y'));
    EXPECT_TRUE(ReadTrailer("C:\\t\\127.bin", len, seek));
    put_file(root, "C:\\t\\127b.bin", "&" + std::string(126, 'y'));
    EXPECT_FALSE(ReadTrailer("C:\\t\\127b.bin", len, seek));
    put_file(root, "C:\\t\\short.bin", "&LEN:1,SEEK:0.");
    EXPECT_FALSE(ReadTrailer("C:\\t\\short.bin", len, seek));
    EXPECT_FALSE(ReadTrailer("C:\\t\\missing.bin", len, seek));
}

// A setup file from the packing tool, and its block loaded as the programs load it.
class DataBlock : public RootTest {
protected:
    std::vector<uint8_t> packed_setup() {
        pack::Manifest m;
        std::string error;
        EXPECT_TRUE(pack::parse_manifest("[page1]\ntext1 = Welcome\n[general]\ntitle = Demo\n"
                                         "[registry]\nsoftware-key = Demo\n"
                                         "[file]\nname = a.txt\nsize = 0\noffset = 0\n",
                                         ".", m, error))
            << error;
        pack::SetupImage image;
        std::vector<std::string> errors;
        EXPECT_TRUE(pack::build_setup(std::vector<uint8_t>(3000, 0x7F), m, g_pszDataBlockKey, image, errors));
        return image.bytes;
    }
};

TEST_F(DataBlock, LoadsThePackedSetupData) {
    put_file(root, "C:\\s\\setup.exe", packed_setup());
    CFieldTable table;
    ASSERT_EQ(LoadDataBlock("C:\\s\\setup.exe", g_pszDataBlockKey, table), 1);
    EXPECT_TRUE(has_file(root, TempFilePath()));
    EXPECT_STREQ(table.NextField(), "Welcome");
    for (int i = 1; i < 5 * 16; ++i) table.NextField();
    EXPECT_STREQ(table.NextField(), "Demo");  // general record, field 1
}

// A trailer "&LEN:<len>,SEEK:<seek>." after the bytes.
std::string with_trailer(const std::string& bytes, long long len, long long seek) {
    return bytes + "&LEN:" + std::to_string(len) + ",SEEK:" + std::to_string(seek) + ".";
}

// LEN for a block from seek to size - seek + extra bytes past the end of the file it makes (the
// trailer's own length depends on the digits).
long long len_to_end(const std::string& bytes, long long seek, long long extra) {
    long long len = 0;
    for (int i = 0; i < 4; ++i)
        len = static_cast<long long>(with_trailer(bytes, len, seek).size()) - seek + extra;
    return len;
}

// SEEK for an empty block at the very end of the file it makes.
long long seek_at_end(const std::string& bytes) {
    long long seek = 0;
    for (int i = 0; i < 4; ++i) seek = static_cast<long long>(with_trailer(bytes, 0, seek).size());
    return seek;
}

TEST_F(DataBlock, TrailersNamingNoRangeOfTheFileFail) {
    const std::vector<uint8_t> good = packed_setup();
    const std::string g(good.begin(), good.end());
    const std::string image = g.substr(0, g.rfind('&'));
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"no trailer", std::string(500, 'x')},
        {"too short for a trailer", g.substr(g.rfind('&'))},
        {"SEEK past the end", with_trailer(image, 10, 999999)},
        {"LEN past the end", with_trailer(image, 999999, 0)},
        {"one byte past the end", with_trailer(image, len_to_end(image, 100, 1), 100)},
        {"negative SEEK", with_trailer(image, 10, -5)},
        {"negative LEN", with_trailer(image, -10, 5)},
        {"negative LEN and SEEK", with_trailer(image, -1, -1)},
        {"numbers beyond 32 bits", with_trailer(image, 99999999999, 99999999999)},
    };
    for (const Case& c : cases) {
        put_file(root, "C:\\s\\bad.exe", c.bytes);
        DeleteFileA(TempFilePath());
        CFieldTable table;
        table.AddField("before");
        EXPECT_EQ(LoadDataBlock("C:\\s\\bad.exe", g_pszDataBlockKey, table), 0) << c.name;
        EXPECT_STREQ(table.m_strText, "before\x08\r\n") << c.name;
        EXPECT_FALSE(has_file(root, TempFilePath())) << c.name;  // nothing copied
    }
}

// Every range inside the file loads what it holds, whether or not it ends at the trailer.
TEST_F(DataBlock, TrailersNamingARangeInsideTheFileLoadIt) {
    const std::vector<uint8_t> good = packed_setup();
    const std::string g(good.begin(), good.end());
    const size_t amp = g.rfind('&');
    const std::string image = g.substr(0, amp);
    LONG len = 0, seek = 0;
    put_file(root, "C:\\s\\good.exe", g);
    ASSERT_TRUE(ReadTrailer("C:\\s\\good.exe", len, seek));
    ASSERT_EQ(static_cast<size_t>(seek) + static_cast<size_t>(len), amp);
    std::string block = image.substr(static_cast<size_t>(seek));
    Unscramble(reinterpret_cast<BYTE*>(block.data()), static_cast<int>(block.size()), g_pszDataBlockKey);
    const std::string firstField = block.substr(0, block.find('\x07') + 1);  // "Welcome" and its BEL

    struct Case {
        const char* name;
        std::string bytes;
        std::string text;  // the table text loaded
    };
    const Case cases[] = {
        {"the block right before its trailer", g, block},
        {"a gap between block and trailer", image + "junk after the block" + g.substr(amp), block},
        {"the first field of the block", with_trailer(image, static_cast<long long>(firstField.size()), seek),
         firstField},
        {"an empty block at the start", with_trailer(image, 0, 0), ""},
        {"an empty block right before its trailer", with_trailer(image, 0, static_cast<long long>(amp)), ""},
        {"an empty block at the very end", with_trailer(image, 0, seek_at_end(image)), ""},
        {"a trailer without its ','", image + "&LEN:12SEEK:34.", ""},
        {"a trailer cut after its LEN", image + "&LEN:" + std::to_string(len), ""},
    };
    for (const Case& c : cases) {
        put_file(root, "C:\\s\\lax.exe", c.bytes);
        DeleteFileA(TempFilePath());
        CFieldTable table;
        table.AddField("before");
        ASSERT_EQ(LoadDataBlock("C:\\s\\lax.exe", g_pszDataBlockKey, table), 1) << c.name;
        EXPECT_EQ(std::string(table.m_strText), c.text) << c.name;
        EXPECT_TRUE(has_file(root, TempFilePath())) << c.name;  // left for the caller to delete
        if (c.text.empty()) {
            EXPECT_EQ(get_file(root, TempFilePath()), "") << c.name;
        }
        EXPECT_STREQ(table.NextField(), c.text.empty() ? "" : "Welcome") << c.name;
    }

    // A block that runs to the last byte of the file (trailer included) is inside it too: the
    // unscrambled bytes load as a table of nonsense, as far as its first NUL.
    const long long seekAll = static_cast<long long>(image.size()) - 8;
    const std::string whole = with_trailer(image, len_to_end(image, seekAll, 0), seekAll);
    put_file(root, "C:\\s\\lax.exe", whole);
    std::string expected = whole.substr(static_cast<size_t>(seekAll));
    Unscramble(reinterpret_cast<BYTE*>(expected.data()), static_cast<int>(expected.size()), g_pszDataBlockKey);
    expected = expected.substr(0, expected.find('\0'));
    CFieldTable table;
    ASSERT_EQ(LoadDataBlock("C:\\s\\lax.exe", g_pszDataBlockKey, table), 1);
    EXPECT_EQ(std::string(table.m_strText), expected);
}

// The uninstaller's tail, written the way the setup program appends it, read the way unwise loads it.
TEST_F(DataBlock, UninstallBlockWrittenAndReadBack) {
    for (const std::string& title : {std::string("X"), std::string(255, 'T')}) {
        CFieldTable out;
        out.m_nColumns = 16;
        const char* fields[16] = {title.c_str(), "0", "53248", "0", "53248", "", "", "", "", "",
                                  "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"};
        for (const char* f : fields) out.AddField(f);
        int len = 0;
        char* copy = out.GetCopy(len);
        Scramble(reinterpret_cast<BYTE*>(copy), len, g_pszDataBlockKey);
        char trailer[40];
        snprintf(trailer, sizeof trailer, "&LEN:%d,SEEK:%d.", len, 53248);
        const std::string file = std::string(53248, '\x7F') + std::string(copy, static_cast<size_t>(len)) + trailer;
        delete[] copy;
        if (title == "X") {
            EXPECT_EQ(len, 55);
            EXPECT_EQ(file.size(), 53322u);
        }
        put_file(root, "C:\\app\\unwise.exe", file);

        CFieldTableT<532> in;
        ASSERT_EQ(LoadDataBlock("C:\\app\\unwise.exe", g_pszDataBlockKey, in), 1);
        for (const char* f : fields) EXPECT_STREQ(in.NextField(), f);
        EXPECT_STREQ(in.NextField(), "");
        EXPECT_EQ(in.m_nReadPos, len);
        DeleteFileA(TempFilePath());
    }
}

}  // namespace
