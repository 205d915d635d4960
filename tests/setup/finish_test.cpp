// The finish page run in the real sheet: the choices it offers, setup.log, the shortcuts, the
// read-me and the program.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SetupApp.h"
#include "Step3.h"
#include "Step5.h"
#include "WizardSheet.h"
#include "cp936.h"
#include "objbase.h"
#include "setuphelpers.h"
#include "shlobj.h"
#include "user_testing.h"
#include "win_files.h"
#include "window_fixture.h"

namespace ut = user_testing;

namespace {

using Steps = std::vector<std::function<void()>>;

// The install folder ends with a backslash, as the destination page stores it, so the log path is
// built by appending "setup.log". SetUp creates the folder and puts this value into
// app.m_strInstallFolder.
const char* const kFolder = "C:\\App\\";
// Every line of setup.log ends with these three bytes, and the expected logs are compared byte for
// byte, so each expected line is built with this ending.
const std::string kEnd = "\r\r\n";

// The target a saved shortcut points at, read back through the shell's link object; "" when none.
std::string LinkTarget(const std::string& lnk, std::string* description = nullptr) {
    // Reads the link through the shell's link object: it creates the object, loads the file, and
    // asks for IShellLinkA. If creating or loading fails, the result stays "". COM must be
    // initialized first, which SetUp does.
    IPersistFile* file = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile,
                                reinterpret_cast<void**>(&file))))
        return "";
    WCHAR wide[MAX_PATH] = {};
    // IPersistFile::Load takes a wide name, so the ANSI path is converted with the ANSI code page;
    // it must fit in MAX_PATH.
    MultiByteToWideChar(CP_ACP, 0, lnk.c_str(), -1, wide, MAX_PATH);
    IShellLinkA* link = nullptr;
    std::string target;
    if (SUCCEEDED(file->Load(wide, STGM_READ)) &&
        SUCCEEDED(file->QueryInterface(IID_IShellLinkA, reinterpret_cast<void**>(&link)))) {
        char buf[MAX_PATH] = "";
        WIN32_FIND_DATAA fd;
        // SLGP_RAWPATH returns the path as stored, without expanding environment strings, so it
        // can be compared to a plain "C:\\App\\..." text.
        link->GetPath(buf, MAX_PATH, &fd, SLGP_RAWPATH);
        target = buf;
        if (description) {
            // Clearing the buffer makes a failed GetDescription give "" rather than the target
            // path that is still in it.
            buf[0] = '\0';
            link->GetDescription(buf, MAX_PATH);
            *description = buf;
        }
        // Each interface obtained is released once: the link only when the query succeeded, and
        // the file object always.
        link->Release();
    }
    file->Release();
    return target;
}

// The page's own text of field i, different for every field.
std::string PageText(int i) { return utf8_to_cp936("完成文字" + std::to_string(i + 1)); }

