// The open-file dialog and the folder browser on a machine root of their own.
#include "fixture.h"

#include <cstring>

#include "commdlg.h"
#include "scoped_root.h"
#include "shlobj.h"

class CommonDialogTest : public UserTest {
protected:
    ScopedRoot root;
};

TEST_F(CommonDialogTest, OpenFileTakesATypedNameAndAddsTheDefaultExtension) {
    ASSERT_TRUE(CreateDirectoryA("C:\\logs", nullptr));
    char file[MAX_PATH] = "setup.log";
    OPENFILENAMEA o{};
    o.lStructSize = sizeof o;
    o.lpstrFile = file;
    o.nMaxFile = sizeof file;
    o.lpstrInitialDir = "C:\\logs";
    o.lpstrDefExt = "log";
    ut::WhenIdle([] {
        HWND d = ut::ActiveModal();
        ASSERT_TRUE(d);
        EXPECT_EQ(ut::Text(GetDlgItem(d, IDC_FILE_NAME)), "setup.log");
        SetDlgItemTextA(d, IDC_FILE_NAME, "other");
        ut::Answer(A936("打开(O)"));
    });
    ASSERT_TRUE(GetOpenFileNameA(&o));
    EXPECT_STREQ(file, "C:\\logs\\other.log");
    EXPECT_EQ(o.nFileOffset, 8);
    EXPECT_STREQ(file + o.nFileExtension, "log");
    // Cancel, and a buffer too small for the path
    ut::WhenIdle([] { ut::PressKeyName("Esc"); });
    EXPECT_FALSE(GetOpenFileNameA(&o));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    char tiny[8] = "a.txt";
    o.lpstrFile = tiny;
    o.nMaxFile = sizeof tiny;
    ut::WhenIdle([] { ut::PressKeyName("Enter"); });
    EXPECT_FALSE(GetOpenFileNameA(&o));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
}

namespace {
struct BrowseLog {
    std::vector<std::string> events;
};
int CALLBACK BrowseCb(HWND h, UINT msg, LPARAM lp, LPARAM data) {
    auto* log = reinterpret_cast<BrowseLog*>(data);
    if (msg == BFFM_INITIALIZED) {
        log->events.push_back("init");
        SendMessageA(h, BFFM_SETSELECTIONA, TRUE, (LPARAM) "C:\\Program Files");
    } else if (msg == BFFM_SELCHANGED) {
        char path[MAX_PATH] = "";
        SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lp), path);
        log->events.push_back(std::string("sel ") + path);
        SendMessageA(h, BFFM_ENABLEOK, 0, 1);
    }
    return 0;
}
}  // namespace

TEST_F(CommonDialogTest, FolderBrowserCallsBackAndReturnsTheChosenFolder) {
    BrowseLog log;
    char display[MAX_PATH] = "";
    BROWSEINFOA bi{};
    bi.pszDisplayName = display;
    bi.lpszTitle = A936("请选择安装目录");
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
    bi.lpfn = BrowseCb;
    bi.lParam = (LPARAM)&log;
    ut::WhenIdle([] {
        HWND d = ut::ActiveModal();
        ASSERT_TRUE(ut::FindControlByText(d, A936("请选择安装目录")));
        ut::Answer(A936("确定"));
    });
    LPITEMIDLIST pidl = SHBrowseForFolderA(&bi);
    ASSERT_TRUE(pidl);
    char path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListA(pidl, path));
    EXPECT_STREQ(path, "C:\\Program Files");
    EXPECT_STREQ(display, "Program Files");
    ILFree(pidl);
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0], "init");
    EXPECT_EQ(log.events[1], "sel C:\\Program Files");
    ut::WhenIdle([] { ut::Answer(A936("取消")); });
    EXPECT_EQ(SHBrowseForFolderA(&bi), nullptr);
}
