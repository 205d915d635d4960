// Registry functions: key trees, names, values, deletion and enumeration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "cp936.h"
#include "scoped_root.h"
#include "store.h"
#include "winreg.h"

namespace {

// Fixture helpers shared by the tests; each one wraps a single ANSI registry call so that a test
// reads as a plain run of expectations.
class Registry : public RootTest {
protected:
    // Creates or opens path under root with an empty class, non-volatile and full access, and
    // reports through disp whether the key was new. The check is EXPECT, not ASSERT, because
    // gtest's fatal assertions only compile in functions returning void; on failure the handle
    // returned is whatever the call left in k, nullptr if it wrote nothing.
    HKEY create(HKEY root, const char* path, DWORD* disp = nullptr) {
        HKEY k = nullptr;
        EXPECT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExA(root, path, 0, (LPSTR) "", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &k, disp));
        return k;
    }
    // The size passed counts the terminating zero, so "abc" is stored as 4 bytes; get_sz strips
    // that zero again.
    static LONG set_sz(HKEY k, const char* name, const std::string& text) {
        return RegSetValueExA(k, name, 0, REG_SZ, (const BYTE*)text.c_str(), (DWORD)text.size() + 1);
    }
    // Reads a REG_SZ into a 512-byte buffer and drops the stored zero byte: a stored size of 7
    // gives 6 characters, a size of 0 gives "". On failure the code comes back in angle brackets,
    // so ERROR_FILE_NOT_FOUND reads as "<2>" and can be compared as a string; rc, when given, gets
    // the raw code.
    static std::string get_sz(HKEY k, const char* name, LONG* rc = nullptr) {
        char buf[512] = {};
        DWORD type = 0, size = sizeof buf;
        LONG r = RegQueryValueExA(k, name, nullptr, &type, (LPBYTE)buf, &size);
        if (rc) *rc = r;
        if (r != ERROR_SUCCESS) return "<" + std::to_string(r) + ">";
        EXPECT_EQ((DWORD)REG_SZ, type);
        return std::string(buf, size ? size - 1 : 0);
    }
    // Opens read-only just to learn whether the path resolves, then closes the handle straight
    // away.
    static bool exists(HKEY root, const char* path) {
        HKEY k;
        if (RegOpenKeyExA(root, path, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
        RegCloseKey(k);
        return true;
    }
    // Lists sub-key names in enumeration order up to the first index the API refuses; a path that
    // cannot be opened gives an empty list.
    static std::vector<std::string> subkeys(HKEY root, const char* path) {
        HKEY k;
        std::vector<std::string> names;
        if (RegOpenKeyA(root, path, &k) != ERROR_SUCCESS) return names;
        char name[256];
        for (DWORD i = 0; RegEnumKeyA(k, i, name, 255) == ERROR_SUCCESS; ++i) names.push_back(name);
        // An empty or null path hands back root itself, as the empty sub-key test shows, so only a
        // separately opened key is closed.
        if (k != root) RegCloseKey(k);
        return names;
    }
};

// Four levels made in one call must report REG_CREATED_NEW_KEY and leave every parent openable on
// its own.
TEST_F(Registry, CreateMakesEveryLevelAndReopensExistingKeyUntouched) {
    DWORD disp = 0;
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Maker\\Product\\1.0", &disp);
    EXPECT_EQ((DWORD)REG_CREATED_NEW_KEY, disp);
    ASSERT_EQ(ERROR_SUCCESS, set_sz(k, "Install_Path", "C:\\Program Files\\Product\\"));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(k));
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, "Software"));
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, "Software\\Maker"));
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, "Software\\Maker\\Product"));

    // Again, in other letter case: the same key, its value kept, its spelling kept.
    k = create(HKEY_CURRENT_USER, "SOFTWARE\\maker\\PRODUCT\\1.0", &disp);
    EXPECT_EQ((DWORD)REG_OPENED_EXISTING_KEY, disp);
    EXPECT_EQ("C:\\Program Files\\Product\\", get_sz(k, "install_path"));
    RegCloseKey(k);
    // A list of only "Maker" shows the upper-case create added no second sibling and did not
    // respell the stored name.
    EXPECT_EQ(std::vector<std::string>{"Maker"}, subkeys(HKEY_CURRENT_USER, "Software"));

    // A trailing backslash names the same key.
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, "Software\\Maker\\"));
}

