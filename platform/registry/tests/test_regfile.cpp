// The registry file: its text form, persistence between processes, atomic replacement.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cp936.h"
#include "regstore.h"
#include "scoped_root.h"
#include "store.h"
#include "vfs.h"
#include "win_files.h"
#include "winreg.h"

namespace {

// Opens or creates the key path below root with full access, sets one value and closes the handle.
// It returns the create error if the create fails, otherwise the set error. Each call opens and
// closes its own handle, so every value set here is a separate registry call.
LONG set_value(HKEY root, const char* path, const char* name, DWORD type, const std::string& data) {
    HKEY k;
    LONG rc = RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegSetValueExA(k, name, 0, type, (const BYTE*)data.data(), (DWORD)data.size());
    RegCloseKey(k);
    return rc;
}

// Reads a value in two calls: the first passes no buffer and learns the size, the second fills a
// buffer of exactly that size. It returns false if the key does not open or either query fails.
bool get_value(HKEY root, const char* path, const char* name, DWORD& type, std::string& data) {
    HKEY k;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    bool ok = RegQueryValueExA(k, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    // The size includes any terminator the value was stored with, so a REG_SZ written as "zz" plus
    // its zero reads back as 3 bytes.
    data.assign(size, '\0');
    if (ok) ok = RegQueryValueExA(k, name, nullptr, &type, (LPBYTE)data.data(), &size) == ERROR_SUCCESS;
    RegCloseKey(k);
    return ok;
}

using RegistryFile = RootTest;

// Each case is written, the caches are dropped, and the value is read back from the parsed file.
// The type and every byte must match, including a string with no terminator, inner zeros, a
// two-byte REG_DWORD and the unknown type 77.
TEST_F(RegistryFile, EveryByteSurvivesTheTextForm) {
    std::string all_bytes;
    // Bytes 1 to 255: 255 bytes, with the zero left to the terminator that the case adds.
    for (int i = 1; i < 256; ++i) all_bytes += (char)i;
    const struct {
        const char* name;
        DWORD type;
        std::string data;
    } cases[] = {
        {"plain", REG_SZ, std::string("C:\\Program Files\\A \"quoted\" app\\") + '\0'},
        {"chinese", REG_SZ, std::string(A936("示例公司")) + '\0'},
        {"every byte", REG_SZ, all_bytes + '\0'},
        {"no terminator", REG_SZ, "abc"},
        {"inner zero", REG_SZ, std::string("a\0b\0", 4)},
        {"expand", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9)},
        {"dword", REG_DWORD, std::string("\x2a\0\0\x80", 4)},
        {"odd dword", REG_DWORD, std::string("\1\2", 2)},
        {"binary", REG_BINARY, std::string("\0\xff\x5c\n", 4)},
        {"empty", REG_NONE, ""},
        {"\x95\\\xff;[x]=\"@", 77, "z"},
    };
    // ASSERT stops the test at the first refused write, so the reads below only check values that
    // really went in.
    for (const auto& c : cases) ASSERT_EQ(ERROR_SUCCESS, set_value(HKEY_CURRENT_USER, "Software\\Bytes", c.name, c.type, c.data)) << c.name;
    // A key name holding every byte that a name may hold.
    std::string key_name;
    // Every byte from 1 to 255 except the backslash, which split_path takes as a separator. That
    // is 254 bytes, one under kMaxKeyName.
    for (int i = 1; i < 256; ++i)
        if (i != '\\') key_name += (char)i;
    // A null name sets the default value; std::string("k", 2) is 'k' followed by its zero.
    ASSERT_EQ(ERROR_SUCCESS, set_value(HKEY_CLASSES_ROOT, key_name.c_str(), nullptr, REG_SZ, std::string("k", 2)));

    vfs::reset();  // nothing cached: everything comes from the file
    // The next transact must read and parse the file, so the reads below check serialize and parse
    // together rather than the tree in memory.
    regstore::drop_cache();
    for (const auto& c : cases) {
        DWORD type = 0;
        std::string data;
        ASSERT_TRUE(get_value(HKEY_CURRENT_USER, "Software\\Bytes", c.name, type, data)) << c.name;
        EXPECT_EQ(c.type, type) << c.name;
        EXPECT_EQ(c.data, data) << c.name;
    }
    HKEY k;
    // Opening the key by its odd name shows the name came through the text form too.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CLASSES_ROOT, key_name.c_str(), &k));
    RegCloseKey(k);

    // The file is readable text: the Chinese text appears as UTF-8, the path as written.
    std::string text = host_file(regstore::file_path());
    EXPECT_NE(std::string::npos, text.find("[HKEY_CURRENT_USER\\Software\\Bytes]"));
    // A string value is the quoted name, =sz:, and the quoted text.
    EXPECT_NE(std::string::npos, text.find("\"chinese\"=sz:\"\xe7\xa4\xba\xe4\xbe\x8b\xe5\x85\xac\xe5\x8f\xb8\""));
    // The REG_DWORD bytes 2a 00 00 80, read as little-endian, give 0x8000002a. The file shows them
    // as eight hex digits, most significant first.
    EXPECT_NE(std::string::npos, text.find("\"dword\"=dword:8000002a"));
    // Terminators and inner zeros are stored in some other form, since the text holds no zero byte
    // at all.
    EXPECT_EQ(std::string::npos, text.find('\0'));
    // And a second serialisation of the parsed text is the same text.
    regstore::Tree tree;
    ASSERT_TRUE(regstore::parse(text, tree));
    // Parsing and serialising again reproduces the text byte for byte, so the text form is a fixed
    // point.
    EXPECT_EQ(text, regstore::serialize(tree));
}

// Each broken file must make a writing call fail with ERROR_REGISTRY_CORRUPT. The file must keep
// exactly the bytes it had. The cases are an unknown root, an unterminated string, a non-hex
// digit, a three-digit dword, and a value before any section.
TEST_F(RegistryFile, BrokenFileIsReportedAndLeftAlone) {
    // A first write brings up the registry and its file, so the failures below come only from the
    // broken text put in afterwards.
    ASSERT_EQ(ERROR_SUCCESS, set_value(HKEY_CURRENT_USER, "Software\\X", "v", REG_SZ, std::string("1", 2)));
    const char* broken[] = {
        "[HKEY_NOWHERE\\x] #9\n",
        "[HKEY_CURRENT_USER\\x] #9\n\"v\"=sz:\"unterminated\n",
        "[HKEY_CURRENT_USER\\x] #9\n\"v\"=hex(3):0g\n",
        "[HKEY_CURRENT_USER\\x] #9\n\"v\"=dword:123\n",
        "\"v\"=sz:\"outside any key\"\n",
    };
    for (const char* b : broken) {
        { std::ofstream(regstore::file_path(), std::ios::binary) << b; }
        HKEY k;
        EXPECT_EQ(ERROR_REGISTRY_CORRUPT, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Y", 0, nullptr, 0,
                                                          KEY_ALL_ACCESS, nullptr, &k, nullptr))
            << b;
        // A refused call must not write a fresh tree over the broken file.
        EXPECT_EQ(b, host_file(regstore::file_path()));
    }
}

