// The uninstall dialog and its run, in-process on a fresh machine: what goes, what stays, what the
// window shows on the way and at each end, and the logs that are missing, empty or cut.
#include <algorithm>
#include <cstdlib>

#include "Deletion.h"
#include "dialog_fixture.h"
#include "gdi_surface.h"

namespace {

// A body of n equal bytes; only its length matters, since the sizes feed the progress position
// worked out in the whole-installation test.
std::string Bytes(size_t n, char c) { return std::string(n, c); }

class UninstallRun : public UninstallDialogTest {
protected:
    // Points UNWISE_PROBE at a record file under the root, where the control used in the run
    // writes what the window showed while it was unregistered; the path is a host path, so it is
    // read back with host_file.
    void SetUp() override {
        UninstallDialogTest::SetUp();
        probeRecord = root.path() + "/probe.txt";
        setenv("UNWISE_PROBE", probeRecord.c_str(), 1);
    }
    void TearDown() override {
        // Cleared before the base teardown so that no later test sees this test's record path.
        unsetenv("UNWISE_PROBE");
        UninstallDialogTest::TearDown();
    }
    std::string probeRecord;
};

// A whole installation: files inside and outside the folder, a control, two file types, the
// registry entries of the tail, the Software key and the shortcuts with the program group.
TEST_F(UninstallRun, RemovesTheWholeInstallationAndOffersFinish) {
    // A file outside the installation folder: it goes because the log lists it, while other.dll
    // beside it is not listed and stays.
    const std::string sys = "C:\\WINDOWS\\system32\\";
    const std::string probe = host_file(PROBE_CONTROL);
    // The control's bytes are copied into the installation as probe.OCX, so they must have been
    // read.
    ASSERT_FALSE(probe.empty());
    const std::vector<std::pair<std::string, std::string>> files = {
        {kFolder + "app.exe", Bytes(3000, 'a')},
        {kFolder + "data\\more\\deep.dat", Bytes(5000, 'd')},
        {kFolder + "probe.OCX", probe},
        {kFolder + "ro.txt", Bytes(700, 'r')},
        {sys + "sys.dll", Bytes(1000, 's')},
    };
    std::vector<std::string> paths;
    for (const auto& [path, bytes] : files) {
        Put(path, bytes);
        paths.push_back(path);
    }
    // A read-only listed file must still be deleted.
    SetFileAttributesA((kFolder + "ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    Put(sys + "other.dll", "not installed");
    // The key that the control's unregistration takes away; its absence at the end shows that the
    // control was unregistered.
    MakeKey(HKEY_CURRENT_USER, "Software\\ProbeControl", "probe");

    const std::string desktop = static_cast<LPCSTR>(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY));
    const std::string start = static_cast<LPCSTR>(GetSpecialFolder(CSIDL_STARTMENU));
    // Listed shortcuts on the desktop, in the Start menu and inside the program group, one of them
    // in a sub-folder; unwise.lnk is not listed yet goes with the group, while the other program's
    // link and the user's own link stay.
    const std::vector<std::string> links = {desktop + "app.lnk", start + "app.lnk",
                                            programs + kTitle + "\\Tools\\app.lnk", programs + kTitle + "\\deep.lnk"};
    for (const auto& l : links) Put(l, "link");
    Put(programs + kTitle + "\\unwise.lnk", "link");
    Put(programs + "Other\\keep.lnk", "another program's link");
    Put(desktop + "mine.lnk", "the user's link");

    // The log lists the types tst and html; html is cut to its first three characters, so .htm and
    // htmfile go while .html stays.
    for (const char* key : {".tst", "tstfile\\DefaultIcon", "tstfile\\shell\\open\\command", ".htm",
                            "htmfile\\shell\\open\\command", ".html"})
        MakeKey(HKEY_CLASSES_ROOT, key);
    MakeKey(HKEY_LOCAL_MACHINE, "Software\\Maker\\App\\Deep\\Er");
    MakeKey(HKEY_CURRENT_USER, "Software\\Maker", "Path");
    MakeKey(HKEY_CURRENT_USER, "Software\\Maker", "Kept");
    MakeKey(HKEY_CURRENT_USER, "Software\\TestSoft\\Sub", "Install_Path");
    // A key entry in slot 0 and a value entry in slot 1, both in the bar-separated form that the
    // deletion tests cover.
    app.m_strRegKey[0] = "HKEY_LOCAL_MACHINE|\\Software\\Maker\\App\\";
    app.m_strRegValue[1] = "HKEY_CURRENT_USER|Software\\Maker|Path";
    app.m_strSoftwareKey = "TestSoft";
    Installed(LogText(paths, {"tst", "html"}, links));

    // Set to values that the expectations reject, so a step that never ran fails the checks
    // instead of passing them.
    RECT okBefore{}, okAfter{};
    DWORD started = 0, ended = 0;
    std::string heading, status;
    bool cancelShown = true, listShown = true;
    int position = -1;
    // Two idle steps: the first sees the window before anything is deleted and presses Uninstall;
    // the second comes once the run is over and presses Finish, which ends the dialog with IDOK.
    const INT_PTR result = Run({
        [&] {
            EXPECT_EQ(ut::Text(Dlg()), kTitle);
            EXPECT_EQ(TextOf(1001), A936("正在准备卸载测试软件..."));
            EXPECT_EQ(TextOf(1000), A936("如果取消卸载，请按[取消]退出"));
            EXPECT_EQ(TextOf(IDOK), A936("卸载"));
            EXPECT_FALSE(IsWindowVisible(Item(1004))) << "the animation shows only while the run goes";
            // Without an icon in the tail the window takes the program's icon group 128.
            EXPECT_NE(SendMessageA(Dlg(), WM_GETICON, ICON_BIG, 0), 0);
            EXPECT_NE(SendMessageA(Dlg(), WM_GETICON, ICON_SMALL, 0), 0);
            okBefore = ClientRectOf(IDOK);
            // On the virtual clock the ticks between the two steps are only the run's pauses, so
            // their sum can be checked exactly.
            started = GetTickCount();
            Press(IDOK);
        },
        [&] {
            ended = GetTickCount();
            okAfter = ClientRectOf(IDOK);
            heading = TextOf(1001);
            status = TextOf(1000);
            cancelShown = IsWindowVisible(Item(IDCANCEL));
            listShown = IsWindowVisible(Item(IDC_LEFT_FILES));
            // 1000 is the bar's full position, once every listed byte is gone.
            position = static_cast<int>(SendMessageA(Item(1002), PBM_GETPOS, 0, 0));
            EXPECT_EQ(TextOf(IDOK), A936("完成"));
            EXPECT_TRUE(IsWindowEnabled(Item(IDOK)));
            Press(IDOK);
        },
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(heading, A936("卸载完成,请单击 [完成] 退出."));
    EXPECT_EQ(status, "");
    EXPECT_EQ(position, 1000);
    // At Finish the Cancel button and the left-files list are both hidden, since nothing was left.
    EXPECT_FALSE(cancelShown);
    EXPECT_FALSE(listShown);
    // With Cancel hidden, the OK button sits 60 pixels further right on the same line and keeps
    // its width.
    EXPECT_EQ(okAfter.left, okBefore.left + 60);
    EXPECT_EQ(okAfter.right - okAfter.left, okBefore.right - okBefore.left);
    EXPECT_EQ(okAfter.top, okBefore.top);
    // Reading, file types, shortcuts, the Software key: four pauses.
    EXPECT_EQ(ended - started, 2000u);

    for (const auto& p : paths) EXPECT_FALSE(exists(p)) << p;
    for (const auto& l : links) EXPECT_FALSE(exists(l)) << l;
    EXPECT_FALSE(exists(kFolder)) << "nothing was left, so the folder went";
    EXPECT_FALSE(exists(programs + kTitle)) << "the program group with its sub-folder and unwise.lnk";
    EXPECT_TRUE(exists(programs + "Other\\keep.lnk"));
    EXPECT_TRUE(exists(desktop + "mine.lnk"));
    EXPECT_TRUE(exists(programs));
    EXPECT_TRUE(exists(sys + "other.dll"));
    for (const char* key : {".tst", "tstfile", ".htm", "htmfile"}) EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, key)) << key;
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, ".html")) << "a type line gives its first three characters";
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Maker\\App"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Maker"));
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, "Software\\Maker", "Path"));
    EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, "Software\\Maker", "Kept"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\TestSoft"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software"));

    // The control was unregistered before it was deleted, while its line was shown and the bar
    // stood at the bytes of the files before it.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\ProbeControl"));
    const std::string record = host_file(probeRecord);
    // The bar position is in thousandths of all listed bytes and is counted once each file is
    // gone; the control is third in the log, so only app.exe and deep.dat count. For a control of
    // 2300 bytes the total is 12000 and the position is int(8000 / 12) = 666.
    const double total = 3000 + 5000 + double(probe.size()) + 700 + 1000;
    const int expectPos = int((3000 + 5000) / (total * 0.001));  // the bar moves once a file is gone
    // The record holds the status line, with the control's path shortened to 35 characters, then
    // the bar position, each followed by a newline.
    EXPECT_EQ(record, std::string(A936("正在删除 ")) + static_cast<LPCSTR>(ShortenPath((kFolder + "probe.OCX").c_str(), 35)) +
                          "\n" + std::to_string(expectPos) + "\n");
}