TEST_F(Registry, RootsAreSeparate) {
    // Each root gets a "Shared" key whose default value is its own index; if two roots shared
    // storage, the later write would win and the earlier root would read back the later index.
    const HKEY roots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG};
    for (size_t i = 0; i < 5; ++i) {
        HKEY k = create(roots[i], "Shared");
        set_sz(k, "", std::to_string(i));
        RegCloseKey(k);
    }
    for (size_t i = 0; i < 5; ++i) {
        HKEY k;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(roots[i], "Shared", 0, KEY_READ, &k));
        EXPECT_EQ(std::to_string(i), get_sz(k, nullptr));
        RegCloseKey(k);
    }
    // HKEY_CLASSES_ROOT is its own root, not a view into HKEY_LOCAL_MACHINE.
    EXPECT_FALSE(exists(HKEY_LOCAL_MACHINE, "Software\\Classes\\Shared"));
}

TEST_F(Registry, OpenMissingKeyFailsAndEmptySubKeyGivesTheRoot) {
    // k starts non-null so the next check proves a failed open writes nullptr rather than leaving
    // k alone.
    HKEY k = (HKEY)1;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nobody", 0, KEY_READ, &k));
    EXPECT_EQ(nullptr, k);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Nobody", &k));
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, "Software\\Nobody"));  // opening creates nothing

    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CURRENT_USER, "", &k));
    // Empty and null sub-keys both return the root handle itself, not a new handle.
    EXPECT_EQ(HKEY_CURRENT_USER, k);
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CURRENT_USER, nullptr, &k));
    EXPECT_EQ(HKEY_CURRENT_USER, k);
    // k is HKEY_CURRENT_USER here, and it stays usable after the close, as the value calls below
    // rely on.
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(k));  // closing a root is harmless

    // A value of the root itself through the handle of the empty path.
    ASSERT_EQ(ERROR_SUCCESS, set_sz(k, "AtRoot", "x"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueA(k, "AtRoot"));
    // A second delete of the same value reports ERROR_FILE_NOT_FOUND rather than success.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueA(k, "AtRoot"));

    // 0x12345 was never returned by an open, so both the open and the close must reject it as a
    // handle.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegOpenKeyA((HKEY)0x12345, "x", &k));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey((HKEY)0x12345));
}

// Value names fold case: "COMPANY" replaces the data of "Company" in place, and a null name and ""
// both reach the default value.
TEST_F(Registry, ValuesAreCaseInsensitiveAndReplaced) {
    HKEY k = create(HKEY_CURRENT_USER, "Software\\V");
    ASSERT_EQ(ERROR_SUCCESS, set_sz(k, "Company", "First"));
    ASSERT_EQ(ERROR_SUCCESS, set_sz(k, "COMPANY", "Second"));
    ASSERT_EQ(ERROR_SUCCESS, set_sz(k, nullptr, "default"));
    EXPECT_EQ("Second", get_sz(k, "company"));
    EXPECT_EQ("default", get_sz(k, ""));

    // One value, spelt as first made.
    char name[64];
    DWORD cch = sizeof name;
    // cch goes in as the buffer size in characters and comes back as the name's length without the
    // zero, 7 for "Company". Values enumerate in the order they were first made, so the named
    // value is at 0 and the default at 1.
    ASSERT_EQ(ERROR_SUCCESS, RegEnumValueA(k, 0, name, &cch, nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ("Company", name);
    EXPECT_EQ(7u, cch);
    cch = sizeof name;
    ASSERT_EQ(ERROR_SUCCESS, RegEnumValueA(k, 1, name, &cch, nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ("", name);
    cch = sizeof name;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValueA(k, 2, name, &cch, nullptr, nullptr, nullptr, nullptr));

    LONG rc;
    get_sz(k, "Missing", &rc);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, rc);
    RegCloseKey(k);
}

// model lists the expected values in enumeration order, which is creation order with replacements
// keeping their place; gone lists names deleted and not made again.
TEST_F(Registry, AKeyOfManyValuesKeepsEveryNameThroughChangesAndDeletions) {
    // The key's values against a list of what they should be, in order, after each step; names are
    // looked up in other letter case.
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Many");
    std::vector<std::pair<std::string, std::string>> model;
    std::vector<std::string> gone;
    auto upper = [](std::string n) {
        for (char& c : n) c = (char)std::toupper((unsigned char)c);
        return n;
    };
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        // The loop runs one index past the model so its last pass checks that enumeration ends
        // with ERROR_NO_MORE_ITEMS exactly there, catching entries left behind by deletions.
        for (size_t i = 0; i <= model.size(); ++i) {
            char name[64];
            DWORD cch = sizeof name;
            LONG rc = RegEnumValueA(k, (DWORD)i, name, &cch, nullptr, nullptr, nullptr, nullptr);
            if (i == model.size()) {
                EXPECT_EQ(ERROR_NO_MORE_ITEMS, rc);
                break;
            }
            ASSERT_EQ(ERROR_SUCCESS, rc) << i;
            EXPECT_EQ(model[i].first, name) << i;
            // Each value is read back through its upper-cased name, so lookup must fold case while
            // enumeration still returns the stored spelling.
            EXPECT_EQ(model[i].second, get_sz(k, upper(model[i].first).c_str())) << model[i].first;
        }
        for (const std::string& n : gone) {
            LONG rc;
            get_sz(k, n.c_str(), &rc);
            EXPECT_EQ(ERROR_FILE_NOT_FOUND, rc) << n;
        }
    };
    // Deletes through the upper-cased name, then moves n from model to gone.
    auto erase = [&](std::string n) {
        EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueA(k, upper(n).c_str())) << n;
        for (size_t i = 0; i < model.size(); ++i)
            if (model[i].first == n) model.erase(model.begin() + (ptrdiff_t)i);
        gone.push_back(n);
    };

    for (int i = 0; i < 40; ++i) {
        std::string n = "v" + std::to_string(i);
        ASSERT_EQ(ERROR_SUCCESS, set_sz(k, n.c_str(), "d" + std::to_string(i)));
        model.emplace_back(n, "d" + std::to_string(i));
    }
    check("made");
    // "V5" replaces v5's data without moving it: v5 was inserted sixth, so model[5] is still v5
    // and only its data changes.
    ASSERT_EQ(ERROR_SUCCESS, set_sz(k, "V5", "again"));
    model[5].second = "again";
    // After these four deletions and the addition of "new", the model holds 36 + 1 = 37 values,
    // with "new" last.
    for (const char* n : {"v0", "v20", "v39", "v10"}) erase(n);
    ASSERT_EQ(ERROR_SUCCESS, set_sz(k, "new", "n"));
    model.emplace_back("new", "n");
    check("after changes and deletions");
    regstore::drop_cache();
    check("read again from the file");
    while (model.size() > 10) erase(model[model.size() / 2].first);
    // "V0" was deleted as "v0", so it returns as a new value at the end, spelt "V0", and must no
    // longer be expected missing.
    ASSERT_EQ(ERROR_SUCCESS, set_sz(k, "V0", "back"));
    model.emplace_back("V0", "back");
    gone.erase(std::find(gone.begin(), gone.end(), "v0"));
    check("down to a few");
    RegCloseKey(k);
}