// Runs the finish page on its own, with the install folder already made. SetUp and TearDown pair
// CoInitialize with CoUninitialize, so each test has COM for the shortcut checks.
class Finish : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        CoInitialize(nullptr);
        app.m_nIconSize = 0;
        app.m_bBackdrop = 0;
        snprintf(app.m_szTitle, sizeof app.m_szTitle, "%s", A936("测试软件"));
        // Index 4 of m_szPageText holds the finish page's texts; the test reads them back from
        // statics 1022 to 1024.
        for (int i = 0; i < 3; ++i)
            snprintf(app.m_szPageText[4][i], sizeof app.m_szPageText[4][i], "%s", PageText(i).c_str());
        // Setup.log is written into this folder, so it has to exist before Finish is pressed.
        ASSERT_TRUE(CreateDirectoryA("C:\\App", nullptr));
        app.m_strInstallFolder = kFolder;
        ut::ClearMessageBoxes();
    }
    void TearDown() override {
        SetupWindowTest::TearDown();
        CoUninitialize();
    }

    // Appends one file record to app.m_FileList. Here shortcuts is a mask of Shortcut flags;
    // written sets bWritten, and only written entries appear in the log's file list. For example,
    // c.txt added with false is absent.
    void Add(const char* name, int shortcuts, bool written, int folder = InstallFolder, const char* sub = "",
             const char* groupSub = "", const char* description = "") {
        // Value-initialized, so every field not set below starts at zero.
        FileEntry e{};
        snprintf(e.szName, sizeof e.szName, "%s", name);
        snprintf(e.szSubFolder, sizeof e.szSubFolder, "%s", sub);
        snprintf(e.szShortcutFolder, sizeof e.szShortcutFolder, "%s", groupSub);
        snprintf(e.szDescription, sizeof e.szDescription, "%s", description);
        e.nShortcuts = shortcuts;
        e.nFolder = folder;
        e.nCopyMode = CopyAlways;
        e.bWritten = written ? 1 : 0;
        app.m_FileList.Append(e);
    }

    // Makes the sheet as the start-up does, showing the finish page, and runs the steps.
    INT_PTR Run(const Steps& steps) {
        // The first-time flags are set again before every sheet because one test may call Run
        // several times. With g_bFirstGroupShortcut reset, each case whose group box is checked
        // makes the unwise link anew.
        g_bFirstSize = TRUE;
        g_bFirstActivation = TRUE;
        g_bFirstFinishPaint = TRUE;
        g_bFirstGroupShortcut = TRUE;
        // Each Run makes a fresh sheet, replacing and destroying the previous one.
        sheet_ = std::make_unique<Sheet>();
        sheet_->wizard.m_psh.dwFlags |= PSH_WIZARD;
        app.m_pMainWnd = &sheet_->wizard;
        // The steps are queued to run one per idle turn once DoModal pumps messages, in the order
        // given.
        for (const auto& step : steps) ut::WhenIdle(step);
        const INT_PTR result = sheet_->wizard.DoModal();
        // If the sheet closes while steps are still queued, the count is above zero and the test
        // fails here.
        EXPECT_EQ(ut::PendingActions(), 0u) << "the sheet ended before all steps ran";
        Drain();
        return result;
    }
    // Sets the boxes (1003 desktop, 1005 Start Menu, 1004 group), then presses Finish.
    INT_PTR FinishWith(int desktop, int startMenu, int group, int readme = 0, int run = 0, bool box = false) {
        // The arrays pair each id with its wanted state in the argument order, so 1005 takes
        // startMenu and 1004 takes group. BM_SETCHECK sets the boxes directly without click
        // notifications.
        Steps steps{[=, this] {
                        const int ids[] = {1003, 1005, 1004, 1006, 1007};
                        const int on[] = {desktop, startMenu, group, readme, run};
                        for (int k = 0; k < 5; ++k)
                            SendMessageA(Item(ids[k]), BM_SETCHECK, on[k] ? BST_CHECKED : BST_UNCHECKED, 0);
                    },
                    [this] { ut::Click(Button(ID_WIZFINISH)); }};
        // Pass box when Finish is expected to show a message box; it is answered with "确定" so
        // DoModal can return.
        if (box) steps.push_back([] { ut::Answer(A936("确定")); });
        return Run(steps);
    }
    HWND Button(int id) { return GetDlgItem(sheet_->wizard.m_hWnd, id); }
    HWND Item(int id) {
        CPropertyPage* p = sheet_->wizard.GetActivePage();
        return p ? GetDlgItem(p->m_hWnd, id) : nullptr;
    }
    static std::string Log() { return get_file(std::string(kFolder) + "setup.log"); }
    // The program group: a folder named after the title inside the Programs folder reported by the
    // system.
    static std::string Programs() { return std::string(GetSpecialFolder(CSIDL_PROGRAMS)) + A936("测试软件"); }

    struct Sheet {
        // The third argument 4 starts the sheet on the finish page; the destination tests pass 0
        // and walk there from the welcome page.
        CWizardSheet wizard{"setup", nullptr, 4};
    };
    std::unique_ptr<Sheet> sheet_;
};