// The window's icon: the tail's when it has one, bytes there that hold no icon give none, and the
// program's icon group 128 when the tail has no icon.
TEST_F(UninstallDialogTest, TheIconComesFromTheTailWhenItHasOne) {
    // The program's own .ico bytes stand in the program file as they were embedded.
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(IDI_APP), RT_GROUP_ICON);
    ASSERT_NE(found, nullptr);
    const auto* ico = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    const std::string icoBytes(ico, SizeofResource(nullptr, found));
    char own[256] = {};
    GetModuleFileNameA(nullptr, own, 255);
    // The offset of those bytes inside the executable file itself, used as the tail's icon offset
    // in the second case.
    const size_t at = get_file(own).find(icoBytes);
    // Without this match the second case would have no offset to point at.
    ASSERT_NE(at, std::string::npos);
    const struct {
        const char* name;
        int size, offset;
        bool icon;
    } cases[] = {
        {"no icon in the tail", 0, 0, true},
        {"the tail's icon", int(icoBytes.size()), int(at), true},
        {"bytes that hold no icon", 64, 0, false},
    };
    // Each case opens the dialog afresh and cancels at once; only the icon it was given matters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A size of 0 means no tail icon; a size of 64 at offset 0 points at the executable's own
        // first bytes, which hold no icon.
        app.m_nIconSize = c.size;
        app.m_nIconOffset = c.offset;
        LRESULT big = -1, small = -1;
        Run({[&] {
            big = SendMessageA(Dlg(), WM_GETICON, ICON_BIG, 0);
            small = SendMessageA(Dlg(), WM_GETICON, ICON_SMALL, 0);
            Press(IDCANCEL);
        }});
        EXPECT_EQ(big != 0, c.icon);
        // Both sizes come from the same icon, or neither is set.
        EXPECT_EQ(small, big);
    }
}

