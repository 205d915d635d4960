/*
 * Exercises the file layer inside the RootTest fixture. The areas covered are CFile open modes,
 * sharing, attributes, errors and seeking; CStdioFile line translation on writing and reading; and
 * CFileFind walks, including nested walks and walks that delete as they go. Expected file contents
 * are set and checked with put_file and get_file, so each result is compared against bytes that
 * did not pass through the classes under test. Where a value is computed, the numbers are traced
 * in the comment beside it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "afx.h"
#include "cp936.h"
#include "scoped_root.h"
// Whole-file helpers that go through the system calls, not through the classes under test.
#include "win_files.h"

namespace {

using FileTest = RootTest;

// Each case starts from a given state, optionally seeded with "abcdef", then opens with the case's
// flags, writes "XY" at the start and compares the bytes. For example, "create keeps" adds
// modeNoTruncate, so only the first two bytes are overwritten and the result is "XYcdef". Plain
// modeCreate empties the file, which leaves "XY".
TEST_F(FileTest, OpenModesCreateTruncateAndKeep) {
    const char* p = "C:\\f.bin";
    struct Case {
        const char* name;
        bool existing;
        UINT flags;
        bool opens;
        const char* after;  // content after writing "XY" at the start
    } cases[] = {
        {"create new", false, CFile::modeCreate | CFile::modeWrite, true, "XY"},
        {"create empties", true, CFile::modeCreate | CFile::modeWrite, true, "XY"},
        {"create keeps", true, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite, true, "XYcdef"},
        {"create keeps, new", false, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite, true, "XY"},
        {"write existing", true, CFile::modeWrite | CFile::shareExclusive, true, "XYcdef"},
        {"write missing", false, CFile::modeWrite, false, "<missing>"},
        {"read missing", false, CFile::modeRead | CFile::shareDenyNone, false, "<missing>"},
        {"read-write", true, CFile::modeReadWrite | CFile::typeBinary, true, "XYcdef"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting first makes every case start from its own existing flag, whatever the previous
        // case left behind. The result is ignored because the file is often absent.
        DeleteFileA(p);
        if (c.existing) {
            ASSERT_TRUE(put_file(p, "abcdef"));
        }
        CFile f;
        CFileException e;
        // Comparing against TRUE or FALSE requires Open to return exactly 1 or 0, not just any
        // nonzero value.
        ASSERT_EQ(f.Open(p, c.flags, &e), c.opens ? TRUE : FALSE);
        if (c.opens) {
            EXPECT_NE(f.m_hFile, CFile::hFileNull);
            // Even with modeNoTruncate a fresh handle starts at position 0, which is why "XY"
            // replaces "ab" instead of being appended.
            EXPECT_EQ(f.GetPosition(), 0u);
            EXPECT_TRUE(f.Write("XY", 2));
            EXPECT_TRUE(f.Close());
        } else {
            EXPECT_EQ(f.m_hFile, CFile::hFileNull);
            // Failure fills the passed exception object instead of throwing. Its cause, its OS
            // error and the object's own GetError all carry the same code.
            EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
            EXPECT_EQ(e.m_lOsError, ERROR_FILE_NOT_FOUND);
            EXPECT_EQ(f.GetError(), (DWORD)ERROR_FILE_NOT_FOUND);
        }
        // The failing cases expect "<missing>" here, so a refused open must not leave a file
        // behind.
        EXPECT_EQ(get_file(p), c.after);
    }
}

// A missing parent folder is reported as badPath, not fileNotFound, and the requested name is kept
// in the exception. Empty and null names fail even without an exception object.
TEST_F(FileTest, OpenFailures) {
    CFile f;
    CFileException e;
    EXPECT_FALSE(f.Open("C:\\no\\such\\f.txt", CFile::modeCreate | CFile::modeWrite, &e));
    EXPECT_EQ(e.m_cause, CFileException::badPath);
    EXPECT_EQ(e.m_strFileName, "C:\\no\\such\\f.txt");
    EXPECT_FALSE(f.Open("", CFile::modeRead));
    EXPECT_FALSE(f.Open(nullptr, CFile::modeRead));
    // A folder is no file.
    ASSERT_TRUE(CreateDirectoryA("C:\\Folder", nullptr));
    // A folder opened as a file is refused as accessDenied.
    EXPECT_FALSE(f.Open("C:\\Folder", CFile::modeRead | CFile::shareDenyNone, &e));
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    // The opening constructor reports through m_hFile.
    CFile g("C:\\missing.txt", CFile::modeRead);
    EXPECT_EQ(g.m_hFile, CFile::hFileNull);
    EXPECT_TRUE(g.Close());
}

// Each case opens the same file twice. For example, shareDenyWrite first admits a second reader
// but refuses a second writer, while shareCompat refuses even a shareDenyNone reader, as exclusive
// does.
TEST_F(FileTest, ShareModes) {
    const char* p = "C:\\shared.bin";
    ASSERT_TRUE(put_file(p, "data"));
    struct Case {
        UINT first, second;
        bool second_opens;
    } cases[] = {
        {CFile::modeRead | CFile::shareDenyNone, CFile::modeRead | CFile::shareDenyNone, true},
        {CFile::modeRead | CFile::shareDenyNone, CFile::modeWrite | CFile::shareDenyNone, true},
        {CFile::modeRead | CFile::shareExclusive, CFile::modeRead | CFile::shareDenyNone, false},
        {CFile::modeRead | CFile::shareCompat, CFile::modeRead | CFile::shareDenyNone, false},
        {CFile::modeRead | CFile::shareDenyNone, CFile::modeRead | CFile::shareExclusive, false},
        {CFile::modeRead | CFile::shareDenyWrite, CFile::modeRead | CFile::shareDenyNone, true},
        {CFile::modeRead | CFile::shareDenyWrite, CFile::modeWrite | CFile::shareDenyNone, false},
        {CFile::modeRead | CFile::shareDenyRead, CFile::modeRead | CFile::shareDenyNone, false},
        {CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive,
         CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, false},
    };
    for (const auto& c : cases) {
        // The handles are declared inside the loop so that both close at the end of each case.
        // Otherwise the first case's handles would still hold the file for the next one.
        CFile a, b;
        ASSERT_TRUE(a.Open(p, c.first));
        CFileException e;
        EXPECT_EQ(b.Open(p, c.second, &e), c.second_opens ? TRUE : FALSE) << c.first << " then " << c.second;
        if (!c.second_opens) {
            EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
            // Once the first handle is closed the same open succeeds.
            a.Close();
            EXPECT_TRUE(b.Open(p, c.second));
        }
    }
}

// A read-only file refuses writing with accessDenied, and modeCreate cannot truncate it either, so
// "keep" survives. Reading is still allowed. Once the attribute is cleared, a create-write open
// succeeds.
TEST_F(FileTest, ReadOnlyAttributeRefusesWriting) {
    const char* p = "C:\\ro.txt";
    ASSERT_TRUE(put_file(p, "keep"));
    ASSERT_TRUE(SetFileAttributesA(p, FILE_ATTRIBUTE_READONLY));
    CFile f;
    CFileException e;
    EXPECT_FALSE(f.Open(p, CFile::modeWrite, &e));
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    EXPECT_FALSE(f.Open(p, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &e));
    EXPECT_EQ(get_file(p), "keep");
    ASSERT_TRUE(f.Open(p, CFile::modeRead | CFile::shareDenyNone));
    char buf[8] = {};
    // The 8-byte buffer is larger than the 4-byte file, so Read returns the short count 4.
    EXPECT_EQ(f.Read(buf, sizeof buf), 4u);
    f.Close();
    ASSERT_TRUE(SetFileAttributesA(p, FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(f.Open(p, CFile::modeCreate | CFile::modeWrite));
}

// On an object with no file, every call reports through its result: Read gives 0, Write FALSE,
// Seek -1, GetLength 0 and GetError ERROR_INVALID_HANDLE. Flush alone returns TRUE.
TEST_F(FileTest, FailuresAreResultsNotThrows) {
    const char* p = "C:\\r.txt";
    ASSERT_TRUE(put_file(p, "abc"));
    CFile f;
    char buf[4];
    // Nothing open.
    EXPECT_EQ(f.Read(buf, 4), 0u);
    EXPECT_FALSE(f.Write("x", 1));
    EXPECT_EQ(f.Seek(0, CFile::begin), -1);
    EXPECT_EQ(f.GetLength(), 0u);
    EXPECT_EQ(f.GetError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_TRUE(f.Flush());
    // Writing a file opened for reading fails and leaves it unchanged.
    ASSERT_TRUE(f.Open(p, CFile::modeRead | CFile::shareDenyNone));
    // A successful Open resets the stored error to 0.
    EXPECT_EQ(f.GetError(), 0u);
    EXPECT_FALSE(f.Write("zz", 2));
    EXPECT_EQ(f.GetError(), (DWORD)ERROR_ACCESS_DENIED);
    // A zero-length write returns TRUE even on the read-only handle that just refused "zz".
    EXPECT_TRUE(f.Write("", 0));  // nothing to write is no failure
    f.Close();
    EXPECT_EQ(get_file(p), "abc");
    // Reading a file opened for writing only.
    ASSERT_TRUE(f.Open(p, CFile::modeWrite));
    EXPECT_EQ(f.Read(buf, 4), 0u);
    EXPECT_EQ(f.GetError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_TRUE(f.Close());
    // Close on a closed object, and Abort after it, neither fail.
    EXPECT_TRUE(f.Close());  // twice is harmless
    f.Abort();
}

TEST_F(FileTest, WriteOnFullDiskReportsFailure) {
    // A file that is the host's full device: every write fails for lack of room.
    std::string host = root.host("C:\\full.bin");
    // An empty host path would make the symlink meaningless, so the test stops there.
    ASSERT_FALSE(host.empty());
    // The guest file becomes a link to /dev/full. Opening succeeds, but every write fails with
    // ENOSPC, which must surface as the error checked below.
    ASSERT_EQ(symlink("/dev/full", host.c_str()), 0);
    CFile f;
    ASSERT_TRUE(f.Open("C:\\full.bin", CFile::modeWrite | CFile::shareExclusive));
    EXPECT_FALSE(f.Write("line\r\r\n", 7));
    EXPECT_EQ(f.GetError(), 112u);  // ERROR_DISK_FULL
    f.Close();
    CStdioFile s;
    ASSERT_TRUE(s.Open("C:\\full.bin", CFile::modeWrite | CFile::typeText));
    // The same failure must pass through CStdioFile's text layer as a FALSE result from
    // WriteString.
    EXPECT_FALSE(s.WriteString("[FILELIST]\r\n"));
}

// Trace: writing 10 bytes leaves the position at 10, and Seek(-3, end) gives 7. A 16-byte read
// then returns only "789". Seek(-127, end) would give -117, so it is refused and the position
// stays at 10.
TEST_F(FileTest, SeekLengthPosition) {
    const char* p = "C:\\s.bin";
    CFile f;
    ASSERT_TRUE(f.Open(p, CFile::modeCreate | CFile::modeReadWrite));
    ASSERT_TRUE(f.Write("0123456789", 10));
    EXPECT_EQ(f.GetLength(), 10u);
    EXPECT_EQ(f.GetPosition(), 10u);
    EXPECT_EQ(f.Seek(-3, CFile::end), 7);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 3u);  // a short read at the end
    EXPECT_STREQ(buf, "789");
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
    EXPECT_EQ(f.GetError(), 0u);  // the end of the file is no error
    // A refused seek sets an error but must not move the position.
    EXPECT_EQ(f.Seek(-127, CFile::end), -1);  // before the start: refused, position unchanged
    EXPECT_NE(f.GetError(), 0u);
    EXPECT_EQ(f.GetPosition(), 10u);
    f.SeekToBegin();
    EXPECT_EQ(f.Seek(2, CFile::current), 2);
    EXPECT_EQ(f.Read(buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "23");
    EXPECT_EQ(f.SeekToEnd(), 10u);
    // Seeking past the end returns the new position 15 without writing anything.
    EXPECT_EQ(f.Seek(5, CFile::end), 15);  // past the end is allowed
    // SetLength(4) cuts the 10 bytes to "0123" while the position is past the end.
    EXPECT_TRUE(f.SetLength(4));
    EXPECT_EQ(f.GetLength(), 4u);
    EXPECT_TRUE(f.Flush());
    // GetFilePath keeps the path as given, and GetFileName is the part after the last backslash.
    EXPECT_EQ(f.GetFilePath(), "C:\\s.bin");
    EXPECT_EQ(f.GetFileName(), "s.bin");
    f.Close();
    EXPECT_EQ(get_file(p), "0123");
}

TEST_F(FileTest, StatusRemoveRename) {
    ASSERT_TRUE(CreateDirectoryA("C:\\Dir", nullptr));
    ASSERT_TRUE(put_file("C:\\Dir\\a.txt", std::string(1234, 'a')));
    time_t now = time(nullptr);

    CFileStatus st;
    // The lookup spelling differs in case from the created names, so GetStatus must match names
    // without regard to case.
    ASSERT_TRUE(CFile::GetStatus("C:\\dir\\A.TXT", st));
    EXPECT_EQ(st.m_size, 1234);
    EXPECT_EQ(st.m_attribute & CFile::directory, 0);
    // The modification time only has to be within 60 seconds of the time taken after the file was
    // written.
    EXPECT_LE(std::abs((long)(st.m_mtime.GetTime() - now)), 60L);
    // m_szFullName is compared without case because it may keep either spelling.
    EXPECT_EQ(CString(st.m_szFullName).CompareNoCase("C:\\Dir\\a.txt"), 0) << st.m_szFullName;

    ASSERT_TRUE(SetFileAttributesA("C:\\Dir\\a.txt", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(CFile::GetStatus("C:\\Dir\\a.txt", st));
    EXPECT_NE(st.m_attribute & CFile::readOnly, 0);
    // Remove refuses a read-only file, so the attribute is cleared before the rename and remove
    // below.
    EXPECT_FALSE(CFile::Remove("C:\\Dir\\a.txt"));  // read-only stays
    ASSERT_TRUE(SetFileAttributesA("C:\\Dir\\a.txt", FILE_ATTRIBUTE_NORMAL));

    ASSERT_TRUE(CFile::GetStatus("C:\\Dir", st));  // a folder exists too
    EXPECT_NE(st.m_attribute & CFile::directory, 0);

    // Seeding m_size with 99 shows that a failed GetStatus resets the size rather than leaving the
    // old value.
    st.m_size = 99;
    EXPECT_FALSE(CFile::GetStatus("C:\\Dir\\none.txt", st));
    EXPECT_EQ(st.m_size, 0);  // a missing file counts nothing
    EXPECT_FALSE(CFile::GetStatus("C:\\Dir\\*.txt", st));  // a pattern names no file
    EXPECT_FALSE(CFile::GetStatus("", st));
    EXPECT_FALSE(CFile::GetStatus(nullptr, st));

    EXPECT_TRUE(CFile::Rename("C:\\Dir\\a.txt", "C:\\Dir\\b.txt"));
    // a.txt no longer exists after the first rename, so the second rename fails. The second Remove
    // fails for the same reason.
    EXPECT_FALSE(CFile::Rename("C:\\Dir\\a.txt", "C:\\Dir\\c.txt"));
    EXPECT_TRUE(CFile::Remove("C:\\Dir\\b.txt"));
    EXPECT_FALSE(CFile::Remove("C:\\Dir\\b.txt"));
    EXPECT_FALSE(exists("C:\\Dir\\b.txt"));
}

// ---- CStdioFile ----

TEST_F(FileTest, StdioLogLinesRoundTrip) {
    // Each line goes out as its text and "\r\n"; text mode makes that CR CR LF.
    const char* p = "C:\\setup.log";
    {
        CStdioFile log;
        ASSERT_TRUE(log.Open(p, CFile::modeCreate | CFile::modeWrite | CFile::typeText));
        // The empty line is written as "\r\n" alone, which becomes "\r\r\n" on disk and reads back
        // as "\r".
        for (const char* line : {"[FILELIST]", "C:\\App\\a.exe", "", "[TYPELIST]"})
            ASSERT_TRUE(log.WriteString(CString(line) + "\r\n"));
        EXPECT_TRUE(log.Close());
    }
    EXPECT_EQ(get_file(p), "[FILELIST]\r\r\nC:\\App\\a.exe\r\r\n\r\r\n[TYPELIST]\r\r\n");

    CStdioFile in;
    ASSERT_TRUE(in.Open(p, CFile::modeRead));
    CString line;
    // The second pass shows that Seek to 0 clears the end-of-file state, so ReadString starts over
    // from the first line.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(in.ReadString(line));
        EXPECT_EQ(line, "[FILELIST]\r");  // CR LF became the line end; the extra CR stays
        ASSERT_TRUE(in.ReadString(line));
        EXPECT_EQ(line, "C:\\App\\a.exe\r");
        ASSERT_TRUE(in.ReadString(line));
        EXPECT_EQ(line, "\r");
        ASSERT_TRUE(in.ReadString(line));
        EXPECT_EQ(line, "[TYPELIST]\r");
        EXPECT_FALSE(in.ReadString(line));
        // A failed ReadString also empties the output string.
        EXPECT_TRUE(line.IsEmpty());
        EXPECT_FALSE(in.ReadString(line));  // stays at the end
        EXPECT_EQ(in.Seek(0, CFile::begin), 0);  // and reads again from the start
    }
    EXPECT_TRUE(in.Close());
    // Remove succeeding shows that Close released the handle.
    EXPECT_TRUE(CFile::Remove(p));  // nothing holds it after Close
}

// Each case writes raw bytes and collects lines until ReadString fails. Text mode ends a line at
// LF or CR LF and drops them; binary mode drops only the LF. For example, "a\rb\nc" gives "a\rb"
// and "c".
TEST_F(FileTest, StdioTextAndBinaryReading) {
    const char* p = "C:\\t.txt";
    CString line;
    struct Case {
        const char* bytes;
        UINT type;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\r\n", CFile::typeText, {"a", "b"}},
        {"a\rb\nc", CFile::typeText, {"a\rb", "c"}},          // a lone CR is kept; last line without LF
        {"x\r", CFile::typeText, {"x\r"}},                    // CR at the very end is kept
        {"\n\n", CFile::typeText, {"", ""}},                  // empty lines are lines
        {"a\r\nb", CFile::typeBinary, {"a\r", "b"}},          // binary: nothing translated
        {"", CFile::typeText, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        ASSERT_TRUE(put_file(p, c.bytes));
        CStdioFile f;
        ASSERT_TRUE(f.Open(p, CFile::modeRead | CFile::shareDenyNone | c.type));
        std::vector<std::string> got;
        while (f.ReadString(line)) got.emplace_back((LPCSTR)line);
        EXPECT_EQ(got, c.lines);
    }

    // A CR LF pair split across the read buffer still reads as one line end.
    std::string big(4095, 'q');
    big += "\r\nend\r\n";
    ASSERT_TRUE(put_file(p, big));
    CStdioFile f;
    ASSERT_TRUE(f.Open(p, CFile::modeRead));
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line.GetLength(), 4095);
    // The position is 4097: 4095 bytes plus CR and LF. It counts raw bytes, not the translated
    // characters.
    EXPECT_EQ(f.GetPosition(), 4097u);  // the position counts the file's bytes
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "end");
    EXPECT_FALSE(f.ReadString(line));

    // The buffer form keeps the line feed and stops at its size.
    EXPECT_EQ(f.Seek(0, CFile::begin), 0);
    char buf[8];
    // A size of 5 leaves room for 4 characters plus the terminator, which gives "qqqq".
    ASSERT_NE(f.ReadString(buf, 5), nullptr);
    EXPECT_STREQ(buf, "qqqq");
    // Seeking to 4095 lands on the CR. Text mode turns the CR LF pair into the single "\n" kept by
    // this form.
    f.Seek(4095, CFile::begin);
    ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "\n");
    ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "end\n");
    EXPECT_EQ(f.ReadString(buf, sizeof buf), nullptr);
    // A size of 1 leaves room only for the terminator, so no line can be read.
    EXPECT_EQ(f.ReadString(buf, 1), nullptr);
}

TEST_F(FileTest, StdioWriteTranslationAndMixedUse) {
    const char* p = "C:\\m.txt";
    CStdioFile f;
    // Without typeBinary the file is in text mode. "one\ntwo\n" plus "3\n" is 10 characters, and
    // each of the 3 LFs gains a CR, which gives 13 bytes.
    ASSERT_TRUE(f.Open(p, CFile::modeCreate | CFile::modeReadWrite));
    ASSERT_TRUE(f.WriteString("one\ntwo\n"));
    ASSERT_TRUE(f.Write("3\n", 2));  // Write translates too in text mode
    EXPECT_EQ(f.GetLength(), 13u);
    f.SeekToBegin();
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "one");
    // Writing after a buffered read lands at the logical position.
    ASSERT_TRUE(f.WriteString("TWO"));
    f.Close();
    EXPECT_EQ(get_file(p), "one\r\nTWO\r\n3\r\n");

    CStdioFile b;
    // With typeBinary nothing is translated and IsTextMode is FALSE.
    ASSERT_TRUE(b.Open(p, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
    EXPECT_FALSE(b.IsTextMode());
    ASSERT_TRUE(b.WriteString("a\nb\r\n"));
    b.Close();
    EXPECT_EQ(get_file(p), "a\nb\r\n");

    // A log that cannot be opened: missing, a folder, or held exclusively.
    CStdioFile r;
    EXPECT_FALSE(r.Open("C:\\missing.log", CFile::modeRead | CFile::typeText));
    ASSERT_TRUE(CreateDirectoryA("C:\\Folder", nullptr));
    EXPECT_FALSE(r.Open("C:\\Folder", CFile::modeRead | CFile::typeText));
    CFile hold;
    // The exclusive hold makes r's open fail, and ReadString on the unopened r then returns FALSE.
    ASSERT_TRUE(hold.Open(p, CFile::modeRead | CFile::shareExclusive));
    EXPECT_FALSE(r.Open(p, CFile::modeRead | CFile::typeText));
    EXPECT_FALSE(r.ReadString(line));
}

// ---- CFileFind ----

void make_tree() {
    // Builds C:\T with a.txt (1 byte), noext (2 bytes) and folders sub and empty; sub holds b.dat
    // (3 bytes) and deep, which holds c (4 bytes). Because this is a void helper, a failed ASSERT
    // returns only from the helper.
    ASSERT_TRUE(CreateDirectoryA("C:\\T", nullptr));
    ASSERT_TRUE(put_file("C:\\T\\a.txt", "1"));
    ASSERT_TRUE(put_file("C:\\T\\noext", "22"));
    ASSERT_TRUE(CreateDirectoryA("C:\\T\\sub", nullptr));
    ASSERT_TRUE(put_file("C:\\T\\sub\\b.dat", "333"));
    ASSERT_TRUE(CreateDirectoryA("C:\\T\\sub\\deep", nullptr));
    ASSERT_TRUE(put_file("C:\\T\\sub\\deep\\c", "4444"));
    ASSERT_TRUE(CreateDirectoryA("C:\\T\\empty", nullptr));
}

// Lists the files below a folder, depth first, with nested searches left open meanwhile.
void list_files(const CString& folder, std::vector<std::string>& out) {
    CFileFind ff;
    // FindNextFile loads the current entry and tells whether another follows. The loop therefore
    // still handles the entry loaded by the call that returned FALSE.
    BOOL more = ff.FindFile(folder + "\\*.*");
    while (more) {
        more = ff.FindNextFile();
        // Skipping "." and ".." keeps the recursion from revisiting the same folder or its parent.
        if (ff.IsDots()) continue;
        if (ff.IsDirectory())
            list_files(ff.GetFilePath(), out);
        else
            out.push_back(std::string((LPCSTR)ff.GetFilePath()) + ":" + std::to_string(ff.GetLength()));
    }
}

// Deletes everything below a folder while walking it, as an uninstaller does.
void delete_tree(const CString& folder, int& visited) {
    // An empty folder is removed directly. Only when RemoveDirectoryA fails is the folder's
    // content deleted recursively, followed by a second try.
    CFileFind ff;
    BOOL more = ff.FindFile(folder + "\\*.*");
    while (more) {
        more = ff.FindNextFile();
        if (ff.IsDots()) continue;
        // Every entry other than the dots is counted once, including folders that were recursed
        // into.
        ++visited;
        if (ff.IsDirectory()) {
            if (!RemoveDirectoryA(ff.GetFilePath())) {
                delete_tree(ff.GetFilePath(), visited);
                RemoveDirectoryA(ff.GetFilePath());
            }
        } else {
            DeleteFileA(ff.GetFilePath());
        }
    }
}

TEST_F(FileTest, FindWalksNestedFolders) {
    make_tree();
    std::vector<std::string> files;
    list_files("C:\\T", files);
    // Sorting removes any dependence on the search order. Each entry reads "path:size".
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"C:\\T\\a.txt:1", "C:\\T\\noext:2", "C:\\T\\sub\\b.dat:3",
                                               "C:\\T\\sub\\deep\\c:4"}));

    CFileFind ff;
    ASSERT_TRUE(ff.FindFile("C:\\T\\*.*"));
    // C:\T holds ".", "..", sub, empty, a.txt and noext, which gives 2 dots, 2 folders and 2
    // files.
    int dots = 0, dirs = 0, plain = 0;
    BOOL more = TRUE;
    while (more) {
        more = ff.FindNextFile();
        if (ff.IsDots()) {
            ++dots;
            EXPECT_TRUE(ff.IsDirectory());
        } else if (ff.IsDirectory()) {
            ++dirs;
        } else {
            ++plain;
            EXPECT_EQ(ff.GetRoot(), "C:\\T");
        }
    }
    EXPECT_EQ(dots, 2);
    EXPECT_EQ(dirs, 2);
    EXPECT_EQ(plain, 2);
    EXPECT_FALSE(ff.FindNextFile());  // past the last entry
    ff.Close();
    // After Close, the file name of the last entry is cleared.
    EXPECT_EQ(ff.GetFileName(), "");

    // A missing folder and a pattern with no match both make FindFile return FALSE. FindNextFile
    // after a failed FindFile returns FALSE as well.
    EXPECT_FALSE(ff.FindFile("C:\\nowhere\\*.*"));
    EXPECT_FALSE(ff.FindNextFile());
    EXPECT_FALSE(ff.FindFile("C:\\T\\*.zip"));
}

TEST_F(FileTest, FindSurvivesDeletionDuringWalk) {
    make_tree();
    int visited = 0;
    delete_tree("C:\\T", visited);
    // Deleting nested trees while the outer search stays open must neither lose nor repeat
    // entries.
    EXPECT_EQ(visited, 7);  // a.txt, noext, sub, empty, and below sub: b.dat, deep, deep\c
    std::vector<std::string> left;
    list_files("C:\\T", left);
    EXPECT_TRUE(left.empty());
    EXPECT_FALSE(exists("C:\\T\\sub"));
    // Only the folders' removal leaves C:\T empty, so this RemoveDirectoryA must succeed.
    EXPECT_TRUE(RemoveDirectoryA("C:\\T"));

    // An entry deleted before the walk reaches it is passed over; the walk goes on.
    make_tree();
    CFileFind ff;
    ASSERT_TRUE(ff.FindFile("C:\\T\\*.*"));
    std::vector<std::string> seen;
    BOOL more = TRUE;
    while (more) {
        more = ff.FindNextFile();
        seen.emplace_back((LPCSTR)ff.GetFileName());
        if (ff.GetFileName() == "a.txt") DeleteFileA("C:\\T\\noext");
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "noext"), 0);
    // sub must appear exactly once, so deleting another entry mid-walk does not skip or duplicate
    // the rest.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "sub"), 1);
}

TEST_F(FileTest, FindPathsWithDoubleByteNames) {
    // The folder's name ends in D5 5C: its last byte is no separator.
    CString dir = A936("C:\\誠");
    ASSERT_TRUE(CreateDirectoryA(dir, nullptr));
    ASSERT_TRUE(put_file(LPCSTR(dir + "\\x.txt"), "x"));
    CFileFind ff;
    ASSERT_TRUE(ff.FindFile(dir + "\\*.txt"));
    // Only x.txt matches, so the first FindNextFile loads it and returns FALSE.
    EXPECT_FALSE(ff.FindNextFile());
    EXPECT_EQ(ff.GetRoot(), dir);
    EXPECT_EQ(ff.GetFilePath(), dir + "\\x.txt");
    // GetRoot, GetFilePath and GetFileTitle must split at the real separator after the double-byte
    // name. The title drops the extension, leaving "x".
    EXPECT_EQ(ff.GetFileTitle(), "x");

    // The drive root as the folder.
    ASSERT_TRUE(put_file("C:\\top.txt", ""));
    ASSERT_TRUE(ff.FindFile("C:\\top.*"));
    ff.FindNextFile();
    // With the drive root as the folder, the path is joined without a doubled backslash. The empty
    // file gives a length of 0.
    EXPECT_EQ(ff.GetFilePath(), "C:\\top.txt");
    EXPECT_EQ(ff.GetLength(), 0u);
}

}  // namespace
