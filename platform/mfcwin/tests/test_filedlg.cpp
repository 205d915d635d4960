// CFileDialog over the window system's open-file dialog.
#include "afxdlgs.h"
#include "fixture.h"

namespace {

class MfcFileDialogTest : public AppTest {};

TEST_F(MfcFileDialogTest, OpensInTheInitialFolderAndGivesThePath) {
    // Creates the folder and an empty setup.log in it, so the dialog opened in that folder finds
    // the default name as an existing file; CREATE_NEW fails if the file is already there, so the
    // test needs a fresh folder.
    ASSERT_TRUE(CreateDirectoryA("C:\\inst", nullptr));
    HANDLE f = CreateFileA("C:\\inst\\setup.log", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    CloseHandle(f);

    CFileDialog dlg(TRUE, "setup.log", "setup.log", 0, "");
    dlg.m_ofn.lpstrInitialDir = "C:\\inst";
    // owner starts as a dummy non-null handle, so the null check after DoModal passes only if the
    // lambda ran and read a null owner.
    HWND owner = reinterpret_cast<HWND>(1);
    Then([&] {
        HWND d = ut::ActiveModal();
        owner = GetWindow(d, GW_OWNER);
        ut::PressKeyName("Enter");  // Open, with the name given
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(owner, nullptr);  // no main window: no owner
    // The full path "C:\inst\setup.log" splits into name "setup.log", extension "log" without its
    // dot, and title "setup" without the extension.
    EXPECT_EQ(dlg.GetPathName(), "C:\\inst\\setup.log");
    EXPECT_EQ(dlg.GetFileName(), "setup.log");
    EXPECT_EQ(dlg.GetFileExt(), "log");
    EXPECT_EQ(dlg.GetFileTitle(), "setup");

    // A second dialog with no initial folder; Esc dismisses it, so DoModal reports IDCANCEL.
    CFileDialog cancelled(TRUE, "setup.log", "setup.log", 0, "");
    Then([&] { ut::PressKeyName("Esc"); });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

}  // namespace