TEST_F(RegistryFile, ChangesOfAnotherProcessAreSeen) {
    ASSERT_EQ(ERROR_SUCCESS, set_value(HKEY_CURRENT_USER, "Software\\Shared", "Install_Path", REG_SZ,
                                       std::string("C:\\App\\", 8)));
    // This handle is opened before the fork and used after the child deletes the key.
    HKEY held;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Shared", &held));

    // fork copies the parent's kept tree into the child. The child's changes can reach the parent
    // only through the file, and the parent has to notice that the file changed.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The later process: reads what the first wrote, then removes it and adds its own.
        DWORD type;
        std::string data;
        bool ok = get_value(HKEY_CURRENT_USER, "Software\\Shared", "Install_Path", type, data) &&
                  data == std::string("C:\\App\\", 8);
        ok = ok && RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Shared") == ERROR_SUCCESS;
        ok = ok && set_value(HKEY_LOCAL_MACHINE, "Software\\Child", "pid", REG_SZ, std::string("c", 2)) == ERROR_SUCCESS;
        // _exit leaves at once, skipping exit handlers and gtest teardown in the child, so only
        // the parent cleans up the fixture.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));

    DWORD type;
    std::string data;
    // The parent sees a key made by the child, so its kept tree was thrown away when the file
    // changed.
    EXPECT_TRUE(get_value(HKEY_LOCAL_MACHINE, "Software\\Child", "pid", type, data));
    // The key behind held was deleted by the other process, so writing through the handle gives
    // ERROR_KEY_DELETED. Key ids are never reused, which lets a stale handle be recognised.
    EXPECT_EQ(ERROR_KEY_DELETED, RegSetValueExA(held, "x", 0, REG_SZ, (const BYTE*)"", 1));
    RegCloseKey(held);
}

