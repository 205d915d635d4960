// The whole road on the real programs: a package installed with setup.exe, then removed with the
// unwise.exe that setup wrote, started through its shortcut, all headless from scripts. The machine
// (its drive and its registry file) is compared before the install and after the uninstall.
#include <filesystem>
#include <functional>
#include <map>

#include "picture_files.h"
#include "program_fixture.h"
#include "shlobj.h"

namespace {

namespace fs = std::filesystem;

const std::string kFolder = "C:\\Program Files\\" + kTitle + "\\";

// Every folder and file of the host folder, with each file's size and a hash of its bytes.
std::map<std::string, std::string> Tree(const std::string& host) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(host)) {
        const std::string rel = fs::relative(e.path(), host).string();
        if (e.is_directory()) {
            out[rel] = "<folder>";
        } else {
            const std::string bytes = host_file(e.path().string());
            out[rel] = std::to_string(bytes.size()) + " " + std::to_string(std::hash<std::string>{}(bytes));
        }
    }
    return out;
}

// What the standard .lnk reader says about a link file: its lines, UTF-8.
std::string LnkInfo(const std::string& hostPath, const std::string& out) {
    std::system(("lnkinfo '" + hostPath + "' > '" + out + "' 2>&1").c_str());
    return host_file(out);
}
// The value of "name : value" in lnkinfo's output, or "".
std::string LnkField(const std::string& info, const std::string& name) {
    size_t at = 0;
    while ((at = info.find(name, at)) != std::string::npos) {
        const size_t colon = info.find(':', at + name.size());
        const size_t eol = info.find('\n', at);
        if (colon != std::string::npos && colon < eol &&
            info.find_first_not_of(" \t", at + name.size()) == colon) {
            std::string v = info.substr(colon + 1, eol - colon - 1);
            v.erase(0, v.find_first_not_of(" \t"));
            return v;
        }
        at += name.size();
    }
    return "";
}

