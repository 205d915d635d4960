// Starting programs, batch files, links and documents through the shell.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cp936.h"
#include "scoped_root.h"
#include "shellapi.h"
#include "shlobj.h"
#include "vfs.h"
#include "win_files.h"
#include "winbase.h"

namespace {

class Execute : public RootTest {
protected:
    // Removing DISPLAY makes documents with no configured opener go to the request log rather than
    // a desktop opener; TearDown puts it back.
    void SetUp() override {
        // Headless: no desktop opener is asked for.
        if (const char* d = std::getenv("DISPLAY")) {
            display_ = d;
            had_display_ = true;
            unsetenv("DISPLAY");
        }
        app = vfs::program_files_dir() + "\\App";
        ASSERT_TRUE(CreateDirectoryA(app.c_str(), nullptr));
    }
    void TearDown() override {
        if (had_display_) setenv("DISPLAY", display_.c_str(), 1);
    }
    std::string host(const std::string& win) { return root.host(win.c_str()); }
    void put(const std::string& win, const std::string& text) {
        std::ofstream(host(win), std::ios::binary) << text;
    }
    void install_probe(const std::string& win) {
        // SHELL_PROBE is the probe program, which writes its working folder and arguments to
        // probe.out and ends with code 7.
        std::filesystem::copy_file(SHELL_PROBE, host(win));
    }
    // Runs with the mask of the uninstaller's self-start and waits for the process.
    DWORD run_and_wait(const std::string& file, const char* params, const std::string& dir) {
        SHELLEXECUTEINFOA sei{};
        // The fixed cbSize of 60 must be accepted, while the failure test shows 12 is refused.
        sei.cbSize = 60;
        sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        sei.lpFile = file.c_str();
        sei.lpParameters = params;
        sei.lpDirectory = dir.empty() ? nullptr : dir.c_str();
        sei.nShow = 5;
        EXPECT_TRUE(ShellExecuteExA(&sei)) << file;
        // A value above 32 in hInstApp means the start succeeded.
        EXPECT_GT((UINT_PTR)sei.hInstApp, 32u);
        if (!sei.hProcess) return 0xFFFFFFFF;
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(sei.hProcess, INFINITE));
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(sei.hProcess, &code));
        CloseHandle(sei.hProcess);
        return code;
    }
    std::string app;

private:
    std::string display_;
    bool had_display_ = false;
};

// The unquoted text with blanks must reach the probe as one argument line, with the probe running
// in the temp folder.
TEST_F(Execute, ProgramGetsItsParametersAsOneUntouchedTextAndTheFolder) {
    const std::string exe = app + "\\glb1a2b.exe";
    install_probe(exe);
    const std::string tmp = vfs::temp_dir();
    const char* log_path = "C:\\Program Files\\App\\setup.log";  // blanks, not quoted
    EXPECT_EQ(7u, run_and_wait(exe, log_path, tmp));
    EXPECT_EQ(host(tmp) + "\n" + log_path + "\n", host_file(host(tmp + "\\probe.out")));
}

// The batch text runs as a host shell script; with no parameters $1 is empty, giving an empty
// second line, and quoted parameters keep two words as one.
TEST_F(Execute, BatchFileRunsThroughTheShellInItsFolder) {
    const std::string bat = app + "\\setup.bat";
    put(bat, "pwd > batch.out\necho \"$1\" >> batch.out\nexit 3\n");
    EXPECT_EQ(3u, run_and_wait(bat, nullptr, app));
    EXPECT_EQ(host(app) + "\n\n", host_file(host(app + "\\batch.out")));
    // Without a directory it runs in its own folder, with the parameters as words.
    std::filesystem::remove(host(app + "\\batch.out"));
    EXPECT_EQ(3u, run_and_wait(bat, "\"two words\" x", ""));
    EXPECT_EQ(host(app) + "\ntwo words\n", host_file(host(app + "\\batch.out")));
}

