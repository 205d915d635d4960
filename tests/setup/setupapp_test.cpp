// The application object: its construction, the setup data it reads from a packed setup file, and
// the file list it keeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SetupApp.h"
#include "cp936.h"
#include "fieldtable.h"
#include "scoped_root.h"
#include "scramble.h"
#include "setup_writer.h"
#include "setuphelpers.h"
#include "win_files.h"

namespace {

// A 2 x 2 BMP, 24 bits, of one colour.
std::string TinyBmp(unsigned char blue) {
    // The header pieces are 2 + 12 + 24 + 16 bytes and the two pixel rows 8 bytes each, 70 bytes
    // in all, which is the picture size EveryRecordFillsItsMembers expects for the splash and
    // backdrop pictures.
    std::string b = std::string("BM") + std::string("\x46\0\0\0\0\0\0\0\x36\0\0\0", 12);
    b += std::string("\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x10\0\0\0", 24);
    b += std::string(16, '\0');
    for (int row = 0; row < 2; ++row) {
        // Each row holds two pixels of three bytes, with the given value first and two zero bytes
        // after it, so the blue argument alone sets the colour.
        b += std::string{static_cast<char>(blue), 0, 0, static_cast<char>(blue), 0, 0};
        // Two zero bytes pad each 6-byte row to 8, since BMP rows are stored in multiples of four
        // bytes.
        b += std::string(2, '\0');
    }
    return b;
}

// Each test gets a fresh CSetupApp whose own path is kSetup, and Pack or WriteBlock writes the
// file that ReadSetupData then reads from that path.
class SetupData : public RootTest {
protected:
    static constexpr const char* kSetup = "C:\\s\\setup.exe";

    // Creates the folder that holds both the own file and the manifest's input files, and points
    // app at kSetup before the test body runs.
    void SetUp() override {
        CreateDirectoryA("C:\\s", nullptr);
        app.m_strOwnPath = kSetup;
    }

    // Packs a setup file from the manifest (input files are read from C:\s) as the own file.
    void Pack(const std::string& manifest) {
        // The manifest's input files are looked up under the host folder behind C:\s, so tests
        // put_file them there first.
        pack::Manifest m;
        std::string error;
        ASSERT_TRUE(pack::parse_manifest(manifest, root.host("C:\\s"), m, error)) << error;
        std::vector<std::string> errors;
        // A 3000-byte run of 0x7F stands in front of the appended data, and the block is scrambled
        // with the same g_pszDataBlockKey that ReadSetupData uses; image stays in the fixture so
        // tests can slice offsets out of image.bytes.
        ASSERT_TRUE(pack::build_setup(std::vector<uint8_t>(3000, 0x7F), m, g_pszDataBlockKey, image, errors))
            << (errors.empty() ? "" : errors[0]);
        // kSetup is overwritten on every call, so a test that packs again replaces what earlier
        // apps read.
        ASSERT_TRUE(put_file(kSetup, std::string(image.bytes.begin(), image.bytes.end())));
    }

    // Writes the own file with a block of these records (each padded to 16 fields) as its data.
    void WriteBlock(const std::vector<std::vector<std::string>>& records) {
        // Records are flattened into one table of 16 columns: fields past a record's end become
        // empty, and any field past the sixteenth is dropped.
        CFieldTable table;
        table.m_nColumns = 16;
        for (const auto& record : records)
            for (size_t i = 0; i < 16; ++i) table.AddField(i < record.size() ? record[i].c_str() : "");
        int len = 0;
        // GetCopy hands back a new[] buffer with its length in len, which is scrambled in place
        // and then freed with delete[] after the write.
        char* copy = table.GetCopy(len);
        Scramble(reinterpret_cast<BYTE*>(copy), len, g_pszDataBlockKey);
        char trailer[40];
        // SEEK is 200 because the 200 'P' bytes come before the block; a 500-byte block gives the
        // trailer "&LEN:500,SEEK:200.", which fits the 40-byte buffer.
        snprintf(trailer, sizeof trailer, "&LEN:%d,SEEK:%d.", len, 200);
        ASSERT_TRUE(put_file(kSetup, std::string(200, 'P') + std::string(copy, static_cast<size_t>(len)) + trailer));
        delete[] copy;
    }

