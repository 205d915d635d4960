// The running program's module and file name, libraries over dlopen, resources compiled into the
// program, and processes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "kernel.h"
#include "resources.h"
#include "scoped_root.h"
#include "vfs.h"
#include "win_files.h"
#include "winbase.h"

namespace {

class Modules : public RootTest {};

// Maps the host path to its Windows name, then copies it to the given Windows path, overwriting
// it; false if either step fails.
bool import_host_file(const std::string& host, const std::string& win) {
    std::string z;
    return vfs::to_win(host, z) && CopyFileA(z.c_str(), win.c_str(), FALSE);
}

TEST_F(Modules, OwnFileNameIsAWindowsPath) {
    char buf[300];
    // Only 255 of the 300 bytes are offered, so the name must fit in that limit.
    DWORD n = GetModuleFileNameA(nullptr, buf, 255);
    ASSERT_GT(n, 3u);
    char host[PATH_MAX];
    // readlink writes no NUL, so the result is built from the returned length hn.
    ssize_t hn = readlink("/proc/self/exe", host, sizeof host - 1);
    ASSERT_GT(hn, 0);
    std::string expect;
    ASSERT_TRUE(vfs::to_win(std::string(host, (size_t)hn), expect));
    EXPECT_EQ(std::string(buf, n), expect);
    EXPECT_EQ(expect.substr(0, 3), "Z:\\");  // the test program lies outside the root
    // The file behind the name is the program itself.
    EXPECT_EQ(GetFileAttributesA(buf) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // The handle of the running module names the same file, so the length matches.
    EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), buf, sizeof buf), n);
    EXPECT_EQ(GetModuleFileNameA(nullptr, buf, 4), 4u);  // cut to fit, NUL-terminated
    // The return of 4 is the buffer size given, not the full length; only the error code tells a
    // cut name from one that fit.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_STREQ(buf, "Z:\\");
    EXPECT_EQ(kernel::program_name(), "test_kernel");
    std::string cl = GetCommandLineA();
    // The command line starts with the program's Windows path in quotes.
    EXPECT_EQ(cl.substr(0, 4), "\"Z:\\");
}

