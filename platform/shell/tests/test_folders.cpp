// Special folders and item lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scoped_root.h"
#include "shlobj.h"
#include "vfs.h"
#include "winbase.h"

namespace {

using Folders = RootTest;

std::string path_of(int csidl, bool* ok = nullptr) {
    LPITEMIDLIST pidl = nullptr;
    EXPECT_EQ(S_OK, SHGetSpecialFolderLocation(nullptr, csidl, &pidl));
    char buf[MAX_PATH];
    std::memset(buf, '#', sizeof buf);
    BOOL r = SHGetPathFromIDListA(pidl, buf);
    if (ok) *ok = r;
    ILFree(pidl);
    return buf;
}

TEST_F(Folders, UserFoldersAreExistingPathsWithoutTrailingBackslash) {
    const struct {
        int csidl;
        std::string expected;
    } cases[] = {
        {CSIDL_DESKTOPDIRECTORY, vfs::desktop_dir()},
        {CSIDL_DESKTOP, vfs::desktop_dir()},  // the desktop's file-system folder
        {CSIDL_STARTMENU, vfs::start_menu_dir()},
        {CSIDL_PROGRAMS, vfs::programs_dir()},
    };
    for (const auto& c : cases) {
        bool ok = false;
        std::string p = path_of(c.csidl, &ok);
        ASSERT_TRUE(ok) << c.csidl;
        EXPECT_EQ(c.expected, p);
        ASSERT_GE(p.size(), 3u);
        EXPECT_EQ(':', p[1]);
        EXPECT_NE('\\', p.back());
        DWORD attr = GetFileAttributesA(p.c_str());
        ASSERT_NE(INVALID_FILE_ATTRIBUTES, attr) << p;
        EXPECT_TRUE(attr & FILE_ATTRIBUTE_DIRECTORY) << p;
    }
    // The uninstaller finds group links by the Programs path inside a link path: no desktop or
    // Start Menu link path may hold it.
    std::string programs = path_of(CSIDL_PROGRAMS) + "\\";
    EXPECT_EQ(std::string::npos, (path_of(CSIDL_DESKTOPDIRECTORY) + "\\x.lnk").find(programs));
    EXPECT_EQ(std::string::npos, (path_of(CSIDL_STARTMENU) + "\\x.lnk").find(programs));
    // Flag bits above the folder number are ignored.
    EXPECT_EQ(vfs::programs_dir(), path_of(CSIDL_PROGRAMS | 0x8000));
}

TEST_F(Folders, ItemsWithoutAFileSystemPathFail) {
    bool ok = true;
    std::string p = path_of(CSIDL_DRIVES, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ("", p);

    LPITEMIDLIST pidl = (LPITEMIDLIST)1;
    EXPECT_EQ(E_INVALIDARG, SHGetSpecialFolderLocation(nullptr, 0x7F, &pidl));
    EXPECT_EQ(nullptr, pidl);
    char buf[MAX_PATH] = "old";
    EXPECT_FALSE(SHGetPathFromIDListA(nullptr, buf));
    EXPECT_STREQ("", buf);
}

TEST_F(Folders, ItemListsOfPaths) {
    // A drive root keeps its backslash; another folder loses a trailing one.
    const struct {
        std::string in, out;
    } cases[] = {
        {"C:\\", "C:\\"},
        {"c:\\windows\\", "C:\\windows"},  // the drive letter as the layer gives it
        {vfs::windows_dir(), vfs::windows_dir()},
    };
    for (const auto& c : cases) {
        LPITEMIDLIST pidl = ILCreateFromPathA(c.in.c_str());
        ASSERT_NE(nullptr, pidl) << c.in;
        char buf[MAX_PATH];
        ASSERT_TRUE(SHGetPathFromIDListA(pidl, buf));
        EXPECT_EQ(c.out, buf);
        // A copy is the same list; both are freed through the task allocator.
        LPITEMIDLIST copy = ILClone(pidl);
        ASSERT_EQ(ILGetSize(pidl), ILGetSize(copy));
        EXPECT_EQ(0, std::memcmp(pidl, copy, ILGetSize(pidl)));
        IMalloc* m = nullptr;
        ASSERT_EQ(S_OK, SHGetMalloc(&m));
        m->Free(copy);
        m->Release();
        ILFree(pidl);
    }
    EXPECT_EQ(nullptr, ILCreateFromPathA("C:\\no such folder"));

    // A path that does not fit the caller's MAX_PATH buffer fails instead of overrunning it. Such a
    // list cannot come from a real folder here, so it is built as the header describes the layout.
    std::string deep = "C:";
    while (deep.size() < MAX_PATH + 10) deep += "\\folder";
    std::string list(2, '\0');
    list += 'F';
    list += deep;
    list += '\0';
    list[0] = (char)(list.size() & 0xFF);
    list[1] = (char)(list.size() >> 8);
    list.append(2, '\0');
    char buf[MAX_PATH + 64];
    std::memset(buf, '#', sizeof buf);
    EXPECT_FALSE(SHGetPathFromIDListA((LPCITEMIDLIST)list.data(), buf));
    EXPECT_EQ('\0', buf[0]);
    EXPECT_EQ('#', buf[MAX_PATH]);
    // The same layout with a short path is accepted.
    std::string short_list = std::string("\x0c\0FC:\\abcde\0\0\0", 14);
    ASSERT_TRUE(SHGetPathFromIDListA((LPCITEMIDLIST)short_list.data(), buf));
    EXPECT_STREQ("C:\\abcde", buf);
}

}  // namespace