TEST_F(Finish, ShowsTextsOffersOnlyTheAskedShortcutsAndFinishAlone) {
    Add("a.exe", ShortcutStartMenu, true);
    snprintf(app.m_szReadme, sizeof app.m_szReadme, "readme.txt");
    std::string texts[3];
    bool enabled[3] = {}, visible[2] = {}, cancelShown = true, backShown = true, finishShown = false;
    LRESULT checks[5] = {};
    std::string asked;
    const INT_PTR result =
        Run({[&] {
                 for (int i = 0; i < 3; ++i) texts[i] = ut::Text(Item(1022 + i));
                 const int boxes[] = {1003, 1005, 1004};
                 for (int i = 0; i < 3; ++i) enabled[i] = IsWindowEnabled(Item(boxes[i]));
                 visible[0] = IsWindowVisible(Item(1006));
                 visible[1] = IsWindowVisible(Item(1007));
                 // Here the boxes are read in id order 1003 to 1007, which differs from the order
                 // of FinishWith's parameters.
                 for (int i = 0; i < 5; ++i) checks[i] = SendMessageA(Item(1003 + i), BM_GETCHECK, 0, 0);
                 cancelShown = IsWindowVisible(Button(IDCANCEL));
                 backShown = IsWindowVisible(Button(ID_WIZBACK));
                 finishShown = IsWindowVisible(Button(ID_WIZFINISH)) && IsWindowEnabled(Button(ID_WIZFINISH));
                 // The close box still asks; "继续安装" keeps the page.
                 sheet_->wizard.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
             },
             [&] {
                 // The question's text is taken from control 1000 of the modal box before
                 // answering.
                 asked = ut::Text(GetDlgItem(ut::ActiveModal(), 1000));
                 ut::Answer(A936("继续安装"));
             },
             [this] { ut::Click(Button(ID_WIZFINISH)); }});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(texts[i], PageText(i)) << "static " << 1022 + i;
    EXPECT_FALSE(enabled[0]);  // desktop: no entry asks for it
    EXPECT_TRUE(enabled[1]);   // Start Menu
    EXPECT_FALSE(enabled[2]);  // program group
    EXPECT_TRUE(visible[0]);   // a read-me is named
    EXPECT_FALSE(visible[1]);  // no program
    // 1003 desktop, 1004 group, 1005 Start Menu, 1006 read-me, 1007 run: only the group starts checked.
    EXPECT_EQ(checks[0], BST_UNCHECKED);
    EXPECT_EQ(checks[1], BST_CHECKED);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(checks[i], BST_UNCHECKED) << 1003 + i;
    EXPECT_FALSE(cancelShown);
    EXPECT_FALSE(backShown);
    EXPECT_TRUE(finishShown);
    EXPECT_EQ(asked, A936("安装即将完成,您真得要取消安装吗?"));
    EXPECT_NE(result, IDCANCEL);
    EXPECT_NE(Log(), "<missing>");  // Finish still worked after the question
}