// The saved link is run on its own: the probe must start in the link's working folder with the
// link's arguments.
TEST_F(Execute, LinkStartsItsTargetWithItsArgumentsInItsFolder) {
    const std::string exe = app + "\\tool.exe";
    install_probe(exe);
    IShellLinkA* sl = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&sl));
    sl->SetPath(exe.c_str());
    sl->SetWorkingDirectory(app.c_str());
    sl->SetArguments("--from-link");
    IPersistFile* pf = nullptr;
    ASSERT_EQ(S_OK, sl->QueryInterface(IID_IPersistFile, (void**)&pf));
    const std::string link = vfs::desktop_dir() + "\\tool.lnk";
    std::u16string w = cp936_to_utf16(link);
    ASSERT_EQ(S_OK, pf->Save((LPCOLESTR)w.c_str(), TRUE));
    pf->Release();
    sl->Release();
    EXPECT_EQ(7u, run_and_wait(link, nullptr, ""));
    EXPECT_EQ(host(app) + "\n--from-link\n", host_file(host(app + "\\probe.out")));
}

// A936 gives the code page 936 form of the Chinese name. The log line holds the verb, the file and
// two empty fields; once shell.conf maps .txt, the script gets the host path and its exit code 0.
TEST_F(Execute, DocumentGoesToTheConfiguredOpenerOrTheRequestLog) {
    const std::string doc = app + "\\" + A936("说明") + ".txt";
    put(doc, "read me");
    // No opener: the request is recorded.
    HINSTANCE r = ShellExecuteA(nullptr, nullptr, doc.c_str(), nullptr, nullptr, 5);
    EXPECT_GT((UINT_PTR)r, 32u);
    EXPECT_EQ("open\t" + doc + "\t\t\n", host_file(root.path() + "/shell-open.log"));

    // A configured opener gets the document's host path.
    const std::string script = root.path() + "/opener.sh";
    std::ofstream(script) << "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/opened.txt\"\n";
    chmod(script.c_str(), 0755);
    std::ofstream(root.path() + "/shell.conf") << "# openers\nopen.txt = " << script << "\n";
    EXPECT_EQ(0u, run_and_wait(doc, nullptr, ""));
    EXPECT_EQ(host(doc) + "\n", host_file(root.path() + "/opened.txt"));
    // Other extensions still go to the log.
    put(app + "\\page.htm", "<p>");
    ShellExecuteA(nullptr, "open", (app + "\\page.htm").c_str(), nullptr, nullptr, 5);
    EXPECT_NE(std::string::npos, host_file(root.path() + "/shell-open.log").find("open\t" + app + "\\page.htm\t"));
}

// A missing file gives SE_ERR_FNF, a missing folder SE_ERR_PNF, a failed ShellExecuteExA clears
// hProcess, and a .exe that is not ELF gives ERROR_BAD_FORMAT; none of these may write the request
// log.
TEST_F(Execute, FailuresGiveErrorCodesAndNoProcess) {
    EXPECT_EQ((UINT_PTR)SE_ERR_FNF, (UINT_PTR)ShellExecuteA(nullptr, nullptr, (app + "\\none.exe").c_str(), nullptr, nullptr, 5));
    EXPECT_EQ((UINT_PTR)SE_ERR_PNF, (UINT_PTR)ShellExecuteA(nullptr, nullptr, "C:\\no\\such\\x.txt", nullptr, nullptr, 5));
    SHELLEXECUTEINFOA sei{};
    sei.cbSize = sizeof sei;
    sei.fMask = SEE_MASK_NOCLOSEPROCESS;
    sei.lpFile = "C:\\missing.bat";
    sei.hProcess = (HANDLE)1;
    EXPECT_FALSE(ShellExecuteExA(&sei));
    EXPECT_EQ(nullptr, sei.hProcess);
    // A .exe that is no program.
    put(app + "\\fake.exe", "MZ not an ELF file");
    EXPECT_EQ((UINT_PTR)ERROR_BAD_FORMAT, (UINT_PTR)ShellExecuteA(nullptr, nullptr, (app + "\\fake.exe").c_str(), nullptr, nullptr, 5));
    sei.cbSize = 12;
    EXPECT_FALSE(ShellExecuteExA(&sei));
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
    // Nothing of this reached the request log.
    EXPECT_FALSE(std::filesystem::exists(root.path() + "/shell-open.log"));
}

}  // namespace