class InstallThenUninstall : public UnwiseProgramTest {
protected:
    void SetUp() override {
        src_ = root.path() + "/package-source";
        shots_ = root.path() + "/shots/";
        ASSERT_EQ(std::system(("mkdir -p '" + src_ + "' '" + shots_ + "'").c_str()), 0);
        CreateDirectoryA("C:\\dl", nullptr);
        // A machine that has been used: the Software key with a value of its own.
        HKEY software = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &software,
                                  nullptr), ERROR_SUCCESS);
        RegSetValueExA(software, "Existing", 0, REG_SZ, reinterpret_cast<const BYTE*>("kept"), 5);
        RegCloseKey(software);
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &software,
                                  nullptr), ERROR_SUCCESS);
        RegCloseKey(software);
        Put("C:\\WINDOWS\\system32\\before.dll", "was there before");
    }
    std::string Source(const std::string& name, const std::string& bytes) {
        std::ofstream(src_ + "/" + name, std::ios::binary) << bytes;
        return name;
    }
    // Packs the demo-like package into C:\dl\setup.exe.
    void Pack() {
        const auto side = testpics::BmpFile(110, 240, 24, false, [](int x, int y) {
            return uint32_t(0x204080 + ((y / 30) % 2 ? 0x302010 : 0) + uint32_t(x / 2));
        });
        const std::string manifest =
            "[page1]\ntext1 = 欢迎使用测试软件安装程序\n[page2]\ntext1 = 许可协议\nagreement = 条款一\n"
            "[page3]\ntext1 = 请选择安装目录\n[page4]\ntext1 = 正在安装测试软件\n[page5]\ntext1 = 安装完成\n"
            "[general]\ntitle = 测试软件\nside-picture = " + Source("side.bmp", std::string(side.begin(), side.end())) +
            "\nicon = " + Source("app.ico", host_file(SETUP_ICON_FILE)) +
            "\ntype1-ext = tst\ntype1-program = INSTALL\\app.exe\n"
            "[registry]\nkey1 = HKEY_LOCAL_MACHINE|Software\\ProbeMaker\nvalue1 = HKEY_CURRENT_USER|Software|ProbePath\n"
            "software-key = TestSoft\ncompany = 测试公司\n"
            "[file]\nsource = " + Source("app.exe", std::string(70000, 'a')) +
            "\nname = app.exe\npacked = TRUE\nshortcuts = 7\ndescription = 测试程序\nshortcut-subfolder = Tools\n"
            "[file]\nsource = " + Source("readme.txt", "read me\r\n") + "\nname = readme.txt\nshortcuts = 4\n"
            "[file]\nsource = " + Source("deep.dat", std::string(40000, 'd')) +
            "\nname = deep.dat\nsubfolder = data\\more\npacked = TRUE\n"
            "[file]\nsource = " + Source("sys.dll", std::string(9000, 's')) + "\nname = sys.dll\nfolder = SYSTEM_FOLDER\n"
            "[file]\nsource = " + Source("probe.ocx", host_file(PROBE_CONTROL)) + "\nname = probe.ocx\n"
            // A file that was there before: kept by its copy mode, so not logged and never deleted.
            "[file]\nsource = " + Source("before.dll", "the package's own") +
            "\nname = before.dll\nfolder = SYSTEM_FOLDER\ncopy = NOTEXIST_COPY\n";
        std::ofstream(src_ + "/setup.ini") << manifest;
        const std::string cmd = std::string("'") + PACK_TOOL + "' setup --manifest '" + src_ + "/setup.ini' --image '" +
                                SETUP_PROGRAM + "' --output '" + root.host("C:\\dl\\setup.exe") + "' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // setup.exe through its wizard with every shortcut box checked.
    void Install() {
        const Outcome r = Run("C:\\dl\\setup.exe", "",
                              "wait 测试软件\nclick 12324\nclick 1001\nclick 12324\nclick 12324\n"
                              "expect-text 1022 安装完成\nclick 1003\nclick 1005\nclick 12325\nwait-gone 测试软件\n");
        ASSERT_EQ(r.first, 0) << r.output;
        ASSERT_TRUE(exists(kFolder + "unwise.exe")) << r.output;
    }
    // unwise.exe started as the shortcut setup made for it says.
    Outcome UninstallThroughShortcut(const std::string& script, const std::string& env = "") {
        const std::string link = static_cast<LPCSTR>(GetSpecialFolder(CSIDL_PROGRAMS)) + kTitle + "\\unwise.lnk";
        const std::string target = LnkField(LnkInfo(root.host(link.c_str()), root.path() + "/lnk.txt"), "Local path");
        EXPECT_EQ(target, cp936_to_utf8(kFolder + "unwise.exe"));
        return Run(utf8_to_cp936(target), "", script, env);
    }
    std::map<std::string, std::string> Machine() { return Tree(root.path() + "/c"); }
    // The registry file without the store's counter of key serial numbers, which only grows.
    std::string Registry() {
        std::string text = host_file(root.path() + "/registry.txt");
        const size_t at = text.find("\nNextKeyId=");
        if (at != std::string::npos) text.erase(at + 1, text.find('\n', at + 1) - at);
        return text;
    }
    // Keeps a picture for the documentation when UNWISE_DOCS_DIR names a folder.
    void Keep(const std::string& shot, const char* name) {
        EXPECT_FALSE(host_file(shots_ + shot).empty()) << shot;
        if (const char* docs = getenv("UNWISE_DOCS_DIR"))
            std::system(("cp '" + shots_ + shot + "' '" + std::string(docs) + "/" + name + "'").c_str());
    }

    std::string src_, shots_;
};

