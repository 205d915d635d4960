// The copying page in the real sheet, its installation run, and the remaining-time estimate on the
// program's clock.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SetupApp.h"
#include "WizardSheet.h"
#include "cp936.h"
#include "setuphelpers.h"
#include "user_testing.h"
#include "win_files.h"
#include "window_fixture.h"
#include "winreg.h"

namespace ut = user_testing;

namespace {

using Steps = std::vector<std::function<void()>>;

// ---- the estimate ----

TEST(RemainingTime, FormatsSecondsMinutesAndHours) {
    const struct {
        int ms;
        const char* text;
    } cases[] = {
        {0, "估计剩余时间0秒."},
        {59999, "估计剩余时间59秒."},
        {60000, "估计剩余时间1分0秒."},
        {3599999, "估计剩余时间59分59秒."},
        {3600000, "估计剩余时间1小时0分0秒."},
        {INT32_MAX, "估计剩余时间596小时31分23秒."},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(CRemainingTime::Format(c.ms)), A936(c.text)) << c.ms;
}

class RemainingTimeOnTheClock : public ::testing::Test {
protected:
    void SetUp() override { ut::UseVirtualClock(true); }
    // Updates after the clock moved to elapsed ms since Start (relative moves, so it may run past a wrap).
    std::string At(CRemainingTime& t, uint32_t elapsed, int total, int done) {
        const uint32_t now = GetTickCount() - t.m_dwBaseTick;
        ut::AdvanceClock(elapsed - now);
        return std::string(t.Update(total, done));
    }
};

// A held rate of 100 bytes/ms stays while the average moves within 25..400 bytes/ms.
TEST_F(RemainingTimeOnTheClock, TheHeldRateChangesOnlyOnASwingOfMoreThanFourTimes) {
    const int total = 1000000;
    const struct {
        int done;  // at 1000 ms: the average is done / 1000
        const char* text;
        double held;
    } cases[] = {
        {25000, "估计剩余时间9秒.", 100},       // 975000 / 100
        {400000, "估计剩余时间6秒.", 100},      // 600000 / 100
        {401000, "估计剩余时间1秒.", 401},      // 599000 / 401
        {24900, "估计剩余时间39秒.", 24.9},     // 975100 / 24.9
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.done);
        CRemainingTime t;
        t.Start();
        EXPECT_EQ(At(t, 10, total, 1000), A936("估计剩余时间9秒."));  // 999000 / 100
        EXPECT_EQ(t.m_dHeldRate, 100);
        EXPECT_EQ(At(t, 1000, total, c.done), A936(c.text));
        EXPECT_DOUBLE_EQ(t.m_dHeldRate, c.held);
    }
}

TEST_F(RemainingTimeOnTheClock, NoTimeElapsedAndTheClocksEdges) {
    {   // bytes done at once: an infinite rate, nothing left to wait; the next entry replaces it
        CRemainingTime t;
        t.Start();
        EXPECT_EQ(At(t, 0, 5000, 1000), A936("估计剩余时间0秒."));
        EXPECT_EQ(At(t, 100, 5000, 2000), A936("估计剩余时间0秒."));  // 3000 / 20 = 150 ms
        EXPECT_EQ(t.m_dHeldRate, 20);
    }
    {   // nothing done at once: no rate, the text stays; the next entry sets one
        CRemainingTime t;
        t.Start();
        EXPECT_EQ(At(t, 0, 5000, 0), "");
        EXPECT_EQ(At(t, 1, 0, 0), "");  // a total of 0: the rate never becomes greater than 0
        EXPECT_EQ(At(t, 2, 200000, 100), A936("估计剩余时间3秒."));  // 199900 / 50 = 3998 ms
    }
    {   // the tick count wraps between the start and the entry
        ut::AdvanceClock(0u - GetTickCount() - 5);
        CRemainingTime t;
        t.Start();
        EXPECT_EQ(At(t, 10, 61000 + 100, 100), A936("估计剩余时间6秒."));  // 61000 / 10 = 6100 ms
    }
    {   // a rate so low that the time does not fit 32 bits: the largest the hours format shows
        CRemainingTime t;
        t.Start();
        EXPECT_EQ(At(t, 0xFFFFFFF0u, 2000000000, 1), A936("估计剩余时间596小时31分23秒."));
    }
}

// ---- the page in the sheet ----

