// Windows paths on the host: drives, letter case, code page 936 names, "..", separators, refused
// names, the current folder and the standard folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cp936.h"
#include "scoped_root.h"
#include "vfs.h"
#include "win_files.h"
#include "winbase.h"

namespace fs = std::filesystem;

namespace {

class Paths : public RootTest {};

// Returns the host path for a Windows path, or an empty string after a test failure that names the
// path.
std::string host_of(const std::string& win) {
    std::string h;
    EXPECT_TRUE(vfs::to_host(win.c_str(), h)) << win;
    return h;
}

TEST_F(Paths, LookupIgnoresLetterCaseAndKeepsTheStoredSpelling) {
    ASSERT_TRUE(CreateDirectoryA("C:\\MyApp", nullptr));
    ASSERT_TRUE(put_file("C:\\MyApp\\ReadMe.TXT", "hello"));
    // Each existing component is matched without letter case, and the stored spelling is returned.
    EXPECT_EQ(host_of("c:\\myapp\\README.txt"), root.path() + "/c/MyApp/ReadMe.TXT");
    EXPECT_EQ(get_file("C:\\MYAPP\\readme.txt"), "hello");
    // A missing component keeps the spelling it was given, after the existing ones are matched.
    EXPECT_EQ(host_of("C:\\myapp\\New\\File.Txt"), root.path() + "/c/MyApp/New/File.Txt");
    // Writing by another spelling reaches the same file, and creates no second one.
    ASSERT_TRUE(put_file("c:\\MYAPP\\readme.TXT", "again"));
    // Exactly one entry in the folder means the write reused ReadMe.TXT.
    EXPECT_EQ(std::distance(fs::directory_iterator(root.path() + "/c/MyApp"), fs::directory_iterator()), 1);
    EXPECT_EQ(get_file("C:\\MyApp\\ReadMe.TXT"), "again");
}

TEST_F(Paths, Cp936NamesBecomeUtf8HostNamesAndBack) {
    std::string dir = std::string("C:\\") + A936("中文目录");
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    std::string file = dir + "\\" + A936("说明.txt");
    ASSERT_TRUE(put_file(file, "x"));
    // On the host the folder and file carry UTF-8 names, and to_win turns them back into the same
    // code page 936 bytes.
    EXPECT_TRUE(fs::exists(root.path() + "/c/中文目录/说明.txt"));
    std::string win;
    ASSERT_TRUE(vfs::to_win(root.path() + "/c/中文目录/说明.txt", win));
    EXPECT_EQ(win, file);
}

TEST_F(Paths, TrailBytesThatLookLikeSeparatorsOrRefusedCharactersStayInTheName) {
    // 0x81 0x5C is one character whose second byte is '\'; 0x81 0x7C one whose second byte is '|'.
    const std::string a = "C:\\x\x81\x5c" "y";
    const std::string b = "C:\\p\x81\x7c" "q";
    ASSERT_TRUE(put_file(a, "1"));
    ASSERT_TRUE(put_file(b, "2"));
    // The whole name is converted as one string, so the trail byte is not taken as a separator.
    EXPECT_EQ(host_of(a), root.path() + "/c/" + cp936_to_utf8("x\x81\x5cy"));
    EXPECT_TRUE(fs::exists(root.path() + "/c/x乗y"));
    EXPECT_TRUE(fs::exists(root.path() + "/c/p亅q"));
    EXPECT_EQ(get_file(b), "2");
}

TEST_F(Paths, RefusedNamesFail) {
    // Each of < > " | ? *, a ':' past the drive, a control byte and a lead byte with nothing after
    // it makes mapping fail with ERROR_INVALID_NAME; CreateFileA refuses them too.
    for (const char* bad : {"C:\\a<b", "C:\\a>b", "C:\\a\"b", "C:\\a|b", "C:\\a?b", "C:\\a*b", "C:\\dir\\a:b",
                            "C:\\ctl\x01", "C:\\lone\x81"}) {
        std::string h;
        // Cleared first, so the check proves to_host set the error itself.
        SetLastError(0);
        EXPECT_FALSE(vfs::to_host(bad, h)) << bad;
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_NAME) << bad;
        EXPECT_EQ(CreateFileA(bad, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE) << bad;
    }
}

TEST_F(Paths, DotsSeparatorsAndTheDriveRoot) {
    // ".." never climbs above the drive root, '/' becomes '\', "." and doubled separators go, a
    // trailing separator is dropped except at the root, and the drive letter is upper-cased.
    struct Case {
        const char* in;
        const char* full;
    } cases[] = {
        {"C:\\..\\..\\WINDOWS", "C:\\WINDOWS"},
        {"C:\\a\\b\\..\\..\\..\\c", "C:\\c"},
        {"C:/WINDOWS/system32/", "C:\\WINDOWS\\system32"},
        {"C:\\a\\.\\b\\\\c", "C:\\a\\b\\c"},
        {"c:\\", "C:\\"},
        {"C:", "C:\\"},  // the current folder of drive C:, here its root
    };
    for (const auto& c : cases) {
        std::string full;
        ASSERT_TRUE(vfs::full_path(c.in, full)) << c.in;
        EXPECT_EQ(full, c.full) << c.in;
    }
    // On the host side too, ".." stops at the drive's folder, root/c.
    EXPECT_EQ(host_of("C:\\..\\.."), root.path() + "/c");
    EXPECT_NE(GetFileAttributesA("C:") & FILE_ATTRIBUTE_DIRECTORY, 0u);
    std::string h;
    EXPECT_FALSE(vfs::to_host("\\\\server\\share\\x", h));
    // Three hundred characters exceed MAX_PATH (260), so mapping fails with
    // ERROR_FILENAME_EXCED_RANGE.
    std::string longname = "C:\\" + std::string(300, 'a');
    EXPECT_FALSE(vfs::to_host(longname.c_str(), h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(Paths, DriveTable) {
    EXPECT_EQ(GetDriveTypeA("C:"), (UINT)DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeA("c:\\"), (UINT)DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeA("C:/"), (UINT)DRIVE_FIXED);
    // Only a drive root in any of its spellings has a drive type; a folder below it does not.
    EXPECT_EQ(GetDriveTypeA("C:\\WINDOWS"), (UINT)DRIVE_NO_ROOT_DIR);  // not a root
    EXPECT_EQ(GetDriveTypeA("Q:"), (UINT)DRIVE_NO_ROOT_DIR);
    std::string h;
    SetLastError(0);
    // An unmapped drive fails with ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(vfs::to_host("Q:\\x", h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA("Q:\\"), INVALID_FILE_ATTRIBUTES);

    std::string cd = root.path() + "/cdrom";
    fs::create_directories(cd);
    std::ofstream(cd + "/Setup.ini") << "disc";
    // D: is a CD-ROM backed by a host folder, E: is removable with no host folder, and N: is
    // remote over the root itself.
    vfs::set_drive('D', vfs::DriveType::CdRom, cd);
    vfs::set_drive('E', vfs::DriveType::Removable, "");
    vfs::set_drive('N', vfs::DriveType::Remote, root.path());
    // The table is kept in the root: a fresh look (as another process takes) sees the same drives.
    vfs::reset();
    EXPECT_EQ(GetDriveTypeA("D:\\"), (UINT)DRIVE_CDROM);
    EXPECT_EQ(GetDriveTypeA("E:"), (UINT)DRIVE_REMOVABLE);
    EXPECT_EQ(GetDriveTypeA("n:"), (UINT)DRIVE_REMOTE);
    EXPECT_EQ(get_file("d:\\SETUP.INI"), "disc");
    // E: has no host folder, so any path on it fails with ERROR_NOT_READY.
    EXPECT_FALSE(vfs::to_host("E:\\a", h));  // no media
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_READY);
    // Setting NoRoot takes the drive out of the table again.
    vfs::set_drive('D', vfs::DriveType::NoRoot, "");
    EXPECT_EQ(GetDriveTypeA("D:"), (UINT)DRIVE_NO_ROOT_DIR);
}

TEST_F(Paths, ZMapsTheHostRoot) {
    EXPECT_EQ(host_of("Z:\\"), "/");
    // Letter case is ignored under Z: too, so "TMP" finds /tmp unless /TMP itself exists.
    EXPECT_EQ(host_of("Z:\\TMP"), fs::exists("/TMP") ? "/TMP" : "/tmp");
    std::string win;
    ASSERT_TRUE(vfs::to_win("/usr/lib", win));
    EXPECT_EQ(win, "Z:\\usr\\lib");
    ASSERT_TRUE(vfs::to_win(root.path() + "/c/WINDOWS/x.txt", win));  // the longest mapping wins
    EXPECT_EQ(win, "C:\\WINDOWS\\x.txt");
    // The mapped folder itself becomes the drive root with its trailing separator.
    ASSERT_TRUE(vfs::to_win(root.path() + "/c", win));
    EXPECT_EQ(win, "C:\\");
}

TEST_F(Paths, CurrentFolderAndRelativePaths) {
    char buf[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(sizeof buf, buf), 0u);
    EXPECT_STREQ(buf, "C:\\");  // the test program lies outside the root
    std::string win = vfs::windows_dir();
    ASSERT_TRUE(SetCurrentDirectoryA("c:\\windows"));
    // 10 is the length of "C:\WINDOWS" without the NUL; the buffer was large enough.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buf, buf), 10u);
    EXPECT_STREQ(buf, "C:\\WINDOWS");  // the stored spelling
    EXPECT_EQ(GetCurrentDirectoryA(5, buf), 11u);  // too small: the size needed
    // A relative name is resolved against the current folder C:\WINDOWS.
    ASSERT_TRUE(put_file("note.txt", "rel"));
    EXPECT_EQ(get_file("C:\\WINDOWS\\note.txt"), "rel");
    std::string full;
    // "..\x" goes up from C:\WINDOWS, "\y" is rooted on the current drive, and "C:z" is relative
    // to drive C's current folder.
    ASSERT_TRUE(vfs::full_path("..\\x", full));
    EXPECT_EQ(full, "C:\\x");
    ASSERT_TRUE(vfs::full_path("\\y", full));
    EXPECT_EQ(full, "C:\\y");
    ASSERT_TRUE(vfs::full_path("C:z", full));
    EXPECT_EQ(full, "C:\\WINDOWS\\z");
    // A missing folder fails with ERROR_FILE_NOT_FOUND, and a file given as the folder fails with
    // ERROR_DIRECTORY.
    EXPECT_FALSE(SetCurrentDirectoryA("C:\\missing"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(SetCurrentDirectoryA("C:\\WINDOWS\\note.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIRECTORY);
    char part_buf[MAX_PATH];
    LPSTR part = nullptr;
    // 20 = 10 for "C:\WINDOWS", 4 for "\sub" and 6 for "\f.txt". part points at the file name
    // inside part_buf.
    EXPECT_EQ(GetFullPathNameA("sub\\f.txt", sizeof part_buf, part_buf, &part), 20u);
    EXPECT_STREQ(part_buf, "C:\\WINDOWS\\sub\\f.txt");
    EXPECT_STREQ(part, "f.txt");
}

TEST_F(Paths, StandardFoldersExistAndKeepTheirForm) {
    char buf[300];
    // 10 and 19 are the lengths of "C:\WINDOWS" and "C:\WINDOWS\system32" without the NUL.
    EXPECT_EQ(GetWindowsDirectoryA(buf, sizeof buf), 10u);
    EXPECT_STREQ(buf, "C:\\WINDOWS");
    EXPECT_EQ(GetSystemDirectoryA(buf, sizeof buf), 19u);
    EXPECT_STREQ(buf, "C:\\WINDOWS\\system32");
    DWORD n = GetTempPathA(sizeof buf, buf);
    ASSERT_GT(n, 3u);
    EXPECT_EQ(buf[n - 1], '\\');
    EXPECT_EQ(GetTempPathA(3, buf), n + 1);  // too small: the size needed, NUL included
    GetTempPathA(sizeof buf, buf);
    // Every standard folder must already exist as a folder and stay under 200 characters.
    for (std::string dir : {std::string(buf), std::string("C:\\WINDOWS"), std::string("C:\\WINDOWS\\system32"),
                            vfs::program_files_dir(), vfs::desktop_dir(), vfs::start_menu_dir(), vfs::programs_dir()}) {
        DWORD a = GetFileAttributesA(dir.c_str());
        EXPECT_NE(a, INVALID_FILE_ATTRIBUTES) << dir;
        EXPECT_NE(a & FILE_ATTRIBUTE_DIRECTORY, 0u) << dir;
        EXPECT_LT(dir.size(), 200u);
    }
    EXPECT_EQ(vfs::program_files_dir(), "C:\\Program Files");
    EXPECT_EQ(vfs::programs_dir(), vfs::start_menu_dir() + "\\Programs");
    // Programs sits inside the Start menu folder, never the other way round, and never inside the
    // desktop.
    EXPECT_EQ(vfs::desktop_dir().find(vfs::programs_dir()), std::string::npos);
    EXPECT_EQ(vfs::start_menu_dir().find(vfs::programs_dir()), std::string::npos);
}

TEST(RootFolder, ComesFromWinrootElseTheUsersDataFolder) {
    ScopedRoot scoped;  // restores WINROOT afterwards
    EXPECT_EQ(vfs::root(), fs::canonical(scoped.path()).string());
    std::string data = scoped.path() + "/data";
    fs::create_directories(data);
    // Without WINROOT, the root becomes XDG_DATA_HOME/winroot; reset makes vfs look again, and the
    // c folder is created then.
    unsetenv("WINROOT");
    std::string old_xdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    vfs::reset();
    EXPECT_EQ(vfs::root(), fs::canonical(data).string() + "/winroot");
    EXPECT_TRUE(fs::is_directory(data + "/winroot/c"));
    // The standard folders are there before anyone asks for them.
    std::string h0;
    ASSERT_TRUE(vfs::to_host("C:\\WINDOWS\\Temp", h0));
    EXPECT_TRUE(fs::is_directory(h0));
    WIN32_FIND_DATAA d;
    HANDLE f = FindFirstFileA("C:\\Documents and Settings\\*", &d);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    FindClose(f);
    std::string h;
    ASSERT_TRUE(vfs::to_host("C:\\x", h));
    EXPECT_EQ(h, vfs::root() + "/c/x");
    // Both variables are restored and vfs reset, so later tests use the scoped root again.
    if (old_xdg.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", old_xdg.c_str(), 1);
    setenv("WINROOT", scoped.path().c_str(), 1);
    vfs::reset();
}

}  // namespace