TEST_F(InstallThenUninstall, NothingSetupMadeIsLeftButTheRunningCopy) {
    Pack();
    const auto machineBefore = Machine();
    const std::string registryBefore = Registry();
    ASSERT_NE(registryBefore.find("\"Existing\"=sz:\"kept\""), std::string::npos) << registryBefore;
    Install();

    // What setup wrote for the uninstaller: the log, byte for byte, and shortcuts that the standard
    // reader parses.
    const std::string desktop = static_cast<LPCSTR>(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY));
    const std::string start = static_cast<LPCSTR>(GetSpecialFolder(CSIDL_STARTMENU));
    const std::string group = static_cast<LPCSTR>(GetSpecialFolder(CSIDL_PROGRAMS)) + kTitle + "\\";
    const std::string sys = "C:\\WINDOWS\\system32\\";
    EXPECT_EQ(get_file(kFolder + "setup.log"),
              LogText({kFolder + "app.exe", kFolder + "readme.txt", kFolder + "data\\more\\deep.dat", sys + "sys.dll",
                   kFolder + "probe.ocx"},
                  {"tst"}, {desktop + "app.lnk", start + "app.lnk", group + "Tools\\app.lnk", group + "readme.lnk"}));
    const struct {
        std::string link, target, description;
    } links[] = {
        {desktop + "app.lnk", kFolder + "app.exe", A936("测试程序")},
        {group + "Tools\\app.lnk", kFolder + "app.exe", A936("测试程序")},
        {group + "readme.lnk", kFolder + "readme.txt", ""},
        {group + "unwise.lnk", kFolder + "unwise.exe", ""},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.link);
        const std::string info = LnkInfo(root.host(l.link.c_str()), root.path() + "/lnk.txt");
        EXPECT_EQ(LnkField(info, "Local path"), cp936_to_utf8(l.target)) << info;
        EXPECT_EQ(LnkField(info, "Working directory"), cp936_to_utf8(kFolder.substr(0, kFolder.size() - 1))) << info;
        EXPECT_EQ(LnkField(info, "Description"), cp936_to_utf8(l.description)) << info;
    }
    HKEY probe = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\ProbeMaker\\App\\Settings", 0, KEY_READ, &probe), ERROR_SUCCESS)
        << "the control registered itself";
    RegCloseKey(probe);

    // The uninstall, with a picture before, while the control is unregistered, and after.
    const std::string record = root.path() + "/probe.txt";
    const Outcome r = UninstallThroughShortcut(
        "wait 测试软件\nexpect-text 1001 正在准备卸载测试软件...\nsnapshot 测试软件 " + shots_ +
            "before.png\nclick 1\nexpect-text 1001 卸载完成,请单击 [完成] 退出.\nexpect-text 1000 \nsnapshot 测试软件 " +
            shots_ + "done.png\nclick 完成\nwait-gone 测试软件\n",
        "UNWISE_PROBE='" + record + "' UNWISE_PROBE_SHOT='" + shots_ + "during.png'");
    EXPECT_EQ(r.first, 0) << r.output;
    EXPECT_EQ(r.output.find("script line"), std::string::npos) << r.output;
    Keep("before.png", "uninstall-before.png");
    Keep("during.png", "uninstall-during.png");
    Keep("done.png", "uninstall-done.png");
    EXPECT_EQ(host_file(record).substr(0, host_file(record).find('\n')),
              std::string(A936("正在删除 ")) + static_cast<LPCSTR>(ShortenPath((kFolder + "probe.ocx").c_str(), 35)));

    // The machine as it was, but for the running copy in the temporary folder.
    auto machineAfter = Machine();
    const std::string copy = "WINDOWS/Temp/glb1a2b.exe";
    ASSERT_EQ(machineAfter.count(copy), 1u) << "the copy stays";
    EXPECT_EQ(host_file(root.path() + "/c/" + copy).substr(0, 4), "\x7f" "ELF");
    machineAfter.erase(copy);
    for (const auto& [path, what] : machineAfter)
        if (!machineBefore.count(path)) ADD_FAILURE() << "left behind: " << path;
    for (const auto& [path, what] : machineBefore) {
        if (!machineAfter.count(path))
            ADD_FAILURE() << "gone: " << path;
        else
            EXPECT_EQ(machineAfter[path], what) << path;
    }
    EXPECT_EQ(Registry(), registryBefore);
}