class Copying : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        snprintf(app.m_szTitle, sizeof app.m_szTitle, "%s", A936("测试软件"));
        snprintf(app.m_szPageText[3][0], sizeof app.m_szPageText[3][0], "%s", A936("正在安装测试软件"));
        app.m_strInstallFolder = kFolder;
        CreateDirectoryA(kFolder, nullptr);
        ut::ClearMessageBoxes();
    }
    static constexpr const char* kFolder = "C:\\inst\\";

    // The own file is the concatenation of the entries' bytes.
    void Add(const char* name, const std::string& bytes, int mode = CopyAlways, int folder = InstallFolder,
             const char* sub = "") {
        FileEntry e{};
        snprintf(e.szName, sizeof e.szName, "%s", name);
        snprintf(e.szSubFolder, sizeof e.szSubFolder, "%s", sub);
        e.nFolder = folder;
        e.nCopyMode = mode;
        e.nSize = int(bytes.size());
        e.nOffset = int(own_.size());
        own_ += bytes;
        ASSERT_TRUE(put_file(kOwnPath, own_));
        app.m_FileList.Append(e);
    }
    const FileEntry& Entry(int i) {
        app.m_FileList.Seek(i);
        return *app.m_FileList.GetCursorEntry();
    }

    // The sheet on the copying page; runs the steps, one per idle moment.
    INT_PTR Run(bool install, const Steps& steps) {
        g_bFirstSize = TRUE;
        g_bFirstActivation = TRUE;
        g_bFirstInstallPaint = install;
        g_bFirstFinishPaint = TRUE;
        sheet_ = std::make_unique<CWizardSheet>("setup", nullptr, 3);
        sheet_->m_psh.dwFlags |= PSH_WIZARD;
        app.m_pMainWnd = sheet_.get();
        for (const auto& step : steps) ut::WhenIdle(step);
        const INT_PTR result = sheet_->DoModal();
        EXPECT_EQ(ut::PendingActions(), 0u) << "the sheet ended before all steps ran";
        Drain();
        return result;
    }
    HWND Button(int id) { return GetDlgItem(sheet_->m_hWnd, id); }
    HWND Item4(int id) { return GetDlgItem(sheet_->m_Step4.m_hWnd, id); }
    std::function<void()> Leave() {
        return [this] {
            ut::ClickClose(sheet_->m_hWnd);
        };
    }

    std::unique_ptr<CWizardSheet> sheet_;
    std::string own_;
};

