// Shared set-up of the tests that run the uninstall dialog in-process: a fresh machine, the virtual
// clock, a 1024 x 768 screen, a stall that fails the test instead of hanging, the application object
// with the installation's title and log path, and helpers that lay out an installation as setup
// leaves it.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UninstallApp.h"
#include "UninstallDlg.h"
#include "cp936.h"
#include "setup_log.h"
#include "scoped_root.h"
#include "setuphelpers.h"
#include "shlobj.h"
#include "user_testing.h"
#include "win_files.h"
#include "winreg.h"

namespace ut = user_testing;

inline const std::string kTitle = A936("测试软件");
inline const std::string kFolder = "C:\\Program Files\\" + kTitle + "\\";


inline bool KeyExists(HKEY root, const std::string& path) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}
inline void MakeKey(HKEY root, const std::string& path, const char* value = nullptr) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    if (value) RegSetValueExA(k, value, 0, REG_SZ, reinterpret_cast<const BYTE*>("v"), 2);
    RegCloseKey(k);
}
inline bool ValueExists(HKEY root, const std::string& path, const char* name) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    const LONG r = RegQueryValueExA(k, name, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(k);
    return r == ERROR_SUCCESS;
}

class UninstallDialogTest : public RootTest {
protected:
    using Steps = std::vector<std::function<void()>>;

    void SetUp() override {
        ut::UseVirtualClock(true);
        ut::SetScreenSize(1024, 768);
        ut::SetStallHandler([this] {
            stalled_ = true;
            PostQuitMessage(99);
        });
        AfxWinInit(reinterpret_cast<HINSTANCE>(GetModuleHandleA(nullptr)), nullptr, const_cast<LPSTR>(""), SW_SHOW);
        app.m_strTitle = kTitle.c_str();
        app.m_strLogPath = (kFolder + "setup.log").c_str();
        programs = static_cast<LPCSTR>(GetSpecialFolder(CSIDL_PROGRAMS));
    }
    void TearDown() override {
        ut::DestroyAllWindows();
        CWnd::DeleteTempMap();
        EXPECT_FALSE(stalled_) << "a message loop waited for something that never came";
    }
    static void Drain() { ut::DrainMessages(); }

    // Makes the folders along a Windows path and writes the file.
    static void Put(const std::string& path, const std::string& bytes) {
        MakePathDirs(path.c_str());
        ASSERT_TRUE(put_file(path, bytes)) << path;
    }
    // The installation folder with setup.log and unwise.exe.
    void Installed(const std::string& log) {
        Put(kFolder + "unwise.exe", "the uninstaller");
        Put(kFolder + "setup.log", log);
    }

    // Runs the dialog modally with the steps, one per idle moment; its result.
    INT_PTR Run(const Steps& steps) {
        CUninstallDlg dlg(nullptr);
        app.m_pMainWnd = &dlg;
        for (const auto& step : steps) ut::WhenIdle(step);
        const INT_PTR result = dlg.DoModal();
        app.m_pMainWnd = nullptr;
        EXPECT_EQ(ut::PendingActions(), 0u) << "the dialog ended before all steps ran";
        Drain();
        return result;
    }
    static HWND Dlg() { return ut::FindTopLevel(kTitle); }
    static HWND Item(int id) { return GetDlgItem(Dlg(), id); }
    static std::string TextOf(int id) { return ut::Text(Item(id)); }
    static void Press(int id) { ASSERT_TRUE(ut::Click(Item(id))) << id; }
    // The lines of the list of files left.
    static std::vector<std::string> LeftFiles() {
        std::vector<std::string> out;
        HWND list = Item(IDC_LEFT_FILES);
        const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[512] = {};
            SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            out.emplace_back(text);
        }
        return out;
    }
    static RECT ClientRectOf(int id) {
        RECT r{};
        GetWindowRect(Item(id), &r);
        MapWindowPoints(nullptr, Dlg(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    CUninstallApp app;
    std::string programs;  // the Programs folder, ending with a backslash
    bool stalled_ = false;
};