TEST_F(Finish, SetupLogListsWrittenFilesTypesAndEndsEveryLineWithCrCrLf) {
    char windows[MAX_PATH] = "", system[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, sizeof windows);
    GetSystemDirectoryA(system, sizeof system);
    // Files go to three places: the install folder, the system folder with sub-folder "sub", and
    // the Windows folder. Each appears in the log as its full path.
    Add("a.exe", 0, true);
    Add("b.dll", 0, true, SystemFolder, "sub");
    Add("c.txt", 0, false);  // its existing target was kept
    Add("d.ini", 0, true, WindowsFolder);
    // Only slot 1 of the type table gets an extension, and it is the only line expected under
    // [TYPELIST].
    snprintf(app.m_FileTypes[1].szExt, sizeof app.m_FileTypes[1].szExt, "abc");
    // A read-only log of an earlier installation is replaced.
    ASSERT_TRUE(put_file(std::string(kFolder) + "setup.log", "old contents that must go"));
    // A read-only log from an earlier run must still be overwritten; the expected text holds none
    // of its old contents.
    ASSERT_TRUE(SetFileAttributesA("C:\\App\\setup.log", FILE_ATTRIBUTE_READONLY));
    FinishWith(0, 0, 0);
    // Each section is its header, one line per item, then an empty line before the next. The last
    // section has no items because every box is off.
    EXPECT_EQ(Log(), "[FILELIST]" + kEnd + "C:\\App\\a.exe" + kEnd + system + "\\sub\\b.dll" + kEnd + windows +
                         "\\d.ini" + kEnd + kEnd + "[TYPELIST]" + kEnd + "abc" + kEnd + kEnd + "[SHORTCUTLIST]" + kEnd);
    EXPECT_TRUE(ut::MessageBoxes().empty());
}

TEST_F(Finish, EmptyInstallationGivesTheBareLog) {
    // The group box is checked but no entry asks for a group shortcut, so not even the program
    // folder is made.
    FinishWith(0, 0, 1);
    EXPECT_EQ(Log(), "[FILELIST]" + kEnd + kEnd + "[TYPELIST]" + kEnd + kEnd + "[SHORTCUTLIST]" + kEnd);
    EXPECT_FALSE(exists(Programs()));
}

TEST_F(Finish, ShortcutsFollowFlagsAndBoxesWithUnwiseLinkOnceAndUnlogged) {
    // Names are cut at their first dot; the group shortcut of the first entry lies in its sub-folder.
    Add("my.prog.exe", ShortcutDesktop | ShortcutStartMenu | ShortcutGroup, true, InstallFolder, "bin", "tools",
        A936("我的程序"));
    Add("b.exe", ShortcutDesktop | ShortcutGroup, true);
    const std::string desktop(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY)), start(GetSpecialFolder(CSIDL_STARTMENU));
    const std::string group = Programs();
    // The target includes the entry's sub-folder "bin", while the link name "my.lnk" keeps only
    // the text before the first dot.
    const std::string my = "C:\\App\\bin\\my.prog.exe", b = "C:\\App\\b.exe";
    const struct {
        int desktop, startMenu, groupBox;
        std::vector<std::pair<std::string, std::string>> links;  // logged in this order, with their targets
    } cases[] = {
        {1, 1, 1,
         {{desktop + "my.lnk", my},
          {start + "my.lnk", my},
          {group + "\\tools\\my.lnk", my},
          {desktop + "b.lnk", b},
          {group + "\\b.lnk", b}}},
        {0, 1, 0, {{start + "my.lnk", my}}},
        {0, 0, 1, {{group + "\\tools\\my.lnk", my}, {group + "\\b.lnk", b}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.desktop) + std::to_string(c.startMenu) + std::to_string(c.groupBox));
        // The desktop and Start Menu folders are joined to the link name without a separator, so
        // GetSpecialFolder's result ends with a backslash.
        FinishWith(c.desktop, c.startMenu, c.groupBox);
        std::string expected = "[SHORTCUTLIST]" + kEnd;
        for (const auto& [link, target] : c.links) {
            expected += link + kEnd;
            EXPECT_EQ(LinkTarget(link), target) << link;
        }
        const std::string log = Log();
        const size_t at = log.find("[SHORTCUTLIST]");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(log.substr(at), expected);
        // The unwise link is made when the group box is checked but never appears in the log.
        EXPECT_EQ(log.find("unwise"), std::string::npos);
        const std::string unwise = group + "\\unwise.lnk";
        EXPECT_EQ(exists(unwise), c.groupBox == 1);
        if (c.groupBox) {
            EXPECT_EQ(LinkTarget(unwise), "C:\\App\\unwise.exe");
        }
        std::string description;
        // The entry's description is checked on the Start Menu link only.
        if (c.startMenu) {
            LinkTarget(start + "my.lnk", &description);
            EXPECT_EQ(description, A936("我的程序"));
        }
        // A clean machine for the next case.
        for (const auto& [link, target] : c.links) DeleteFileA(link.c_str());
        DeleteFileA(unwise.c_str());
        // RemoveDirectoryA removes only empty folders, so the links go first, then the tools
        // sub-folder, then the group itself.
        RemoveDirectoryA((group + "\\tools").c_str());
        RemoveDirectoryA(group.c_str());
        EXPECT_FALSE(exists(group));
    }
}

