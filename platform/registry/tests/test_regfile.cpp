// The registry file: its text form, persistence between processes, atomic replacement.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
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

LONG set_value(HKEY root, const char* path, const char* name, DWORD type, const std::string& data) {
    HKEY k;
    LONG rc = RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegSetValueExA(k, name, 0, type, (const BYTE*)data.data(), (DWORD)data.size());
    RegCloseKey(k);
    return rc;
}

bool get_value(HKEY root, const char* path, const char* name, DWORD& type, std::string& data) {
    HKEY k;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    bool ok = RegQueryValueExA(k, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    data.assign(size, '\0');
    if (ok) ok = RegQueryValueExA(k, name, nullptr, &type, (LPBYTE)data.data(), &size) == ERROR_SUCCESS;
    RegCloseKey(k);
    return ok;
}

using RegistryFile = RootTest;

TEST_F(RegistryFile, EveryByteSurvivesTheTextForm) {
    std::string all_bytes;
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
    for (const auto& c : cases) ASSERT_EQ(ERROR_SUCCESS, set_value(HKEY_CURRENT_USER, "Software\\Bytes", c.name, c.type, c.data)) << c.name;
    // A key name holding every byte that a name may hold.
    std::string key_name;
    for (int i = 1; i < 256; ++i)
        if (i != '\\') key_name += (char)i;
    ASSERT_EQ(ERROR_SUCCESS, set_value(HKEY_CLASSES_ROOT, key_name.c_str(), nullptr, REG_SZ, std::string("k", 2)));

    vfs::reset();  // nothing cached: everything comes from the file
    regstore::drop_cache();
    for (const auto& c : cases) {
        DWORD type = 0;
        std::string data;
        ASSERT_TRUE(get_value(HKEY_CURRENT_USER, "Software\\Bytes", c.name, type, data)) << c.name;
        EXPECT_EQ(c.type, type) << c.name;
        EXPECT_EQ(c.data, data) << c.name;
    }
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CLASSES_ROOT, key_name.c_str(), &k));
    RegCloseKey(k);

    // The file is readable text: the Chinese text appears as UTF-8, the path as written.
    std::string text = host_file(regstore::file_path());
    EXPECT_NE(std::string::npos, text.find("[HKEY_CURRENT_USER\\Software\\Bytes]"));
    EXPECT_NE(std::string::npos, text.find("\"chinese\"=sz:\"\xe7\xa4\xba\xe4\xbe\x8b\xe5\x85\xac\xe5\x8f\xb8\""));
    EXPECT_NE(std::string::npos, text.find("\"dword\"=dword:8000002a"));
    EXPECT_EQ(std::string::npos, text.find('\0'));
    // And a second serialisation of the parsed text is the same text.
    regstore::Tree tree;
    ASSERT_TRUE(regstore::parse(text, tree));
    EXPECT_EQ(text, regstore::serialize(tree));
}

TEST_F(RegistryFile, BrokenFileIsReportedAndLeftAlone) {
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
        EXPECT_EQ(b, host_file(regstore::file_path()));
    }
}

TEST_F(RegistryFile, ChangesOfAnotherProcessAreSeen) {
    ASSERT_EQ(ERROR_SUCCESS, set_value(HKEY_CURRENT_USER, "Software\\Shared", "Install_Path", REG_SZ,
                                       std::string("C:\\App\\", 8)));
    HKEY held;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Shared", &held));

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
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));

    DWORD type;
    std::string data;
    EXPECT_TRUE(get_value(HKEY_LOCAL_MACHINE, "Software\\Child", "pid", type, data));
    EXPECT_EQ(ERROR_KEY_DELETED, RegSetValueExA(held, "x", 0, REG_SZ, (const BYTE*)"", 1));
    RegCloseKey(held);
}

// Starts the writer program with the given arguments; the child inherits the machine (WINROOT). Starting
// a whole program keeps the child clear of whatever the threads of this process hold at that moment.
pid_t start_writer(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = REGFILE_WRITER;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

TEST_F(RegistryFile, ConcurrentWritersLoseNothingAndReadersNeverSeeAHalfFile) {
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
            if (text.size() < big.size() || text.compare(text.size() - 6, 6, "; end\n") != 0 ||
                !regstore::parse(text, tree))
                ++bad_reads;
        }
    });

    constexpr int kProcs = 3, kEach = 25;
    pid_t pids[kProcs];
    for (int p = 0; p < kProcs; ++p) pids[p] = start_writer({"Software\\P" + std::to_string(p), std::to_string(kEach)});
    for (int p = 0; p < kProcs; ++p) {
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
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(0, bad_reads.load());

    for (int p = 0; p < kProcs; ++p) {
        HKEY k;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CURRENT_USER, ("Software\\P" + std::to_string(p)).c_str(), &k));
        DWORD values = 0;
        ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                                                  nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ((DWORD)kEach, values);
        for (int i = 0; i < kEach; ++i) {
            std::string name = "v" + std::to_string(i);
            char buf[16] = {};
            DWORD size = sizeof buf;
            EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, name.c_str(), nullptr, nullptr, (LPBYTE)buf, &size)) << name;
            EXPECT_EQ(name, buf);
        }
        RegCloseKey(k);
    }
    // No temporary file is left beside the registry.
    int stray = 0;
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
        pid_t pid = start_writer({key, "forever", std::to_string(ready[1])});
        close(ready[1]);
        ASSERT_GE(pid, 0);
        // The parent's clock starts once the writer is under way, however slow this build is.
        char go = 0;
        ASSERT_EQ(1, read(ready[0], &go, 1));
        close(ready[0]);
        usleep(2000 + round * 3000);
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));

        // Whatever the moment, the file reads, and the values made form an unbroken run v0..vN.
        HKEY k;
        LONG rc = RegOpenKeyA(HKEY_CURRENT_USER, key.c_str(), &k);
        ASSERT_TRUE(rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) << rc;
        if (rc != ERROR_SUCCESS) continue;
        DWORD values = 0;
        ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                                                  nullptr, nullptr, nullptr, nullptr));
        for (DWORD i = 0; i < values; ++i) {
            DWORD size = 0;
            EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, ("v" + std::to_string(i)).c_str(), nullptr, nullptr, nullptr, &size));
            EXPECT_EQ(3001u, size);
        }
        total += values;
        RegCloseKey(k);
    }
    EXPECT_GT(total, 0u);  // the writers did get to work before they were killed
    // The registry still takes changes.
    EXPECT_EQ(ERROR_SUCCESS, set_value(HKEY_CURRENT_USER, "Software\\After", "v", REG_SZ, std::string("1", 2)));
}

}  // namespace