TEST_F(Copying, ActivationDisablesTheMovesAndPlaysTheClipAndCancelAsks) {
    bool back = true, next = true, playing = false;
    std::string caption, text, asked, stillHere;
    const INT_PTR result = Run(false, {
        [&] {
            back = IsWindowEnabled(Button(ID_WIZBACK));
            next = IsWindowEnabled(Button(ID_WIZNEXT));
            caption = ut::Text(Button(ID_WIZNEXT));
            playing = SendMessageA(Item4(1004), ACM_ISPLAYING, 0, 0) != 0;
            text = ut::Text(Item4(1021));
            ut::Click(Button(IDCANCEL));
        },
        [&] {
            asked = ut::Text(GetDlgItem(ut::ActiveModal(), 1000));
            ut::Answer(A936("继续安装"));
        },
        [&] {
            stillHere = std::to_string(sheet_->GetActiveIndex());
            ut::Click(Button(IDCANCEL));
        },
        [] { ut::Answer(A936("退出安装")); },
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(back);
    EXPECT_FALSE(next);
    EXPECT_EQ(caption, A936("下一步"));
    EXPECT_TRUE(playing);
    EXPECT_EQ(text, A936("正在安装测试软件"));
    EXPECT_EQ(asked, A936("安装程序正在进行,您真得要取消安装吗?"));
    EXPECT_EQ(stillHere, "3");
    EXPECT_FALSE(exists(std::string(kFolder) + "unwise.exe"));
}

// What the page shows while an overwrite question is open: the entry's path, the bar and the
// estimate after the entries before it; and the end state, with the uninstaller's failure box.
struct ProgressCase {
    std::vector<int> sizes;  // the last entry asks over an existing target
    int bar;                 // at the question
    const char* time;
    bool fileType;           // a file type to register (one more pause)
};

// The default value of HKEY_CLASSES_ROOT\.tst, or "".
std::string ReadType() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, ".tst", 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
    char data[64] = {};
    DWORD size = sizeof data - 1;
    RegQueryValueExA(key, "", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    return data;
}

class CopyingProgress : public Copying, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(CopyingProgress, TheRunShowsItsProgressAndEndsOnTheFinishPage) {
    const ProgressCase& c = GetParam();
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        const std::string name = "f" + std::to_string(i) + ".dat";
        const bool last = i + 1 == c.sizes.size();
        if (last) {
            CreateDirectoryA((std::string(kFolder) + "sub").c_str(), nullptr);
            ASSERT_TRUE(put_file(std::string(kFolder) + "sub\\" + name, "old"));
        }
        Add(name.c_str(), std::string(size_t(c.sizes[i]), char('a' + i)), last ? CopyAsk : CopyAlways,
            InstallFolder, "sub");
    }
    if (c.fileType) {
        snprintf(app.m_FileTypes[1].szExt, sizeof app.m_FileTypes[1].szExt, "tst");
        snprintf(app.m_FileTypes[1].szProgram, sizeof app.m_FileTypes[1].szProgram, "WINDOWS_FOLDER\\t.exe");
    }
    int bar = -1, end = -1, page = -1;
    bool wizardEnabled = true;
    DWORD started = 0, asked = 0, ended = 0;
    std::string time, step, endStep, endTime;
    const std::string target = std::string(kFolder) + "sub\\f" + std::to_string(c.sizes.size() - 1) + ".dat";
    started = GetTickCount();
    Run(true, {
        [&] {
            asked = GetTickCount();
            bar = int(SendMessageA(Item4(1002), PBM_GETPOS, 0, 0));
            time = ut::Text(Item4(1026));
            step = ut::Text(Item4(1025));
            wizardEnabled = IsWindowEnabled(sheet_->m_hWnd) != FALSE;
            ut::Answer(A936("覆盖"));
        },
        // the uninstaller cannot be written without its resource: the reader's box, then the run's
        [&] { ut::Answer(A936("确定")); }, [&] { ut::Answer(A936("确定")); },
        [&] {
            ended = GetTickCount();
            page = sheet_->GetActiveIndex();
            end = int(SendMessageA(Item4(1002), PBM_GETPOS, 0, 0));
            endStep = ut::Text(Item4(1025));
            endTime = ut::Text(Item4(1026));
        },
        Leave(), [] { ut::Answer(A936("退出安装")); },
    });
    EXPECT_EQ(bar, c.bar);
    EXPECT_EQ(time, A936(c.time));
    EXPECT_FALSE(wizardEnabled) << "the question keeps the wizard's Cancel out of reach";
    // The run's pauses on the program's clock: one before the files, one before the file types
    // when there are any, one before the finish page.
    EXPECT_EQ(asked - started, 500u);
    EXPECT_EQ(ended - asked, c.fileType ? 1000u : 500u);
    EXPECT_EQ(c.fileType, ReadType() == "tstfile");
    EXPECT_EQ(step, A936("正在拷贝至 ") + std::string(ShortenPath(target.c_str(), 36)) + " ");
    // Without its resource the container reader reports an empty container first.
    ASSERT_EQ(ut::MessageBoxes().size(), 2u);
    EXPECT_EQ(ut::MessageBoxes()[1].text, A936("创建 unwise.exe 失败!"));
    EXPECT_EQ(ut::MessageBoxes()[1].caption, AfxGetAppName());
    EXPECT_EQ(page, 4);
    EXPECT_EQ(end, 1000);
    EXPECT_EQ(endStep, A936("安装完成"));
    EXPECT_EQ(endTime, A936("估计剩余时间0秒."));
    for (size_t i = 0; i < c.sizes.size(); ++i) EXPECT_EQ(Entry(int(i)).bWritten, 1) << i;
    EXPECT_EQ(get_file(target), std::string(size_t(c.sizes.back()), char('a' + c.sizes.size() - 1)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, CopyingProgress,
                         ::testing::Values(ProgressCase{{0, 0, 0}, 0, "估计剩余时间...", false},  // size 0: no bar, no estimate
                                           ProgressCase{{300, 100}, 750, "估计剩余时间0秒.", true}));  // no time passed

// The estimate's static hears a new text only when the text differs from the one it shows: three
// entries that each ask first, done while the clock stands still, all give "0 seconds".
WNDPROC g_timeTextProc = nullptr;
int g_timeTextSets = 0;
LRESULT CALLBACK CountSetText(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SETTEXT) ++g_timeTextSets;
    return CallWindowProcA(g_timeTextProc, hwnd, msg, wp, lp);
}

TEST_F(Copying, TheEstimateIsWrittenOnlyWhenItsTextChanges) {
    for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
        ASSERT_TRUE(put_file(std::string(kFolder) + name, "old"));
        Add(name, std::string(100, 'n'), CopyAsk);
    }
    g_timeTextSets = 0;
    std::vector<int> sets;  // at each question, after the first
    std::vector<std::string> texts;
    Run(true, {
        [&] {
            g_timeTextProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(Item4(1026), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountSetText)));
            ut::Answer(A936("覆盖"));
        },
        [&] {
            sets.push_back(g_timeTextSets);
            texts.push_back(ut::Text(Item4(1026)));
            ut::Answer(A936("覆盖"));
        },
        [&] {
            sets.push_back(g_timeTextSets);
            texts.push_back(ut::Text(Item4(1026)));
            ut::Answer(A936("覆盖"));
        },
        [&] { ut::Answer(A936("确定")); }, [&] { ut::Answer(A936("确定")); },  // no uninstaller resource
        Leave(), [] { ut::Answer(A936("退出安装")); },
    });
    EXPECT_EQ(sets, std::vector<int>({1, 1}));
    EXPECT_EQ(texts, std::vector<std::string>(2, A936("估计剩余时间0秒.")));
}