TEST_F(Registry, QueryReportsSizesAndShortBuffers) {
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Q");
    ASSERT_EQ(ERROR_SUCCESS, set_sz(k, "Path", "abcdef"));
    DWORD type = 0, size = 0;
    // A null data pointer asks only for the size: 7 for "abcdef", its six characters and zero
    // byte.
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "Path", nullptr, &type, nullptr, &size));
    EXPECT_EQ(7u, size);  // the text and its zero byte
    EXPECT_EQ((DWORD)REG_SZ, type);
    char small[4] = {'#', '#', '#', '#'};
    size = sizeof small;
    // A 4-byte buffer is short of 7, so the call answers ERROR_MORE_DATA and puts the needed size
    // in size.
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExA(k, "Path", nullptr, &type, (LPBYTE)small, &size));
    EXPECT_EQ(7u, size);
    EXPECT_EQ('#', small[0]);  // nothing written on a short buffer

    // Other types are stored byte for byte.
    DWORD n = 0x12345678;
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "N", 0, REG_DWORD, (const BYTE*)&n, 4));
    const BYTE blob[] = {0, 1, 2, 0xFF, 0};
    // The blob has zero bytes inside and at its end; the read below must give back all 5 bytes,
    // with no terminator added or trimmed.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "B", 0, REG_BINARY, blob, sizeof blob));
    // A null pointer with length 0 stores an empty value, which reads back with size 0.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "E", 0, REG_BINARY, nullptr, 0));
    DWORD got = 0;
    size = 4;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "N", nullptr, &type, (LPBYTE)&got, &size));
    EXPECT_EQ((DWORD)REG_DWORD, type);
    EXPECT_EQ(n, got);
    BYTE back[8] = {};
    size = sizeof back;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "B", nullptr, &type, back, &size));
    EXPECT_EQ(sizeof blob, size);
    EXPECT_EQ(0, std::memcmp(blob, back, sizeof blob));
    size = sizeof back;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "E", nullptr, &type, back, &size));
    EXPECT_EQ(0u, size);
    RegCloseKey(k);
}

