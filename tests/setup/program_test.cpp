// setup.exe run as a person runs it: a package made by the packing tool, the real program started
// headless from a script, and the machine looked at afterwards.
#include "xvfb.h"
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cp936.h"
#include "fieldtable.h"
#include "gdi_surface.h"
#include "picture_files.h"
#include "scoped_root.h"
#include "scramble.h"
#include "setuphelpers.h"
#include "shlobj.h"
#include "win_files.h"
#include "winreg.h"

namespace {

constexpr const char* kTitle = "测试软件";
const std::string kFolder = std::string("C:\\Program Files\\") + A936(kTitle) + "\\";

std::string Bytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 131 + seed * 7 + (i >> 7)) & 0xFF);
    return s;
}
// Text that packs well and holds every byte value now and then.
std::string TextBytes(size_t n, unsigned seed) {
    std::string s;
    while (s.size() < n) s += "line " + std::to_string(s.size() * seed) + " of the file\r\n" + char(s.size() & 0xFF);
    s.resize(n);
    return s;
}

// A small picture of the project's own: a blue field with a lighter band.
std::string SplashBmp() {
    const auto bmp = testpics::BmpFile(120, 80, 24, false, [](int x, int y) {
        return uint32_t(y > 30 && y < 50 ? 0x8080FF : 0x2020A0) + uint32_t(x & 0x0F);
    });
    return std::string(bmp.begin(), bmp.end());
}

std::string ReadRegistry(HKEY root, const char* key, const char* value) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return "<no key>";
    char data[512] = {};
    DWORD size = sizeof data - 1, type = 0;
    const LONG r = RegQueryValueExA(k, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(k);
    if (r != ERROR_SUCCESS) return "<no value>";
    return std::string(data, size ? size - 1 : 0);
}

// The names in a folder (a Windows path), as the layer gives them.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
}

// A name that makes its path in the installation folder as long as a path may be (MAX_PATH - 1).
const std::string kLongName = std::string(MAX_PATH - 1 - kFolder.size() - 4, 'n') + ".txt";

struct Outcome {
    int status = -1;
    std::string output;  // stdout and stderr of the program
};

class SetupProgram : public RootTest {
protected:
    void SetUp() override {
        src_ = root.path() + "/package-source";
        ASSERT_EQ(std::system(("mkdir -p '" + src_ + "'").c_str()), 0);
        CreateDirectoryA("C:\\dl", nullptr);
    }

    // A source file of the package (host side).
    std::string Source(const std::string& name, const std::string& bytes) {
        std::ofstream(src_ + "/" + name, std::ios::binary) << bytes;
        return name;
    }
    // The manifest's [file] section for one file.
    static std::string FileSection(const std::string& source, const std::string& name,
                                   std::map<std::string, std::string> keys = {}) {
        std::string s = "[file]\nsource = " + source + "\nname = " + name + "\n";
        for (const auto& [k, v] : keys) s += k + " = " + v + "\n";
        return s;
    }
    // The usual texts of the five pages and the general and registry records, then the files.
    static std::string Manifest(const std::string& files, const std::string& extra = "") {
        return std::string("[page1]\ntext1 = 欢迎使用测试软件安装程序\n[page2]\ntext1 = 许可协议\nagreement = 条款一\n") +
               "[page3]\ntext1 = 请选择安装目录\n[page4]\ntext1 = 正在安装测试软件\n[page5]\ntext1 = 安装完成\n"
               "[general]\ntitle = " + kTitle + "\n" + extra + files;
    }
    // Packs the manifest into C:\dl\setup.exe; false when the tool refused it.
    bool Pack(const std::string& manifest) {
        std::ofstream(src_ + "/setup.ini") << manifest;
        const std::string cmd = std::string("'") + PACK_TOOL + "' setup --manifest '" + src_ + "/setup.ini' --image '" +
                                SETUP_PROGRAM + "' --output '" + root.host("C:\\dl\\setup.exe") + "' 2>&1";
        return std::system(cmd.c_str()) == 0;
    }
    // Runs C:\dl\setup.exe with the script (UTF-8 lines).
    Outcome RunSetup(const std::string& script, const std::string& env = "WIN_BACKEND=headless") {
        const std::string scriptPath = root.path() + "/steps.txt", out = root.path() + "/out.txt";
        std::ofstream(scriptPath) << script;
        const std::string cmd = env + " WIN_SCRIPT='" + scriptPath + "' '" + root.host("C:\\dl\\setup.exe") + "' > '" +
                                out + "' 2>&1";
        Outcome r;
        const int status = std::system(cmd.c_str());
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.output = host_file(out);
        return r;
    }