// ---- paths ----

TEST_F(Copying, TargetPathsAndFolderKeys) {
    CStep4 page;
    page.m_strWindowsFolder = "C:\\WINDOWS";
    page.m_strSystemFolder = "C:\\WINDOWS\\system32";
    page.m_strInstallFolder = kFolder;
    Add("a.txt", "", CopyAlways, WindowsFolder, "");
    Add("b.txt", "", CopyAlways, SystemFolder, "one\\");
    Add("c.txt", "", CopyAlways, InstallFolder, "one\\two");
    Add("d.txt", "", CopyAlways, 12345, "");
    const char* const targets[] = {"C:\\WINDOWS\\a.txt", "C:\\WINDOWS\\system32\\one\\b.txt",
                                   "C:\\inst\\one\\two\\c.txt", "C:\\inst\\d.txt"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::string(page.GetTargetPath(i)), targets[i]);
    CFileStatus status;
    EXPECT_TRUE(CFile::GetStatus("C:\\inst\\one\\two", status)) << "both levels made";
    EXPECT_TRUE(CFile::GetStatus("C:\\WINDOWS\\system32\\one", status));

    const struct {
        const char* path;
        const char* resolved;
    } keys[] = {
        {"WINDOWS_FOLDER\\notepad.exe", "C:\\WINDOWS\\notepad.exe"},
        {"SYSTEM_FOLDER\\x\\y.dll", "C:\\WINDOWS\\system32\\x\\y.dll"},
        {"windows_folder\\a.exe", "C:\\inst\\a.exe"},  // keywords keep their case
        {"INSTALL\\bin\\a.exe", "C:\\inst\\bin\\a.exe"},
        {"a.exe", "C:\\inst\\a.exe"},
    };
    for (const auto& k : keys) EXPECT_EQ(std::string(page.ResolveFolderPath(k.path)), k.resolved) << k.path;
}

// Targets whose paths are as long as a path may be (MAX_PATH - 1 bytes), by a long name or by a
// long folder, are written into place like any other.
TEST_F(Copying, TargetsAtTheLongestPathAreWritten) {
    const std::string longFolder = "C:\\" + std::string(MAX_PATH - 1 - 3 - 1 - 5, 'f') + "\\";
    ASSERT_TRUE(CreateDirectoryA(longFolder.c_str(), nullptr));
    const struct {
        std::string folder, name;
    } cases[] = {
        {kFolder, std::string(MAX_PATH - 1 - strlen(kFolder) - 4, 'n') + ".txt"},
        {longFolder, "a.txt"},
    };
    for (const auto& c : cases) Add(c.name.c_str(), "long path " + c.name.substr(0, 1));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.folder.size());
        CStep4 page;
        page.m_strInstallFolder = c.folder.c_str();
        const std::string target = c.folder + c.name;
        ASSERT_EQ(target.size(), MAX_PATH - 1u);
        EXPECT_EQ(std::string(page.GetTargetPath(i)), target);
        EXPECT_EQ(page.InstallFile(i), 1);
        EXPECT_EQ(get_file(target), "long path " + c.name.substr(0, 1));
    }
}

// Which installed files are registered as controls, whether written or kept.
TEST_F(Copying, ControlsAreRegisteredByTheirExtensionWhetherWrittenOrKept) {
    const std::string control = host_file(TEST_CONTROL);
    ASSERT_FALSE(control.empty());
    CStep4 page;
    page.m_strInstallFolder = kFolder;
    const struct {
        const char* name;
        const char* sub;
        int mode;
        bool existing, registered;
    } cases[] = {
        {"a.OCX", "", CopyAlways, false, true},   {"b.Ocx", "", CopyAlways, false, true},
        {"c.ocx.bak", "", CopyAlways, false, false}, {"ocx", "sub", CopyAlways, false, false},
        {"kept.ocx", "", CopyIfAbsent, true, true},
    };
    for (const auto& c : cases) {
        if (c.existing) {
            ASSERT_TRUE(put_file(std::string(kFolder) + c.name, control));
        }
        Add(c.name, control, c.mode, InstallFolder, c.sub);
    }
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(page.InstallFile(i), c.existing ? 0 : 1);
        HKEY key = nullptr;
        char data[32] = {};
        DWORD size = sizeof data;
        const bool registered = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\TestControl", 0, KEY_READ, &key) == 0 &&
                                RegQueryValueExA(key, c.name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) == 0;
        if (key) RegCloseKey(key);
        EXPECT_EQ(registered, c.registered);
    }
}

}  // namespace