// Starts the writer program with the given arguments; the child inherits the machine (WINROOT). Starting
// a whole program keeps the child clear of whatever the threads of this process hold at that moment.
pid_t start_writer(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = REGFILE_WRITER;
    argv.push_back(program.data());
    // The arguments are copied so that data() gives writable char pointers, which stay valid until
    // posix_spawn returns.
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Passing environ hands WINROOT to the child. A spawn failure returns -1, which callers check
    // before waiting.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// A registry file holding one key, the given path below HKEY_CURRENT_USER, with one value.
std::string file_with_key(const std::string& path, const std::string& value_name = "v") {
    // The section header carries the key's id #6, and NextKeyId=7 is above it. The value "here" is
    // 4 characters plus a terminator, which makes the 5 bytes the limit test expects. The text
    // closes with the end line that parse requires.
    return "NextKeyId=7\n[HKEY_CURRENT_USER\\" + path + "] #6\n\"" + value_name + "\"=sz:\"here\"\n; end\n";
}

// n levels of the given name, joined by backslashes.
std::string levels(size_t n, const std::string& name = "a") {
    // For example, levels(3) is "a\\a\\a", and levels(0) is the empty string.
    std::string path;
    for (size_t i = 0; i < n; ++i) {
        if (i) path += '\\';
        path += name;
    }
    return path;
}

// The file is truncated and rewritten. The stream closes at the end of the statement, before the
// next registry call.
void put_file(const std::string& text) { std::ofstream(regstore::file_path(), std::ios::binary) << text; }

// Each case is put directly into the file. A file within the limits must open, read, take a write
// and read again. A file beyond them must be refused whole, with its bytes left as they were.
TEST_F(RegistryFile, KeysBeyondWindowsLimitsInTheFileMakeItCorrupt) {
    const std::string dbcs = "\xb0\xa1";  // one double-byte character: two bytes of a name
    const struct {
        const char* what;
        std::string path, value_name;
        bool whole;
    } cases[] = {
        {"512 levels", levels(512), "v", true},
        {"513 levels", levels(513), "v", false},
        {"100000 levels", levels(100000), "v", false},
        {"key name of 255 bytes", std::string(255, 'k'), "v", true},
        {"key name of 256 bytes", std::string(256, 'k'), "v", false},
        {"key name of 127 double-byte characters and a letter", levels(1) + "\\" + [&] {
             // 127 double-byte characters plus one letter is 127 × 2 + 1 = 255 bytes, exactly the
             // limit. In UTF-8 in the file the name takes 127 × 3 + 1 = 382 bytes, so the limit is
             // counted on the double-byte form.
             std::string n;
             for (int i = 0; i < 127; ++i) n += dbcs;
             return n + "k";
         }(), "v", true},
        {"key name of 128 double-byte characters", levels(1) + "\\" + [&] {
             // 128 × 2 = 256 bytes, one over kMaxKeyName.
             std::string n;
             for (int i = 0; i < 128; ++i) n += dbcs;
             return n;
         }(), "v", false},
        {"value name of 16383 bytes", "k", std::string(16383, 'n'), true},
        {"value name of 16384 bytes", "k", std::string(16384, 'n'), false},
    };
    for (const auto& c : cases) {
        // Double-byte characters appear in the file as UTF-8.
        std::string text = file_with_key(c.path, c.value_name);
        if (c.path.find(dbcs) != std::string::npos) {
            // Each search restarts from the beginning. The loop still ends, because the UTF-8
            // bytes put in do not contain the two-byte pair.
            for (size_t at = 0; (at = text.find(dbcs)) != std::string::npos;) text.replace(at, 2, "\xe5\x95\x8a");
        }
        put_file(text);
        HKEY k;
        if (c.whole) {
            ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, c.path.c_str(), 0, KEY_READ, &k)) << c.what;
            DWORD size = 0;
            EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, c.value_name.c_str(), nullptr, nullptr, nullptr, &size)) << c.what;
            EXPECT_EQ(5u, size) << c.what;
            RegCloseKey(k);
            // It writes back and reads again.
            ASSERT_EQ(ERROR_SUCCESS, set_value(HKEY_CURRENT_USER, c.path.c_str(), "w", REG_SZ, std::string("2", 2))) << c.what;
            regstore::drop_cache();
            DWORD type;
            std::string data;
            EXPECT_TRUE(get_value(HKEY_CURRENT_USER, c.path.c_str(), c.value_name.c_str(), type, data)) << c.what;
        } else {
            // The call names "Software" rather than the case's path, so the refusal comes from
            // reading the file and not from checking the path given to the call.
            EXPECT_EQ(ERROR_REGISTRY_CORRUPT, RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &k)) << c.what;
            EXPECT_EQ(ERROR_REGISTRY_CORRUPT, set_value(HKEY_CURRENT_USER, "Software\\Y", "v", REG_SZ, "1")) << c.what;
            // The file must keep exactly the bytes that were put in.
            EXPECT_EQ(text, host_file(regstore::file_path())) << c.what;
        }
    }
}

