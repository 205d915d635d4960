// The open-file dialog and the folder browser on a machine root of their own.
#include "fixture.h"

#include <cstring>

#include "commdlg.h"
#include "scoped_root.h"
#include "shlobj.h"

class CommonDialogTest : public UserTest {
protected:
    ScopedRoot root;
    // An open dialog on this buffer, starting in the folder, adding the default extension.
    static OPENFILENAMEA Open(char* file, DWORD size, const char* folder, const char* ext) {
        // Value-initialising the struct sets every field not assigned below to zero, so there are
        // no flags, no filter and no owner. The caller owns file, and size is its size in bytes,
        // e.g. sizeof a char[MAX_PATH].
        OPENFILENAMEA o{};
        o.lStructSize = sizeof o;
        o.lpstrFile = file;
        o.nMaxFile = size;
        o.lpstrInitialDir = folder;
        o.lpstrDefExt = ext;
        return o;
    }
};

TEST_F(CommonDialogTest, OpenFileTakesATypedNameAndAddsTheDefaultExtension) {
    ASSERT_TRUE(CreateDirectoryA("C:\\logs", nullptr));
    // The buffer's starting text is the name that the dialog offers in its file-name box.
    char file[MAX_PATH] = "setup.log";
    OPENFILENAMEA o = Open(file, sizeof file, "C:\\logs", "log");
    // GetOpenFileNameA only returns once the dialog ends, so the checks and the answer are queued
    // beforehand and act from inside its modal loop.
    ut::WhenIdle([] {
        HWND d = ut::ActiveModal();
        ASSERT_TRUE(d);
        EXPECT_EQ(ut::Text(GetDlgItem(d, IDC_FILE_NAME)), "setup.log");
        // A typed name with no extension gets lpstrDefExt appended in the initial folder: "other"
        // becomes "C:\logs\other.log".
        SetDlgItemTextA(d, IDC_FILE_NAME, "other");
        ut::Answer(A936("打开(O)"));
    });
    ASSERT_TRUE(GetOpenFileNameA(&o));
    EXPECT_STREQ(file, "C:\\logs\\other.log");
    // In "C:\logs\other.log", 'o' sits at index 8 after "C:\logs\", and "log" starts at index 14,
    // just past the dot at 13.
    EXPECT_EQ(o.nFileOffset, 8);
    EXPECT_STREQ(file + o.nFileExtension, "log");
    // Cancel, and a buffer too small for the path
    ut::WhenIdle([] { ut::PressKeyName("Esc"); });
    // A cancel returns FALSE with extended error 0, which tells it apart from a failure.
    EXPECT_FALSE(GetOpenFileNameA(&o));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // With the initial folder still C:\logs, the result "C:\logs\a.txt" needs 14 bytes with its
    // terminator, but tiny holds 8. The name already has an extension, so nothing is appended.
    char tiny[8] = "a.txt";
    o.lpstrFile = tiny;
    o.nMaxFile = sizeof tiny;
    ut::WhenIdle([] { ut::PressKeyName("Enter"); });
    EXPECT_FALSE(GetOpenFileNameA(&o));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
}

namespace {
// Collects what BrowseCb sees, in order; its address reaches the callback through lParam.
struct BrowseLog {
    std::vector<std::string> events;
};
// On init the callback selects C:\Program Files, which raises BFFM_SELCHANGED with the new item in
// lp. That handler logs the item's path and enables OK. Returning 0 is the only answer given.
int CALLBACK BrowseCb(HWND h, UINT msg, LPARAM lp, LPARAM data) {
    auto* log = reinterpret_cast<BrowseLog*>(data);
    if (msg == BFFM_INITIALIZED) {
        log->events.push_back("init");
        // wParam TRUE makes lParam a path string rather than an item list.
        SendMessageA(h, BFFM_SETSELECTIONA, TRUE, (LPARAM) "C:\\Program Files");
    } else if (msg == BFFM_SELCHANGED) {
        char path[MAX_PATH] = "";
        // If the item has no file-system path, path stays empty and the entry reads "sel ".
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
    // Exactly two events means the selection set during init raised the only change, and pressing
    // OK added none.
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0], "init");
    EXPECT_EQ(log.events[1], "sel C:\\Program Files");
    ut::WhenIdle([] { ut::Answer(A936("取消")); });
    // Cancelling returns null; this run's callback events are appended to log but not checked.
    EXPECT_EQ(SHBrowseForFolderA(&bi), nullptr);
}