    // Script lines from the welcome page to the copying page, the default folder kept.
    static std::string ToCopying() {
        return std::string("wait ") + kTitle + "\nclick 12324\nclick 1001\nclick 12324\nclick 12324\n";
    }
    static std::string Finish() { return "expect-text 1022 安装完成\nclick 12325\n"; }

    std::string src_;
};

// Everything a package can hold, installed without a question.
TEST_F(SetupProgram, InstallsEveryKindOfFileAndWhatTheRunRegisters) {
    struct File {
        std::string name, folder, subfolder, packed, win;
        std::string bytes;
    };
    const std::string windows = "C:\\WINDOWS\\", system = "C:\\WINDOWS\\system32\\";
    std::vector<File> files = {
        {"app.exe", "", "", "TRUE", kFolder + "app.exe", Bytes(70000, 1)},
        {"readme.txt", "", "", "", kFolder + "readme.txt", TextBytes(5000, 2)},
        {"deep.dat", "", "data\\more", "TRUE", kFolder + "data\\more\\deep.dat", TextBytes(40000, 3)},
        {"plain.dat", "", "data\\more", "", kFolder + "data\\more\\plain.dat", Bytes(3000, 4)},
        {"empty.txt", "", "data", "", kFolder + "data\\empty.txt", ""},
        {"win.ini", "WINDOWS_FOLDER", "", "", windows + "win.ini", TextBytes(100, 5)},
        {"sys.dll", "SYSTEM_FOLDER", "sub\\two", "TRUE", system + "sub\\two\\sys.dll", Bytes(9000, 6)},
        {"ctl.ocx", "SYSTEM_FOLDER", "", "", system + "ctl.ocx", host_file(TEST_CONTROL)},
        {"packed.OCX", "", "", "TRUE", kFolder + "packed.OCX", host_file(TEST_CONTROL)},
        {"setup.bat", "", "", "", kFolder + "setup.bat",
         "sleep 1\necho \"batch ran in $(basename \"$PWD\")\" > batch-ran.txt\n"},
        // A path as long as a path may be, and a name like those files are written under first.
        {kLongName, "", "", "TRUE", kFolder + kLongName, TextBytes(3000, 7)},
        {"~setup0.tmp", "", "", "", kFolder + "~setup0.tmp", Bytes(10, 8)},
    };
    ASSERT_FALSE(files[7].bytes.empty());
    std::string sections;
    for (const File& f : files) {
        std::map<std::string, std::string> keys;
        if (!f.folder.empty()) keys["folder"] = f.folder;
        if (!f.subfolder.empty()) keys["subfolder"] = f.subfolder;
        if (!f.packed.empty()) keys["packed"] = f.packed;
        sections += FileSection(Source(f.name, f.bytes), f.name, keys);
    }
    ASSERT_TRUE(Pack(Manifest(sections,
                              "type1-ext = tst\ntype1-program = INSTALL\\app.exe\n"
                              "type2-ext = sy\ntype2-program = SYSTEM_FOLDER\\sys.dll\n"
                              "[registry]\nsoftware-key = TestSoft\ncompany = 测试公司\n")));
    const Outcome r = RunSetup(ToCopying() + Finish());
    ASSERT_EQ(r.status, 0) << r.output;

    for (const File& f : files) {
        SCOPED_TRACE(f.win);
        EXPECT_TRUE(get_file(f.win) == f.bytes) << "the installed file differs from its source";
    }
    // Nothing but the package's files and what the run adds stands in the folders.
    const std::vector<std::string> added = {kFolder + "batch-ran.txt", kFolder + "unwise.exe", kFolder + "setup.log"};
    for (const std::string& folder : {kFolder, kFolder + "data\\", kFolder + "data\\more\\", windows, system,
                                      system + "sub\\two\\"}) {
        for (const std::string& name : FolderNames(folder)) {
            const std::string path = folder + name;
            bool known = std::find(added.begin(), added.end(), path) != added.end();
            for (const File& f : files) known = known || f.win == path || f.win.rfind(path + "\\", 0) == 0;
            EXPECT_TRUE(known || folder == windows || folder == system) << "left behind: " << path;
            EXPECT_EQ(name.find("~setup"), name == "~setup0.tmp" ? 0 : std::string::npos) << path;
        }
    }
    // Both controls registered through their own entry, the plain one and the packed one.
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, "Software\\TestControl", "ctl.ocx"), "registered");
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, "Software\\TestControl", "packed.OCX"), "registered");
    // setup.bat ran in the installation folder and was waited for (it sleeps before writing).
    EXPECT_EQ(get_file(kFolder + "batch-ran.txt"), std::string("batch ran in ") + kTitle + "\n");
    // The file types, the program paths through their folder keys.
    EXPECT_EQ(ReadRegistry(HKEY_CLASSES_ROOT, ".tst", ""), "tstfile");
    EXPECT_EQ(ReadRegistry(HKEY_CLASSES_ROOT, "tstfile\\shell\\open\\command", ""), "\"" + kFolder + "app.exe\" \"%1\"");
    EXPECT_EQ(ReadRegistry(HKEY_CLASSES_ROOT, "syfile\\DefaultIcon", ""), system + "sys.dll,0");
    // The values under the Software key.
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, "Software\\TestSoft", "Install_Path"), kFolder);
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, "Software\\TestSoft", "Company"), A936("测试公司"));
    // Every written file is in setup.log, in list order.
    std::string list = "[FILELIST]\r\r\n";
    for (const File& f : files) list += f.win + "\r\r\n";
    EXPECT_EQ(get_file(kFolder + "setup.log").substr(0, list.size()), list);

    // The uninstaller: the packed program, then its tail.
    const std::string unwise = get_file(kFolder + "unwise.exe");
    const std::string program = host_file(UNWISE_PROGRAM);
    ASSERT_GT(unwise.size(), program.size());
    EXPECT_TRUE(unwise.compare(0, program.size(), program) == 0);
    const size_t amp = unwise.rfind("&LEN:");
    ASSERT_NE(amp, std::string::npos);
    int len = 0, seek = 0;
    char dot = 0;
    ASSERT_EQ(sscanf(unwise.c_str() + amp, "&LEN:%d,SEEK:%d%c", &len, &seek, &dot), 3);
    EXPECT_EQ(dot, '.');
    EXPECT_EQ(amp + 0u, size_t(seek) + len);
    EXPECT_EQ(size_t(seek), program.size()) << "no side picture and no icon";
    EXPECT_EQ(unwise.back(), '.');
    std::string block = unwise.substr(seek, len);
    Unscramble(reinterpret_cast<BYTE*>(block.data()), len, g_pszDataBlockKey);
    const std::string expect = std::string(A936(kTitle)) + "\x07" "0\x07" + std::to_string(seek) + "\x07" "0\x07" +
                               std::to_string(seek) + "\x07\x07\x07\x07\x07" "TestSoft\x07" +
                               "NULL\x07NULL\x07NULL\x07NULL\x07NULL\x07NULL\x08\r\n";
    EXPECT_EQ(block, expect);
}