// The key under HKEY_CURRENT_USER\Software goes with its sub-keys, and nothing above it or beside
// it; a name gives its status line and pause, an empty one neither.
TEST_F(UninstallRun, TheSoftwareKeyGoesAndNothingAboveIt) {
    // Pauses count 500 ticks each: one for reading the log, and one more for the Software key step
    // whenever the name is not empty, even when it names no key.
    const struct {
        const char* name;
        bool testSoftGone;
        DWORD pauses;
    } cases[] = {
        {"TestSoft", true, 2},
        {"\\TestSoft\\", true, 2},
        {"", false, 1},
        {"\\", false, 2},  // names no key below Software
        {"\\\\\\", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeKey(HKEY_CURRENT_USER, "Software\\TestSoft\\Sub", "Install_Path");
        MakeKey(HKEY_CURRENT_USER, "Software\\Other", "Kept");
        app.m_strSoftwareKey = c.name;
        // An empty log has no files, types or shortcuts, so only the reading step and the Software
        // key step can pause.
        Installed(LogText({}, {}, {}));
        DWORD started = 0, ended = 0;
        Run({[&] {
                 started = GetTickCount();
                 Press(IDOK);
             },
             [&] {
                 ended = GetTickCount();
                 Press(IDOK);
             }});
        EXPECT_EQ(ended - started, c.pauses * 500);
        EXPECT_EQ(KeyExists(HKEY_CURRENT_USER, "Software\\TestSoft"), !c.testSoftGone);
        EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, "Software\\Other", "Kept"));
    }
}