TEST_F(Modules, LibrariesWithAndWithoutTheExport) {
    ASSERT_TRUE(CreateDirectoryA("C:\\ctl", nullptr));
    // Three .ocx files: one library with DllRegisterServer, one without it, and a text file that
    // is no library.
    ASSERT_TRUE(import_host_file(TESTLIB_EXPORT, "C:\\ctl\\Reg.ocx"));
    ASSERT_TRUE(import_host_file(TESTLIB_PLAIN, "C:\\ctl\\plain.ocx"));
    ASSERT_TRUE(put_file("C:\\ctl\\text.ocx", "not a library at all"));
    std::string log = root.path() + "/register.log";
    // The test library's DllRegisterServer is expected to write "registered" to the file this
    // variable names, which is read back below.
    setenv("KERNEL_TESTLIB_LOG", log.c_str(), 1);

    // Loading by another letter case works; GetModuleFileNameA below returns the spelling stored
    // on disk, "C:\ctl\Reg.ocx".
    HMODULE reg = LoadLibraryA("c:\\CTL\\reg.OCX");
    ASSERT_NE(reg, nullptr);
    auto entry = reinterpret_cast<int (*)()>(GetProcAddress(reg, "DllRegisterServer"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(), 0);
    EXPECT_EQ(host_file(log), "registered\n");
    char name[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(reg, name, sizeof name), 0u);
    EXPECT_STREQ(name, "C:\\ctl\\Reg.ocx");
    EXPECT_TRUE(FreeLibrary(reg));

    HMODULE plain = LoadLibraryA("C:\\ctl\\plain.ocx");
    ASSERT_NE(plain, nullptr);
    // A missing export gives null with ERROR_PROC_NOT_FOUND, while another export of the same
    // library is still found.
    EXPECT_EQ(GetProcAddress(plain, "DllRegisterServer"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
    EXPECT_NE(GetProcAddress(plain, "kernel_testlib_other"), nullptr);
    EXPECT_TRUE(FreeLibrary(plain));
    // The file can be deleted once released.
    EXPECT_TRUE(DeleteFileA("C:\\ctl\\plain.ocx"));

    // A non-library file fails with ERROR_BAD_EXE_FORMAT, an absent one with ERROR_MOD_NOT_FOUND.
    EXPECT_EQ(LoadLibraryA("C:\\ctl\\text.ocx"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_BAD_EXE_FORMAT);
    EXPECT_EQ(LoadLibraryA("C:\\ctl\\missing.ocx"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    EXPECT_EQ(LoadLibraryA(self), nullptr);  // a program is no library
    // Cleared so later tests do not inherit the log path.
    unsetenv("KERNEL_TESTLIB_LOG");
}

// Four bytes registered in this source as dialog 131; the test checks their size of 4.
const unsigned char kDialog[] = {1, 2, 3, 4};
SUITE_RESOURCE(RT_DIALOG, 131, kDialog, sizeof kDialog);

TEST_F(Modules, ResourcesByTypeAndName) {
    HMODULE self = GetModuleHandleA(nullptr);
    ASSERT_NE(self, nullptr);
    // A file's bytes compiled in by the build.
    HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCE(138), "EXE");
    ASSERT_NE(r, nullptr);
    std::string expect = host_file(KERNEL_TEST_DATA "/payload.bin");
    ASSERT_EQ(SizeofResource(nullptr, r), expect.size());
    const void* bytes = LockResource(LoadResource(nullptr, r));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(bytes), expect.size()), expect);
    // Names of types match in any case; "#138" is the integer.
    EXPECT_EQ(FindResourceA(self, "#138", "exe"), r);
    // An icon group is the whole .ico file.
    HRSRC ico = FindResourceA(self, MAKEINTRESOURCE(128), RT_GROUP_ICON);
    ASSERT_NE(ico, nullptr);
    const auto* ib = static_cast<const unsigned char*>(LockResource(LoadResource(self, ico)));
    // The .ico file is 70 bytes in all.
    EXPECT_EQ(SizeofResource(self, ico), 70u);
    EXPECT_EQ(ib[2], 1);  // icon file type
    // An empty file gives a resource of size 0 that still locks.
    HRSRC pic = FindResourceA(nullptr, "sidepic", "PIC");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, pic), 0u);
    EXPECT_NE(LockResource(LoadResource(nullptr, pic)), nullptr);
    // Registered in the source.
    HRSRC dlg = FindResourceA(nullptr, MAKEINTRESOURCE(131), RT_DIALOG);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, dlg), 4u);
    // Missing ones.
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(130), "PIC"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(138), "AVI"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_TYPE_NOT_FOUND);
    // 138 exists only as "EXE", so asking for it as RT_RCDATA finds nothing.
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(138), RT_RCDATA), nullptr);
}

// Each process test has C:\apps holding child.exe, copied from the host build, and an empty
// C:\work.
class Processes : public RootTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryA("C:\\apps", nullptr));
        ASSERT_TRUE(CreateDirectoryA("C:\\work", nullptr));
        ASSERT_TRUE(import_host_file(KERNEL_CHILD, "C:\\apps\\child.exe"));
    }
};

TEST_F(Processes, StartWaitAndExitCode) {
    // The quoted program is followed by two blanks, then a tail with inner double blanks and a
    // trailing blank.
    char cmd[] = "\"C:\\apps\\child.exe\"  7 C:\\Program Files\\x  y ";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // The working folder is given as "C:\WORK", and the child is expected to see it in the stored
    // spelling C:\work.
    ASSERT_TRUE(CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, "C:\\WORK", &si, &pi))
        << GetLastError();
    ASSERT_NE(pi.hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    // The tail came as one text with its inner blanks; the working folder became the current one.
    EXPECT_EQ(get_file("C:\\work\\result.txt"),
              "7 C:\\Program Files\\x  y |C:\\work|C:\\apps\\child.exe|child");
}

TEST_F(Processes, BareNameWithoutTailInheritsTheCurrentFolder) {
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\apps"));
    // A bare name with no tail: it is found in the current folder with ".exe" added. The tail
    // field is empty, and the exit code is 3.
    char cmd[] = "child";
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 3u);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(get_file("C:\\apps\\result.txt"), "|C:\\apps|C:\\apps\\child.exe|child");
}

TEST_F(Processes, BatchFilesRunThroughTheShellInTheirFolder) {
    // The batch body uses host shell syntax ($1, exit 5). It writes out.txt into C:\work, and its
    // exit status becomes the process exit code.
    ASSERT_TRUE(put_file("C:\\work\\setup.bat", "echo \"ran $1\" > out.txt\nexit 5\n"));
    char cmd[] = "\"C:\\work\\SETUP.BAT\" now";
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, "C:\\work", nullptr, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 5u);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(get_file("C:\\work\\out.txt"), "ran now\n");
}