// Existing targets under each copy mode, the overwrite question answered both ways, and a
// read-only target.
TEST_F(SetupProgram, CopyModesDecideOverExistingTargets) {
    struct Case {
        const char* name;
        const char* mode;
        bool existing, readOnly;
        bool replaced;  // the new bytes are in place (and listed in setup.log)
    };
    const Case cases[] = {
        {"always.txt", "", true, false, true},
        {"absent.txt", "NOTEXIST_COPY", true, false, false},
        {"new.txt", "NOTEXIST_COPY", false, false, true},
        {"ask-yes.txt", "ASK_COPY", true, false, true},
        {"ask-no.txt", "ASK_COPY", true, false, false},
        {"ask-new.txt", "ASK_COPY", false, false, true},
        {"readonly.txt", "", true, true, true},
    };
    CreateDirectoryA(kFolder.c_str(), nullptr);
    std::string sections;
    for (const Case& c : cases) {
        if (c.existing) {
            ASSERT_TRUE(put_file(kFolder + c.name, std::string("old ") + c.name));
            if (c.readOnly) SetFileAttributesA((kFolder + c.name).c_str(), FILE_ATTRIBUTE_READONLY);
        }
        std::map<std::string, std::string> keys;
        if (*c.mode) keys["copy"] = c.mode;
        sections += FileSection(Source(c.name, std::string("new ") + c.name), c.name, keys);
    }
    ASSERT_TRUE(Pack(Manifest(sections)));
    const std::string question = std::string("文件 ") + cp936_to_utf8(kFolder) + "%s 已存在,要覆盖吗?";
    char yes[512], no[512];
    snprintf(yes, sizeof yes, question.c_str(), "ask-yes.txt");
    snprintf(no, sizeof no, question.c_str(), "ask-no.txt");
    const Outcome r = RunSetup(ToCopying() + "expect-text 1000 " + yes + "\nanswer 覆盖\nexpect-text 1000 " + no +
                           "\nanswer 取消\n" + Finish());
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string log = get_file(kFolder + "setup.log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(get_file(kFolder + c.name), std::string(c.replaced ? "new " : "old ") + c.name);
        EXPECT_EQ(log.find(kFolder + c.name + "\r\r\n") != std::string::npos, c.replaced);
    }
    // No key name in the package: nothing under HKEY_CURRENT_USER\Software.
    HKEY software = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &software) == ERROR_SUCCESS) {
        char name[64];
        DWORD length = sizeof name;
        EXPECT_EQ(RegEnumKeyExA(software, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
        RegCloseKey(software);
    }
}

// A file whose bytes cannot be had (a packed stream cut short or damaged, a plain range running
// past the end of the setup file) leaves the earlier file of that name as it was, and nothing beside
// it; the files after it are installed.
TEST_F(SetupProgram, AFailedWriteKeepsThePreviousFile) {
    const struct {
        const char* name;
        std::map<std::string, std::string> keys;
    } bad[] = {
        {"cut.dat", {{"packed", "TRUE"}, {"size", "200"}}},  // the container ends inside its stream
        {"damaged.dat", {{"packed", "TRUE"}}},               // codes that no table holds (made below)
        {"plain.dat", {{"size", "100000000"}}},              // far more than the setup file has
    };
    CreateDirectoryA(kFolder.c_str(), nullptr);
    std::string sections;
    for (const auto& b : bad) {
        ASSERT_TRUE(put_file(kFolder + b.name, std::string("previous ") + b.name));
        sections += FileSection(Source(b.name, TextBytes(20000, 9)), b.name, b.keys);
    }
    sections += FileSection(Source("fine.dat", "fine"), "fine.dat");
    ASSERT_TRUE(Pack(Manifest(sections)));
    // The damaged stream: the last container of the file (damaged.dat's) gets a run of all-ones
    // codes a little way into its stream.
    std::string package = host_file(root.host("C:\\dl\\setup.exe"));
    const size_t container = package.rfind("KMRW");
    ASSERT_NE(container, std::string::npos);
    ASSERT_GT(container, host_file(SETUP_PROGRAM).size()) << "a container of the appended data";
    package.replace(container + 80, 40, std::string(40, '\xFF'));
    std::ofstream(root.host("C:\\dl\\setup.exe"), std::ios::binary) << package;

    const Outcome r = RunSetup(ToCopying() + Finish());
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string log = get_file(kFolder + "setup.log");
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(get_file(kFolder + b.name), std::string("previous ") + b.name);
        EXPECT_EQ(log.find(b.name), std::string::npos);
    }
    EXPECT_EQ(get_file(kFolder + "fine.dat"), "fine");
    EXPECT_NE(log.find("fine.dat"), std::string::npos);
    for (const std::string& name : FolderNames(kFolder)) EXPECT_EQ(name.find("~setup"), std::string::npos) << name;
}