// What a log that is empty, cut or written with other line ends gives: the passes that find the end
// of the file end there; each pause marks a step that found something.
TEST_F(UninstallRun, LogsThatAreEmptyCutOrOddlyEnded) {
    // The decoy's name is b.txt without its last letter; it is never listed and must stay in every
    // case.
    const std::string a = kFolder + "a.txt", b = kFolder + "b.txt", decoy = kFolder + "b.tx";
    const std::string link = programs + kTitle + "\\a.lnk";
    // Lines end in CR CR LF, as LogText writes them, and sections are parted by an empty line. A
    // cut file line still names its file and a cut type line still names its type, but without the
    // empty line after the files the type line is not taken as a type. The pauses are one for
    // reading plus one per type or shortcut step that found something.
    const struct Case {
        const char* name;
        std::string log;
        std::vector<std::string> gone, kept;
        bool typeGone;
        DWORD pauses;
    } cases[] = {
        {"empty sections", LogText({}, {}, {}), {}, {a, b, decoy, link}, false, 1},
        {"empty file", "", {}, {a, b, decoy, link}, false, 1},
        {"all sections", LogText({a, b}, {"tst"}, {link}), {a, b, link}, {decoy}, true, 3},
        {"cut in the last file line", "[FILELIST]\r\r\n" + a + "\r\r\n" + b, {a, b}, {decoy, link}, false, 1},
        {"cut inside the type list", "[FILELIST]\r\r\n" + a + "\r\r\n\r\r\n[TYPELIST]\r\r\ntst", {a}, {b, decoy, link},
         true, 2},
        {"lines ended by CR LF", "[FILELIST]\r\n" + a + "\r\n" + b + "\r\n\r\n[TYPELIST]\r\n\r\n[SHORTCUTLIST]\r\n" + link +
                                     "\r\n",
         {a, b, link}, {decoy}, false, 2},
        {"no empty line after the files", "[FILELIST]\r\r\n" + a + "\r\r\n[TYPELIST]\r\r\ntst\r\r\n", {a}, {b, decoy, link},
         false, 1},
        {"folders listed as files", LogText({kFolder.substr(0, kFolder.size() - 1), "C:\\WINDOWS", "C:\\WINDOWS\\system32\\", a},
                                            {}, {programs.substr(0, programs.size() - 1)}),
         {a}, {b, decoy, link}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The files are put back in each case, since earlier cases delete some of them.
        for (const auto& f : {a, b, decoy, link}) Put(f, "x");
        MakeKey(HKEY_CLASSES_ROOT, ".tst");
        Installed(c.log);
        DWORD started = 0, ended = 0;
        std::vector<std::string> left;
        Run({[&] {
                 started = GetTickCount();
                 Press(IDOK);
             },
             [&] {
                 ended = GetTickCount();
                 left = LeftFiles();
                 // The bar ends full even when the log listed nothing.
                 EXPECT_EQ(SendMessageA(Item(1002), PBM_GETPOS, 0, 0), 1000);
                 Press(IDCANCEL);
             }});
        // 500 ticks per pause on the virtual clock.
        EXPECT_EQ(ended - started, c.pauses * 500);
        for (const auto& f : c.gone) EXPECT_FALSE(exists(f)) << f;
        for (const auto& f : c.kept) EXPECT_TRUE(exists(f)) << f;
        EXPECT_EQ(KeyExists(HKEY_CLASSES_ROOT, ".tst"), !c.typeGone);
        // setup.log and unwise.exe go in every case, whether or not the log lists them.
        EXPECT_FALSE(exists(kFolder + "setup.log"));
        EXPECT_FALSE(exists(kFolder + "unwise.exe"));
        EXPECT_TRUE(exists("C:\\WINDOWS\\system32"));
        EXPECT_TRUE(exists(programs));
        std::vector<std::string> expectLeft;
        for (const auto& f : {a, decoy, b})  // in the order of the folder's names
            if (exists(f)) expectLeft.push_back(f);
        EXPECT_EQ(left, expectLeft);
        // Cancel leaves the folder and the program group with what is left, so both are cleared
        // and the next case starts from the same state.
        RemoveFolder(kFolder.c_str());
        RemoveFolder((programs + kTitle).c_str());
    }
}

// Files left in the folder: the list with their full paths, then both answers.
TEST_F(UninstallRun, FilesLeftAreListedAndDeletedOnlyWhenAsked) {
    // Delete all ends the dialog with IDOK and takes the folder; Exit ends it with IDCANCEL and
    // leaves the user's files.
    const struct {
        int button;
        INT_PTR result;
        bool folderStays;
    } cases[] = {{IDOK, IDOK, false}, {IDCANCEL, IDCANCEL, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Put(kFolder + "app.exe", "installed");
        Put(kFolder + "data.txt", "the user's");
        Put(kFolder + "notes\\today.txt", "the user's too");
        // An empty sub-folder adds no line to the list.
        CreateDirectoryA((kFolder + "empty").c_str(), nullptr);
        Installed(LogText({kFolder + "app.exe"}, {}, {}));
        std::vector<std::string> left;
        std::string ok, cancel, heading;
        RECT headingRect{};
        bool listShown = false;
        uint32_t listPixel = 0;
        const INT_PTR result = Run({[&] { Press(IDOK); },
                                    [&] {
                                        left = LeftFiles();
                                        ok = TextOf(IDOK);
                                        cancel = TextOf(IDCANCEL);
                                        heading = TextOf(1001);
                                        headingRect = ClientRectOf(1001);
                                        listShown = IsWindowVisible(Item(IDC_LEFT_FILES));
                                        const gdi::Surface image = ut::WindowImage(Dlg());
                                        POINT inside{200, 200};  // inside the list, below its lines
                                        ClientToScreen(Dlg(), &inside);
                                        RECT window{};
                                        GetWindowRect(Dlg(), &window);
                                        // The window image starts at the window's top-left corner,
                                        // so the screen point is made relative to that corner.
                                        listPixel = image.at(inside.x - window.left, inside.y - window.top);
                                        Press(c.button);
                                    }});
        EXPECT_EQ(result, c.result);
        const std::vector<std::string> expect = {kFolder + "data.txt", kFolder + "notes\\today.txt"};
        EXPECT_EQ(left, expect);
        EXPECT_TRUE(listShown);
        EXPECT_EQ(ok, A936("全部删除"));
        EXPECT_EQ(cancel, A936("退出"));
        EXPECT_EQ(heading, A936("以下文件未被删除..."));
        // While the list shows, the heading is a 200 by 25 box at (125, 10).
        EXPECT_EQ(headingRect.left, 125);
        EXPECT_EQ(headingRect.top, 10);
        EXPECT_EQ(headingRect.right - headingRect.left, 200);
        EXPECT_EQ(headingRect.bottom - headingRect.top, 25);
        EXPECT_EQ(listPixel, gdi::ColorToPixel(RGB(214, 211, 206))) << "the list's own background";
        // app.exe was listed, so it goes with either answer.
        EXPECT_FALSE(exists(kFolder + "app.exe"));
        EXPECT_EQ(exists(kFolder + "data.txt"), c.folderStays);
        EXPECT_EQ(exists(kFolder), c.folderStays);
        RemoveFolder(kFolder.c_str());
    }
}

// A listed file held open by another program stays and is listed; once it is free, "全部删除"
// takes it.
TEST_F(UninstallRun, AFileOpenElsewhereStaysAndIsListed) {
    Put(kFolder + "busy.dat", "busy");
    Installed(LogText({kFolder + "busy.dat"}, {}, {}));
    // Only read sharing is allowed, so deleting the file fails while this handle is open.
    HANDLE held = CreateFileA((kFolder + "busy.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::vector<std::string> left;
    const INT_PTR result = Run({[&] { Press(IDOK); },
                                [&] {
                                    left = LeftFiles();
                                    // Closed before Delete all is pressed, so the second attempt
                                    // can take the file and then the folder.
                                    CloseHandle(held);
                                    Press(IDOK);
                                }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(left, std::vector<std::string>{kFolder + "busy.dat"});
    EXPECT_FALSE(exists(kFolder));
}

// A log that cannot be opened: the box, nothing deleted, and the next press tries again.
TEST_F(UninstallRun, ALogThatCannotBeOpenedIsReportedAndTriedAgain) {
    // Three ways the log fails to open: no file, a folder of that name, and a file opened
    // elsewhere without sharing.
    const struct {
        const char* name;
        std::function<HANDLE(UninstallRun&)> make;
    } cases[] = {
        {"missing", [](UninstallRun&) { return INVALID_HANDLE_VALUE; }},
        {"a folder",
         [](UninstallRun&) {
             CreateDirectoryA((kFolder + "setup.log").c_str(), nullptr);
             return INVALID_HANDLE_VALUE;
         }},
        {"held open exclusively",
         [](UninstallRun& t) {
             t.Put(kFolder + "setup.log", "");
             return CreateFileA((kFolder + "setup.log").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                0, nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Put(kFolder + "app.exe", "installed");
        Put(kFolder + "unwise.exe", "the uninstaller");
        HANDLE held = c.make(*this);
        // Boxes are counted from here, so exactly one new box shows the failure.
        const size_t boxes = ut::MessageBoxes().size();
        std::string ok;
        bool enabled = false;
        // Four steps: press Uninstall, answer the error box, put a good log in place and press
        // again, then press Finish.
        const INT_PTR result = Run({[&] { Press(IDOK); },
                                    [&] { ASSERT_TRUE(ut::Answer(A936("确定"))); },
                                    [&] {
                                        ok = TextOf(IDOK);
                                        enabled = IsWindowEnabled(Item(IDOK));
                                        EXPECT_TRUE(exists(kFolder + "app.exe"));
                                        EXPECT_TRUE(exists(kFolder + "unwise.exe"));
                                        // Now the log is there: the same button runs the uninstall.
                                        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
                                        // Takes away the folder made in the second case; in the
                                        // other cases there is no folder to remove and the call
                                        // does nothing.
                                        RemoveDirectoryA((kFolder + "setup.log").c_str());
                                        Put(kFolder + "setup.log", LogText({kFolder + "app.exe"}, {}, {}));
                                        Press(IDOK);
                                    },
                                    [&] { Press(IDOK); }});
        EXPECT_EQ(result, IDOK);
        ASSERT_EQ(ut::MessageBoxes().size(), boxes + 1);
        EXPECT_EQ(ut::MessageBoxes().back().text, A936("打开 setup.log 失败!"));
        EXPECT_EQ(ok, A936("卸载"));
        EXPECT_TRUE(enabled);
        EXPECT_FALSE(exists(kFolder));
    }
}

// An installation at a drive root or in a standard folder: what is left is listed, and neither the
// rest nor the folder is deleted.
TEST_F(UninstallRun, ADriveRootOrStandardFolderIsNeverEmptied) {
    const std::string desktop = static_cast<LPCSTR>(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY));
    // The user's folder, with its trailing backslash; it holds the desktop, so it counts as
    // protected.
    const std::string profile = desktop.substr(0, desktop.rfind('\\', desktop.size() - 2) + 1);  // holds it
    const struct {
        std::string folder;  // with its backslash
        std::string userFile;  // "" : nothing is left
    } cases[] = {
        {"C:\\", "C:\\user.txt"},
        {"C:\\Program Files\\", "C:\\Program Files\\Other\\other.exe"},
        {desktop, ""},
        {profile, desktop + "mine.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        Put(c.folder + "app.exe", "installed");
        if (!c.userFile.empty()) Put(c.userFile, "another's");
        Put(c.folder + "unwise.exe", "the uninstaller");
        Put(c.folder + "setup.log", LogText({c.folder + "app.exe"}, {}, {}));
        // The log sits in the case's folder, so that folder is the installation folder.
        app.m_strLogPath = (c.folder + "setup.log").c_str();
        std::vector<std::string> left;
        std::string ok;
        bool cancelShown = true;
        const INT_PTR result = Run({[&] { Press(IDOK); },
                                    [&] {
                                        left = LeftFiles();
                                        ok = TextOf(IDOK);
                                        cancelShown = IsWindowVisible(Item(IDCANCEL));
                                        Press(IDOK);
                                    }});
        EXPECT_EQ(result, IDOK);
        // Finish rather than Delete all: a protected folder is never offered for emptying, and
        // Cancel is hidden.
        EXPECT_EQ(ok, A936("完成"));
        EXPECT_FALSE(cancelShown);
        EXPECT_FALSE(exists(c.folder + "app.exe"));
        EXPECT_TRUE(exists(c.folder));
        // Another program's file or the user's file is listed but stays.
        if (!c.userFile.empty()) {
            EXPECT_TRUE(exists(c.userFile));
            EXPECT_NE(std::find(left.begin(), left.end(), c.userFile), left.end());
        } else {
            EXPECT_TRUE(left.empty());
        }
        EXPECT_TRUE(exists("C:\\WINDOWS\\system32"));
    }
}

}  // namespace
