// The destination page run as a person would: in the real sheet, reached through the welcome and
// agreement pages, with the folder typed or chosen in the folder browser.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SetupApp.h"
#include "Step3.h"
#include "WizardSheet.h"
#include "cp936.h"
#include "scoped_root.h"
#include "window_fixture.h"
#include "user_testing.h"
#include "vfs.h"
#include "win_files.h"

namespace ut = user_testing;

namespace {

using Steps = std::vector<std::function<void()>>;

bool IsFolder(const char* path) {
    const DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The page's own text of field i, different for every field.
std::string PageText(int i) { return utf8_to_cp936("目标文字" + std::to_string(i + 1)); }

class Destination : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        ASSERT_TRUE(put_file("C:\\s\\setup.exe", std::string(64, 'P')));
        app.m_nIconSize = 0;
        app.m_bBackdrop = 0;
        snprintf(app.m_szTitle, sizeof app.m_szTitle, "%s", A936("测试软件"));
        for (int i = 0; i < 4; ++i)
            snprintf(app.m_szPageText[2][i], sizeof app.m_szPageText[2][i], "%s", PageText(i).c_str());
        ut::ClearMessageBoxes();
    }
    // A drive of this type mapped to a fresh host folder inside the root.
    void Drive(char letter, vfs::DriveType type) {
        const std::string host = root.path() + "/drive_" + letter;
        mkdir(host.c_str(), 0755);
        vfs::set_drive(letter, type, host);
    }

    // Makes the sheet as the start-up does, walks to the destination page, then runs the steps.
    INT_PTR Run(const Steps& steps) {
        g_bFirstSize = TRUE;
        g_bFirstActivation = TRUE;
        g_bFirstInstallPaint = FALSE;  // the copying page's run is tested on its own
        sheet_.emplace_back(new Sheet());
        Sheet& s = *sheet_.back();
        s.wizard.m_psh.dwFlags |= PSH_WIZARD;
        app.m_pMainWnd = &s.wizard;
        ut::WhenIdle([this] { ut::Click(Button(ID_WIZNEXT)); });
        ut::WhenIdle([this] { ut::Click(Item(1001)); });
        ut::WhenIdle([this] { ut::Click(Button(ID_WIZNEXT)); });
        for (const auto& step : steps) ut::WhenIdle(step);
        const INT_PTR result = s.wizard.DoModal();
        EXPECT_EQ(ut::PendingActions(), 0u) << "the sheet ended before all steps ran";
        Drain();
        return result;
    }
    CWizardSheet& S() { return sheet_.back()->wizard; }
    CStep3& Page3() { return sheet_.back()->wizard.m_Step3; }
    HWND Button(int id) { return GetDlgItem(S().m_hWnd, id); }
    HWND Item(int id) {
        CPropertyPage* p = S().GetActivePage();
        return p ? GetDlgItem(p->m_hWnd, id) : nullptr;
    }
    int Active() { return S().GetActiveIndex(); }
    std::string Folder() { return ut::Text(Item(1000)); }

