// Files: open modes, reading and writing, share modes within the process and across processes,
// attributes and the read-only flag, folders, copy and move.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "internal.h"
#include "scoped_root.h"
#include "vfs.h"
#include "win_files.h"
#include "winbase.h"

namespace {

// Each test runs on the root that RootTest sets up; root.path() and root.host() below give host
// paths inside it.
class Files : public RootTest {};

// No security attributes and no template, with the normal attribute set.
HANDLE open_file(const char* path, DWORD access, DWORD share, DWORD disp) {
    return CreateFileA(path, access, share, nullptr, disp, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Worked trace: ten bytes are written; seeking -3 from the end gives 7; a read returns "789"; the
// next read returns zero bytes. Seeking to 4 and then +1 gives 5, and SetEndOfFile cuts the file
// to "01234".
TEST_F(Files, ReadWriteSeekSizeAndEnd) {
    HANDLE h = open_file("C:\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(GetFileSize(h, nullptr), 10u);
    EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 7u);
    char buf[16] = {};
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // a short read at the end is no error
    EXPECT_EQ(std::string(buf, n), "789");
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
    EXPECT_EQ(SetFilePointer(h, 1, nullptr, FILE_CURRENT), 5u);
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 5u);
    // From 5, a move of -6 would give -1, so the seek fails and the position stays at 5.
    EXPECT_EQ(SetFilePointer(h, -6, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 5u);  // unchanged by the failed seek
    LONG high = 1;  // 4 GiB + 2: a sparse seek past the end
    // high 1 and low 2 mean offset 2^32+2. The low part is returned and high comes back as 1.
    // Nothing is written there, so the file stays five bytes.
    EXPECT_EQ(SetFilePointer(h, 2, &high, FILE_BEGIN), 2u);
    EXPECT_EQ(high, 1);
    ASSERT_TRUE(FlushFileBuffers(h));
    ASSERT_TRUE(CloseHandle(h));
    // A second close of the same handle fails with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_EQ(get_file("C:\\data.bin"), "01234");
}

// Each row states whether the open succeeds, the last error afterwards, and the file's bytes
// afterwards. ERROR_ALREADY_EXISTS after a successful OPEN_ALWAYS or CREATE_ALWAYS marks an
// existing file.
TEST_F(Files, Dispositions) {
    ASSERT_TRUE(put_file("C:\\f.txt", "old"));
    struct Case {
        const char* path;
        DWORD disp;
        bool opens;
        DWORD error;         // GetLastError after the call
        const char* after;   // the file's bytes afterwards
    } cases[] = {
        {"C:\\f.txt", OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
        {"C:\\f.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
        {"C:\\f.txt", CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},
        {"C:\\f.txt", TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""},
        {"C:\\f.txt", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
        {"C:\\g.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, "<missing>"},
        {"C:\\g.txt", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, "<missing>"},
        {"C:\\g.txt", OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
        {"C:\\no\\h.txt", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND, "<missing>"},
        {"C:\\WINDOWS", OPEN_EXISTING, false, ERROR_ACCESS_DENIED, "<missing>"},
        {"C:\\f.txt\\", OPEN_EXISTING, false, ERROR_INVALID_NAME, "<missing>"},
    };
    // Creates C:\WINDOWS, so the folder row opens a real folder, which a file open refuses with
    // ERROR_ACCESS_DENIED.
    vfs::windows_dir();
    for (const auto& c : cases) {
        // f.txt is rewritten and g.txt deleted on every pass, so the rows do not affect each
        // other.
        ASSERT_TRUE(put_file("C:\\f.txt", "old"));
        // A sentinel value, so an open that leaves the last error untouched fails the
        // ERROR_SUCCESS rows.
        SetLastError(12345);
        HANDLE h = open_file(c.path, GENERIC_READ | GENERIC_WRITE, 0, c.disp);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.path << " " << c.disp;
        EXPECT_EQ(GetLastError(), c.error) << c.path << " " << c.disp;
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        EXPECT_EQ(get_file(c.path), c.after) << c.path << " " << c.disp;
        DeleteFileA("C:\\g.txt");
    }
    // Access the handle lacks.
    HANDLE r = open_file("C:\\f.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    // A handle opened for reading alone may not write or set the end of file, and one opened for
    // writing alone may not read.
    DWORD n;
    EXPECT_FALSE(WriteFile(r, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_FALSE(SetEndOfFile(r));
    CloseHandle(r);
    HANDLE w = open_file("C:\\f.txt", GENERIC_WRITE, 0, OPEN_EXISTING);
    char b;
    EXPECT_FALSE(ReadFile(w, &b, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    CloseHandle(w);
}

// One row of the share matrix: a first open is held while a second is tried.
struct ShareCase {
    DWORD access1, share1, access2, share2;
    bool second_opens;
};
constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, RW = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SRW = FILE_SHARE_READ | FILE_SHARE_WRITE;
const ShareCase kShareCases[] = {
    {R, SRW, R, SRW, true},   {R, SRW, RW, SRW, true}, {RW, SRW, RW, SRW, true},  // deny none with anything
    {R, SR, R, SR, true},     {R, SR, W, SRW, false},  {R, SRW, R, SW, false},    // readers deny writers
    {RW, 0, R, SRW, false},   {R, SRW, R, 0, false},   {R, 0, R, SRW, false},     // exclusive either way
    {W, SR, R, SRW, true},    {W, SRW, R, SR, false},  {W, SR, W, SRW, false},    // one writer, readers
    {RW, SRW, R, SR, false},  {0, 0, RW, 0, true},     {R, SR | SW, W, SR | SW, true},
};

// Any refusal must be a sharing violation, not some other error.
bool try_second(const ShareCase& c, const char* path) {
    HANDLE h = open_file(path, c.access2, c.share2, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE) {
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
        return false;
    }
    CloseHandle(h);
    return true;
}

TEST_F(Files, ShareModesWithinTheProcess) {
    ASSERT_TRUE(put_file("C:\\s.bin", "content"));
    for (const auto& c : kShareCases) {
        HANDLE first = open_file("C:\\s.bin", c.access1, c.share1, OPEN_EXISTING);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        EXPECT_EQ(try_second(c, "C:\\s.bin"), c.second_opens)
            << std::hex << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2;
        CloseHandle(first);
    }
    // After the last close every open succeeds again.
    HANDLE h = open_file("C:\\s.bin", RW, 0, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // A create that would empty a file held exclusively fails and leaves it whole.
    EXPECT_EQ(open_file("c:\\S.BIN", W, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    CloseHandle(h);
    EXPECT_EQ(get_file("C:\\s.bin"), "content");
}

// The same matrix is run, with the second open made in a forked child.
TEST_F(Files, ShareModesAcrossProcesses) {
    ASSERT_TRUE(put_file("C:\\s.bin", "content"));
    for (const auto& c : kShareCases) {
        HANDLE first = open_file("C:\\s.bin", c.access1, c.share1, OPEN_EXISTING);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        pid_t pid = fork();
        if (pid == 0) {
            HANDLE h = open_file("C:\\s.bin", c.access2, c.share2, OPEN_EXISTING);
            // Exit 0 means the open succeeded, 1 a sharing violation, and 2 any other failure, so
            // a wrong error shows up as a mismatch.
            _exit(h == INVALID_HANDLE_VALUE ? (GetLastError() == ERROR_SHARING_VIOLATION ? 1 : 2) : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.second_opens ? 0 : 1)
            << std::hex << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2;
        CloseHandle(first);
    }
    // A file held by another process cannot be deleted; once that process ends it can.
    int up[2], down[2];  // child to parent, parent to child
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(up[0]);
        close(down[1]);
        HANDLE h = open_file("C:\\s.bin", R, SRW, OPEN_EXISTING);
        char c = h == INVALID_HANDLE_VALUE ? 'n' : 'y';
        (void)!write(up[1], &c, 1);
        (void)!read(down[0], &c, 1);  // wait until the parent has tried
        _exit(0);
    }
    close(up[1]);
    close(down[0]);
    char c = 0;
    ASSERT_EQ(read(up[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_FALSE(DeleteFileA("C:\\s.bin"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    ASSERT_EQ(write(down[1], "x", 1), 1);
    int status;
    waitpid(pid, &status, 0);
    close(up[0]);
    close(down[1]);
    EXPECT_TRUE(DeleteFileA("C:\\s.bin"));
}

// An open handle without FILE_SHARE_DELETE blocks deleting the file, replacing it, and moving it
// away.
TEST_F(Files, OpenFilesCannotBeDeletedOrReplaced) {
    ASSERT_TRUE(put_file("C:\\a.txt", "a"));
    ASSERT_TRUE(put_file("C:\\b.txt", "b"));
    HANDLE h = open_file("C:\\a.txt", R, SRW, OPEN_EXISTING);
    EXPECT_FALSE(DeleteFileA("C:\\a.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileExA("C:\\b.txt", "C:\\a.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(MoveFileA("C:\\a.txt", "C:\\c.txt"));
    CloseHandle(h);
    // With FILE_SHARE_DELETE granted, a replace may go ahead while the file is still open.
    HANDLE d = CreateFileA("C:\\a.txt", R, SRW | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_TRUE(MoveFileExA("C:\\b.txt", "C:\\a.txt", MOVEFILE_REPLACE_EXISTING));  // its holder allows it
    CloseHandle(d);
    EXPECT_EQ(get_file("C:\\a.txt"), "b");
    EXPECT_FALSE(exists("C:\\b.txt"));
}

// The read-only flag is the layer's own and holds even for root; the same in the side table that
// stands in where extended attributes are missing.
class ReadOnly : public RootTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { kint::force_side_table(GetParam()); }
    void TearDown() override { kint::force_side_table(false); }
};

TEST_P(ReadOnly, IsEnforcedUntilCleared) {
    ASSERT_TRUE(CreateDirectoryA("C:\\app", nullptr));
    ASSERT_TRUE(put_file("C:\\app\\ro.txt", "keep"));
    ASSERT_TRUE(put_file("C:\\other.txt", "other"));
    ASSERT_TRUE(SetFileAttributesA("C:\\app\\ro.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesA("C:\\APP\\RO.TXT"), FILE_ATTRIBUTE_READONLY);
    // Drops this process's state, so the flag read next must come from disk.
    vfs::reset();  // kept on disk, not in this process's memory
    EXPECT_EQ(GetFileAttributesA("C:\\app\\ro.txt"), FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(open_file("C:\\app\\ro.txt", W, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_EQ(open_file("C:\\app\\ro.txt", W, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(open_file("C:\\app\\ro.txt", R, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileA("C:\\app\\ro.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    // Neither a copy nor a move may replace the read-only file.
    EXPECT_FALSE(CopyFileA("C:\\other.txt", "C:\\app\\ro.txt", FALSE));
    EXPECT_FALSE(MoveFileExA("C:\\other.txt", "C:\\app\\ro.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(get_file("C:\\app\\ro.txt"), "keep");  // reading is allowed
    // A read-only file can be renamed, and keeps its flag.
    ASSERT_TRUE(MoveFileA("C:\\app\\ro.txt", "C:\\app\\ro2.txt"));
    EXPECT_EQ(GetFileAttributesA("C:\\app\\ro2.txt"), FILE_ATTRIBUTE_READONLY);
    // A copy keeps the flag too.
    ASSERT_TRUE(CopyFileA("C:\\app\\ro2.txt", "C:\\copy.txt", FALSE));
    EXPECT_NE(GetFileAttributesA("C:\\copy.txt") & FILE_ATTRIBUTE_READONLY, 0u);

    // A read-only folder cannot be removed.
    ASSERT_TRUE(CreateDirectoryA("C:\\rodir", nullptr));
    // Hidden is given along with read-only, and both read back together with the folder bit.
    ASSERT_TRUE(SetFileAttributesA("C:\\rodir", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetFileAttributesA("C:\\rodir"),
              FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(RemoveDirectoryA("C:\\rodir"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);

    // FILE_ATTRIBUTE_NORMAL clears everything, and a folder stays a folder.
    ASSERT_TRUE(SetFileAttributesA("C:\\rodir", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA("C:\\rodir"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(RemoveDirectoryA("C:\\rodir"));
    ASSERT_TRUE(SetFileAttributesA("C:\\app\\ro2.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA("C:\\app\\ro2.txt"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(put_file("C:\\app\\ro2.txt", "new"));
    EXPECT_TRUE(DeleteFileA("C:\\app\\ro2.txt"));
    // A new file at the same place starts without the flag.
    ASSERT_TRUE(put_file("C:\\app\\ro2.txt", "fresh"));
    EXPECT_EQ(GetFileAttributesA("C:\\app\\ro2.txt") & FILE_ATTRIBUTE_READONLY, 0u);
    // Attributes given at creation.
    HANDLE h = CreateFileA("C:\\made-ro.txt", W, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The creating handle may write even though the file was created read-only.
    EXPECT_TRUE(WriteFile(h, "x", 1, nullptr, nullptr));  // the creating handle may write
    CloseHandle(h);
    EXPECT_NE(GetFileAttributesA("C:\\made-ro.txt") & FILE_ATTRIBUTE_READONLY, 0u);
}

// Names the two instances after their store.
INSTANTIATE_TEST_SUITE_P(Store, ReadOnly, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SideTable" : "ExtendedAttribute"; });

// Four children each mark their own 15 files while the others do the same. All 60 must read back
// as read-only, which fails if concurrent side-table updates overwrite each other.
TEST_F(Files, SideTableKeepsEveryProcesssChanges) {
    // Processes that set attributes at the same time must not lose each other's entries.
    struct SideOnly {
        SideOnly() { kint::force_side_table(true); }
        ~SideOnly() { kint::force_side_table(false); }
    } side_only;
    constexpr int kProcs = 4, kFiles = 15;
    for (int p = 0; p < kProcs; ++p)
        for (int f = 0; f < kFiles; ++f)
            ASSERT_TRUE(put_file("C:\\p" + std::to_string(p) + "_" + std::to_string(f), ""));
    std::vector<pid_t> kids;
    for (int p = 0; p < kProcs; ++p) {
        pid_t pid = fork();
        if (pid == 0) {
            bool ok = true;
            for (int f = 0; f < kFiles; ++f)
                ok &= SetFileAttributesA(("C:\\p" + std::to_string(p) + "_" + std::to_string(f)).c_str(),
                                         FILE_ATTRIBUTE_READONLY) != 0;
            _exit(ok ? 0 : 1);
        }
        kids.push_back(pid);
    }
    for (pid_t pid : kids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int p = 0; p < kProcs; ++p)
        for (int f = 0; f < kFiles; ++f)
            EXPECT_EQ(GetFileAttributesA(("C:\\p" + std::to_string(p) + "_" + std::to_string(f)).c_str()),
                      FILE_ATTRIBUTE_READONLY)
                << p << "_" << f;
}

// A new file carries only the archive bit, and the drive root carries only the directory bit. A
// missing name gives ERROR_FILE_NOT_FOUND, and a missing parent gives ERROR_PATH_NOT_FOUND.
TEST_F(Files, AttributesOfNewAndMissingThings) {
    ASSERT_TRUE(put_file("C:\\n.txt", ""));
    EXPECT_EQ(GetFileAttributesA("C:\\n.txt"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesA("C:\\"), FILE_ATTRIBUTE_DIRECTORY);
    ASSERT_TRUE(SetFileAttributesA("C:\\n.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    EXPECT_EQ(GetFileAttributesA("C:\\n.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(GetFileAttributesA("C:\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA("C:\\none\\x.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(SetFileAttributesA("C:\\none.txt", FILE_ATTRIBUTE_NORMAL));  // harmless failure
    WIN32_FILE_ATTRIBUTE_DATA d{};
    ASSERT_TRUE(put_file("C:\\five.txt", "12345"));
    ASSERT_TRUE(GetFileAttributesExA("C:\\five.txt", GetFileExInfoStandard, &d));
    EXPECT_EQ(d.nFileSizeLow, 5u);
    EXPECT_NE(d.ftLastWriteTime.dwHighDateTime, 0u);
}

// CreateDirectoryA matches existing names regardless of letter case and creates one level only.
// RemoveDirectoryA and DeleteFileA each refuse the other kind of entry.
TEST_F(Files, Folders) {
    EXPECT_TRUE(CreateDirectoryA("C:\\one", nullptr));
    EXPECT_FALSE(CreateDirectoryA("C:\\ONE", nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryA("C:\\two\\three", nullptr));  // one level only
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(put_file("C:\\one\\f", "x"));
    EXPECT_FALSE(RemoveDirectoryA("C:\\one"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(RemoveDirectoryA("C:\\one\\f"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIRECTORY);
    EXPECT_FALSE(DeleteFileA("C:\\one"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileA("C:\\one\\missing"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(DeleteFileA("C:\\one\\F"));
    // The current folder cannot be removed until the current folder moves elsewhere. The drive
    // root can never be removed.
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\one"));
    EXPECT_FALSE(RemoveDirectoryA("C:\\one"));  // the current folder is in use
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    EXPECT_TRUE(RemoveDirectoryA("c:\\One"));
    EXPECT_FALSE(RemoveDirectoryA("C:\\"));
    EXPECT_FALSE(exists("C:\\one"));
}

// A host symbolic link shows as a reparse point; removing a linked folder removes the link and
// leaves what it points at.
TEST_F(Files, LinksAreReparsePointsAndRemovingOneKeepsItsTarget) {
    ASSERT_TRUE(CreateDirectoryA("C:\\target", nullptr));
    ASSERT_TRUE(put_file("C:\\target\\kept.txt", "kept"));
    ASSERT_TRUE(CreateDirectoryA("C:\\app", nullptr));
    ASSERT_TRUE(put_file("C:\\app\\plain.txt", "x"));
    // The links are made directly on the host, outside the layer.
    ASSERT_EQ(symlink(root.host("C:\\target").c_str(), root.host("C:\\app\\linked").c_str()), 0);
    ASSERT_EQ(symlink(root.host("C:\\target\\kept.txt").c_str(), root.host("C:\\app\\file-link").c_str()), 0);

    // A link to a folder reports both the directory and reparse-point bits, through FindFirstFileA
    // as well.
    EXPECT_EQ(GetFileAttributesA("C:\\app\\linked"), DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    EXPECT_TRUE(GetFileAttributesA("C:\\app\\file-link") & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_FALSE(GetFileAttributesA("C:\\app\\plain.txt") & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_FALSE(GetFileAttributesA("C:\\target") & FILE_ATTRIBUTE_REPARSE_POINT);
    WIN32_FIND_DATAA d{};
    HANDLE h = FindFirstFileA("C:\\app\\linked", &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(d.dwFileAttributes, DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    FindClose(h);

    EXPECT_TRUE(RemoveDirectoryA("C:\\app\\linked"));  // though its target is not empty
    EXPECT_TRUE(DeleteFileA("C:\\app\\file-link"));
    EXPECT_FALSE(exists("C:\\app\\linked"));
    EXPECT_EQ(get_file("C:\\target\\kept.txt"), "kept");
}

// 200000 bytes is more than get_file's 4096-byte buffer, so the reads loop several times.
TEST_F(Files, CopyAndMove) {
    std::string big(200000, 'q');
    ASSERT_TRUE(put_file("C:\\src.bin", big));
    EXPECT_TRUE(CopyFileA("C:\\src.bin", "C:\\dst.bin", TRUE));
    EXPECT_EQ(get_file("C:\\dst.bin"), big);
    EXPECT_FALSE(CopyFileA("C:\\src.bin", "C:\\dst.bin", TRUE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
    ASSERT_TRUE(put_file("C:\\dst.bin", "short"));
    EXPECT_TRUE(CopyFileA("C:\\src.bin", "C:\\dst.bin", FALSE));
    EXPECT_EQ(get_file("C:\\dst.bin"), big);
    EXPECT_FALSE(CopyFileA("C:\\missing", "C:\\x", FALSE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    // A copy onto the same file under another letter case fails and leaves the source whole.
    EXPECT_FALSE(CopyFileA("C:\\src.bin", "C:\\SRC.BIN", FALSE));  // onto itself
    EXPECT_EQ(get_file("C:\\src.bin"), big);

    // Without the replace flag, an existing target gives ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(MoveFileA("C:\\src.bin", "C:\\dst.bin"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileExA("C:\\src.bin", "C:\\dst.bin", MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(exists("C:\\src.bin"));
    // A rename that changes only letter case changes the spelling on the host too, as checked
    // below.
    EXPECT_TRUE(MoveFileA("C:\\dst.bin", "C:\\Dst.BIN"));  // letter case only
    EXPECT_TRUE(std::filesystem::exists(root.path() + "/c/Dst.BIN"));
    ASSERT_TRUE(CreateDirectoryA("C:\\d1", nullptr));
    ASSERT_TRUE(put_file("C:\\d1\\in.txt", "in"));
    EXPECT_TRUE(MoveFileA("C:\\d1", "C:\\d2"));  // folders move too
    EXPECT_EQ(get_file("C:\\d2\\in.txt"), "in");
    // A folder cannot be moved into itself.
    EXPECT_FALSE(MoveFileA("C:\\d2", "C:\\d2\\inner"));
}

// A ".EXE" name in either case gets the owner execute bit (0100), and other files get none of
// 0111. A copy gets the bit from its new name.
TEST_F(Files, ExeFilesWrittenByTheLayerAreExecutable) {
    ASSERT_TRUE(put_file("C:\\tool.EXE", "\x7f" "ELF"));
    ASSERT_TRUE(put_file("C:\\data.txt", "x"));
    struct stat st {};
    ASSERT_EQ(stat((root.path() + "/c/tool.EXE").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0100, 0u);
    ASSERT_EQ(stat((root.path() + "/c/data.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0u);
    ASSERT_TRUE(CopyFileA("C:\\data.txt", "C:\\copy.exe", FALSE));
    ASSERT_EQ(stat((root.path() + "/c/copy.exe").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0100, 0u);
}

}  // namespace