// No files at all: the run still writes the uninstaller and the registry values.
TEST_F(SetupProgram, APackageWithoutFilesStillWritesTheUninstallerAndTheRegistry) {
    HKEY existing = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Empty", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &existing,
                              nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(existing, "Other", 0, REG_SZ, reinterpret_cast<const BYTE*>("kept"), 5), ERROR_SUCCESS);
    RegCloseKey(existing);
    ASSERT_TRUE(Pack(Manifest("", "[registry]\nsoftware-key = Empty\n")));
    const Outcome r = RunSetup(ToCopying() + "expect-text 1026 估计剩余时间0秒.\n" + Finish());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(exists(kFolder + "unwise.exe"));
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, "Software\\Empty", "Install_Path"), kFolder);
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, "Software\\Empty", "Company"), "<no value>");
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, "Software\\Empty", "Other"), "kept") << "the key is reused";
}

// A folder that cannot be made (its parent is a file): every step that writes into it fails, each
// failure the run reports shows its box, and setup still ends normally.
TEST_F(SetupProgram, AFolderThatCannotBeMadeShowsTheFailuresAndEnds) {
    ASSERT_TRUE(Pack(Manifest(FileSection(Source("a.txt", "a"), "a.txt", {{"shortcuts", "1"}}),
                              "[registry]\nsoftware-key = Unmade\n")));
    const Outcome r = RunSetup(std::string("wait ") + kTitle +
                               "\nclick 12324\nclick 1001\nclick 12324\nclick 1000\nkey Ctrl+A\n"
                               "type C:\\dl\\setup.exe\\sub\nclick 12324\n"
                               "expect-box 创建 unwise.exe 失败!\nanswer 确定\n"
                               "expect-text 1022 安装完成\nclick 1003\nclick 12325\n"
                               "expect-box 创建 setup.log 文件失败!\nanswer 确定\nwait-gone " + kTitle + "\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("script line"), std::string::npos) << r.output;
    EXPECT_FALSE(exists(std::string(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY)) + "a.lnk")) << "no shortcut without the log";
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, "Software\\Unmade", "Install_Path"), "C:\\dl\\setup.exe\\sub\\");
    for (const std::string& name : FolderNames("C:\\dl\\")) EXPECT_EQ(name, "setup.exe");
}