TEST_F(Processes, ARunningProgramsFileCannotBeDeletedOrReplaced) {
    // A host sleep program copied in, so the process keeps running while its file is probed.
    ASSERT_TRUE(import_host_file("/bin/sleep", "C:\\apps\\wait.exe"));
    ASSERT_TRUE(put_file("C:\\apps\\other.exe", "x"));
    char cmd[] = "C:\\apps\\wait.exe 30";
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    // Until the program runs, its file may still be replaced; wait for that to end.
    HANDLE probe = INVALID_HANDLE_VALUE;
    // Polls up to 500 times, 2 ms apart, until opening the file for writing fails, which shows the
    // program has started.
    for (int i = 0; i < 500; ++i) {
        probe = CreateFileA("C:\\apps\\wait.exe", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (probe == INVALID_HANDLE_VALUE) break;
        CloseHandle(probe);
        Sleep(2);
    }
    ASSERT_EQ(probe, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    // While it runs, deleting fails with ERROR_ACCESS_DENIED, and copying or moving another file
    // onto it fails.
    EXPECT_FALSE(DeleteFileA("C:\\apps\\wait.exe"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_FALSE(CopyFileA("C:\\apps\\other.exe", "C:\\apps\\wait.exe", FALSE));
    EXPECT_FALSE(MoveFileExA("C:\\apps\\other.exe", "C:\\apps\\wait.exe", MOVEFILE_REPLACE_EXISTING));
    EXPECT_TRUE(CopyFileA("C:\\apps\\wait.exe", "C:\\apps\\copy.exe", FALSE));  // reading is fine
    ASSERT_TRUE(TerminateProcess(pi.hProcess, 1));
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hProcess);
    // Once the process has ended, the file can be deleted again.
    EXPECT_TRUE(DeleteFileA("C:\\apps\\wait.exe"));
}

TEST_F(Processes, TimeoutsAndTermination) {
    // A host program that waits: the wait times out, then the process is ended.
    HANDLE h = kernel::start_host_process({"sleep", "30"}, "");
    ASSERT_NE(h, nullptr);
    // A 20 ms wait times out, and the exit code reads STILL_ACTIVE until the process ends.
    EXPECT_EQ(WaitForSingleObject(h, 20), WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, (DWORD)STILL_ACTIVE);
    // The code given to TerminateProcess becomes the exit code read after the wait.
    ASSERT_TRUE(TerminateProcess(h, 42));
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, 42u);
    CloseHandle(h);
}

TEST_F(Processes, FailuresToStart) {
    // The file starts with "MZ" but holds no program, so starting it fails with
    // ERROR_BAD_EXE_FORMAT.
    ASSERT_TRUE(put_file("C:\\apps\\fake.exe", "MZ not a program here"));
    // Each case gives the application name, the command line and the error that must follow; a
    // folder given as the application fails with ERROR_ACCESS_DENIED.
    struct Case {
        const char* app;
        const char* cmd;
        DWORD error;
    } cases[] = {
        {nullptr, "C:\\apps\\missing.exe", ERROR_FILE_NOT_FOUND},
        {nullptr, "C:\\apps\\missing", ERROR_FILE_NOT_FOUND},
        {nullptr, "C:\\apps\\fake.exe arg", ERROR_BAD_EXE_FORMAT},
        {nullptr, "\"C:\\apps\\fake\" arg", ERROR_BAD_EXE_FORMAT},  // ".exe" added to a bare name
        {"C:\\apps", "x", ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        // CreateProcessA takes a writable command line, so the literal is copied into a
        // std::string first.
        std::string line = c.cmd;
        PROCESS_INFORMATION pi{};
        EXPECT_FALSE(CreateProcessA(c.app, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi))
            << c.cmd;
        EXPECT_EQ(GetLastError(), c.error) << c.cmd;
        // A failed start leaves no process handle.
        EXPECT_EQ(pi.hProcess, nullptr);
    }
    char ok[] = "C:\\apps\\child.exe";
    PROCESS_INFORMATION pi{};
    // A valid program with a missing working folder fails with ERROR_DIRECTORY.
    EXPECT_FALSE(CreateProcessA(nullptr, ok, nullptr, nullptr, FALSE, 0, nullptr, "C:\\nowhere", nullptr, &pi));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIRECTORY);
    // Waiting on a null handle fails at once with WAIT_FAILED.
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}

}  // namespace