// A key with sub-keys is refused with ERROR_ACCESS_DENIED and its tree left whole; a missing leaf
// and a missing parent both give ERROR_FILE_NOT_FOUND.
TEST_F(Registry, DeleteKeyRefusesKeysWithSubKeysAndMissingKeys) {
    RegCloseKey(create(HKEY_CLASSES_ROOT, "abcfile\\shell\\open\\command"));
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyA(HKEY_CLASSES_ROOT, "abcfile\\shell"));
    EXPECT_TRUE(exists(HKEY_CLASSES_ROOT, "abcfile\\shell\\open\\command"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyA(HKEY_CLASSES_ROOT, "abcfile\\nothing"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyA(HKEY_CLASSES_ROOT, "nothing\\at\\all"));
    // Deepest first works, in any letter case.
    for (const char* p : {"ABCFILE\\Shell\\Open\\Command", "abcfile\\shell\\open", "abcfile\\shell", "abcfile"})
        EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CLASSES_ROOT, p)) << p;
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, "abcfile"));
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyA(HKEY_CLASSES_ROOT, ""));  // a root cannot go
}

// Once the key is deleted, its open handle fails both writes and reads with ERROR_KEY_DELETED.
TEST_F(Registry, DeletingAKeyWhileItsHandleIsOpen) {
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Gone");
    ASSERT_EQ(ERROR_SUCCESS, set_sz(k, "v", "1"));
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Gone"));
    EXPECT_EQ(ERROR_KEY_DELETED, set_sz(k, "v", "2"));
    LONG rc;
    get_sz(k, "v", &rc);
    EXPECT_EQ(ERROR_KEY_DELETED, rc);
    // A new key of the same name is another key: the old handle does not reach it.
    HKEY again = create(HKEY_CURRENT_USER, "Software\\Gone");
    EXPECT_EQ(ERROR_KEY_DELETED, set_sz(k, "v", "3"));
    // "<2>" is get_sz's form of ERROR_FILE_NOT_FOUND: the new key has neither the "1" written
    // before the deletion nor anything written through the stale handle.
    EXPECT_EQ("<2>", get_sz(again, "v"));
    // Closing the stale handle still succeeds.
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(k));
    RegCloseKey(again);
}

// Sub-keys, unlike values, enumerate sorted rather than in creation order. In plain byte order,
// lower-case names would fall after '_' (0x5F), since lower-case letters start at 0x61; comparing
// as upper case puts charlie and delta before _under.
TEST_F(Registry, EnumerationIsSortedAndClosesUpAfterDeletion) {
    for (const char* n : {"delta", "_under", "Alpha", "charlie", "Bravo"})
        RegCloseKey(create(HKEY_CURRENT_USER, (std::string("T\\") + n).c_str()));
    // Names compare as upper case: '_' sorts after every letter.
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Bravo", "charlie", "delta", "_under"}), subkeys(HKEY_CURRENT_USER, "T"));

    // Deleting what index 0 gives, again and again, visits every sub-key.
    HKEY t;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CURRENT_USER, "T", &t));
    std::vector<std::string> seen;
    char name[256];
    // Each deletion shifts the remaining names down one index, so index 0 always gives the next;
    // five passes empty T.
    while (RegEnumKeyA(t, 0, name, 255) == ERROR_SUCCESS) {
        seen.push_back(name);
        ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyA(t, name));
    }
    EXPECT_EQ(5u, seen.size());
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyA(t, 0, name, 255));
    RegCloseKey(t);

    // A buffer too small for the name.
    RegCloseKey(create(HKEY_CURRENT_USER, "T\\LongerName"));
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CURRENT_USER, "T", &t));
    // "LongerName" has 10 characters: a count of 5 or 10 leaves no room for the zero, while 11
    // fits and cch comes back as 10, the length without it.
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumKeyA(t, 0, name, 5));
    DWORD cch = 10;
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumKeyExA(t, 0, name, &cch, nullptr, nullptr, nullptr, nullptr));
    cch = 11;
    ASSERT_EQ(ERROR_SUCCESS, RegEnumKeyExA(t, 0, name, &cch, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(10u, cch);
    // values starts at 5 so that the check below proves the call writes 0 for a key with no
    // values.
    DWORD subs = 0, values = 5;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyA(t, nullptr, nullptr, nullptr, &subs, nullptr, nullptr, &values, nullptr,
                                              nullptr, nullptr, nullptr));
    EXPECT_EQ(1u, subs);
    EXPECT_EQ(0u, values);
    RegCloseKey(t);
}