// Next and Back as a person uses them: Next waits for the agreement, the destination page offers
// "安装", and a folder typed there is where the files go.
TEST_F(SetupProgram, TheWizardMovesForwardAndBackAndInstallsWhereTheFolderSays) {
    ASSERT_TRUE(Pack(Manifest(FileSection(Source("a.txt", "moved"), "a.txt"))));
    const std::string folder = "C:\\Program Files\\其他软件";
    const Outcome r = RunSetup(std::string("wait ") + kTitle +
                               "\nexpect-text 1007 欢迎使用测试软件安装程序\n"
                               "click 12324\nexpect-text 1015 许可协议\n"
                               "click 12324\nexpect-text 1015 许可协议\n"  // not accepted yet: Next does nothing
                               "click 12323\nexpect-text 1007 欢迎使用测试软件安装程序\n"
                               "click 12324\nclick 1001\nclick 12324\nexpect-text 1017 请选择安装目录\n"
                               "expect-text 12324 安装\n"
                               "click 12323\nexpect-text 1015 许可协议\nexpect-text 12324 下一步\n"
                               "click 12324\nclick 1000\nkey Ctrl+A\ntype " + folder + "\n"
                               "click 12324\n" + Finish());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(get_file(std::string(A936("C:\\Program Files\\其他软件\\a.txt"))), "moved");
    EXPECT_FALSE(exists(kFolder));
}

