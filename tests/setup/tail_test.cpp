// The uninstaller that the installation leaves behind: the program unpacked from resource "EXE" 138,
// then the side picture, the setup icon, the scrambled uninstall data block and the trailer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "UninstallTail.h"
#include "fieldtable.h"
#include "kmrw.h"
#include "scoped_root.h"
#include "scramble.h"
#include "setuphelpers.h"
#include "trailer.h"
#include "win_files.h"

namespace {

// CreateUninstallerFile is handed the folder with its trailing backslash, and kTarget is that
// folder plus "unwise.exe". kBuilding is the .tmp name beside it, which every test checks is gone
// after each call, whether the call succeeded or failed.
constexpr const char* kFolder = "C:\\Program Files\\Demo\\";
constexpr const char* kTarget = "C:\\Program Files\\Demo\\unwise.exe";
constexpr const char* kBuilding = "C:\\Program Files\\Demo\\unwise.tmp";

// The container reader's messages, kept instead of shown.
std::vector<std::string> g_messages;
// SetUp hooks this into g_pfnKmrwMessage, so the container reader's messages pile up here instead
// of being shown. Tests that expect silence check that g_messages is empty.
void KeepMessage(LPCSTR text) { g_messages.push_back(text); }

class UninstallerTail : public RootTest {
protected:
    void SetUp() override {
        g_messages.clear();
        // The previous hook is saved so TearDown can put it back, and the capture does not outlive
        // the test.
        saved_hook = g_pfnKmrwMessage;
        g_pfnKmrwMessage = KeepMessage;
        CreateDirectoryA("C:\\s", nullptr);
        CreateDirectoryA("C:\\Program Files\\Demo", nullptr);
        // The own file: a program image, then a picture and an icon among the appended data.
        own = std::string(100, 'S') + "PICTURE-BYTES" + std::string(7, 'x') + "ICON-BYTES!" + std::string(200, 'y');
        // Layout of the own file: 100 'S' bytes, "PICTURE-BYTES" at offset 100 (13 bytes), 7 'x'
        // at 113..119, "ICON-BYTES!" at 120 (11 bytes), then 200 'y'. That makes 331 bytes in all.
        ASSERT_TRUE(put_file("C:\\s\\setup.exe", own));
        app.m_strOwnPath = "C:\\s\\setup.exe";
        snprintf(app.m_szTitle, sizeof app.m_szTitle, "%s", "Demo");
    }
    void TearDown() override { g_pfnKmrwMessage = saved_hook; }

    // Offset 100 and size 13 select exactly "PICTURE-BYTES" in the own file.
    void WithPicture() {
        app.m_nSidePictureSize = 13;
        app.m_nSidePictureOffset = 100;
    }
    // Offset 120 is 100 + 13 + 7, and size 11 selects exactly "ICON-BYTES!".
    void WithIcon() {
        app.m_nIconSize = 11;
        app.m_nIconOffset = 120;
    }