// Small packages whose setup.log takes the forms the uninstaller must read: every list empty; two
// entries with one link name (the path logged twice); the program group declined (no Programs line,
// no unwise.lnk). Each log byte for byte, then the uninstall leaves the machine as it was.
TEST_F(InstallThenUninstall, EveryFormOfTheLogIsReadBack) {
    const std::string group = static_cast<LPCSTR>(GetSpecialFolder(CSIDL_PROGRAMS)) + kTitle + "\\";
    const std::string desktop = static_cast<LPCSTR>(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY));
    const struct Case {
        const char* name;
        std::string files;     // [file] sections
        std::string finish;    // script lines on the finish page before Finish
        std::string log;
        bool unwiseLink;
    } cases[] = {
        {"nothing at all", "", "", "[FILELIST]\r\r\n\r\r\n[TYPELIST]\r\r\n\r\r\n[SHORTCUTLIST]\r\r\n", false},
        {"one link name for two files",
         "[file]\nsource = " + Source("a.exe", "exe") + "\nname = a.exe\nshortcuts = 5\n[file]\nsource = " +
             Source("a.dll", "dll") + "\nname = a.dll\nshortcuts = 4\n",
         "click 1003\n",
         LogText({kFolder + "a.exe", kFolder + "a.dll"}, {}, {desktop + "a.lnk", group + "a.lnk", group + "a.lnk"}), true},
        {"program group declined",
         "[file]\nsource = " + Source("a.exe", "exe") + "\nname = a.exe\nshortcuts = 5\n", "click 1003\nclick 1004\n",
         LogText({kFolder + "a.exe"}, {}, {desktop + "a.lnk"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string manifest =
            "[page1]\ntext1 = 欢迎\n[page2]\ntext1 = 许可协议\nagreement = 条款一\n[page3]\ntext1 = 目录\n"
            "[page4]\ntext1 = 正在安装\n[page5]\ntext1 = 安装完成\n[general]\ntitle = 测试软件\n" + c.files;
        std::ofstream(src_ + "/setup.ini") << manifest;
        ASSERT_EQ(std::system((std::string("'") + PACK_TOOL + "' setup --manifest '" + src_ + "/setup.ini' --image '" +
                               SETUP_PROGRAM + "' --output '" + root.host("C:\\dl\\setup.exe") + "' 2>&1").c_str()),
                  0);
        const auto machineBefore = Machine();
        const std::string registryBefore = Registry();
        const Outcome setup = Run("C:\\dl\\setup.exe", "",
                                  "wait 测试软件\nclick 12324\nclick 1001\nclick 12324\nclick 12324\nexpect-text 1022 安装完成\n" +
                                      c.finish + "click 12325\nwait-gone 测试软件\n");
        ASSERT_EQ(setup.first, 0) << setup.output;
        EXPECT_EQ(get_file(kFolder + "setup.log"), c.log);
        EXPECT_EQ(exists(group + "unwise.lnk"), c.unwiseLink);

        const Outcome r = Run(kFolder + "unwise.exe", "",
                              "wait 测试软件\nclick 1\nexpect-text 1001 卸载完成,请单击 [完成] 退出.\nclick 1\nwait-gone 测试软件\n");
        EXPECT_EQ(r.output.find("script line"), std::string::npos) << r.output;
        auto machineAfter = Machine();
        machineAfter.erase("WINDOWS/Temp/glb1a2b.exe");
        EXPECT_EQ(machineAfter, machineBefore);
        EXPECT_EQ(Registry(), registryBefore);
        DeleteFileA(kCopy.c_str());
    }
}

// A file the user added to the installation folder: listed, then deleted with the folder by
// "全部删除".
TEST_F(InstallThenUninstall, AFileTheUserAddedIsListedAndDeletedWhenAsked) {
    Pack();
    const auto machineBefore = Machine();
    Install();
    Put(kFolder + "notes\\mine.txt", "the user's own");
    const Outcome r = UninstallThroughShortcut(
        "wait 测试软件\nclick 1\nexpect-text 1001 以下文件未被删除...\nexpect-text 1 全部删除\nexpect-text 2 退出\n"
        "snapshot 测试软件 " + shots_ + "left.png\nclick 全部删除\nwait-gone 测试软件\n");
    EXPECT_EQ(r.output.find("script line"), std::string::npos) << r.output;
    Keep("left.png", "uninstall-files-left.png");
    EXPECT_FALSE(exists(kFolder));
    auto machineAfter = Machine();
    machineAfter.erase("WINDOWS/Temp/glb1a2b.exe");
    EXPECT_EQ(machineAfter.size(), machineBefore.size());
}

}  // namespace