// The uninstaller's tree deletion: re-enumerate from 0, pass over what cannot go.
int delete_tree(HKEY root, const std::string& path) {
    HKEY k;
    if (RegOpenKeyA(root, path.c_str(), &k) != ERROR_SUCCESS) return 0;
    char name[256];
    DWORD i = 0;
    while (RegEnumKeyA(k, i, name, 255) == ERROR_SUCCESS) {
        // Joins with a backslash, skipping it when path already ends in one.
        std::string sub = path + (path.empty() || path.back() != '\\' ? "\\" : "") + name;
        delete_tree(root, sub);
        HKEY probe;
        // When the sub-tree went, the next name has moved down to index i, so i stays; a sub-key
        // that survived is stepped over so the loop cannot spin on it.
        if (RegOpenKeyA(root, sub.c_str(), &probe) == ERROR_SUCCESS) {
            RegCloseKey(probe);
            ++i;  // still there: pass over it
        }
    }
    // This only succeeds once path has no sub-keys left, and its result is not checked; k is
    // closed after the deletion, which the stale-handle test shows is allowed.
    RegDeleteKeyA(root, path.c_str());
    RegCloseKey(k);
    return 1;
}

// Four leaves over three branches, each holding a value, plus a sibling that must survive; the
// second call finds nothing to open and returns 0.
TEST_F(Registry, TreeDeletionThroughEnumeration) {
    for (const char* p : {"Software\\App\\a\\x\\y", "Software\\App\\a\\z", "Software\\App\\b", "Software\\App\\c\\d"}) {
        HKEY k = create(HKEY_CURRENT_USER, p);
        set_sz(k, "v", p);
        RegCloseKey(k);
    }
    RegCloseKey(create(HKEY_CURRENT_USER, "Software\\Other"));
    EXPECT_EQ(1, delete_tree(HKEY_CURRENT_USER, "Software\\App"));
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, "Software\\App"));
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, "Software\\Other"));
    EXPECT_EQ(0, delete_tree(HKEY_CURRENT_USER, "Software\\App"));
}

// Rights belong to the handle: a KEY_READ handle cannot write, and a KEY_SET_VALUE handle can
// write but cannot read the value back.
TEST_F(Registry, AccessRightsOfTheHandleAreKept) {
    RegCloseKey(create(HKEY_CURRENT_USER, "Software\\RO"));
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\RO", 0, KEY_READ, &k));
    EXPECT_EQ(ERROR_ACCESS_DENIED, set_sz(k, "v", "1"));
    RegCloseKey(k);
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\RO", 0, KEY_SET_VALUE, &k));
    EXPECT_EQ(ERROR_SUCCESS, set_sz(k, "v", "1"));
    LONG rc;
    get_sz(k, "v", &rc);
    EXPECT_EQ(ERROR_ACCESS_DENIED, rc);
    RegCloseKey(k);
}

TEST_F(Registry, DoubleByteNamesAndTexts) {
    // A trail byte of 0x5C is no separator, and a trail byte that is a letter is not folded.
    const std::string name = A936("软件\\表");  // 表 = B1 ED; 软 = C8 ED, 件 = BC FE
    const std::string tricky = "\x95\\A";  // 0x95 0x5C is one character, then a letter
    RegCloseKey(create(HKEY_CURRENT_USER, ("Software\\" + tricky).c_str()));
    // The list holds tricky as a single name, so create did not split it at its 0x5C byte.
    EXPECT_EQ(std::vector<std::string>{tricky}, subkeys(HKEY_CURRENT_USER, "Software"));
    // The final letter is a single-byte character and so folds: lower-case 'a' still finds the
    // key.
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, "Software\\\x95\\a"));
    // 0x81 0x41 and 0x81 0x61 are two different characters.
    RegCloseKey(create(HKEY_CURRENT_USER, "Pairs\\\x81\x41"));
    RegCloseKey(create(HKEY_CURRENT_USER, "Pairs\\\x81\x61"));
    // Two sub-keys result, so names that differ only in a trail byte are not folded together.
    EXPECT_EQ(2u, subkeys(HKEY_CURRENT_USER, "Pairs").size());

    HKEY k;
    // The backslash in name separates two levels, so create makes both, and the first lists only
    // the second.
    k = create(HKEY_CURRENT_USER, name.c_str());
    ASSERT_EQ(ERROR_SUCCESS, set_sz(k, A936("公司"), A936("示例公司")));
    EXPECT_EQ(A936("示例公司"), get_sz(k, A936("公司")));
    RegCloseKey(k);
    EXPECT_EQ(std::vector<std::string>{A936("表")}, subkeys(HKEY_CURRENT_USER, A936("软件")));
}

}  // namespace
