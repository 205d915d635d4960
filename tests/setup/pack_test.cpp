// The packing tool: the layout of the setup file it writes, and the fields it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fieldtable_core.h"
#include "lzw.h"
#include "lzw_encode.h"
#include "scramble.h"
#include "setup_writer.h"
#include "trailer.h"

namespace {

namespace fs = std::filesystem;

struct TempDir {
    TempDir() {
        std::string t = (fs::temp_directory_path() / "packtest-XXXXXX").string();
        path = mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const std::string& name, const std::string& bytes) const {
        std::ofstream(path + "/" + name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path + "/" + name;
    }
    std::string path;
};

bool build(const std::string& manifest, pack::SetupImage& out, std::vector<std::string>& errors,
           const std::string& folder = ".") {
    pack::Manifest m;
    std::string error;
    if (!pack::parse_manifest(manifest, folder, m, error)) {
        errors = {error};
        return false;
    }
    return pack::build_setup(std::vector<uint8_t>(1000, 0xE5), m, g_pszDataBlockKey, out, errors);
}

std::vector<std::string> fields_of(const std::string& table) {
    std::vector<std::string> f;
    std::vector<char> buf(5000);
    for (int pos = 0; ReadNextField(table.data(), static_cast<int>(table.size()), pos, buf.data(), 5000);)
        f.emplace_back(buf.data());
    return f;
}

// Decodes member 0 of a container held in memory.
const std::vector<uint8_t>* g_in;
size_t g_pos;
std::vector<uint8_t> g_out;
int rd(BYTE* b, int n) {
    size_t k = std::min(static_cast<size_t>(n), g_in->size() - g_pos);
    memcpy(b, g_in->data() + g_pos, k);
    g_pos += k;
    return static_cast<int>(k);
}
int wr(BYTE v) {
    g_out.push_back(v);
    return 1;
}
std::vector<uint8_t> unpack(const std::vector<uint8_t>& c) {
    EXPECT_EQ(std::string(c.begin(), c.begin() + 4), "KMRW");
    const size_t name = c[18 + 16] | (c[18 + 17] << 8);
    const uint32_t packed = c[30] | (c[31] << 8) | (c[32] << 16) | (uint32_t(c[33]) << 24);
    std::vector<uint8_t> stream(c.begin() + 38 + static_cast<long>(name), c.end());
    EXPECT_EQ(stream.size(), packed);
    g_in = &stream;
    g_pos = 0;
    g_out.clear();
    CLzwDecoder d;
    EXPECT_EQ(d.Decode(static_cast<int>(packed), rd, wr, 1024, nullptr, 0), 1);
    return g_out;
}

TEST(PackSetup, LaysOutImageDataBlockAndTrailer) {
    TempDir dir;
    dir.file("side.bmp", "BM-side-picture");
    dir.file("app.ico", std::string("\0\0\1\0icon", 8));
    dir.file("back.jpg", "backdrop");
    dir.file("app.exe", std::string(20000, 'x') + "program");
    dir.file("readme.txt", "read me");
    dir.file("license.txt", "line one\nline two\n");
    const std::string manifest =
        "# demo\n[page1]\ntext1 = 欢迎\ntext8 = \"  padded  \"\n[page2]\ntext1 = Licence\nagreement-file = license.txt\n"
        "[general]\ntitle = Demo\nreadme = INSTALL\\readme.txt\nside-picture = side.bmp\nicon = app.ico\n"
        "type1-program = INSTALL\\app.exe\ntype1-ext = dem\n"
        "[window]\nbackdrop = TRUE\nbackdrop-picture = back.jpg\nbackdrop-colour = 8388608\nsplash-time = 1500\n"
        "[registry]\nkey1 = HKEY_LOCAL_MACHINE|Software\\Demo\nsoftware-key = Demo\ncompany = Example\n"
        "[file]\nsource = app.exe\nname = app.exe\nshortcuts = 6\npacked = TRUE\ndescription = The app\n"
        "[file]\nsource = readme.txt\nname = readme.txt\nfolder = WINDOWS_FOLDER\ncopy = NOTEXIST_COPY\n";
    pack::SetupImage out;
    std::vector<std::string> errors;
    ASSERT_TRUE(build(manifest, out, errors, dir.path)) << (errors.empty() ? "" : errors[0]);
    const std::vector<uint8_t>& f = out.bytes;
    EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 1000), std::vector<uint8_t>(1000, 0xE5));