TEST_F(RegistryFile, CallsRefuseKeysAndNamesBeyondWindowsLimits) {
    const struct {
        const char* what;
        std::string path;
        LONG create;  // RegCreateKeyExA's and RegOpenKeyExA's answer (open: once the key is made)
    } cases[] = {
        {"512 levels", levels(512), ERROR_SUCCESS},
        {"513 levels", levels(513), ERROR_BAD_PATHNAME},
        {"100000 levels", levels(100000), ERROR_BAD_PATHNAME},
        {"key name of 255 bytes", "Software\\" + std::string(255, 'k'), ERROR_SUCCESS},
        {"key name of 256 bytes", "Software\\" + std::string(256, 'k'), ERROR_INVALID_PARAMETER},
        {"long name deep down", levels(3) + "\\" + std::string(300, 'k') + "\\b", ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        HKEY k = nullptr;
        // k stays null when the call fails, so it is closed only when a handle came back.
        EXPECT_EQ(c.create, RegCreateKeyExA(HKEY_CURRENT_USER, c.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                            &k, nullptr))
            << c.what;
        if (k) RegCloseKey(k);
        k = nullptr;
        // For the refused paths, opening gives the same error code as creating, not "not found",
        // so the path is checked before any lookup. The last case is only 5 levels deep, yet it is
        // refused for the 300-byte name in the middle.
        EXPECT_EQ(c.create, RegOpenKeyExA(HKEY_CURRENT_USER, c.path.c_str(), 0, KEY_READ, &k)) << c.what;
        if (k) RegCloseKey(k);
    }
    // Levels count from the root, also below an open key.
    HKEY mid;
    // This key sits 500 levels below the root.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, levels(500).c_str(), &mid));
    HKEY k = nullptr;
    // 500 + 12 = 512 levels, exactly kMaxDepth.
    EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyA(mid, levels(12, "b").c_str(), &k));
    if (k) RegCloseKey(k);
    k = nullptr;
    // 500 + 13 = 513 levels, which is refused even though the path given is only 13 levels. k must
    // stay null.
    EXPECT_EQ(ERROR_BAD_PATHNAME, RegCreateKeyA(mid, levels(13, "c").c_str(), &k));
    EXPECT_EQ(nullptr, k);
    RegCloseKey(mid);
    // Nothing of a refused key was made.
    HKEY soft;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_LOCAL_MACHINE, levels(500).c_str(), &soft));
    char name[8];
    // The 500-deep key has one sub-key, "b", so the refused "c" path made none of its first 12
    // levels.
    EXPECT_EQ(ERROR_SUCCESS, RegEnumKeyA(soft, 0, name, sizeof name));
    EXPECT_STREQ("b", name);
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyA(soft, 1, name, sizeof name));
    RegCloseKey(soft);

    // Value names: up to 16383 bytes.
    const std::string longest(16383, 'n'), too_long(16384, 'n');
    // A name of 16383 bytes is exactly kMaxValueName.
    EXPECT_EQ(ERROR_SUCCESS, set_value(HKEY_CURRENT_USER, "Software\\V", longest.c_str(), REG_SZ, std::string("1", 2)));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, set_value(HKEY_CURRENT_USER, "Software\\V", too_long.c_str(), REG_SZ, "1"));
    // Reading again from the file shows that the longest name survives the text form and the
    // refused name was never stored.
    regstore::drop_cache();
    DWORD type;
    std::string data;
    EXPECT_TRUE(get_value(HKEY_CURRENT_USER, "Software\\V", longest.c_str(), type, data));
    EXPECT_FALSE(get_value(HKEY_CURRENT_USER, "Software\\V", too_long.c_str(), type, data));
}