// The cancel question of each page a person can reach, answered first to go on, then to leave.
TEST_F(SetupProgram, EveryPagesCancelQuestionAnsweredBothWays) {
    struct Case {
        const char* to;        // script lines from the start to the page
        const char* question;
        const char* stays;     // a control text that shows the page is still there
        bool installed;
        const char* cancel = "click 2";  // the finish page shows no Cancel: its close box asks
    };
    const Case cases[] = {
        {"", "安装程序尚未进行,您真得要取消安装吗?", "expect-text 1007 欢迎使用测试软件安装程序", false},
        {"click 12324\n", "安装程序尚未进行,您真得要取消安装吗?", "expect-text 1015 许可协议", false},
        {"click 12324\nclick 1001\nclick 12324\nclick 12323\nclick 12324\n", "安装即将开始,您真得要取消安装吗?",
         "expect-text 1017 请选择安装目录", false},
        {"click 12324\nclick 1001\nclick 12324\nclick 12324\n", "安装即将完成,您真得要取消安装吗?",
         "expect-text 1022 安装完成", true,
         "close 测试软件"},
    };
    ASSERT_TRUE(Pack(Manifest(FileSection(Source("a.txt", "a"), "a.txt"))));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        const Outcome r = RunSetup(std::string("wait ") + kTitle + "\n" + c.to + c.cancel + "\nexpect-text 1000 " +
                               c.question + "\nanswer 继续安装\n" + c.stays + "\n" + c.cancel + "\nanswer 退出安装\nwait-gone " + kTitle + "\n");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(exists(kFolder + "a.txt"), c.installed);
        EXPECT_FALSE(exists(kFolder + "setup.log"));
    }
}

// A setup file without its data shows the one box and nothing else.
TEST_F(SetupProgram, ASetupFileWithoutTrailerShowsOnlyTheFailureBox) {
    ASSERT_TRUE(put_file("C:\\dl\\setup.exe", host_file(SETUP_PROGRAM)));
    ASSERT_EQ(std::system(("chmod +x '" + root.host("C:\\dl\\setup.exe") + "'").c_str()), 0);
    const std::string shot = root.path() + "/screen.png";
    const Outcome r = RunSetup("expect-box 初始化数据失败!\nsnapshot screen " + shot + "\nanswer 确定\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(host_file(shot).empty()) << r.output;
    EXPECT_FALSE(exists(kFolder));
}

// The preparing box beside the splash: Cancel ends setup before the wizard.
TEST_F(SetupProgram, CancelInThePreparingBoxEndsSetup) {
    ASSERT_TRUE(Pack(Manifest(FileSection(Source("a.txt", "a"), "a.txt"),
                              std::string("[window]\nsplash-picture = ") + Source("splash.bmp", SplashBmp()) +
                                  "\npreparing-caption = 准备安装\npreparing-text = 请稍候\nsplash-time = 5000\n")));
    const Outcome r = RunSetup("wait 准备安装\nclick 2\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(exists(kFolder));
    EXPECT_EQ(r.output.find("script line"), std::string::npos) << r.output;
}

// On a real display: the wizard walked under Xvfb with the X11 backend, the X window read back at
// each page and compared with the screen the program composed.
TEST_F(SetupProgram, WalksTheWizardOnARealDisplay) {
#ifndef XVFB_PROGRAM
    GTEST_SKIP() << "Xvfb is not installed";
#else
    ASSERT_TRUE(Pack(Manifest(FileSection(Source("a.txt", "installed on a display"), "a.txt"))));
    const std::string dir = root.path() + "/x11/";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    const ScopedXvfb xvfb(XVFB_PROGRAM);
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    const std::string display = xvfb.number();
    std::string script = std::string("wait ") + kTitle + "\n";
    const char* const moves[] = {"", "click 12324\nclick 1001\n", "click 12324\n", "click 12324\n"};
    for (int page = 0; page < 4; ++page) {
        const std::string n = std::to_string(page);
        script += std::string(moves[page]) + "snapshot screen " + dir + "screen" + n + ".png\nsnapshot-display " + dir +
                  "display" + n + ".png\n";
    }
    script += Finish();
    const Outcome r = RunSetup(script, "DISPLAY=:" + display + " WIN_BACKEND=x11");
    ASSERT_EQ(r.status, 0) << r.output;
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        gdi::Surface shown, composed;
        ASSERT_TRUE(gdi::LoadPng(dir + "display" + std::to_string(page) + ".png", shown)) << r.output;
        ASSERT_TRUE(gdi::LoadPng(dir + "screen" + std::to_string(page) + ".png", composed));
        EXPECT_EQ(shown.width, 1024);
        EXPECT_EQ(shown.height, 768);
        EXPECT_TRUE(shown.pixels == composed.pixels) << "the display shows what the program drew";
    }
    EXPECT_EQ(get_file(kFolder + "a.txt"), "installed on a display");
#endif
}

}  // namespace
