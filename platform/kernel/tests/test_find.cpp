// Folder walks: what "*.*" and other patterns match, "." and "..", the order, and walks that delete
// what they find.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cp936.h"
#include "scoped_root.h"
#include "win_files.h"
#include "winbase.h"

namespace {

// Every test in this fixture starts with C:\w holding three files, a folder Sub with inner.dat,
// and a file with a code page 936 name. b.TXT is written before a.txt, so an a-then-b order in a
// walk cannot come from the order of creation.
class Find : public RootTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryA("C:\\w", nullptr));
        ASSERT_TRUE(CreateDirectoryA("C:\\w\\Sub", nullptr));
        // Each of these files gets five bytes, which EntriesCarryAttributesAndSizes reads back as
        // nFileSizeLow.
        for (const char* f : {"C:\\w\\b.TXT", "C:\\w\\a.txt", "C:\\w\\noext", "C:\\w\\Sub\\inner.dat"})
            ASSERT_TRUE(put_file(f, "12345"));
        ASSERT_TRUE(put_file(std::string("C:\\w\\") + A936("文件.txt"), "x"));
    }
};

// Collects cFileName of each entry in the order the walk returns them. A pattern that
// FindFirstFileA rejects gives an empty vector, so callers cannot tell "no match" from "bad
// folder".
std::vector<std::string> walk(const char* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA(pattern, &d);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(d.cFileName);
    while (FindNextFileA(h, &d));
    // The loop ends on any FindNextFileA failure, so this check tells a normal end of the walk
    // from an error part way.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
}

TEST_F(Find, PatternsMatchAsOnWindows) {
    std::string cn = A936("文件.txt");
    // Expected order: "." and ".." first, then names compared without letter case, so Sub follows
    // noext and the name with bytes above 0x7F comes last.
    EXPECT_EQ(walk("C:\\w\\*.*"), (std::vector<std::string>{".", "..", "a.txt", "b.TXT", "noext", "Sub", cn}));
    // A lower-case drive and folder spelling and a bare "*" list exactly what "*.*" lists.
    EXPECT_EQ(walk("c:\\W\\*"), walk("C:\\w\\*.*"));
    // The extension matches in any case, so b.TXT is found by "*.txt".
    EXPECT_EQ(walk("C:\\w\\*.txt"), (std::vector<std::string>{"a.txt", "b.TXT", cn}));
    EXPECT_EQ(walk("C:\\w\\?.TXT"), (std::vector<std::string>{"a.txt", "b.TXT"}));
    // "noext.*" matches a name that has no dot at all.
    EXPECT_EQ(walk("C:\\w\\noext.*"), (std::vector<std::string>{"noext"}));
    EXPECT_EQ(walk("C:\\w\\A.TXT"), (std::vector<std::string>{"a.txt"}));  // a plain name finds one entry
    EXPECT_EQ(walk(std::string("C:\\w\\??.txt").c_str()), (std::vector<std::string>{cn}));  // two characters
    // A drive root has no "." and "..".
    for (const auto& n : walk("C:\\*.*")) {
        EXPECT_NE(n, ".");
        EXPECT_NE(n, "..");
    }
    WIN32_FIND_DATAA d;
    // No match in an existing folder gives ERROR_FILE_NOT_FOUND, while a missing folder gives
    // ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(FindFirstFileA("C:\\w\\*.none", &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA("C:\\nowhere\\*.*", &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

TEST_F(Find, EntriesCarryAttributesAndSizes) {
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA("C:\\w\\*.*", &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    int seen = 0;
    do {
        std::string n = d.cFileName;
        if (n == "." || n == ".." || n == "Sub") {
            EXPECT_NE(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u) << n;
            ++seen;
        } else if (n == "a.txt") {
            EXPECT_EQ(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
            EXPECT_EQ(d.nFileSizeLow, 5u);
            ++seen;
        }
    } while (FindNextFileA(h, &d));
    FindClose(h);
    EXPECT_EQ(seen, 4);
}

// The uninstaller's way: delete what the walk finds, recursing into folders while the outer walk
// stays open.
void delete_tree(const std::string& folder, std::set<std::string>& seen) {
    // seen records each full path and flags any path the walk returns twice, including after
    // entries before it were deleted.
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA((folder + "\\*.*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        std::string n = d.cFileName;
        if (n == "." || n == "..") continue;
        std::string path = folder + "\\" + n;
        EXPECT_TRUE(seen.insert(path).second) << "seen twice: " << path;
        // Attributes are reset before deleting because the test below marks a.txt read-only.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            delete_tree(path, seen);
            // Removal only works once the nested call has emptied the folder, while this handle is
            // still open on its parent.
            EXPECT_TRUE(RemoveDirectoryA(path.c_str())) << path;
        } else {
            EXPECT_TRUE(DeleteFileA(path.c_str())) << path;
        }
    } while (FindNextFileA(h, &d));
    FindClose(h);
}

TEST_F(Find, DeletingDuringTheWalkIsSafe) {
    // Six paths are expected: the five entries of C:\w plus Sub\inner.dat; "." and ".." are
    // skipped and not counted.
    ASSERT_TRUE(SetFileAttributesA("C:\\w\\a.txt", FILE_ATTRIBUTE_READONLY));
    std::set<std::string> seen;
    delete_tree("C:\\w", seen);
    EXPECT_EQ(seen.size(), 6u);
    // C:\w must be empty by now, or RemoveDirectoryA fails.
    EXPECT_TRUE(RemoveDirectoryA("C:\\w"));
}

TEST_F(Find, AnEntryGoneBeforeTheWalkReachesItIsPassedOver) {
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA("C:\\w\\*.txt", &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(d.cFileName, "a.txt");
    // b.TXT is deleted by another spelling after the walk started but before it reached it; the
    // next entry must be the 936 name, then the end.
    ASSERT_TRUE(DeleteFileA("C:\\w\\b.txt"));
    ASSERT_TRUE(FindNextFileA(h, &d));
    EXPECT_STREQ(d.cFileName, A936("文件.txt"));
    EXPECT_FALSE(FindNextFileA(h, &d));
    FindClose(h);
    // A closed handle is dead: a second FindClose fails and FindNextFileA reports
    // ERROR_INVALID_HANDLE.
    EXPECT_FALSE(FindClose(h));
    EXPECT_FALSE(FindNextFileA(h, &d));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

}  // namespace