TEST_F(RegistryFile, AFileCutShortIsCorruptAndLeftAsItIs) {
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(ERROR_SUCCESS, set_value(HKEY_CURRENT_USER, ("Software\\K" + std::to_string(i)).c_str(), "v", REG_SZ,
                                           std::string("1", 2)));
    const std::string whole = host_file(regstore::file_path());
    // A file written by the registry ends with the end line.
    ASSERT_EQ("; end\n", whole.substr(whole.size() - 6));

    struct Case {
        std::string what, text;
        bool whole;
    };
    // A leading byte-order mark, a missing last line end and two-byte line ends are accepted. An
    // empty file, a mark alone, and any text after the end line are refused.
    std::vector<Case> cases = {
        {"as written", whole, true},
        {"with a byte-order mark", "\xEF\xBB\xBF" + whole, true},
        {"without the last line end", whole.substr(0, whole.size() - 1), true},
        {"with line ends of two bytes", [&] {
             std::string t;
             for (char c : whole) t += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return t;
         }(), true},
        {"empty", "", false},
        {"a byte-order mark only", "\xEF\xBB\xBF", false},
        {"the end line not last", whole + "[HKEY_USERS\\x] #99\n", false},
    };
    // Cut after every line but the last.
    for (size_t at = whole.find('\n'); at + 1 < whole.size(); at = whole.find('\n', at + 1))
        cases.push_back({"cut after byte " + std::to_string(at + 1), whole.substr(0, at + 1), false});
    // Each cut after a line end leaves only whole lines but no end line, so every such text must
    // be refused. For example, a file of 5 lines gives 4 cut cases.
    for (const Case& c : cases) {
        put_file(c.text);
        HKEY k;
        LONG rc = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\K2", 0, KEY_READ, &k);
        if (c.whole) {
            EXPECT_EQ(ERROR_SUCCESS, rc) << c.what;
            if (rc == ERROR_SUCCESS) RegCloseKey(k);
        } else {
            EXPECT_EQ(ERROR_REGISTRY_CORRUPT, rc) << c.what;
            EXPECT_EQ(ERROR_REGISTRY_CORRUPT, set_value(HKEY_CURRENT_USER, "Software\\New", "v", REG_SZ, "1")) << c.what;
            // The refused text must stay on disk byte for byte; nothing overwrites it with an
            // empty tree.
            EXPECT_EQ(c.text, host_file(regstore::file_path())) << c.what;
        }
    }
    // With no file at all the registry is empty and takes changes.
    std::filesystem::remove(regstore::file_path());
    HKEY k;
    // A missing file is read as an empty registry, so the result is "not found" rather than
    // ERROR_REGISTRY_CORRUPT, unlike an empty file.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\K2", 0, KEY_READ, &k));
    EXPECT_EQ(ERROR_SUCCESS, set_value(HKEY_CURRENT_USER, "Software\\New", "v", REG_SZ, std::string("1", 2)));
    std::string again = host_file(regstore::file_path());
    // The first write makes the file, and it ends with the end line.
    EXPECT_EQ("; end\n", again.substr(again.size() - 6));
}

