// The file, folder, registry, shell and icon routines that setup and unwise share.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "setuphelpers.h"
#include "shlobj.h"
#include "test_files.h"
#include "wingdi.h"
#include "winreg.h"

namespace {

class Files : public RootTest {};

// Each byte is the digit of its own offset, so an expected range reads directly off its bounds:
// offset 3 with length 4 gives "3456".
const std::string kSource = "0123456789";

TEST_F(Files, CopyFileRangeCopiesTheRangeThatIsThere) {
    put_file(root, "C:\\src\\data.bin", kSource);
    struct Case {
        LONG offset, length;
        int result;
        const char* copied;
    };
    // The cases show that a length of -1 means "to the end of the file". A length past the end
    // copies only what exists: from 8, just 2 of the 100 bytes. Any other zero or negative length
    // still succeeds with an empty file. Only a negative offset fails.
    const Case cases[] = {
        {0, -1, 1, "0123456789"}, {3, -1, 1, "3456789"}, {3, 4, 1, "3456"},
        {8, 100, 1, "89"},       // the source ends early: what is there
        {20, -1, 1, ""},         // -1 from beyond the end: empty
        {0, 0, 1, ""},          {4, -7, 1, ""},
        {-5, 3, 0, ""},          // no position before the start
    };
    for (const Case& c : cases) {
        // The target is removed before each case, so a file left by the previous case cannot pass
        // as this one's copy. CreateDirectoryA only matters the first time; later calls fail
        // because the folder exists.
        DeleteFileA("C:\\dst\\out.bin");
        CreateDirectoryA("C:\\dst", nullptr);
        EXPECT_EQ(CopyFileRange("C:\\dst\\out.bin", "C:\\src\\data.bin", c.offset, c.length), c.result)
            << c.offset << "," << c.length;
        // On failure, what the target holds is not checked.
        if (c.result) {
            EXPECT_EQ(get_file(root, "C:\\dst\\out.bin"), c.copied) << c.offset << "," << c.length;
        }
    }
}

// Replacing a read-only target must succeed.
TEST_F(Files, CopyFileRangeReplacesReadOnlyTargetsAndNeedsItsSource) {
    put_file(root, "C:\\src\\data.bin", kSource);
    put_file(root, "C:\\dst\\old.bin", "old contents, longer than the new");
    ASSERT_TRUE(SetFileAttributesA("C:\\dst\\old.bin", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(CopyFileRange("C:\\dst\\old.bin", "C:\\src\\data.bin", 2, 3), 1);
    // The old contents were longer, so an exact "234" shows the target is truncated rather than
    // overwritten in place.
    EXPECT_EQ(get_file(root, "C:\\dst\\old.bin"), "234");

    EXPECT_EQ(CopyFileRange("C:\\dst\\new.bin", "C:\\src\\missing.bin", 0, -1), 0);
    // A failed copy must not leave an empty target behind.
    EXPECT_EQ(GetFileAttributesA("C:\\dst\\new.bin"), INVALID_FILE_ATTRIBUTES);
    // CopyFileRange does not create the destination folder: with no C:\nofolder it returns 0.
    EXPECT_EQ(CopyFileRange("C:\\nofolder\\new.bin", "C:\\src\\data.bin", 0, -1), 0);
}

// Every buffer holds length + 1 bytes: what the file has of the range, zeros for the rest.
TEST_F(Files, ReadFileRangeGivesWhatTheFileHoldsOfTheRange) {
    put_file(root, "C:\\src\\data.bin", kSource);
    struct Case {
        LONG length, offset;
        LONG lengthAfter;
        std::string bytes;  // length + 1 of them
    };
    using namespace std::string_literals;
    // Trace {-1, 4}: ten bytes minus offset 4 leaves 6, so length becomes 6 and six digits plus
    // one zero come back. For a fixed length, the length is kept even when fewer bytes exist, and
    // the gap is zero-filled.
    const Case cases[] = {
        {-1, 4, 6, "456789\0"s},
        {-1, 0, 10, "0123456789\0"s},
        {-1, 10, 0, "\0"s},             // at the very end: an empty rest
        {3, 2, 3, "234\0"s},
        {5, 8, 5, "89\0\0\0\0"s},       // the file ends early: the length stays, the rest is zero
        {5, 10, 5, "\0\0\0\0\0\0"s},    // starts at the end
        {5, 11, 5, "\0\0\0\0\0\0"s},    // starts past the end (an icon offset beyond the file)
        {4, 1000000, 4, "\0\0\0\0\0"s},
        {2, -1, 2, "\0\0\0"s},          // no position before the start: nothing read
        {0, 3, 0, "\0"s},
    };
    for (const Case& c : cases) {
        LONG length = c.length;
        // ReadFileRange takes the length by reference and rewrites it when -1 asks for the rest of
        // the file.
        BYTE* buffer = ReadFileRange("C:\\src\\data.bin", length, c.offset);
        ASSERT_NE(buffer, nullptr) << c.length << "@" << c.offset;
        EXPECT_EQ(length, c.lengthAfter) << c.length << "@" << c.offset;
        // length + 1 bytes are compared so the terminating zero after the range is checked too.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(length) + 1), c.bytes)
            << c.length << "@" << c.offset;
        // The caller owns the buffer and frees it with delete[].
        delete[] buffer;
    }
}

TEST_F(Files, ReadFileRangeRefusesAMissingFileAndNegativeLengths) {
    put_file(root, "C:\\src\\data.bin", kSource);
    struct Case {
        const char* path;
        LONG length, offset;
    };
    // Trace {-1, 11}: the rest is 10 - 11 = -1, which is refused rather than read as "to the end".
    const Case cases[] = {
        {"C:\\src\\missing.bin", 3, 0},
        {"C:\\src\\missing.bin", -1, 0},
        {"C:\\src", 3, 0},        // a folder is no file to read
        {"C:\\src\\data.bin", -2, 0},
        {"C:\\src\\data.bin", -1, 11},  // -1 past the end: the rest is negative
        {"C:\\src\\data.bin", INT32_MIN, 0},
    };
    for (const Case& c : cases) {
        LONG length = c.length;
        EXPECT_EQ(ReadFileRange(c.path, length, c.offset), nullptr) << c.path << " " << c.length << "@" << c.offset;
        // On refusal the length is left as the caller gave it.
        EXPECT_EQ(length, c.length) << "left as the caller gave it";
    }
}

// MakePathDirs creates each folder up to the last backslash and never creates the file itself. A
// trailing backslash therefore makes the last name a folder as well.
TEST_F(Files, MakePathDirsCreatesEveryFolderBeforeTheLastBackslash) {
    MakePathDirs("C:\\a\\b\\c.txt");
    EXPECT_NE(GetFileAttributesA("C:\\a\\b") & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // INVALID_FILE_ATTRIBUTES has every bit set, including the directory bit, so the check above
    // alone would also pass for a missing path.
    EXPECT_NE(GetFileAttributesA("C:\\a\\b"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA("C:\\a\\b\\c.txt"), INVALID_FILE_ATTRIBUTES);
    MakePathDirs("C:\\a\\b\\d\\");
    EXPECT_NE(GetFileAttributesA("C:\\a\\b\\d"), INVALID_FILE_ATTRIBUTES);
    // A double-byte character whose second byte is 0x5C is one name, not a separator.
    MakePathDirs("C:\\\x95\x5C" "x\\f.txt");
    EXPECT_NE(GetFileAttributesA("C:\\\x95\x5C" "x"), INVALID_FILE_ATTRIBUTES);
    // If 0x5C had been taken as a separator, a folder named by the lead byte alone would exist
    // here.
    EXPECT_EQ(GetFileAttributesA("C:\\\x95"), INVALID_FILE_ATTRIBUTES);
}

// A fitting path comes back unchanged. Otherwise the first three characters are kept, then "...\",
// then as much of the path's end as fills the maximum. For 42: 7 + "am Files\Example
// Suite\bin\tool.exe" (35) = 42. If that end cannot hold the last backslash and the whole file
// name, as 11 - 7 = 4 cannot hold "\z.txt", the result is "...\" plus the file name. This can
// exceed the maximum, as the case with 20 shows.
TEST(ShortenPathTest, FitsThePathIntoTheMaximum) {
    struct Case {
        const char* path;
        int maximum;
        const char* result;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Example Suite\\bin\\tool.exe", 36, "C:\\...\\es\\Example Suite\\bin\\tool.exe"},
        {"C:\\Program Files\\Example Suite\\bin\\tool.exe", 43, "C:\\Program Files\\Example Suite\\bin\\tool.exe"},
        {"C:\\Program Files\\Example Suite\\bin\\tool.exe", 42, "C:\\...\\am Files\\Example Suite\\bin\\tool.exe"},
        {"C:\\dir\\a-file-name-that-is-far-too-long.exe", 20, "...\\a-file-name-that-is-far-too-long.exe"},
        {"a-long-text-without-any-backslash", 10, "...a-long-text-without-any-backslash"},
        {"C:\\x\\y\\z.txt", 12, "C:\\x\\y\\z.txt"},
        {"C:\\x\\y\\z.txt", 11, "...\\z.txt"},
        {"C:\\ab\\cd\\z.txt", 13, "C:\\...\\\\z.txt"},  // no room for any of the folder part
        // The second byte of a double-byte character is no backslash: the file name keeps it whole.
        {"C:\\folder\\sub\\\x95\x5C" "name.txt", 12, "...\\\x95\x5C" "name.txt"},
    };
    for (const Case& c : cases) {
        const CString r = ShortenPath(c.path, c.maximum);
        EXPECT_STREQ(r, c.result) << c.path << " " << c.maximum;
    }
    // For 36: "C:\...\" (7) plus the last 29 characters, "es\Example Suite\bin\tool.exe", gives
    // exactly 36.
    EXPECT_EQ(ShortenPath("C:\\Program Files\\Example Suite\\bin\\tool.exe", 36).GetLength(), 36);
}

// Reads the default value of a key under HKEY_CLASSES_ROOT. The sentinel texts tell a missing key,
// a missing value and a non-string value apart. On success, size receives the byte count that the
// registry reports.
std::string default_value(const char* key, DWORD* size = nullptr) {
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return "<no key>";
    // Zero-filled so the text ends in a zero even if the stored value carried none.
    char data[1024] = {};
    DWORD type = 0, n = sizeof data;
    LONG r = RegQueryValueExA(h, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(data), &n);
    RegCloseKey(h);
    if (r != ERROR_SUCCESS) return "<no value>";
    if (type != REG_SZ) return "<not REG_SZ>";
    if (size) *size = n;
    return data;
}

TEST_F(Files, RegisterFileTypeWritesItsKeysAndValues) {
    // The class name is the extension plus "file". Its DefaultIcon holds the program path plus
    // ",0", and its command is the quoted program path followed by the quoted "%1". The keys in
    // between exist but hold no default value.
    RegisterFileType("abc", "C:\\Program Files\\App\\app.exe");
    DWORD size = 0;
    EXPECT_EQ(default_value(".abc", &size), "abcfile");
    EXPECT_EQ(size, 8u);  // the terminating zero counts
    EXPECT_EQ(default_value("abcfile"), "<no value>");
    EXPECT_EQ(default_value("abcfile\\DefaultIcon"), "C:\\Program Files\\App\\app.exe,0");
    EXPECT_EQ(default_value("abcfile\\shell"), "<no value>");
    EXPECT_EQ(default_value("abcfile\\shell\\open"), "<no value>");
    EXPECT_EQ(default_value("abcfile\\shell\\open\\command"), "\"C:\\Program Files\\App\\app.exe\" \"%1\"");

    // A program path too long for the value texts: each is cut to 255 bytes.
    const std::string program = "C:\\" + std::string(300, 'p') + ".exe";
    RegisterFileType("lng", program.c_str());
    // "C:\" + 300 + ".exe" is 307 bytes, so the ",0" suffix is cut off entirely along with the
    // path's end.
    EXPECT_EQ(default_value("lngfile\\DefaultIcon"), program.substr(0, 255));
    EXPECT_EQ(default_value("lngfile\\shell\\open\\command"), ("\"" + program).substr(0, 255));
}

// Points OCX_MARKER at a file under the test root so the test library records each export it runs.
// OCX_STATUS is cleared so its exports return 0. The fixture also places three files in C:\ctl: a
// library with the registration exports, a library without them, and a text file.
class Servers : public RootTest {
protected:
    void SetUp() override {
        marker = root.path() + "/ocx-marker.txt";
        setenv("OCX_MARKER", marker.c_str(), 1);
        unsetenv("OCX_STATUS");
        put_file(root, "C:\\ctl\\reg.ocx", read_host(OCX_REGISTER_SO));
        put_file(root, "C:\\ctl\\plain.ocx", read_host(OCX_PLAIN_SO));
        put_file(root, "C:\\ctl\\text.ocx", "this is no library");
    }
    void TearDown() override {
        unsetenv("OCX_MARKER");
        unsetenv("OCX_STATUS");
    }
    // Reads a file of the host system, not one under the test root.
    static std::string read_host(const char* path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // If no export ran, the marker file does not exist and the stream yields an empty text.
    std::string marks() {
        std::ifstream in(marker);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string marker;
};

// A status of 0 or a positive one counts as success (1); a negative one fails (0).
TEST_F(Servers, RegisterAndUnregisterCallTheExports) {
    EXPECT_EQ(RegisterServer("C:\\ctl\\reg.ocx"), 1);
    EXPECT_EQ(UnregisterServer("C:\\ctl\\reg.ocx"), 1);
    EXPECT_EQ(marks(), "register\nunregister\n");
    setenv("OCX_STATUS", "-2147467259", 1);  // E_FAIL
    EXPECT_EQ(RegisterServer("C:\\ctl\\reg.ocx"), 0);
    setenv("OCX_STATUS", "1", 1);  // S_FALSE is no failure
    EXPECT_EQ(UnregisterServer("C:\\ctl\\reg.ocx"), 1);
    // The failed registration still called the export, so it appears in the marks.
    EXPECT_EQ(marks(), "register\nunregister\nregister\nunregister\n");
}

// A loadable library without the exports counts as success, and nothing is marked. A file that is
// no library, or no file at all, fails.
TEST_F(Servers, NoExportIsSuccessNoLibraryIsFailure) {
    EXPECT_EQ(RegisterServer("C:\\ctl\\plain.ocx"), 1);
    EXPECT_EQ(UnregisterServer("C:\\ctl\\plain.ocx"), 1);
    EXPECT_EQ(RegisterServer("C:\\ctl\\text.ocx"), 0);
    EXPECT_EQ(UnregisterServer("C:\\ctl\\missing.ocx"), 0);
    EXPECT_EQ(marks(), "");
}

// What a saved shortcut holds, read back through the shell's own link object.
struct LinkFields {
    std::string path, folder, description, arguments;
    // Starts at -1 so a GetShowCmd that writes nothing stands out from any real show command.
    int show = -1;
};

// Opens the .lnk through the shell link object's IPersistFile and converts the path with the ANSI
// code page. It returns false if creating the object, loading the file or getting IShellLinkA
// fails; the fields are filled only on success.
bool read_link(const char* lnk, LinkFields& out) {
    IPersistFile* file = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile,
                                reinterpret_cast<void**>(&file))))
        return false;
    WCHAR wide[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, lnk, -1, wide, MAX_PATH);
    IShellLinkA* link = nullptr;
    const bool ok = SUCCEEDED(file->Load(wide, STGM_READ)) &&
                    SUCCEEDED(file->QueryInterface(IID_IShellLinkA, reinterpret_cast<void**>(&link)));
    if (ok) {
        char buf[MAX_PATH];
        WIN32_FIND_DATAA fd;
        // Each buffer is cleared before a getter, so one that writes nothing gives an empty field
        // instead of the previous one's text.
        buf[0] = '\0';
        // SLGP_RAWPATH asks for the stored path without expanding environment variables.
        link->GetPath(buf, MAX_PATH, &fd, SLGP_RAWPATH);
        out.path = buf;
        buf[0] = '\0';
        link->GetWorkingDirectory(buf, MAX_PATH);
        out.folder = buf;
        buf[0] = '\0';
        link->GetDescription(buf, MAX_PATH);
        out.description = buf;
        buf[0] = '\0';
        link->GetArguments(buf, MAX_PATH);
        out.arguments = buf;
        link->GetShowCmd(&out.show);
        link->Release();
    }
    // The IPersistFile is released on both outcomes; the link only when it was obtained.
    file->Release();
    return ok;
}

TEST_F(Files, CreateShortcutSavesTargetFolderDescriptionAndShowCommand) {
    // COM must be initialised for both CreateShortcut and read_link to create the shell link
    // object.
    CoInitialize(nullptr);
    CreateDirectoryA("C:\\links", nullptr);
    ASSERT_EQ(CreateShortcut("C:\\Program Files\\App\\app.exe", "C:\\links\\App.lnk", "The app"), 1);
    const std::string lnk = get_file(root, "C:\\links\\App.lnk");
    // The file must at least hold the 0x4C-byte header before its first bytes are compared.
    ASSERT_GE(lnk.size(), 0x4Cu);
    EXPECT_EQ(lnk.substr(0, 4), std::string("\x4C\0\0\0", 4));  // the Shell Link header size
    LinkFields f;
    ASSERT_TRUE(read_link("C:\\links\\App.lnk", f));
    EXPECT_EQ(f.path, "C:\\Program Files\\App\\app.exe");
    EXPECT_EQ(f.folder, "C:\\Program Files\\App");  // up to, not including, the last backslash
    EXPECT_EQ(f.description, "The app");
    EXPECT_EQ(f.arguments, "");
    EXPECT_EQ(f.show, 5);  // SW_SHOW

    // A target without a backslash has no working folder; an empty description stays empty.
    ASSERT_EQ(CreateShortcut("app.exe", "C:\\links\\Bare.lnk", ""), 1);
    LinkFields bare;
    ASSERT_TRUE(read_link("C:\\links\\Bare.lnk", bare));
    EXPECT_EQ(bare.folder, "");
    EXPECT_EQ(bare.description, "");

    // The folder of the shortcut must exist.
    EXPECT_EQ(CreateShortcut("C:\\app.exe", "C:\\missing\\App.lnk", ""), 0);
    // A failed save leaves no partial shortcut file.
    EXPECT_FALSE(has_file(root, "C:\\missing\\App.lnk"));
}

TEST_F(Files, SpecialFoldersEndWithOneBackslash) {
    for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_STARTMENU, CSIDL_PROGRAMS}) {
        const CString folder = GetSpecialFolder(csidl);
        // At least four characters make the index length - 2 valid and rule out a bare root such
        // as "C:\".
        ASSERT_GE(folder.GetLength(), 4) << csidl;
        EXPECT_EQ(folder[folder.GetLength() - 1], '\\') << csidl;
        EXPECT_NE(folder[folder.GetLength() - 2], '\\') << csidl;
        // With its one trailing backslash removed, the folder must exist.
        EXPECT_NE(GetFileAttributesA(folder.Left(folder.GetLength() - 1)), INVALID_FILE_ATTRIBUTES) << csidl;
    }
}

// A 32 x 32 icon file with one 32-bit BMP image.
std::vector<BYTE> ico_bytes() {
    std::vector<BYTE> v;
    auto u16 = [&](unsigned x) { v.push_back(BYTE(x)); v.push_back(BYTE(x >> 8)); };
    auto u32 = [&](uint32_t x) { u16(x & 0xFFFF); u16(x >> 16); };
    // 40 bytes of bitmap header, 32 * 32 pixels at 4 bytes each, and a 1-bit AND mask of 32 rows
    // of 4 bytes: 40 + 4096 + 128 = 4264.
    const uint32_t image = 40 + 32 * 32 * 4 + 32 * 4;
    u16(0); u16(1); u16(1);                           // header: icon, one image
    v.push_back(32); v.push_back(32); v.push_back(0); v.push_back(0);
    // Offset 22 is the 6-byte file header plus the single 16-byte directory entry.
    u16(1); u16(32); u32(image); u32(22);             // directory entry
    // The height of 64 is twice the 32 pixels, since an icon image counts the colour rows and the
    // AND mask rows together.
    u32(40); u32(32); u32(64); u16(1); u16(32); u32(0); u32(32 * 32 * 4); u32(0); u32(0); u32(0); u32(0);
    // Every pixel is the same fully opaque colour, in blue, green, red, alpha order.
    for (int i = 0; i < 32 * 32; ++i) { v.push_back(0x20); v.push_back(0x80); v.push_back(0xE0); v.push_back(0xFF); }
    v.insert(v.end(), 32 * 4, 0);                     // AND mask: all shown
    return v;
}

// The bytes pass through the file that TempFilePath names. That file is gone afterwards, whether
// the icon loaded or not.
TEST_F(Files, LoadIconFromBytesGoesThroughTheTemporaryFile) {
    const std::vector<BYTE> ico = ico_bytes();
    HICON icon = LoadIconFromBytes(ico.data(), static_cast<DWORD>(ico.size()));
    ASSERT_NE(icon, nullptr);
    DestroyIcon(icon);
    EXPECT_EQ(GetFileAttributesA(TempFilePath()), INVALID_FILE_ATTRIBUTES);

    const BYTE junk[] = "no icon at all";
    EXPECT_EQ(LoadIconFromBytes(junk, sizeof junk), nullptr);
    EXPECT_EQ(GetFileAttributesA(TempFilePath()), INVALID_FILE_ATTRIBUTES);
    // A read-only leftover of an earlier run does not stop it.
    put_file(root, TempFilePath(), "old");
    SetFileAttributesA(TempFilePath(), FILE_ATTRIBUTE_READONLY);
    icon = LoadIconFromBytes(ico.data(), static_cast<DWORD>(ico.size()));
    EXPECT_NE(icon, nullptr);
    if (icon) DestroyIcon(icon);
}

TEST_F(Files, MissingResourceGivesNothing) {
    // 77 is a stale value, so the check below shows the size is reset to 0 when the resource is
    // missing.
    DWORD size = 77;
    EXPECT_EQ(LoadResourceBytes(999, "EXE", size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(Files, TempFilePathIsInTheTemporaryFolder) {
    char folder[256] = {};
    ASSERT_GT(GetTempPathA(255, folder), 0u);
    // TempFilePath is the temporary folder, which GetTempPathA returns with its trailing
    // backslash, followed by "zent.tmp".
    EXPECT_STREQ(TempFilePath(), (std::string(folder) + "zent.tmp").c_str());
}

}  // namespace
