// The uninstaller's deletion routines on a fresh machine: registry entries taken apart and deleted,
// key trees at any depth, file types, folder trees with files that resist, and the left-files walk.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "Deletion.h"
#include "UninstallApp.h"
#include "scoped_root.h"
#include "setuphelpers.h"
#include "shlobj.h"
#include "win_files.h"
#include "winreg.h"

namespace {

bool KeyExists(HKEY root, const std::string& path) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}
void MakeKey(HKEY root, const std::string& path) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS)
        << path;
    RegCloseKey(k);
}
void SetValue(HKEY root, const std::string& path, const char* name) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>("v"), 2), ERROR_SUCCESS);
    RegCloseKey(k);
}
bool ValueExists(HKEY root, const std::string& path, const char* name) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    const LONG r = RegQueryValueExA(k, name, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(k);
    return r == ERROR_SUCCESS;
}

using Deletion = RootTest;

// Which key a key entry deletes: the path after the last bar with one backslash trimmed at each
// end, under the root named before the first bar (exact spelling), never a whole root.
TEST_F(Deletion, KeyEntriesNameOneKeyTreeUnderAKnownRoot) {
    const struct {
        const char* entry;
        bool deleted;  // Software\Maker\App of HKEY_LOCAL_MACHINE is gone
    } cases[] = {
        {"HKEY_LOCAL_MACHINE|\\Software\\Maker\\App\\", true},
        {"HKEY_LOCAL_MACHINE|Software\\Maker\\App", true},
        {"HKEY_LOCAL_MACHINE|ignored|Software\\Maker\\App", true},  // the text after the last bar
        {"hkey_local_machine|Software\\Maker\\App", false},        // root names are exact
        {"HKEY_LOCAL_MACHINE|", false},                             // an empty path names no key
        {"HKEY_LOCAL_MACHINE|\\", false},
        {"HKEY_LOCAL_MACHINE|\\\\\\", false},  // backslashes alone never name the root
        {"HKEY_LOCAL_MACHINE|\\\\\\\\\\", false},
        {"Software\\Maker\\App", false},                            // no root name
        {"HKEY_CURRENT_USER|Software\\Maker\\App", false},          // another root's key
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        MakeKey(HKEY_LOCAL_MACHINE, "Software\\Maker\\App\\Sub\\Deeper");
        SetValue(HKEY_LOCAL_MACHINE, "Software\\Maker\\App", "Path");
        DeleteKeyEntry(c.entry);
        EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Maker\\App"), !c.deleted);
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Maker")) << "the parent always stays";
    }
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software"));
}

// Which value a value entry deletes.
TEST_F(Deletion, ValueEntriesNameOneValueOfOneKey) {
    const struct {
        const char* entry;
        const char* key;  // where the value Path lies
        bool deleted;
    } cases[] = {
        {"HKEY_CURRENT_USER|Software\\App|Path", "Software\\App", true},
        {"HKEY_CURRENT_USER|\\Software\\App\\|Path", "Software\\App", true},
        {"HKEY_CURRENT_USER|Path", "", true},                  // the root key's own value
        {"HKEY_CURRENT_USER|Software\\App|", "Software\\App", false},
        {"HKEY_CURRENT_USER|Software\\Other|Path", "Software\\App", false},
        {"HKEY_CLASSES_ROOT|Software\\App|Path", "Software\\App", false},
        {"HKEY_Current_User|Software\\App|Path", "Software\\App", false},
        {"Path", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        SetValue(HKEY_CURRENT_USER, c.key, "Path");
        SetValue(HKEY_CURRENT_USER, c.key, "Other");
        DeleteValueEntry(c.entry);
        EXPECT_EQ(ValueExists(HKEY_CURRENT_USER, c.key, "Path"), !c.deleted);
        EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, c.key, "Other"));
    }
}