    // Replaces the edit's text by typing, as a person selecting all of it first.
    std::function<void()> Type(std::string cp936) {
        return [this, cp936] {
            HWND edit = Item(1000);
            SetFocus(edit);
            SendMessageA(edit, EM_SETSEL, 0, -1);
            if (cp936.empty()) ut::PressKeyName("Delete");
            else ut::TypeText(cp936);
        };
    }
    std::function<void()> Click(int id) {
        return [this, id] { ut::Click(id == 1005 ? Item(id) : Button(id)); };
    }
    // Cancel on the destination page: the question, answered "退出安装".
    Steps CancelOut() {
        return {[this] { ut::Click(Button(IDCANCEL)); },
                [this] {
                    asked_ = ut::Text(GetDlgItem(ut::ActiveModal(), 1000));
                    ut::Answer(A936("退出安装"));
                }};
    }
    static Steps Then(Steps a, const Steps& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    struct Sheet {
        CWizardSheet wizard{"setup", nullptr, 0};
    };
    std::vector<std::unique_ptr<Sheet>> sheet_;
    std::string asked_;
};

const std::string kDefault = std::string("C:\\Program Files\\") + A936("测试软件");

// ---- the page ----

TEST_F(Destination, ShowsTheTextsAndTheDefaultFolderBelowProgramFilesOfTheWindowsDrive) {
    std::string texts[4], folder, next, afterBack, back, again;
    bool backEnabled = false, nextEnabled = false;
    LRESULT limit = 0;
    LONG editStyle = 0, editExStyle = 0;
    const INT_PTR result = Run(Then(
        {[&] {
             for (int i = 0; i < 4; ++i) texts[i] = ut::Text(Item(1017 + i));
             folder = Folder();
             limit = SendMessageA(Item(1000), EM_GETLIMITTEXT, 0, 0);
             editStyle = GetWindowLongA(Item(1000), GWL_STYLE);
             editExStyle = GetWindowLongA(Item(1000), GWL_EXSTYLE);
             next = ut::Text(Button(ID_WIZNEXT));
             backEnabled = IsWindowEnabled(Button(ID_WIZBACK));
             nextEnabled = IsWindowEnabled(Button(ID_WIZNEXT));
         },
         Type(A936("D:\\我的软件")), Click(ID_WIZBACK),
         [&] {
             back = std::to_string(Active()) + " " + ut::Text(Button(ID_WIZNEXT));
         },
         Click(ID_WIZNEXT),
         [&] {
             again = Folder();
             afterBack = ut::Text(Button(ID_WIZNEXT));
         }},
        CancelOut()));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(texts[i], PageText(i)) << "static " << 1017 + i;
    EXPECT_EQ(folder, kDefault);
    EXPECT_EQ(limit, 255);
    // A single-line edit that scrolls, with a tab stop and a border (drawn as a sunken edge).
    EXPECT_EQ(editStyle & (WS_TABSTOP | ES_AUTOHSCROLL | ES_MULTILINE), WS_TABSTOP | ES_AUTOHSCROLL);
    EXPECT_TRUE((editStyle & WS_BORDER) || (editExStyle & WS_EX_CLIENTEDGE));
    EXPECT_EQ(next, A936("安装"));
    EXPECT_TRUE(backEnabled);
    EXPECT_TRUE(nextEnabled);
    EXPECT_EQ(back, std::string("1 ") + A936("下一步"));
    EXPECT_EQ(again, A936("D:\\我的软件"));  // kept across Back, unchecked until Next
    EXPECT_EQ(afterBack, A936("安装"));
    EXPECT_EQ(asked_, A936("安装即将开始,您真得要取消安装吗?"));
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(app.m_strInstallFolder.IsEmpty());
    EXPECT_TRUE(ut::MessageBoxes().empty());
}

TEST_F(Destination, DefaultFolderFollowsTheDriveOfTheWindowsFolder) {
    // The default is made from the Windows folder as the system reports it.
    char windows[MAX_PATH] = "";
    ASSERT_GT(GetWindowsDirectoryA(windows, sizeof windows), 3u);
    std::string folder;
    Run(Then({[&] { folder = Folder(); }}, CancelOut()));
    EXPECT_EQ(folder, std::string(windows, 3) + "Program Files\\" + A936("测试软件"));
}

TEST_F(Destination, InstallCreatesTheFolderAndStoresItWithABackslash) {
    Drive('D', vfs::DriveType::Fixed);
    Drive('G', vfs::DriveType::Remote);
    ASSERT_TRUE(CreateDirectoryA("C:\\Games", nullptr));
    const struct {
        const char* typed;  // nullptr: the default folder as it stands
        std::string stored;
    } cases[] = {
        {nullptr, kDefault + "\\"},
        {"D:\\App", "D:\\App\\"},                                      // directly below a fixed drive
        {"G:\\App", "G:\\App\\"},                                      // a network drive passes
        {"C:\\Games\\", "C:\\Games\\"},                                // an existing folder, accepted silently
        {"C:\\Games\\新游戏", std::string("C:\\Games\\") + A936("新游戏") + "\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "default");
        ut::ClearMessageBoxes();
        app.m_strInstallFolder.Empty();
        int page = -1;
        Steps steps;
        if (c.typed) steps.push_back(Type(A936(c.typed)));
        steps.push_back(Click(ID_WIZNEXT));
        steps.push_back([&] { page = Active(); });
        steps = Then(steps, CancelOut());  // the copying page asks too
        Run(steps);
        EXPECT_EQ(page, 2 + 1);
        EXPECT_EQ(std::string(app.m_strInstallFolder), c.stored);
        EXPECT_TRUE(IsFolder(c.stored.c_str()));
        EXPECT_TRUE(ut::MessageBoxes().empty());
    }
}

TEST_F(Destination, RefusedFoldersKeepThePageWithTheirMessage) {
    Drive('E', vfs::DriveType::Removable);
    Drive('F', vfs::DriveType::CdRom);
    const char* const floppy = "软盘驱动器";
    const char* const noDrive = "无效的驱动器";
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"E:\\App", floppy},                       // removable media
        {"F:\\App", "网络驱动器"},                 // the CD-ROM drive is the one refused under this text
        {"Q:\\App", noDrive},                      // no drive behind the letter
        {"a:\\App", floppy},                       // ... except a and b, in either case
        {"B:\\App", floppy},
        {"C:\\", noDrive},                         // a drive root has no parent
        {"App", noDrive},                          // nor has a text without a backslash
        {"", noDrive},                             // nor an empty edit
        {"C:\\New\\Deeper", "无效的文件夹"},       // the parent does not exist
        {"C:\\Program Files\\软件\\新\\", "无效的文件夹"},  // two new levels
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ut::ClearMessageBoxes();
        int page = -1;
        std::string folder;
        Run(Then({Type(A936(c.typed)), Click(ID_WIZNEXT), [] { ut::Answer(A936("确定")); },
                  [&] {
                      page = Active();
                      folder = Folder();
                  }},
                 CancelOut()));
        ASSERT_EQ(ut::MessageBoxes().size(), 1u);
        const ut::BoxRecord& box = ut::MessageBoxes()[0];
        EXPECT_EQ(box.text, A936(c.message));
        EXPECT_EQ(box.caption, A936("测试软件"));
        EXPECT_EQ(box.type, UINT(MB_OK));
        EXPECT_EQ(page, 2);
        EXPECT_EQ(folder, A936(c.typed));  // as the user left it
        EXPECT_TRUE(app.m_strInstallFolder.IsEmpty());
    }
    EXPECT_FALSE(IsFolder("C:\\New"));
    EXPECT_FALSE(IsFolder("E:\\App"));
    EXPECT_FALSE(IsFolder("F:\\App"));
}