TEST_F(RegistryFile, AKeyOfManyValuesReadsWholeAndInOrder) {
    // A file with one key of many values, one of them named twice in other letter case (an edit by hand):
    // the first place is kept with the last data.
    constexpr int kValues = 8000;
    // The key's id #6 lies below NextKeyId=7.
    std::string text = "NextKeyId=7\n[HKEY_CURRENT_USER\\Software\\Many] #6\n";
    // Each value i is a dword written as eight hex digits, for example i = 255 gives 000000ff.
    for (int i = 0; i < kValues; ++i) text += "\"v" + std::to_string(i) + "\"=dword:" + [&] {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%08x", i);
        return std::string(buf);
    }() + "\n";
    // "V17" names the same value as "v17" once letter case is ignored. The value count therefore
    // stays 8000, and index 17 must show the later spelling, type and data.
    text += "\"V17\"=sz:\"again\"\n; end\n";
    put_file(text);

    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Many", 0, KEY_READ, &k));
    DWORD count = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr,
                                              nullptr, nullptr, nullptr));
    EXPECT_EQ((DWORD)kValues, count);
    // Every value by its index, as an uninstaller walks them.
    int wrong = 0;
    for (DWORD i = 0; i < count; ++i) {
        char name[32], buf[16] = {};
        DWORD cch = sizeof name, type = 0, cb = sizeof buf;
        // Enumeration by index follows the order in which values were made, so index i must give
        // "v" followed by i.
        ASSERT_EQ(ERROR_SUCCESS, RegEnumValueA(k, i, name, &cch, nullptr, &type, (LPBYTE)buf, &cb));
        DWORD number = 0;
        // The first four bytes are read as a little-endian number, which must equal the index.
        std::memcpy(&number, buf, sizeof number);
        if (i == 17) {
            // buf holds "again" and its terminator, 6 bytes in all.
            if (std::string(name) != "V17" || type != REG_SZ || std::string(buf) != "again") ++wrong;
        } else if (std::string(name) != "v" + std::to_string(i) || type != REG_DWORD || cb != 4 || number != i) {
            ++wrong;
        }
    }
    EXPECT_EQ(0, wrong);
    DWORD type;
    std::string data;
    RegCloseKey(k);
    // Looking up "v17" in lower case finds the value spelled "V17".
    EXPECT_TRUE(get_value(HKEY_CURRENT_USER, "Software\\Many", "v17", type, data));
    EXPECT_EQ(std::string("again", 6), data);
}