    // Trailer: the last bytes, pointing at the block right before it.
    LONG len = 0, seek = 0;
    const int window = static_cast<int>(std::min<size_t>(f.size(), kTrailerWindow));
    ASSERT_TRUE(ParseTrailerWindow(f.data() + f.size() - window, window, len, seek));
    const std::string trailer = "&LEN:" + std::to_string(len) + ",SEEK:" + std::to_string(seek) + ".";
    EXPECT_EQ(std::string(f.end() - static_cast<long>(trailer.size()), f.end()), trailer);
    EXPECT_EQ(static_cast<size_t>(seek + len), f.size() - trailer.size());
    std::vector<uint8_t> block(f.begin() + seek, f.begin() + seek + len);
    Unscramble(block.data(), len, g_pszDataBlockKey);
    const std::string table(block.begin(), block.end());
    EXPECT_EQ(table, out.table);

    const std::vector<std::string> v = fields_of(table);
    ASSERT_EQ(v.size(), 16u * (8 + 2 + 1));  // 8 records, 2 files, the end record
    EXPECT_EQ(v[0], "\xBB\xB6\xD3\xAD");    // 欢迎 in code page 936
    EXPECT_EQ(v[7], "  padded  ");
    EXPECT_EQ(v[16 + 2], "line one\r\nline two\r\n");
    const std::vector<std::string> general(v.begin() + 80, v.begin() + 96);
    EXPECT_EQ(general[0], "Demo");
    EXPECT_EQ(general[1], "INSTALL\\readme.txt");
    auto bytes_at = [&](const std::string& size, const std::string& offset) {
        const size_t at = std::stoul(offset);
        return std::string(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at + std::stoul(size)));
    };
    EXPECT_EQ(bytes_at(general[3], general[4]), "BM-side-picture");
    EXPECT_EQ(bytes_at(general[5], general[6]), std::string("\0\0\1\0icon", 8));
    EXPECT_EQ(general[7], "INSTALL\\app.exe");
    EXPECT_EQ(general[8], "dem");
    const std::vector<std::string> win(v.begin() + 96, v.begin() + 112);
    EXPECT_EQ(win[0], "TRUE");
    EXPECT_EQ(bytes_at(win[1], win[2]), "backdrop");
    EXPECT_EQ(win[4], "8388608");
    EXPECT_EQ(win[6], "0");
    EXPECT_EQ(win[10], "1500");
    const std::vector<std::string> reg(v.begin() + 112, v.begin() + 128);
    EXPECT_EQ(reg[0], "HKEY_LOCAL_MACHINE|Software\\Demo");
    EXPECT_EQ(reg[4], "Demo");
    EXPECT_EQ(reg[5], "Example");

    const std::vector<std::string> app(v.begin() + 128, v.begin() + 144);
    EXPECT_EQ(app[0], "app.exe");
    EXPECT_EQ(app[3], "6");
    EXPECT_EQ(app[7], "TRUE");
    EXPECT_EQ(app[8], "The app");
    const std::string packed = bytes_at(app[5], app[6]);
    const std::vector<uint8_t> member = unpack(std::vector<uint8_t>(packed.begin(), packed.end()));
    EXPECT_EQ(std::string(member.begin(), member.end()), std::string(20000, 'x') + "program");
    EXPECT_LT(packed.size(), 2000u);
    const std::vector<std::string> readme(v.begin() + 144, v.begin() + 160);
    EXPECT_EQ(readme[1], "WINDOWS_FOLDER");
    EXPECT_EQ(readme[4], "NOTEXIST_COPY");
    EXPECT_EQ(bytes_at(readme[5], readme[6]), "read me");
    for (int i = 160; i < 176; ++i) EXPECT_EQ(v[static_cast<size_t>(i)], "");
}