TEST_F(Deletion, RootNamesAreTheFiveExactNames) {
    EXPECT_EQ(RootKeyByName("HKEY_CLASSES_ROOT"), HKEY_CLASSES_ROOT);
    EXPECT_EQ(RootKeyByName("HKEY_CURRENT_USER"), HKEY_CURRENT_USER);
    EXPECT_EQ(RootKeyByName("HKEY_LOCAL_MACHINE"), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(RootKeyByName("HKEY_USERS"), HKEY_USERS);
    EXPECT_EQ(RootKeyByName("HKEY_CURRENT_CONFIG"), HKEY_CURRENT_CONFIG);
    for (const char* other : {"", "HKLM", "HKEY_LOCAL_MACHINE ", "hkey_users", "HKEY_DYN_DATA"})
        EXPECT_EQ(RootKeyByName(other), nullptr) << other;
}

// Every sub-key at every depth goes, however many there are; keys beside the tree stay.
TEST_F(Deletion, KeyTreesGoWithEverySubKey) {
    for (int i = 0; i < 40; ++i) MakeKey(HKEY_CURRENT_USER, "Software\\Big\\k" + std::to_string(i) + "\\a\\b");
    std::string deep = "Software\\Big\\deep";
    for (int i = 0; i < 30; ++i) deep += "\\level" + std::to_string(i);
    MakeKey(HKEY_CURRENT_USER, deep);
    SetValue(HKEY_CURRENT_USER, deep, "x");
    MakeKey(HKEY_CURRENT_USER, "Software\\Bigger");
    EXPECT_EQ(DeleteKeyTree(HKEY_CURRENT_USER, "Software\\Big"), 1);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Big"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Bigger"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software"));
    EXPECT_EQ(DeleteKeyTree(HKEY_CURRENT_USER, "Software\\Big"), 0) << "a key that cannot be opened";
    EXPECT_EQ(DeleteRegValue(HKEY_CURRENT_USER, "Software\\Missing", "x"), 0);
    EXPECT_EQ(DeleteRegValue(HKEY_CURRENT_USER, "Software\\Bigger", "missing value"), 1);
}

// The keys that registering a file type makes, and nothing of other types.
TEST_F(Deletion, FileTypesLoseTheirKeysAndOnlyTheirs) {
    for (const char* key : {".tst", "tstfile\\DefaultIcon", "tstfile\\shell\\open\\command", ".tsx",
                            "tsxfile\\shell\\open\\command"})
        MakeKey(HKEY_CLASSES_ROOT, key);
    DeleteFileType("tst");
    for (const char* key : {".tst", "tstfile", "tstfile\\shell"}) EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, key)) << key;
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, ".tsx"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "tsxfile\\shell\\open\\command"));
    // A type key that holds more than setup made stays with what it holds.
    MakeKey(HKEY_CLASSES_ROOT, "tsxfile\\shell\\edit");
    DeleteFileType("tsx");
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ".tsx"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "tsxfile\\shell\\open"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "tsxfile\\shell\\edit"));
}