// The sections are merged into one tree. Sub-keys come out sorted with letter case ignored, and
// the spelling first seen is kept. "A" is read before "a\\x", and "b" is made through
// "b\\deep\\er" before "B" appears, so the sub-keys of Soft list as A, b, c.
TEST_F(RegistryFile, SectionsInAnyOrderMakeOneSortedTree) {
    // Sections out of order, a key named again in other letter case, levels given before their parents.
    put_file("NextKeyId=6\n[HKEY_CURRENT_USER\\Soft\\c]\n[HKEY_CURRENT_USER\\Soft\\b\\deep\\er]\n"
             "[HKEY_CURRENT_USER\\Soft\\A]\n\"v\"=sz:\"1\"\n[HKEY_CURRENT_USER\\Soft\\B]\n\"w\"=sz:\"2\"\n"
             "[HKEY_CURRENT_USER\\Soft\\a\\x]\n; end\n");
    const struct {
        const char* path;
        std::vector<std::string> subs;
    } cases[] = {
        {"Soft", {"A", "b", "c"}},
        {"Soft\\A", {"x"}},
        {"Soft\\B", {"deep"}},
        {"Soft\\b\\DEEP", {"er"}},
    };
    for (const auto& c : cases) {
        HKEY k;
        // Paths here use other letter cases than the file, for example "Soft\\b\\DEEP", and still
        // open.
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CURRENT_USER, c.path, &k)) << c.path;
        std::vector<std::string> names;
        char name[64];
        for (DWORD i = 0; RegEnumKeyA(k, i, name, sizeof name) == ERROR_SUCCESS; ++i) names.push_back(name);
        EXPECT_EQ(c.subs, names) << c.path;
        RegCloseKey(k);
    }
    DWORD type;
    std::string data;
    // The value given in the [B] section lands in the key spelled "b".
    EXPECT_TRUE(get_value(HKEY_CURRENT_USER, "Soft\\b", "w", type, data));
    EXPECT_TRUE(get_value(HKEY_CURRENT_USER, "Soft\\a", "v", type, data));
}

TEST_F(RegistryFile, AChangeByAnotherProcessIsSeenAtOnceWhateverItsSize) {
    // Each round this process writes "zz" and reads it, then another process writes "v0", a file of
    // the same size, at once: the kept tree must not outlive it.
    for (int round = 0; round < 20; ++round) {
        // "zz" plus its zero is 3 bytes, the same as "v0" plus its zero from the writer, so the
        // file keeps its size.
        ASSERT_EQ(ERROR_SUCCESS, set_value(HKEY_CURRENT_USER, "Software\\Same", "v0", REG_SZ, std::string("zz", 3)));
        DWORD type;
        std::string data;
        ASSERT_TRUE(get_value(HKEY_CURRENT_USER, "Software\\Same", "v0", type, data));
        ASSERT_EQ(std::string("zz", 3), data);
        // The writer with COUNT 1 sets v0 to "v0" with its terminator. The cached tree must be
        // dropped on the file's device, inode number or times, since its size does not change.
        pid_t pid = start_writer({"Software\\Same", "1"});
        ASSERT_GE(pid, 0);
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_TRUE(get_value(HKEY_CURRENT_USER, "Software\\Same", "v0", type, data));
        // The test runs 20 rounds, so writes that follow each other closely are tried many times.
        EXPECT_EQ(std::string("v0", 3), data) << "round " << round;
    }
}