TEST(PackSetup, RefusesEveryFieldOverItsLimit) {
    const std::string s47(47, 'a'), s255(255, 'b');
    const std::string cn23 = [] { std::string s; for (int i = 0; i < 23; ++i) s += "安"; return s; }();
    struct Case {
        std::string manifest;
        const char* key;  // the refusal names it; nullptr: accepted
    };
    const Case cases[] = {
        {"[page1]\ntext1 = " + s47 + "\n", nullptr},
        {"[page1]\ntext1 = " + s47 + "a\n", "text1"},
        {"[page1]\ntext1 = " + cn23 + "a\n", nullptr},          // 47 bytes in code page 936
        {"[page1]\ntext1 = " + cn23 + "安\n", "text1"},          // 48
        {"[page4]\ntext2 = " + s255 + "\n", nullptr},            // stored, not shown
        {"[page4]\ntext2 = " + s255 + "b\n", "text2"},
        {"[page2]\ntext3 = x\n", "text3"},
        {"[page2]\nagreement = " + std::string(4096, 'g') + "\n", nullptr},
        {"[page2]\nagreement = " + std::string(4097, 'g') + "\n", "agreement"},
        {"[general]\ntitle = " + s255 + "b\n", "title"},
        {"[general]\ntype1-ext = abcd\n", "type1-ext"},
        {"[general]\ntype2-program = " + s255 + "\n", "type2-program"},
        {"[general]\nicon-size = 12345678901234567890\n", "icon-size"},
        {"[window]\nbackdrop-caption = " + std::string(68, 'c') + "\n", "backdrop-caption"},
        {"[window]\npreparing-caption = " + std::string(65, 'c') + "\n", "preparing-caption"},
        {"[window]\npreparing-text = " + std::string(67, 'c') + "\n", "preparing-text"},
        {"[registry]\nkey2 = " + std::string(532, 'k') + "\n", "key2"},
        {"[registry]\nsoftware-key = " + std::string(531, 'k') + "\n", nullptr},
        {"[file]\nname = " + s255 + "b\nsize = 0\noffset = 0\n", "name"},
        {"[file]\nname = a\nsubfolder = " + std::string(128, 's') + "\nsize = 0\noffset = 0\n", "subfolder"},
        {"[file]\nname = a\ndescription = " + std::string(64, 'd') + "\nsize = 0\noffset = 0\n", "description"},
        {"[file]\nname = a\nshortcut-subfolder = " + std::string(128, 's') + "\nsize = 0\noffset = 0\n",
         "shortcut-subfolder"},
        {"[file]\nname = \nsize = 0\noffset = 0\n", "name"},
        {"[file]\nname = a\n", "source"},
        {"[file]\nname = a\nsource = /nonexistent/file\n", "source"},
        {"[page1]\ntext1 = a\x07" "b\n", "text1"},
        {"[page1]\ntext1 = \xF0\x9F\x98\x80\n", "text1"},  // no such character in code page 936
        {"[page6]\n", "page6"},
        {"[page1]\ntext9 = x\n", "text9"},
        {"[page1]\ntext1 = a\ntext1 = b\n", "text1"},
        {"[general]\n[general]\n", "general"},
        {"text1 = outside\n", "section"},
    };
    for (const Case& c : cases) {
        pack::SetupImage out;
        std::vector<std::string> errors;
        const bool ok = build(c.manifest, out, errors);
        if (c.key == nullptr) {
            EXPECT_TRUE(ok) << c.manifest.substr(0, 60) << (errors.empty() ? "" : errors[0]);
        } else {
            EXPECT_FALSE(ok) << c.manifest.substr(0, 60);
            ASSERT_FALSE(errors.empty()) << c.manifest.substr(0, 60);
            EXPECT_NE(errors[0].find(c.key), std::string::npos) << errors[0];
        }
    }
}