namespace {
// data is the lParam path from BROWSEINFOA. The callback selects it and retitles the browser
// window, and the test reads that caption back from inside the loop.
int CALLBACK RetitleCb(HWND h, UINT msg, LPARAM, LPARAM data) {
    if (msg == BFFM_INITIALIZED) {
        SendMessageA(h, BFFM_SETSELECTIONA, TRUE, data);  // may name a folder that does not exist yet
        SetWindowTextA(h, A936("安装程序"));
    } else if (msg == BFFM_SELCHANGED) {
        SendMessageA(h, BFFM_ENABLEOK, 0, 1);
    }
    return 0;
}
}  // namespace

TEST_F(CommonDialogTest, FolderBrowserOwnedByAPageAndItsItemsWithoutAPath) {
    ASSERT_TRUE(CreateDirectoryA("C:\\Games", nullptr));
    HANDLE f = CreateFileA("C:\\Games\\readme.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    CloseHandle(f);
    HWND sheet = MakeWindow("sheet", WS_POPUP | WS_CAPTION | WS_VISIBLE);
    // page is a child of sheet. With page as hwndOwner, the test expects the top-level sheet to be
    // disabled while the browser is up.
    HWND page = MakeWindow("page", WS_CHILD | WS_VISIBLE, sheet, 0, 0, 0, 100, 50, 1);
    char display[MAX_PATH] = "";
    BROWSEINFOA bi{};
    bi.hwndOwner = page;
    bi.pszDisplayName = display;
    bi.lpszTitle = A936("请选择安装目录");
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
    bi.lpfn = RetitleCb;
    bi.lParam = (LPARAM) "C:\\Program Files\\Not Yet";
    struct Case {
        const char* typed;  // nullptr: OK at once
        const char* want;   // nullptr: an item without a file-system path
    };
    // The first case presses OK at once on the selected Not Yet path and expects an item with no
    // path. The second types a file, which is refused and retyped as its folder. The third types
    // the folder directly.
    const Case cases[] = {{nullptr, nullptr}, {"C:\\Games\\readme.txt", "C:\\Games"}, {"C:\\Games", "C:\\Games"}};
    for (const Case& c : cases) {
        std::string caption;
        bool sheet_disabled = false;
        ut::WhenIdle([&] {
            HWND d = ut::ActiveModal();
            caption = ut::Text(d);
            sheet_disabled = !IsWindowEnabled(sheet);
            if (c.typed) SetDlgItemTextA(d, 1002, c.typed);
            ut::Answer(A936("确定"));  // a file is no folder: OK beeps and the browser stays
            // Only the readme.txt case queues a second OK. It is nested so it runs after the first
            // OK has been refused, and it types C:\Games before pressing OK.
            if (c.typed && strcmp(c.typed, c.want) != 0) {
                ut::WhenIdle([d] {
                    SetDlgItemTextA(d, 1002, "C:\\Games");
                    ut::Answer(A936("确定"));
                });
            }
        });
        LPITEMIDLIST item = SHBrowseForFolderA(&bi);
        EXPECT_EQ(caption, A936("安装程序"));
        EXPECT_TRUE(sheet_disabled);
        // The sheet is disabled inside the loop and enabled again once SHBrowseForFolderA returns.
        EXPECT_TRUE(IsWindowEnabled(sheet));
        ASSERT_TRUE(item);
        char path[MAX_PATH] = "x";
        BOOL has_path = SHGetPathFromIDListA(item, path);
        if (c.want) {
            EXPECT_TRUE(has_path);
            EXPECT_STREQ(path, c.want);
        } else {
            EXPECT_FALSE(has_path);
        }
        LPMALLOC m = nullptr;
        ASSERT_EQ(SHGetMalloc(&m), S_OK);
        // The item is released through the shell allocator, the same job ILFree did in the
        // previous test.
        m->Free(item);
        m->Release();
    }
}

TEST_F(CommonDialogTest, OpenFileWithTheWholeNameAsDefaultExtensionAndNoFilter) {
    ASSERT_TRUE(CreateDirectoryA("C:\\Program Files\\Game", nullptr));
    char file[MAX_PATH] = "setup.log";
    // The default extension is the whole name. The offered name already ends in ".log", so nothing
    // is appended and the result is just the folder plus "setup.log".
    OPENFILENAMEA o = Open(file, sizeof file, "C:\\Program Files\\Game", "setup.log");
    bool read_only_box = false;
    ut::WhenIdle([&] {
        HWND d = ut::ActiveModal();
        // With lpstrFile flags left at zero, OFN_HIDEREADONLY is not set, so the read-only box is
        // expected to be shown.
        read_only_box = IsWindowVisible(GetDlgItem(d, IDC_FILE_READONLY));
        ut::PressKeyName("Enter");  // the offered name need not exist
    });
    ASSERT_TRUE(GetOpenFileNameA(&o));
    EXPECT_TRUE(read_only_box);
    EXPECT_STREQ(file, "C:\\Program Files\\Game\\setup.log");
}