    KmrwMessageHook saved_hook = nullptr;
    std::string own;
    CSetupApp app;
};

#ifndef TAIL_TEST_WITHOUT_EXE_138

// Bytes of the packed program that the writer must copy, unchanged, to the start of unwise.exe.
std::string Program() { return host_file(PACKED_PROGRAM); }

// Reads the written uninstaller as unwise reads it and checks every part of its layout.
void CheckUninstaller(const CSetupApp& app, const std::string& picture, const std::string& icon) {
    const std::string program = Program();
    // Guards against a missing resource file reading back empty, which would make every later
    // comparison pass trivially.
    ASSERT_GT(program.size(), 10000u);
    const std::string file = get_file(kTarget);
    // u is the length of the program part; everything after it is appended data.
    const size_t u = program.size();
    ASSERT_GT(file.size(), u);
    EXPECT_TRUE(file.compare(0, u, program) == 0);
    // Picture and icon follow the program directly, with no padding. An absent part is an empty
    // string, so its substr compares empty.
    EXPECT_EQ(file.substr(u, picture.size()), picture);
    EXPECT_EQ(file.substr(u + picture.size(), icon.size()), icon);
    // The data block starts right after the icon. With both parts present it starts at u + 13 + 11
    // = u + 24.
    const size_t seek = u + picture.size() + icon.size();

    LONG len = 0, at = 0;
    // ReadTrailer parses the trailer at the end of the file, and its SEEK value must point at the
    // block.
    ASSERT_TRUE(ReadTrailer(kTarget, len, at));
    EXPECT_EQ(static_cast<size_t>(at), seek);
    char trailer[40];
    snprintf(trailer, sizeof trailer, "&LEN:%d,SEEK:%d.", static_cast<int>(len), static_cast<int>(at));
    // Rebuilding the trailer text from len and at and comparing it with the rest of the file
    // proves it is byte for byte the file's last part.
    EXPECT_EQ(file.substr(seek + static_cast<size_t>(len)), trailer);  // nothing after the dot

    // The block unscrambles to exactly one record of 16 fields.
    std::string text = file.substr(seek, static_cast<size_t>(len));
    // Unscrambles in place with the same key LoadDataBlock uses below.
    Unscramble(reinterpret_cast<BYTE*>(text.data()), static_cast<int>(text.size()), g_pszDataBlockKey);
    // The record's last field "NULL" is followed by a 0x08 byte and CR LF.
    EXPECT_EQ(text.substr(text.size() - 7), "NULL\x08\r\n");

    CFieldTableT<532> block;
    // LoadDataBlock finds the block through the trailer and returns the number of records, which
    // must be 1.
    ASSERT_EQ(LoadDataBlock(kTarget, g_pszDataBlockKey, block), 1);
    // Whatever the temp path holds after the load is removed, so the caller's later check on that
    // path speaks only of CreateUninstallerFile.
    DeleteFileA(TempFilePath());
    // Field order: title, picture size, picture offset, icon size, icon offset, two registry keys,
    // two registry values, software key, then six "NULL". The picture offset is always u, and the
    // icon offset is u plus the picture size. With the picture only, fields 2 to 5 are "13", u,
    // "0", u + 13.
    const std::string fields[16] = {app.m_szTitle,
                                    std::to_string(picture.size()),
                                    std::to_string(u),
                                    std::to_string(icon.size()),
                                    std::to_string(u + picture.size()),
                                    std::string(app.m_strRegKey[0]),
                                    std::string(app.m_strRegKey[1]),
                                    std::string(app.m_strRegValue[0]),
                                    std::string(app.m_strRegValue[1]),
                                    std::string(app.m_strSoftwareKey),
                                    "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"};
    for (const std::string& f : fields) EXPECT_EQ(std::string(block.NextField()), f);
    // After all 16 fields the read position sits exactly at len, so the block holds nothing extra.
    EXPECT_EQ(block.m_nReadPos, len);
}

// The same fixture runs all four mixes in turn, so each pass overwrites the uninstaller the
// previous pass wrote.
TEST_F(UninstallerTail, LayoutForEachMixOfPictureAndIcon) {
    struct Case {
        const char* name;
        bool picture, icon;
    };
    for (const Case& c : {Case{"neither", false, false}, Case{"picture", true, false}, Case{"icon", false, true},
                          Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        // Sizes are cleared because an earlier pass may have set them; a zero size leaves that
        // part out regardless of its offset.
        app.m_nSidePictureSize = app.m_nIconSize = 0;
        if (c.picture) WithPicture();
        if (c.icon) WithIcon();
        ASSERT_EQ(CreateUninstallerFile(app, kFolder), 1);
        CheckUninstaller(app, c.picture ? "PICTURE-BYTES" : "", c.icon ? "ICON-BYTES!" : "");
        EXPECT_FALSE(exists(std::string(TempFilePath())));
        EXPECT_FALSE(exists(kBuilding));
    }
    // None of the four writes makes the container reader complain.
    EXPECT_TRUE(g_messages.empty());
}

// With title "X", no picture or icon, and empty registry fields, the block is as small as the
// record format allows.
TEST_F(UninstallerTail, EmptyRegistryFieldsAndTheSmallestBlock) {
    snprintf(app.m_szTitle, sizeof app.m_szTitle, "%s", "X");
    ASSERT_EQ(CreateUninstallerFile(app, kFolder), 1);
    const size_t u = Program().size();
    const std::string file = get_file(kTarget);
    // Block length: 2 + 2 + 1 + 2 + 6 + 25 + 7 = 45 bytes of text, plus U twice, which is the same
    // as 55 + 2·|U| − 10. For a 6-digit u that gives 57 bytes. The block starts at u because
    // nothing is appended before it.
    std::string text = file.substr(u, 55 + std::to_string(u).size() * 2 - 10);
    Unscramble(reinterpret_cast<BYTE*>(text.data()), static_cast<int>(text.size()), g_pszDataBlockKey);
    const std::string U = std::to_string(u);
    EXPECT_EQ(text, "X\x07" "0\x07" + U + "\x07" "0\x07" + U +
                        "\x07\x07\x07\x07\x07\x07" "NULL\x07NULL\x07NULL\x07NULL\x07NULL\x07NULL\x08\r\n");
    // The file is exactly program, block and trailer, and the trailer's SEEK equals u.
    EXPECT_EQ(file.size(), u + text.size() + ("&LEN:" + std::to_string(text.size()) + ",SEEK:" + U + ".").size());
}

// A 255-character title and a 531-character registry value must come back whole through the field
// table.
TEST_F(UninstallerTail, LongTitleAndRegistryEntriesTravelWhole) {
    const std::string title(255, 'T');
    snprintf(app.m_szTitle, sizeof app.m_szTitle, "%s", title.c_str());
    app.m_strRegKey[0] = "HKEY_LOCAL_MACHINE|Software\\Demo";
    app.m_strRegKey[1] = "HKEY_CLASSES_ROOT|.dmo";
    app.m_strRegValue[0] = "HKEY_CURRENT_USER|Software\\Run|Demo";
    app.m_strRegValue[1] = std::string(531, 'v').c_str();
    app.m_strSoftwareKey = "Demo";
    WithPicture();
    WithIcon();
    ASSERT_EQ(CreateUninstallerFile(app, kFolder), 1);
    CheckUninstaller(app, "PICTURE-BYTES", "ICON-BYTES!");
}

TEST_F(UninstallerTail, ASecondInstallationLeavesOneTail) {
    WithPicture();
    ASSERT_EQ(CreateUninstallerFile(app, kFolder), 1);
    const std::string first = get_file(kTarget);
    snprintf(app.m_szTitle, sizeof app.m_szTitle, "%s", "Demo 2");
    ASSERT_EQ(CreateUninstallerFile(app, kFolder), 1);
    CheckUninstaller(app, "PICTURE-BYTES", "");
    // The second write replaces the first rather than appending to it. The only growth is the two
    // extra characters of "Demo 2", and the LEN digit count does not change here.
    EXPECT_EQ(get_file(kTarget).size(), first.size() + 2);
}

// An installation folder as long as it may be for unwise.exe: its path is MAX_PATH - 1 bytes.
TEST_F(UninstallerTail, AFolderAtTheLongestPathStillGetsTheUninstaller) {
    std::string folder = "C:\\Program Files\\";
    // With MAX_PATH 260: 17 prefix characters + 231 'd' + "\\" + "unwise.exe" (10 characters) =
    // 259 for the target.
    folder += std::string(MAX_PATH - 1 - folder.size() - strlen("\\unwise.exe"), 'd') + "\\";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_EQ(CreateUninstallerFile(app, folder.c_str()), 1);
    const std::string target = folder + "unwise.exe";
    EXPECT_EQ(target.size(), MAX_PATH - 1u);
    EXPECT_TRUE(get_file(target).compare(0, Program().size(), Program()) == 0);
    // The last byte is the trailer's closing dot, so the tail was written in full.
    EXPECT_EQ(get_file(target).back(), '.');
}

// A picture or icon range that the own file does not hold (wholly or in part) is written with zeros
// where the file has no bytes, and the tail stays whole.
TEST_F(UninstallerTail, RangesPastTheEndOfTheOwnFileAreWrittenAsZeros) {
    using namespace std::string_literals;
    // Here size is 331, so the icon offset size − 3 = 328 leaves 3 'y' bytes in the file, and the
    // remaining 5 icon bytes come out as zeros.
    const int size = static_cast<int>(own.size());
    struct Case {
        const char* name;
        int pictureSize, pictureOffset, iconSize, iconOffset;
        std::string picture, icon;
    };
    const Case cases[] = {
        {"picture past the end", 5, 100000, 0, 0, std::string(5, '\0'), ""},
        {"icon past the end", 0, 0, 5, 100000, "", std::string(5, '\0')},
        {"icon running over the end", 13, 100, 8, size - 3, "PICTURE-BYTES", "yyy\0\0\0\0\0"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh CSetupApp for each case, so sizes and offsets from one case cannot leak into the
        // next.
        CSetupApp a;
        a.m_strOwnPath = app.m_strOwnPath;
        snprintf(a.m_szTitle, sizeof a.m_szTitle, "%s", "Demo");
        a.m_nSidePictureSize = c.pictureSize;
        a.m_nSidePictureOffset = c.pictureOffset;
        a.m_nIconSize = c.iconSize;
        a.m_nIconOffset = c.iconOffset;
        ASSERT_EQ(CreateUninstallerFile(a, kFolder), 1);
        CheckUninstaller(a, c.picture, c.icon);
        EXPECT_FALSE(exists(kBuilding));
    }
}

TEST_F(UninstallerTail, AFailureKeepsTheEarlierUninstaller) {
    struct Case {
        const char* name;
        std::function<void(CSetupApp&)> arrange;
    };
    const Case cases[] = {
        {"own file missing", [](CSetupApp& a) { a.m_nIconSize = 5, a.m_strOwnPath = "C:\\s\\gone.exe"; }},
        {"read-only earlier uninstaller", [](CSetupApp&) { SetFileAttributesA(kTarget, FILE_ATTRIBUTE_READONLY); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the read-only attribute left by an earlier pass, so put_file can lay down the
        // earlier uninstaller again.
        SetFileAttributesA(kTarget, FILE_ATTRIBUTE_NORMAL);
        ASSERT_TRUE(put_file(kTarget, "earlier uninstaller"));
        CSetupApp a;
        a.m_strOwnPath = app.m_strOwnPath;
        c.arrange(a);
        // Both failures return 0, and the earlier uninstaller keeps its content.
        EXPECT_EQ(CreateUninstallerFile(a, kFolder), 0);
        EXPECT_EQ(get_file(kTarget), "earlier uninstaller");
        EXPECT_FALSE(exists(kBuilding));
        EXPECT_FALSE(exists(std::string(TempFilePath())));
    }
    // No installation folder: nothing is written anywhere.
    EXPECT_EQ(CreateUninstallerFile(app, "C:\\Program Files\\Missing\\"), 0);
    // A missing folder is not created on the way.
    EXPECT_FALSE(exists("C:\\Program Files\\Missing"));
    EXPECT_FALSE(exists(std::string(TempFilePath())));
    EXPECT_TRUE(g_messages.empty());
}

#else

// Built without the packed program, every call returns 0. The second call shows that an existing
// uninstaller is left untouched. The reader reports once per call, giving the two messages.
TEST_F(UninstallerTail, WithoutTheResourceNothingIsWritten) {
    EXPECT_EQ(CreateUninstallerFile(app, kFolder), 0);
    EXPECT_FALSE(exists(kTarget));
    EXPECT_FALSE(exists(kBuilding));
    EXPECT_FALSE(exists(std::string(TempFilePath())));
    ASSERT_TRUE(put_file(kTarget, "earlier uninstaller"));
    EXPECT_EQ(CreateUninstallerFile(app, kFolder), 0);
    EXPECT_EQ(get_file(kTarget), "earlier uninstaller");
    // The container reader reports the empty container itself.
    EXPECT_EQ(g_messages, std::vector<std::string>({"error kmrw file", "error kmrw file"}));
}

#endif

}  // namespace