    // Sixteen-field records for the five pages, general, window and registry records, all empty.
    static std::vector<std::vector<std::string>> EmptyHead() { return std::vector<std::vector<std::string>>(8); }

    // Walks the list by Seek to each index in turn and copies each cursor entry, which leaves the
    // cursor on the last entry.
    std::vector<FileEntry> Entries() {
        std::vector<FileEntry> out;
        for (int i = 0; i < app.m_FileList.m_nCount; ++i) {
            app.m_FileList.Seek(i);
            out.push_back(*app.m_FileList.GetCursorEntry());
        }
        return out;
    }

    CSetupApp app;
    pack::SetupImage image;
};

// A second CSetupApp is built while the fixture's app already exists, and AfxGetApp must return
// this later one.
TEST_F(SetupData, ConstructionStartsEmptyWithTheOwnPath) {
    CSetupApp fresh;
    char path[256] = {};
    GetModuleFileNameA(nullptr, path, 255);
    // The own path comes from GetModuleFileNameA, so it names the test executable.
    EXPECT_STREQ(fresh.m_strOwnPath, path);
    EXPECT_NE(fresh.m_strOwnPath.Find("setup_app_test"), -1);
    EXPECT_EQ(AfxGetApp(), &fresh);
    // The fifth page's eighth text is checked as a sample of the page text array, which starts
    // empty.
    EXPECT_STREQ(fresh.m_szPageText[4][7], "");
    EXPECT_STREQ(fresh.m_szTitle, "");
    EXPECT_EQ(fresh.m_nSidePictureSize, 0);
    EXPECT_EQ(fresh.m_bBackdrop, 0);
    EXPECT_EQ(fresh.m_crBackdrop, 0u);
    EXPECT_EQ(fresh.m_FileList.m_nCount, 0);
    EXPECT_EQ(fresh.m_FileList.m_pHead, nullptr);
    EXPECT_FALSE(fresh.m_SidePicture.m_bLoaded);
    EXPECT_TRUE(fresh.m_strInstallFolder.IsEmpty());
}

// Each manifest section lands in its own members: five pages, general, window, registry and two
// file records.
TEST_F(SetupData, EveryRecordFillsItsMembers) {
    ASSERT_TRUE(put_file("C:\\s\\side.bmp", TinyBmp(0xFF)));
    ASSERT_TRUE(put_file("C:\\s\\back.bmp", TinyBmp(0x80)));
    ASSERT_TRUE(put_file("C:\\s\\splash.bmp", TinyBmp(0x40)));
    ASSERT_TRUE(put_file("C:\\s\\app.ico", "icon bytes"));
    ASSERT_TRUE(put_file("C:\\s\\demo.exe", "the demo program"));
    ASSERT_TRUE(put_file("C:\\s\\demo.ocx", std::string(3000, 'o')));
    // The Chinese texts are compared through A936, so ReadSetupData is expected to hold them in
    // that code page.
    Pack("[page1]\ntext1 = 欢迎\ntext8 = p1t8\n"
         "[page2]\ntext1 = 许可协议\ntext2 = p2t2\nagreement = \"line one\\nline two\"\ntext4 = p2t4\n"
         "[page3]\ntext4 = p3t4\n[page4]\ntext1 = p4t1\n[page5]\ntext3 = p5t3\n"
         "[general]\ntitle = 演示程序\nreadme = INSTALL\\readme.txt\nprogram = INSTALL\\demo.exe\n"
         "side-picture = side.bmp\nicon = app.ico\n"
         "type1-program = INSTALL\\demo.exe\ntype1-ext = dmo\ntype2-program = WINDOWS_FOLDER\\n.exe\ntype2-ext = d2\n"
         "[window]\nbackdrop = TRUE\nbackdrop-picture = back.bmp\nbackdrop-caption = 背景\n"
         "backdrop-colour = 16711680\nbackdrop-caption-bar = TRUE\nsplash-picture = splash.bmp\n"
         "preparing-caption = 准备\npreparing-text = 请稍候\nsplash-time = 2500\n"
         "[registry]\nkey1 = HKEY_LOCAL_MACHINE|Software\\Demo\nkey2 = HKEY_CLASSES_ROOT|.dmo\n"
         "value1 = HKEY_CURRENT_USER|Software\\Run|Demo\nvalue2 = HKEY_LOCAL_MACHINE|Software\\X|Y\n"
         "software-key = Demo\ncompany = 示例公司\n"
         "[file]\nsource = demo.exe\nname = demo.exe\nsubfolder = bin\nshortcuts = 7\ndescription = 演示\n"
         "shortcut-subfolder = tools\n"
         "[file]\nsource = demo.ocx\nname = demo.ocx\nfolder = SYSTEM_FOLDER\ncopy = NOTEXIST_COPY\npacked = TRUE\n");

    // Reading must also remove its temporary file, which is what the next check shows.
    ASSERT_EQ(app.ReadSetupData(), 1);
    EXPECT_FALSE(exists(std::string(TempFilePath())));

    EXPECT_STREQ(app.m_szPageText[0][0], A936("欢迎"));
    EXPECT_STREQ(app.m_szPageText[0][7], "p1t8");
    EXPECT_STREQ(app.m_szPageText[1][0], A936("许可协议"));
    EXPECT_STREQ(app.m_szPageText[1][1], "p2t2");
    EXPECT_STREQ(app.m_szPageText[1][2], "");  // page 2's third field is the agreement text
    // The escaped \n in the manifest comes back as a CR LF pair in the agreement text.
    EXPECT_STREQ(app.m_strAgreement, "line one\r\nline two");
    EXPECT_STREQ(app.m_szPageText[1][3], "p2t4");
    EXPECT_STREQ(app.m_szPageText[2][3], "p3t4");
    EXPECT_STREQ(app.m_szPageText[3][0], "p4t1");
    EXPECT_STREQ(app.m_szPageText[4][2], "p5t3");

    EXPECT_STREQ(app.m_szTitle, A936("演示程序"));
    EXPECT_STREQ(app.m_szReadme, "INSTALL\\readme.txt");
    EXPECT_STREQ(app.m_szProgram, "INSTALL\\demo.exe");
    EXPECT_STREQ(app.m_FileTypes[0].szExt, "dmo");  // three characters, whole
    EXPECT_STREQ(app.m_FileTypes[0].szProgram, "INSTALL\\demo.exe");
    EXPECT_STREQ(app.m_FileTypes[1].szExt, "d2");
    EXPECT_STREQ(app.m_FileTypes[1].szProgram, "WINDOWS_FOLDER\\n.exe");

    // Sizes and offsets point at the appended bytes of the own file.
    const std::string file(image.bytes.begin(), image.bytes.end());
    EXPECT_EQ(file.substr(static_cast<size_t>(app.m_nSidePictureOffset), static_cast<size_t>(app.m_nSidePictureSize)),
              TinyBmp(0xFF));
    EXPECT_EQ(file.substr(static_cast<size_t>(app.m_nIconOffset), static_cast<size_t>(app.m_nIconSize)), "icon bytes");
    // 70 is the byte length of TinyBmp, so the splash and backdrop sizes match their input files.
    EXPECT_EQ(app.m_nSplashPictureSize, 70);
    EXPECT_EQ(app.m_nBackdropPictureSize, 70);
    EXPECT_TRUE(app.m_SidePicture.m_bLoaded);
    EXPECT_EQ(app.m_SidePicture.m_dwSize, 0u);  // from the own file, not the resource
    EXPECT_TRUE(app.m_BackdropPicture.m_bLoaded);
    EXPECT_TRUE(app.m_SplashPicture.m_bLoaded);

    EXPECT_EQ(app.m_bBackdrop, 1);
    EXPECT_STREQ(app.m_szBackdropCaption, A936("背景"));
    // 16711680 is 0xFF0000, stored unchanged as the colour value.
    EXPECT_EQ(app.m_crBackdrop, 0x00FF0000u);
    EXPECT_EQ(app.m_bBackdropCaption, 1);
    EXPECT_STREQ(app.m_szPreparingCaption, A936("准备"));
    EXPECT_STREQ(app.m_szPreparingText, A936("请稍候"));
    EXPECT_EQ(app.m_nSplashTime, 2500);

    EXPECT_STREQ(app.m_strRegKey[0], "HKEY_LOCAL_MACHINE|Software\\Demo");
    EXPECT_STREQ(app.m_strRegKey[1], "HKEY_CLASSES_ROOT|.dmo");
    EXPECT_STREQ(app.m_strRegValue[0], "HKEY_CURRENT_USER|Software\\Run|Demo");
    EXPECT_STREQ(app.m_strRegValue[1], "HKEY_LOCAL_MACHINE|Software\\X|Y");
    EXPECT_STREQ(app.m_strSoftwareKey, "Demo");
    EXPECT_STREQ(app.m_strCompany, A936("示例公司"));

    const std::vector<FileEntry> e = Entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_STREQ(e[0].szName, "demo.exe");
    EXPECT_EQ(e[0].nFolder, InstallFolder);
    EXPECT_STREQ(e[0].szSubFolder, "bin");
    // The manifest's shortcuts value of 7 must equal these three flags combined.
    EXPECT_EQ(e[0].nShortcuts, ShortcutDesktop | ShortcutStartMenu | ShortcutGroup);
    EXPECT_EQ(e[0].nCopyMode, CopyAlways);
    EXPECT_EQ(e[0].bPacked, 0);
    EXPECT_EQ(file.substr(static_cast<size_t>(e[0].nOffset), static_cast<size_t>(e[0].nSize)), "the demo program");
    EXPECT_STREQ(e[0].szDescription, A936("演示"));
    EXPECT_STREQ(e[0].szShortcutFolder, "tools");
    EXPECT_EQ(e[0].bWritten, 0);
    EXPECT_STREQ(e[1].szName, "demo.ocx");
    EXPECT_EQ(e[1].nFolder, SystemFolder);
    // NOTEXIST_COPY maps to CopyIfAbsent; the first file gave no copy keyword and got CopyAlways.
    EXPECT_EQ(e[1].nCopyMode, CopyIfAbsent);
    EXPECT_EQ(e[1].bPacked, 1);
    // A packed member is stored in the KMRW format, so its bytes at nOffset begin with that tag.
    EXPECT_EQ(file.substr(static_cast<size_t>(e[1].nOffset), 4), "KMRW");
    EXPECT_EQ(e[1].nShortcuts, 0);
}

// Only exact upper-case keywords count; anything else falls back to the default, as each row
// shows.
TEST_F(SetupData, KeywordsMatchWholeAndCaseSensitively) {
    struct Row {
        const char* folder;
        int kind;
        const char* copy;
        int mode;
        const char* packed;
        int isPacked;
        const char* shortcuts;
        int flags;
    };
    // Shortcuts are read as a leading integer: "x7" gives 0, "  5 shortcuts" gives 5, and "-3" and
    // "+4" keep their signs. "6" is StartMenu with Group, and quoted keywords with a trailing
    // space do not match.
    const Row rows[] = {
        {"WINDOWS_FOLDER", WindowsFolder, "ASK_COPY", CopyAsk, "TRUE", 1, "6", ShortcutStartMenu | ShortcutGroup},
        {"SYSTEM_FOLDER", SystemFolder, "NOTEXIST_COPY", CopyIfAbsent, "true", 0, "x7", 0},
        {"windows_folder", InstallFolder, "ask_copy", CopyAlways, "True", 0, "", 0},
        {"", InstallFolder, "", CopyAlways, "", 0, "  5 shortcuts", 5},
        {"\"SYSTEM_FOLDER \"", InstallFolder, "\"NOTEXIST_COPY \"", CopyAlways, "\"TRUE \"", 0, "-3", -3},
        {"INSTALL", InstallFolder, "ALWAYS", CopyAlways, "FALSE", 0, "+4", 4},
    };
    // Lower-case and mixed-case true here must leave both window flags at 0.
    std::string manifest = "[window]\nbackdrop = true\nbackdrop-caption-bar = True\n";
    int i = 0;
    for (const Row& r : rows) {
        // Giving size and offset directly means these records need no source file on disk.
        manifest += "[file]\nname = f" + std::to_string(i++) + "\nsize = 1\noffset = 0\nfolder = " + r.folder +
                    "\ncopy = " + r.copy + "\npacked = " + r.packed + "\nshortcuts = " + r.shortcuts + "\n";
    }
    Pack(manifest);
    ASSERT_EQ(app.ReadSetupData(), 1);
    EXPECT_EQ(app.m_bBackdrop, 0);
    EXPECT_EQ(app.m_bBackdropCaption, 0);
    const std::vector<FileEntry> e = Entries();
    ASSERT_EQ(e.size(), std::size(rows));
    for (size_t k = 0; k < e.size(); ++k) {
        EXPECT_EQ(e[k].nFolder, rows[k].kind) << k;
        EXPECT_EQ(e[k].nCopyMode, rows[k].mode) << k;
        EXPECT_EQ(e[k].bPacked, rows[k].isPacked) << k;
        EXPECT_EQ(e[k].nShortcuts, rows[k].flags) << k;
    }
}

TEST_F(SetupData, TheFileListEndsAtTheFirstEmptyNameOrTheEndOfTheBlock) {
    // An empty first name: the records after it are not read.
    auto records = EmptyHead();
    records.push_back({""});
    // Fields 5 and 6 of a file record are its size and offset, as the second part of this test
    // confirms with 5 and 9.
    records.push_back({"after.txt", "", "", "0", "", "1", "0"});
    WriteBlock(records);
    ASSERT_EQ(app.ReadSetupData(), 1);
    // One empty name ends the list, so after.txt is never added.
    EXPECT_EQ(app.m_FileList.m_nCount, 0);

    // A name after a full record, then the end of the text.
    CSetupApp second;
    second.m_strOwnPath = kSetup;
    records = EmptyHead();
    // A single file record with nothing after it still gives one entry, with size 5 and offset 9.
    records.push_back({"one.txt", "", "", "0", "", "5", "9"});
    WriteBlock(records);
    ASSERT_EQ(second.ReadSetupData(), 1);
    ASSERT_EQ(second.m_FileList.m_nCount, 1);
    EXPECT_STREQ(second.m_FileList.m_pHead->entry.szName, "one.txt");
    EXPECT_EQ(second.m_FileList.m_pHead->entry.nSize, 5);
    EXPECT_EQ(second.m_FileList.m_pHead->entry.nOffset, 9);

    // The block ends right after the registry record: no file record, no empty one either.
    CSetupApp third;
    third.m_strOwnPath = kSetup;
    // With end-record set to no, the block stops right after the registry record, and reading must
    // not run past it.
    Pack("[pack]\nend-record = no\n[general]\ntitle = T\n[registry]\nsoftware-key = K\n");
    ASSERT_EQ(third.ReadSetupData(), 1);
    EXPECT_EQ(third.m_FileList.m_nCount, 0);
    EXPECT_STREQ(third.m_strSoftwareKey, "K");
    EXPECT_FALSE(exists(std::string(TempFilePath())));
}

// A block of one field must still read: every later page, general, window and file value stays
// empty or zero.
TEST_F(SetupData, AShortBlockLeavesTheRestEmpty) {
    // The record is padded to 16 fields by WriteBlock, so only page 1's first text is set.
    WriteBlock({{"only page 1"}});
    ASSERT_EQ(app.ReadSetupData(), 1);
    EXPECT_STREQ(app.m_szPageText[0][0], "only page 1");
    EXPECT_STREQ(app.m_szTitle, "");
    EXPECT_EQ(app.m_nSplashTime, 0);
    EXPECT_EQ(app.m_FileList.m_nCount, 0);
    EXPECT_TRUE(app.m_SidePicture.m_bLoaded);  // the resource fallback
    EXPECT_FALSE(app.m_BackdropPicture.m_bLoaded);
    EXPECT_FALSE(app.m_SplashPicture.m_bLoaded);
}

// Each text is cut to its buffer less one for the terminator, so 300 characters become 255 and
// "abcd" becomes "abc".
TEST_F(SetupData, TextsOverTheirBuffersAreCut) {
    auto records = EmptyHead();
    // Index 0 is page 1; indexes 5, 6 and 7 are the general, window and registry records, and the
    // file record follows.
    records[0] = {std::string(300, 'a')};
    records[5] = {std::string(300, 't'), "", "", "", "", "", "", std::string(300, 'p'), "abcd"};
    records[6] = {"", "", "", std::string(100, 'c'), "", "", "", "", std::string(100, 'q'), std::string(100, 'r')};
    // Fields 2, 8 and 9 of the file record carry the subfolder, description and shortcut folder;
    // zero size and offset keep the record readable.
    records.push_back({std::string(300, 'n'), "", std::string(200, 's'), "0", "", "0", "0", "", std::string(100, 'd'),
                       std::string(200, 'g')});
    WriteBlock(records);
    ASSERT_EQ(app.ReadSetupData(), 1);
    EXPECT_EQ(std::string(app.m_szPageText[0][0]), std::string(255, 'a'));
    EXPECT_STREQ(app.m_szPageText[0][1], "");
    EXPECT_EQ(std::string(app.m_szTitle), std::string(255, 't'));
    EXPECT_EQ(std::string(app.m_FileTypes[0].szProgram), std::string(254, 'p'));
    EXPECT_STREQ(app.m_FileTypes[0].szExt, "abc");
    EXPECT_EQ(std::string(app.m_szBackdropCaption), std::string(67, 'c'));
    EXPECT_EQ(std::string(app.m_szPreparingCaption), std::string(64, 'q'));
    EXPECT_EQ(std::string(app.m_szPreparingText), std::string(66, 'r'));
    ASSERT_EQ(app.m_FileList.m_nCount, 1);
    const FileEntry& e = app.m_FileList.m_pHead->entry;
    EXPECT_EQ(std::string(e.szName), std::string(255, 'n'));
    EXPECT_EQ(std::string(e.szSubFolder), std::string(127, 's'));
    EXPECT_EQ(std::string(e.szDescription), std::string(63, 'd'));
    EXPECT_EQ(std::string(e.szShortcutFolder), std::string(127, 'g'));
}

// Each case packs a new own file, and a new app reads it so that no loaded picture carries over.
TEST_F(SetupData, PicturesFollowTheirSizesAndFlags) {
    ASSERT_TRUE(put_file("C:\\s\\back.bmp", TinyBmp(0x80)));
    ASSERT_TRUE(put_file("C:\\s\\junk.bin", "this is not a picture"));
    struct Case {
        const char* name;
        std::string manifest;
        bool side, sideFromResource, backdrop, splash;
    };
    const Case cases[] = {
        // No side picture: the resource "PIC" 130; backdrop shown without a picture; no splash even
        // with a preparing box.
        {"sizes 0", "[window]\nbackdrop = TRUE\npreparing-caption = P\n", true, true, false, false},
        // A backdrop picture without the flag is not loaded.
        {"backdrop off", "[window]\nbackdrop = FALSE\nbackdrop-picture = back.bmp\n", true, true, false, false},
        // Bytes that are no picture: unloaded, and no fallback for the side picture.
        {"undecodable", "[general]\nside-picture = junk.bin\n[window]\nsplash-picture = junk.bin\n", false, false,
         false, false},
        // A picture past the end of the own file stays unloaded.
        {"past the end", "[general]\nside-picture-size = 70\nside-picture-offset = 99999999\n", false, false, false,
         false},
        // Negative sizes count as none.
        {"negative", "[general]\nside-picture-size = -5\n[window]\nsplash-picture-size = -1\n", true, true, false,
         false},
    };
    for (const Case& c : cases) {
        CSetupApp one;
        one.m_strOwnPath = kSetup;
        Pack(c.manifest);
        ASSERT_EQ(one.ReadSetupData(), 1) << c.name;
        EXPECT_EQ(one.m_SidePicture.m_bLoaded != FALSE, c.side) << c.name;
        // A side picture read from the own file leaves m_dwSize at 0, so a size of 70 marks the
        // resource fallback.
        EXPECT_EQ(one.m_SidePicture.m_dwSize == 70u, c.sideFromResource) << c.name;
        EXPECT_EQ(one.m_BackdropPicture.m_bLoaded != FALSE, c.backdrop) << c.name;
        EXPECT_EQ(one.m_SplashPicture.m_bLoaded != FALSE, c.splash) << c.name;
    }
    // Backdrop on, a colour and a preparing caption with no splash picture must still leave the
    // splash size at 0.
    CSetupApp flagged;
    flagged.m_strOwnPath = kSetup;
    Pack("[window]\nbackdrop = TRUE\nbackdrop-colour = 255\npreparing-caption = P\n");
    ASSERT_EQ(flagged.ReadSetupData(), 1);
    EXPECT_EQ(flagged.m_bBackdrop, 1);
    EXPECT_EQ(flagged.m_crBackdrop, 255u);
    EXPECT_STREQ(flagged.m_szPreparingCaption, "P");
    EXPECT_EQ(flagged.m_nSplashPictureSize, 0);
}

// Both a missing own file and one with no trailer make ReadSetupData return 0.
TEST_F(SetupData, AnUnreadableBlockGivesZero) {
    app.m_strOwnPath = "C:\\s\\missing.exe";
    EXPECT_EQ(app.ReadSetupData(), 0);
    ASSERT_TRUE(put_file(kSetup, std::string(500, 'x')));  // no trailer
    app.m_strOwnPath = kSetup;
    EXPECT_EQ(app.ReadSetupData(), 0);
    EXPECT_STREQ(app.m_szTitle, "");
    // A failed read loads no side picture, not even the resource fallback.
    EXPECT_FALSE(app.m_SidePicture.m_bLoaded);  // nothing after a failed load, not even the fallback
}

// A list of n entries named "0", "1", ...
void Fill(CFileList& list, int n) {
    // Entries are named by their index, so a name shows where an entry sits in the list.
    for (int i = 0; i < n; ++i) {
        FileEntry e{};
        snprintf(e.szName, sizeof e.szName, "%d", i);
        list.Append(e);
    }
}

TEST(FileList, AppendKeepsOrderAndTheCursor) {
    CFileList list;
    // An empty list has no cursor entry.
    EXPECT_EQ(list.GetCursorEntry(), nullptr);
    Fill(list, 3);
    EXPECT_EQ(list.m_nCount, 3);
    EXPECT_STREQ(list.m_pHead->entry.szName, "0");
    EXPECT_STREQ(list.m_pTail->entry.szName, "2");
    // The first Append puts the cursor on the head at index 0, and later appends leave it there.
    EXPECT_EQ(list.m_pCursor, list.m_pHead);
    EXPECT_EQ(list.m_nCursor, 0);
    // The nodes form a doubly linked chain with null ends, checked in both directions across three
    // nodes.
    EXPECT_EQ(list.m_pHead->pPrev, nullptr);
    EXPECT_EQ(list.m_pTail->pNext, nullptr);
    EXPECT_EQ(list.m_pHead->pNext->pNext, list.m_pTail);
    EXPECT_EQ(list.m_pTail->pPrev->pPrev, list.m_pHead);
    list.Seek(1);
    // This appends a fourth entry named "0" at the tail; the cursor must stay on index 1.
    Fill(list, 1);
    EXPECT_EQ(list.m_nCursor, 1);
    EXPECT_STREQ(list.GetCursorEntry()->szName, "1");
}

TEST(FileList, SeekReachesEveryIndexAndIgnoresOthers) {
    CFileList empty;
    // On an empty list every index is out of range, so the cursor stays null at 0.
    for (int i : {-1, 0, 1}) empty.Seek(i);
    EXPECT_EQ(empty.m_pCursor, nullptr);
    EXPECT_EQ(empty.m_nCursor, 0);

    CFileList list;
    Fill(list, 9);
    // Every order of steps: forwards, backwards, jumps near head, tail and cursor.
    for (int i : {0, 1, 2, 8, 7, 4, 5, 3, 6, 0, 8, 1, 7}) {
        list.Seek(i);
        EXPECT_EQ(list.m_nCursor, i);
        EXPECT_EQ(std::string(list.GetCursorEntry()->szName), std::to_string(i));
    }
    list.Seek(4);
    // -1, the count 9 and 100 are all out of range and leave the cursor on entry 4.
    for (int i : {-1, 9, 100}) {
        list.Seek(i);
        EXPECT_EQ(list.m_nCursor, 4);
        EXPECT_STREQ(list.GetCursorEntry()->szName, "4");
    }
    list.Seek(8);
    // With nine entries, index 8 must be the tail node itself.
    EXPECT_EQ(list.m_pCursor, list.m_pTail);
}

}  // namespace