TEST(PackSetup, EndRecordAndOverridesAreThePackagersChoice) {
    pack::SetupImage out;
    std::vector<std::string> errors;
    ASSERT_TRUE(build("[pack]\nend-record = no\n[general]\nside-picture-size = -1\nside-picture-offset = abc\n"
                      "[file]\nname = x\nsize = 99999999\noffset = 5\npacked = true\n",
                      out, errors));
    const std::vector<std::string> v = fields_of(out.table);
    ASSERT_EQ(v.size(), 16u * 9);
    EXPECT_EQ(v[80 + 3], "-1");
    EXPECT_EQ(v[80 + 4], "abc");
    EXPECT_EQ(v[128 + 5], "99999999");
    EXPECT_EQ(v[128 + 7], "true");
}

std::string run(const std::string& args) {
    const std::string cmd = std::string(PACK_TOOL) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    const int status = p ? pclose(p) : -1;
    return std::to_string(WEXITSTATUS(status)) + ":" + out;
}

TEST(PackTool, WritesSetupsAndContainersAndRefusesBadManifests) {
    TempDir dir;
    const std::string image = dir.file("setup.exe", "IMAGE");
    const std::string good = dir.file("good.txt", "[general]\ntitle = Demo\n");
    const std::string bad = dir.file("bad.txt", "[general]\ntitle = " + std::string(300, 't') + "\ntype1-ext = long\n");
    EXPECT_EQ(run("setup --manifest " + good + " --image " + image + " --output " + dir.path + "/out.exe"), "0:");
    EXPECT_TRUE(fs::exists(dir.path + "/out.exe"));
    EXPECT_NE(fs::status(dir.path + "/out.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
    const std::string r = run("setup --manifest " + bad + " --image " + image + " --output " + dir.path + "/bad.exe");
    EXPECT_EQ(r.substr(0, 2), "1:");
    EXPECT_NE(r.find("title"), std::string::npos);
    EXPECT_NE(r.find("type1-ext"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.path + "/bad.exe"));
    EXPECT_EQ(run("frobnicate").substr(0, 2), "2:");

    const std::string input = dir.file("unwise.exe", std::string(70000, 'u') + "end");
    EXPECT_EQ(run("kmrw --input " + input + " --name unwise.exe --output " + dir.path + "/c.kmrw"), "0:");
    std::ifstream in(dir.path + "/c.kmrw", std::ios::binary);
    const std::vector<uint8_t> c((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(c.size(), pack::kKmrwMinSize);
    // The head words the reader does not check, as the container of the shipped uninstaller has them.
    EXPECT_EQ(c[4] | (c[5] << 8), 10);
    EXPECT_EQ(c[6] | (c[7] << 8), 19);
    EXPECT_EQ(c[8], 1);
    EXPECT_EQ(c[16] | (c[17] << 8), 0);
    EXPECT_EQ(c[18] | (c[19] << 8), 0xFF);
    EXPECT_EQ(c[20] | (c[21] << 8), 19);
    EXPECT_EQ(c[26] | (c[27] << 8) | (c[28] << 16), 70003);
    EXPECT_EQ(c[34] | (c[35] << 8), 10);
    EXPECT_EQ(c[36] | (c[37] << 8), 0x7800);
    EXPECT_EQ(std::string(c.begin() + 38, c.begin() + 48), "unwise.exe");
    const std::vector<uint8_t> member = unpack(c);
    EXPECT_EQ(std::string(member.begin(), member.end()), std::string(70000, 'u') + "end");
}

}  // namespace