// A tree of folders and files, some read-only or hidden, one held open by another handle.
class FolderTree : public RootTest {
protected:
    void SetUp() override {
        for (const char* d : {"C:\\App", "C:\\App\\a", "C:\\App\\a\\b", "C:\\App\\empty", "C:\\App\\empty\\x",
                              "C:\\App\\busy", "C:\\Keep"})
            ASSERT_TRUE(CreateDirectoryA(d, nullptr)) << d;
        for (const char* f : {"C:\\App\\1.txt", "C:\\App\\a\\2.txt", "C:\\App\\a\\b\\3.txt", "C:\\App\\ro.txt",
                              "C:\\App\\busy\\held.dat", "C:\\Keep\\k.txt"})
            ASSERT_TRUE(put_file(f, f)) << f;
        SetFileAttributesA("C:\\App\\ro.txt", FILE_ATTRIBUTE_READONLY);
        SetFileAttributesA("C:\\App\\a\\b", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
        held = CreateFileA("C:\\App\\busy\\held.dat", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    void TearDown() override {
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    }
    HANDLE held = INVALID_HANDLE_VALUE;
};

TEST_F(FolderTree, DeleteTreeEmptiesTheFolderButForWhatResists) {
    DeleteTree("C:\\App");
    EXPECT_TRUE(exists("C:\\App")) << "the folder itself stays";
    EXPECT_TRUE(exists("C:\\App\\busy\\held.dat")) << "a file open elsewhere stays";
    EXPECT_TRUE(exists("C:\\App\\busy")) << "and so does its folder";
    for (const char* gone : {"C:\\App\\1.txt", "C:\\App\\ro.txt", "C:\\App\\a", "C:\\App\\empty"})
        EXPECT_FALSE(exists(gone)) << gone;
    EXPECT_EQ(get_file("C:\\Keep\\k.txt"), "C:\\Keep\\k.txt");

    CloseHandle(held);
    held = INVALID_HANDLE_VALUE;
    RemoveFolder("C:\\App\\");
    EXPECT_FALSE(exists("C:\\App"));
    EXPECT_TRUE(exists("C:\\Keep\\k.txt"));
}

TEST_F(FolderTree, RemoveFolderLeavesAFolderThatStillHoldsAnOpenFile) {
    SetFileAttributesA("C:\\App", FILE_ATTRIBUTE_READONLY);
    RemoveFolder("C:\\App");
    EXPECT_TRUE(exists("C:\\App\\busy\\held.dat"));
    EXPECT_FALSE(exists("C:\\App\\a"));
}

// Every file below the folder, with its full path, sub-folders searched where they are met; empty
// folders add nothing.
TEST_F(FolderTree, LeftFilesAreEveryFileAtAnyDepth) {
    std::vector<std::string> files;
    ForEachLeftFile("C:\\App", [&](const CString& path) { files.emplace_back(path); });
    const std::vector<std::string> expect = {"C:\\App\\1.txt", "C:\\App\\a\\2.txt", "C:\\App\\a\\b\\3.txt",
                                             "C:\\App\\busy\\held.dat", "C:\\App\\ro.txt"};
    EXPECT_EQ(files, expect);
    files.clear();
    ForEachLeftFile("C:\\App\\empty\\", [&](const CString& path) { files.emplace_back(path); });
    EXPECT_TRUE(files.empty());
    ForEachLeftFile("C:\\NoSuchFolder", [&](const CString& path) { files.emplace_back(path); });
    EXPECT_TRUE(files.empty());
}

// A folder linked into the installation folder from outside is listed and removed as a link; what
// it points at stays.
TEST_F(FolderTree, ALinkedFolderGoesAsALinkAndItsTargetStays) {
    ASSERT_EQ(symlink(root.host("C:\\Keep").c_str(), root.host("C:\\App\\a\\keep-link").c_str()), 0);
    std::vector<std::string> files;
    ForEachLeftFile("C:\\App\\a", [&](const CString& path) { files.emplace_back(path); });
    const std::vector<std::string> expect = {"C:\\App\\a\\2.txt", "C:\\App\\a\\b\\3.txt",
                                             "C:\\App\\a\\keep-link"};
    EXPECT_EQ(files, expect);
    CloseHandle(held);
    held = INVALID_HANDLE_VALUE;
    RemoveFolder("C:\\App");
    EXPECT_FALSE(exists("C:\\App"));
    EXPECT_EQ(get_file("C:\\Keep\\k.txt"), "C:\\Keep\\k.txt");
}

// The folders that are never emptied as a whole: drive roots and the machine's standard folders,
// in any spelling; folders inside them are the installation's own.
TEST_F(Deletion, DriveRootsAndStandardFoldersAreProtected) {
    CreateDirectoryA("C:\\Program Files\\App", nullptr);
    const struct {
        const char* folder;
        bool is;
    } cases[] = {
        {"C:", true},
        {"C:\\", true},
        {"Z:", true},
        {"C:\\WINDOWS", true},
        {"c:\\windows\\", true},
        {"C:\\WINDOWS\\system32", true},
        {"C:\\Program Files", true},
        {"C:\\PROGRAM FILES\\", true},
        {"C:\\WINDOWS\\Temp", true},
        {"C:\\Program Files\\App", false},
        {"C:\\WINDOWS\\system32\\sub", false},
        {"C:\\App", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsProtectedFolder(c.folder), c.is) << c.folder;
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    EXPECT_TRUE(IsProtectedFolder(temp));
    for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_STARTMENU, CSIDL_PROGRAMS}) {
        const CString folder = GetSpecialFolder(csidl);
        EXPECT_TRUE(IsProtectedFolder(folder)) << static_cast<LPCSTR>(folder);
        EXPECT_FALSE(IsProtectedFolder(folder + "App")) << static_cast<LPCSTR>(folder);
    }
    // Folders that hold a standard folder (emptying them would take it along), and folders whose
    // names only begin like one.
    const std::string desktop = static_cast<LPCSTR>(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY));
    const std::string profile = desktop.substr(0, desktop.rfind('\\', desktop.size() - 2));  // the user's folder
    const std::string profiles = profile.substr(0, profile.rfind('\\'));
    const struct {
        std::string folder;
        bool is;
    } holders[] = {
        {profile, true},
        {profile + "\\", true},
        {profiles, true},
        {desktop.substr(0, desktop.size() - 2), false},  // "Deskto"
        {profiles.substr(0, profiles.size() - 1), false},
        {profile + "\\My App", false},
    };
    for (const auto& c : holders) EXPECT_EQ(IsProtectedFolder(c.folder.c_str()), c.is) << c.folder;
}

TEST(CommandLine, OnePairOfEnclosingQuotesGoes) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\App\\setup.log", "C:\\App\\setup.log"},
        {"\"C:\\Program Files\\App\\setup.log\"", "C:\\Program Files\\App\\setup.log"},
        {"\"C:\\App\\setup.log", "C:\\App\\setup.log"},
        {"C:\\App\\setup.log\"", "C:\\App\\setup.log"},
        {"\"\"x\"\"", "\"x\""},
        {"\"", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(static_cast<LPCSTR>(StripEnclosingQuotes(c.in)), c.out) << c.in;
}

}  // namespace