// ---- the folder browser ----

TEST_F(Destination, BrowseChoosesAFolderOrLeavesTheEditAsItWas) {
    ASSERT_TRUE(CreateDirectoryA("C:\\Games", nullptr));
    Drive('D', vfs::DriveType::Fixed);
    const struct {
        const char* name;
        const char* typed;     // in the edit before the browser opens
        const char* selected;  // what the browser shows selected when it opens
        const char* choose;    // typed into the browser's field; nullptr: cancel; "": the computer item
        const char* result;    // the edit afterwards
    } cases[] = {
        {"choose a folder", "C:\\Games", "C:\\Games", "C:\\Program Files", "C:\\Program Files"},
        {"trailing backslash", "C:\\Games\\", "C:\\Games", "C:\\Games", "C:\\Games"},
        {"trailing slash", "C:\\Games/", "C:\\Games", "C:\\Games", "C:\\Games"},
        {"a drive root", "C:\\Games", "C:\\Games", "D:\\", "D:\\"},
        {"cancelled", "C:\\Games\\", "C:\\Games", nullptr, "C:\\Games\\"},
        {"no file-system path", "C:\\Games", "C:\\Games", "", "C:\\Games"},
        {"missing folder not selected", "C:\\Nowhere", "", nullptr, "C:\\Nowhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string caption, selected, folder;
        bool instruction = false;
        Run(Then({Type(c.typed), Click(1005),
                  [&] {
                      HWND box = ut::ActiveModal();
                      caption = ut::Text(box);
                      instruction = ut::FindControlByText(box, A936("请选择安装目录")) != nullptr;
                      selected = ut::Text(GetDlgItem(box, 1002));
                      if (!c.choose) {
                          ut::Answer(A936("取消"));
                          return;
                      }
                      SetDlgItemTextA(box, 1002, c.choose);
                      ut::Answer(A936("确定"));
                  },
                  [&] { folder = Folder(); }},
                 CancelOut()));
        EXPECT_EQ(caption, A936("测试软件"));
        EXPECT_TRUE(instruction);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(folder, c.result);
        EXPECT_TRUE(ut::MessageBoxes().empty());
    }
}

TEST_F(Destination, AFolderTooLongForTheEditKeepsThePageAndIsNotStored) {
    // The browser may give paths up to 259 bytes; the page takes 255 at most.
    const std::string outer = "C:\\" + std::string(120, 'a');
    const std::string inner = outer + "\\" + std::string(133, 'b');
    ASSERT_EQ(inner.size(), 257u);
    ASSERT_TRUE(CreateDirectoryA(outer.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(inner.c_str(), nullptr));
    int page = -1;
    std::string folder;
    Run(Then({Click(1005),
              [&] {
                  SetDlgItemTextA(ut::ActiveModal(), 1002, inner.c_str());
                  ut::Answer(A936("确定"));
              },
              Click(ID_WIZNEXT), [] { ut::Answer(A936("确定")); },
              [&] {
                  page = Active();
                  folder = Folder();
              }},
             CancelOut()));
    EXPECT_EQ(folder, inner);
    EXPECT_EQ(page, 2);
    ASSERT_EQ(ut::MessageBoxes().size(), 1u);  // the too-long message, and no folder message
    EXPECT_NE(ut::MessageBoxes()[0].text, A936("无效的文件夹"));
    EXPECT_TRUE(app.m_strInstallFolder.IsEmpty());
}

}  // namespace