TEST_F(RegistryFile, ConcurrentWritersLoseNothingAndReadersNeverSeeAHalfFile) {
    // A 20000-byte value keeps every whole file at least that long, so a file read half-written
    // would show as too short or missing its end line.
    const std::string big(20000, 'x');
    ASSERT_EQ(ERROR_SUCCESS, set_value(HKEY_CURRENT_USER, "Software\\Big", "blob", REG_SZ, big + '\0'));
    std::atomic<bool> done{false};
    std::atomic<int> bad_reads{0}, reads{0};
    const std::string path = regstore::file_path();
    std::thread reader([&] {
        while (!done) {
            std::string text = host_file(path);
            ++reads;
            regstore::Tree tree;
            // The size is checked first so that text.size() - 6 cannot wrap around on a short
            // read, for example an empty one of size 0.
            if (text.size() < big.size() || text.compare(text.size() - 6, 6, "; end\n") != 0 ||
                !regstore::parse(text, tree))
                ++bad_reads;
        }
    });

    constexpr int kProcs = 3, kEach = 25;
    pid_t pids[kProcs];
    // Each of the 3 writers sets 25 values in its own key, one registry call per value, so every
    // value is a separate locked transaction.
    for (int p = 0; p < kProcs; ++p) pids[p] = start_writer({"Software\\P" + std::to_string(p), std::to_string(kEach)});
    for (int p = 0; p < kProcs; ++p) {
        // If a writer failed to start, it is reported and skipped, so waitpid is never called with
        // -1.
        if (pids[p] < 0) {
            ADD_FAILURE() << "writer " << p << " did not start";
            continue;
        }
        int status = 0;
        EXPECT_EQ(pids[p], waitpid(pids[p], &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    done = true;
    reader.join();
    // The reader must have run at least once, or its count of bad reads would prove nothing.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(0, bad_reads.load());

    for (int p = 0; p < kProcs; ++p) {
        HKEY k;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CURRENT_USER, ("Software\\P" + std::to_string(p)).c_str(), &k));
        DWORD values = 0;
        ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                                                  nullptr, nullptr, nullptr, nullptr));
        // Each key must hold all 25 values, so no writer's transaction was lost to another's.
        EXPECT_EQ((DWORD)kEach, values);
        for (int i = 0; i < kEach; ++i) {
            std::string name = "v" + std::to_string(i);
            char buf[16] = {};
            DWORD size = sizeof buf;
            EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, name.c_str(), nullptr, nullptr, (LPBYTE)buf, &size)) << name;
            // buf holds the name and its terminator, and it is compared as a C string.
            EXPECT_EQ(name, buf);
        }
        RegCloseKey(k);
    }
    // No temporary file is left beside the registry.
    int stray = 0;
    // After all the writes, no file with the .tmp extension may remain in the machine's root.
    for (const auto& e : std::filesystem::directory_iterator(vfs::root()))
        if (e.path().extension() == ".tmp") ++stray;
    EXPECT_EQ(0, stray);
}

TEST_F(RegistryFile, AWriterKilledAtAnyMomentLeavesAWholeRegistry) {
    DWORD total = 0;
    for (int round = 0; round < 5; ++round) {
        const std::string key = "Software\\Killed" + std::to_string(round);
        int ready[2];
        ASSERT_EQ(0, pipe(ready));
        // The writer gets the pipe's write end by number and sends one byte once v0 is in.
        pid_t pid = start_writer({key, "forever", std::to_string(ready[1])});
        // The parent closes its own copy of the write end. If the writer dies before sending, read
        // returns 0 and the assertion fails rather than blocking.
        close(ready[1]);
        ASSERT_GE(pid, 0);
        // The parent's clock starts once the writer is under way, however slow this build is.
        char go = 0;
        ASSERT_EQ(1, read(ready[0], &go, 1));
        close(ready[0]);
        // The kill comes 2, 5, 8, 11 and 14 ms after the first value, so it lands at different
        // points of a write.
        usleep(2000 + round * 3000);
        // SIGKILL leaves the writer no chance to finish or clean up whatever write it was in.
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));

        // Whatever the moment, the file reads, and the values made form an unbroken run v0..vN.
        HKEY k;
        LONG rc = RegOpenKeyA(HKEY_CURRENT_USER, key.c_str(), &k);
        // The registry must read either way: a missing key is accepted, but ERROR_REGISTRY_CORRUPT
        // is not.
        ASSERT_TRUE(rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) << rc;
        if (rc != ERROR_SUCCESS) continue;
        DWORD values = 0;
        ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                                                  nullptr, nullptr, nullptr, nullptr));
        for (DWORD i = 0; i < values; ++i) {
            DWORD size = 0;
            EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, ("v" + std::to_string(i)).c_str(), nullptr, nullptr, nullptr, &size));
            // 3000 'k' bytes plus a terminator make 3001 bytes. Every counted value from v0 up
            // must be there whole.
            EXPECT_EQ(3001u, size);
        }
        total += values;
        RegCloseKey(k);
    }
    // The total over all rounds must be above zero. The write after this then shows the registry
    // still takes changes after the kills.
    EXPECT_GT(total, 0u);  // the writers did get to work before they were killed
    // The registry still takes changes.
    EXPECT_EQ(ERROR_SUCCESS, set_value(HKEY_CURRENT_USER, "Software\\After", "v", REG_SZ, std::string("1", 2)));
}

}  // namespace
