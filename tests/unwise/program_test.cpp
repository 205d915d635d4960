// unwise.exe run as a person runs it: the first process that copies itself into the temporary
// folder and starts the copy, the copy that finds its log (or asks for it) and uninstalls, and the
// tails and copies it must not trust.
#include "xvfb.h"
#include "gdi_surface.h"
#include "program_fixture.h"

namespace {

class UnwiseProgram : public UnwiseProgramTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryA("C:\\App", nullptr));
        Put("C:\\App\\a.txt", "installed");
        Put("C:\\App\\setup.log", LogText({"C:\\App\\a.txt"}, {}, {}));
    }
    std::string Shot(const char* name) const { return root.path() + "/" + name + ".png"; }
    // The copy's whole run: the dialog, the uninstall, Finish.
    static std::string Uninstall() {
        return "wait " + std::string("测试软件") +
               "\nclick 1\nexpect-text 1001 卸载完成,请单击 [完成] 退出.\nclick 1\n";
    }
};

// Started under its own name from the installation folder: the whole file, tail included, goes to
// glb1a2b.exe in the temporary folder (a read-only copy of an earlier run is replaced), the copy
// starts with the folder's setup.log and shows the dialog; the first process has ended.
TEST_F(UnwiseProgram, TheFirstProcessStartsItsCopyWithTheLog) {
    const struct {
        std::string folder, name;
        bool staleCopy;
    } cases[] = {
        {"C:\\Program Files\\" + kTitle + " App\\", "UNWISE.EXE", false},
        {"C:\\App\\", "unwise.exe", true},
        {kTemp, "unwise.exe", false},  // started in the temporary folder itself: the copy lies beside it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder + c.name);
        WriteUninstaller(c.folder, c.name);
        Put(c.folder + "setup.log", LogText({c.folder + "a.txt"}, {}, {}));
        Put(c.folder + "a.txt", "installed");
        if (c.staleCopy) {
            Put(kCopy, "an earlier run's copy");
            SetFileAttributesA(kCopy.c_str(), FILE_ATTRIBUTE_READONLY);
        }
        DeleteFileA(Shot("copy").c_str());
        const Outcome r = Run(c.folder + c.name, "",
                              "wait 测试软件\nexpect-text 1001 正在准备卸载测试软件...\nsnapshot 测试软件 " + Shot("copy") +
                                  "\nclick 2\n");
        EXPECT_EQ(r.first, 0) << r.output;
        EXPECT_EQ(r.output.find("script line"), std::string::npos) << r.output;
        EXPECT_FALSE(host_file(Shot("copy")).empty()) << "the copy showed its dialog\n" << r.output;
        EXPECT_EQ(get_file(kCopy), get_file(c.folder + c.name)) << "the whole file, tail included";
        EXPECT_TRUE(exists(c.folder + "a.txt")) << "Cancel deletes nothing";
        SetFileAttributesA(kCopy.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(kCopy.c_str());
    }
}

// A copy that cannot be written is not started, whatever stands in its place: the first process
// reports its data as unusable and ends.
TEST_F(UnwiseProgram, AStaleCopyThatCannotBeReplacedIsNeverStarted) {
    WriteUninstaller("C:\\App\\");
    Put(kCopy, host_file(STALE_COPY));
    ASSERT_EQ(std::system(("chmod +x '" + root.host(kCopy.c_str()) + "'").c_str()), 0);
    const std::string stale = get_file(kCopy);
    HANDLE held = CreateFileA(kCopy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::string mark = root.path() + "/stale-ran.txt";
    const Outcome r = Run("C:\\App\\unwise.exe", "",
                          "expect-box 初始化数据失败!\nsnapshot screen " + Shot("box") + "\nanswer 确定\n",
                          "UNWISE_STALE_MARK='" + mark + "'");
    CloseHandle(held);
    EXPECT_EQ(r.output.find("script line"), std::string::npos) << r.output;
    EXPECT_FALSE(host_file(Shot("box")).empty()) << r.output;
    EXPECT_EQ(host_file(mark), "") << "the stale copy was started";
    EXPECT_EQ(get_file(kCopy), stale);
    EXPECT_TRUE(exists("C:\\App\\a.txt"));

    // The same stale copy, free to be replaced: the real one takes its place and runs.
    const Outcome again = Run("C:\\App\\unwise.exe", "", Uninstall(), "UNWISE_STALE_MARK='" + mark + "'");
    EXPECT_EQ(again.output.find("script line"), std::string::npos) << again.output;
    EXPECT_EQ(host_file(mark), "");
    EXPECT_FALSE(exists("C:\\App"));
}

// A tail that gives no usable data block: the one box before anything else, in the first process
// and in the copy; no copy is made.
TEST_F(UnwiseProgram, ADamagedTailStopsBeforeAnythingElse) {
    WriteUninstaller("C:\\App\\");
    const std::string whole = get_file("C:\\App\\unwise.exe");
    const std::string program = host_file(UNWISE_PROGRAM);
    ASSERT_GT(whole.size(), program.size());
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no tail", program},
        {"tail cut in its block", whole.substr(0, program.size() + 20)},
        {"block past the end", program + "&LEN:500,SEEK:" + std::to_string(whole.size()) + "."},
    };
    for (const auto& c : cases) {
        for (const std::string& file : {std::string("C:\\App\\unwise.exe"), kTemp + "GLB1A2B.exe"}) {
            SCOPED_TRACE(std::string(c.name) + " " + file);
            Put(file, c.bytes);
            DeleteFileA(Shot("box").c_str());
            const bool isCopy = file != "C:\\App\\unwise.exe";
            const Outcome r = Run(file, isCopy ? "C:\\App\\setup.log" : "",
                                  "expect-box 初始化数据失败!\nsnapshot screen " + Shot("box") + "\nanswer 确定\n");
            EXPECT_EQ(r.output.find("script line"), std::string::npos) << r.output;
            EXPECT_FALSE(host_file(Shot("box")).empty()) << r.output;
            if (!isCopy) {
                EXPECT_FALSE(exists(kCopy)) << "no copy is made";
            }
            EXPECT_TRUE(exists("C:\\App\\a.txt"));
            EXPECT_TRUE(exists("C:\\App\\setup.log"));
            if (isCopy) DeleteFileA(file.c_str());
        }
    }
}

// Started as the copy (its name in any case): it uninstalls itself, with the log from its command
// line, enclosing quotes taken off.
TEST_F(UnwiseProgram, TheCopyUninstallsWithTheLogOfItsCommandLine) {
    const struct {
        const char* name;
        const char* tail;
    } cases[] = {{"GLB1A2B.EXE", "\"C:\\App\\setup.log\""}, {"glb1a2b.exe", "C:\\App\\setup.log"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteUninstaller(kTemp, c.name);
        Put("C:\\App\\a.txt", "installed");
        Put("C:\\App\\setup.log", LogText({"C:\\App\\a.txt"}, {}, {}));
        const Outcome r = Run(kTemp + c.name, c.tail, Uninstall());
        EXPECT_EQ(r.first, 0) << r.output;
        EXPECT_EQ(r.output.find("script line"), std::string::npos) << r.output;
        EXPECT_FALSE(exists("C:\\App")) << r.output;
        EXPECT_TRUE(exists(kTemp + c.name)) << "the running copy stays";
        DeleteFileA((kTemp + c.name).c_str());
    }
}

// No file at the command line's path: the open-file dialog, in the path's folder, and only a file
// called setup.log (in any case) is used.
TEST_F(UnwiseProgram, AMissingLogIsAskedForAndMustBeCalledSetupLog) {
    WriteUninstaller(kTemp, "glb1a2b.exe");
    Put("C:\\App\\setup.txt", LogText({"C:\\App\\a.txt"}, {}, {}));
    const struct {
        const char* name;
        std::string steps;
        bool uninstalled;
    } cases[] = {
        {"cancelled", "click 取消\n", false},
        {"another name", "expect-text 1152 setup.log\nclick 1152\nkey Ctrl+A\ntype setup.txt\nexpect-text 1152 setup.txt\nclick 打开(O)\n", false},
        {"setup.log in capitals", "click 1152\nkey Ctrl+A\ntype SETUP.LOG\nexpect-text 1152 SETUP.LOG\nclick 打开(O)\n"
         "wait 测试软件\nclick 1\nexpect-text 1001 以下文件未被删除...\nclick 1\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(Shot("open").c_str());
        const Outcome r = Run(kCopy, "C:\\App\\gone.log",
                              "wait 打开\nexpect-text 1120 C:\\App\nsnapshot 打开 " + Shot("open") + "\n" + c.steps);
        EXPECT_EQ(r.output.find("script line"), std::string::npos) << r.output;
        EXPECT_FALSE(host_file(Shot("open")).empty()) << r.output;
        EXPECT_EQ(exists("C:\\App\\a.txt"), !c.uninstalled);
        EXPECT_EQ(exists("C:\\App\\setup.txt"), !c.uninstalled) << "deleted with what was left";
    }
}

// A command-line path that exists is used as the log whatever its name.
TEST_F(UnwiseProgram, AnExistingFileOfAnyNameIsReadAsTheLog) {
    WriteUninstaller(kTemp, "glb1a2b.exe");
    Put("C:\\App\\data.txt", LogText({"C:\\App\\a.txt"}, {}, {}));
    const Outcome r = Run(kCopy, "C:\\App\\data.txt",
                          "wait 测试软件\nclick 1\nexpect-text 1001 以下文件未被删除...\nexpect-text 1 全部删除\nclick 2\n");
    EXPECT_EQ(r.output.find("script line"), std::string::npos) << r.output;
    EXPECT_FALSE(exists("C:\\App\\a.txt"));
    EXPECT_FALSE(exists("C:\\App\\setup.log"));
    EXPECT_TRUE(exists("C:\\App\\data.txt")) << "left, and kept by 退出";
}

// A log path relative to the current folder names the log in that folder: the run works in the
// log's folder, and what lies at the root of the drive is not touched.
TEST_F(UnwiseProgram, ARelativeLogPathIsTheLogInTheCurrentFolder) {
    WriteUninstaller(kTemp, "glb1a2b.exe");
    const struct {
        const char* folder;
        const char* tail;
    } cases[] = {{"C:\\App", "setup.log"}, {"C:\\App\\sub", "..\\setup.log"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        Put("C:\\App\\a.txt", "installed");
        Put("C:\\App\\unwise.exe", "the uninstaller");
        Put("C:\\App\\setup.log", LogText({"C:\\App\\a.txt"}, {}, {}));
        CreateDirectoryA("C:\\App\\sub", nullptr);
        Put("C:\\unwise.exe", "not this installation's");
        Put("C:\\setup.log", "not this installation's");
        const Outcome r = Run(kCopy, c.tail, Uninstall(), "", c.folder);
        EXPECT_EQ(r.output.find("script line"), std::string::npos) << r.output;
        // The log's folder is the program's current folder, which stays while the program runs.
        for (const char* gone : {"C:\\App\\a.txt", "C:\\App\\unwise.exe", "C:\\App\\setup.log"})
            EXPECT_FALSE(exists(gone)) << gone;
        EXPECT_EQ(get_file("C:\\unwise.exe"), "not this installation's");
        EXPECT_EQ(get_file("C:\\setup.log"), "not this installation's");
    }
}

// On a real display: the copy's dialog under Xvfb with the X11 backend, before and after the run,
// the X window read back and compared with the screen the program composed.
TEST_F(UnwiseProgram, RunsOnARealDisplay) {
#ifndef XVFB_PROGRAM
    GTEST_SKIP() << "Xvfb is not installed";
#else
    WriteUninstaller(kTemp, "glb1a2b.exe");
    const std::string dir = root.path() + "/x11/";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    const ScopedXvfb xvfb(XVFB_PROGRAM);
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    const std::string display = xvfb.number();
    const Outcome r = Run(kCopy, "C:\\App\\setup.log",
                          "wait 测试软件\nsnapshot screen " + dir + "screen0.png\nsnapshot-display " + dir +
                              "display0.png\nclick 1\nexpect-text 1001 卸载完成,请单击 [完成] 退出.\nsnapshot screen " + dir +
                              "screen1.png\nsnapshot-display " + dir + "display1.png\nclick 1\n",
                          "DISPLAY=:" + display + " WIN_BACKEND=x11");
    EXPECT_EQ(r.output.find("script line"), std::string::npos) << r.output;
    for (int shot = 0; shot < 2; ++shot) {
        SCOPED_TRACE(shot);
        gdi::Surface shown, composed;
        ASSERT_TRUE(gdi::LoadPng(dir + "display" + std::to_string(shot) + ".png", shown)) << r.output;
        ASSERT_TRUE(gdi::LoadPng(dir + "screen" + std::to_string(shot) + ".png", composed));
        EXPECT_EQ(shown.width, 1024);
        EXPECT_TRUE(shown.pixels == composed.pixels) << "the display shows what the program drew";
    }
    EXPECT_FALSE(exists("C:\\App"));
#endif
}

}  // namespace