TEST_F(Finish, LogThatCannotBeCreatedShowsTheBoxAndMakesNothing) {
    Add("a.exe", ShortcutDesktop | ShortcutGroup, true);
    snprintf(app.m_szReadme, sizeof app.m_szReadme, "readme.txt");
    ASSERT_TRUE(CreateDirectoryA("C:\\App\\setup.log", nullptr));  // a folder stands in its place
    // This checks desktop, group and read-me, and expects the message box. None of them may be
    // made or opened once the log fails.
    const INT_PTR result = FinishWith(1, 0, 1, 1, 0, true);
    ASSERT_EQ(ut::MessageBoxes().size(), 1u);
    EXPECT_EQ(ut::MessageBoxes()[0].text, A936("创建 setup.log 文件失败!"));
    EXPECT_EQ(ut::MessageBoxes()[0].type, (UINT)MB_OK);
    EXPECT_NE(result, IDCANCEL);
    EXPECT_FALSE(exists(std::string(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY)) + "a.lnk"));
    EXPECT_FALSE(exists(Programs()));
    // The shell-open record stays empty, so the read-me was not opened.
    EXPECT_EQ(host_file(root.path() + "/shell-open.log"), "");
}

TEST_F(Finish, ReadmeAndProgramOpenedWhenCheckedWithTheirFolderKeys) {
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, sizeof windows);
    const struct {
        const char *readme, *program;
        int readmeBox, runBox;
        std::vector<std::string> opened;
    } cases[] = {
        {"WINDOWS_FOLDER\\readme.txt", "prog.exe", 1, 0, {std::string(windows) + "\\readme.txt"}},
        {"windows_folder\\readme.txt", "", 1, 1, {"C:\\App\\readme.txt"}},  // the key's case counts
        {"doc\\readme.txt", "", 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readme);
        const std::string logPath = root.path() + "/shell-open.log";
        // The record is removed so that each case sees only its own opens.
        std::remove(logPath.c_str());
        snprintf(app.m_szReadme, sizeof app.m_szReadme, "%s", c.readme);
        // The documents expected to open are created first, at the exact paths listed.
        for (const auto& doc : c.opened) ASSERT_TRUE(put_file(doc, "read me"));
        snprintf(app.m_szProgram, sizeof app.m_szProgram, "%s", c.program);
        FinishWith(0, 0, 0, c.readmeBox, c.runBox);
        const std::string log = host_file(logPath);
        std::vector<std::string> opened;
        // Each record line is "verb<TAB>path<TAB>...". The path between the first two tabs is
        // collected and the verb must be "open". A last line without '\n' ends the loop through
        // the npos check, and an empty record gives no entries.
        for (size_t pos = 0; pos < log.size();) {
            const size_t end = log.find('\n', pos);
            const std::string line = log.substr(pos, end - pos);
            const size_t tab = line.find('\t'), tab2 = line.find('\t', tab + 1);
            EXPECT_EQ(line.substr(0, tab), "open");
            opened.push_back(line.substr(tab + 1, tab2 - tab - 1));
            if (end == std::string::npos) break;
            pos = end + 1;
        }
        EXPECT_EQ(opened, c.opened);
    }
}

}  // namespace
