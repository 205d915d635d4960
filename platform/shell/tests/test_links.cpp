// Shell links: the object, the .lnk file it saves, and what a standard reader sees in that file.
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>
#include <string>

#include "cp936.h"
#include "lnkfile.h"
#include "scoped_root.h"
#include "shell_internal.h"
#include "shlobj.h"
#include "vfs.h"
#include "win_files.h"
#include "winbase.h"

namespace {

// What lnkinfo prints: "<tabs>Name<tabs>: value" lines, in order, and its exit status.
struct LnkInfo {
    // Each pair is a key with its surrounding tabs and spaces removed and the text after ": ",
    // kept in the reader's order so repeated names such as "Long name" keep every value.
    std::vector<std::pair<std::string, std::string>> lines;
    // Stays -1 when the reader could not be started or LNKINFO_PROGRAM is not defined, so a check
    // for status 0 fails instead of passing on empty output.
    int status = -1;
    // The first value of a name ("" when none).
    std::string operator[](const std::string& key) const {
        // Linear scan that stops at the first match, so the later values of a repeated key are
        // reachable only through has or count.
        for (const auto& l : lines)
            if (l.first == key) return l.second;
        return std::string();
    }
    // True when any line has exactly this key and value; used for names that appear once per
    // item-list entry.
    bool has(const std::string& key, const std::string& value) const {
        for (const auto& l : lines)
            if (l.first == key && l.second == value) return true;
        return false;
    }
    // Counts the lines with this key, e.g. 0 for "Description" when a link was saved with an empty
    // description.
    size_t count(const std::string& key) const {
        size_t n = 0;
        for (const auto& l : lines) n += l.first == key;
        return n;
    }
};

// Runs the reader on a host path and keeps its indented "name: value" lines; without
// LNKINFO_PROGRAM it returns an empty result with status -1.
LnkInfo lnkinfo(const std::string& host_path) {
    LnkInfo info;
#ifdef LNKINFO_PROGRAM
    // The path is wrapped in single quotes for the shell, and stderr is merged so its lines pass
    // through the same filter below.
    std::string cmd = std::string(LNKINFO_PROGRAM) + " '" + host_path + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return info;
    char line[4096];
    // A line longer than the buffer arrives in pieces, and each piece is filtered on its own.
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        size_t colon = s.find(':');
        // Only lines that start with a tab and hold a colon count, so headings and blank lines are
        // skipped; the first colon splits, so a key cannot hold one but a value can.
        if (s.empty() || s[0] != '\t' || colon == std::string::npos) continue;
        std::string key = s.substr(0, colon);
        key.erase(0, key.find_first_not_of("\t "));
        key.erase(key.find_last_not_of("\t ") + 1);
        // The value starts two characters past the colon, skipping ": "; for "\tName:" (size 6,
        // colon at 5) colon + 2 is 7, past the end, so the value is empty.
        std::string value = colon + 2 <= s.size() ? s.substr(colon + 2) : std::string();
        info.lines.emplace_back(key, value);
    }
    // pclose gives the wait status, which is 0 only when the reader exited normally with code 0.
    info.status = pclose(p);
#endif
    return info;
}

// Converts code page 936 bytes to UTF-16 for calls that take wide strings, such as
// IPersistFile::Save.
std::u16string wide(const std::string& cp936) { return cp936_to_utf16(cp936); }

// The steps of the suite's shortcut routine: working folder, path, description, show command, save.
HRESULT make_shortcut(const std::string& target, const std::string& link, const std::string& description) {
    IShellLinkA* sl = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&sl);
    if (FAILED(hr)) return hr;
    // The working folder is the target up to its last separator, e.g. "C:\a\app.exe" gives "C:\a";
    // a target without a separator gets an empty working folder.
    size_t sep = shell::last_separator(target);
    sl->SetWorkingDirectory(sep == std::string::npos ? "" : target.substr(0, sep).c_str());
    sl->SetPath(target.c_str());
    sl->SetDescription(description.c_str());
    // Show command 5 is what the tests later read back as show_command.
    sl->SetShowCmd(5);
    IPersistFile* pf = nullptr;
    // Saving goes through the object's IPersistFile; TRUE makes the saved name the object's
    // current file.
    hr = sl->QueryInterface(IID_IPersistFile, (void**)&pf);
    if (SUCCEEDED(hr)) {
        std::u16string w = wide(link);
        hr = pf->Save((LPCOLESTR)w.c_str(), TRUE);
        pf->Release();
    }
    sl->Release();
    // hr is Save's result, or the QueryInterface failure when no IPersistFile was obtained.
    return hr;
}

// Each test gets a fresh root holding a Program Files folder with a code page 936 name and a
// ten-byte app.exe inside it.
class Links : public RootTest {
protected:
    void SetUp() override {
        app_dir = vfs::program_files_dir() + "\\" + A936("示例软件");
        ASSERT_TRUE(CreateDirectoryA(app_dir.c_str(), nullptr));
        target = app_dir + "\\app.exe";
        // These ten bytes are what "File size" and file_size are later checked against.
        ASSERT_TRUE(put_file(target, "0123456789"));
    }
    // Host path of a Windows path, so the saved .lnk can be read from outside the layer.
    std::string host(const std::string& win) { return root.host(win.c_str()); }
    std::string app_dir, target;
};

TEST_F(Links, SavedLinkIsReadByAStandardReader) {
#ifndef LNKINFO_PROGRAM
    // GTEST_SKIP returns from the test, so nothing below runs when the reader is missing.
    GTEST_SKIP() << "lnkinfo is not installed";
#endif
    const std::string link = vfs::desktop_dir() + "\\" + A936("示例") + ".lnk";
    ASSERT_EQ(S_OK, make_shortcut(target, link, A936("启动示例程序")));
    auto info = lnkinfo(host(link));
    EXPECT_EQ(0, info.status);
    EXPECT_EQ(cp936_to_utf8(target), info["Local path"]);
    EXPECT_EQ(cp936_to_utf8(A936("启动示例程序")), info["Description"]);
    EXPECT_EQ(cp936_to_utf8(app_dir), info["Working directory"]);
    // The relative path leads from the link's folder, the desktop, to the target.
    EXPECT_EQ(cp936_to_utf8(std::string("..\\..\\..\\Program Files\\") + A936("示例软件") + "\\app.exe"),
              info["Relative path"]);
    EXPECT_EQ("Fixed (3)", info["Drive type"]);
    EXPECT_EQ("10 bytes", info["File size"]);
    // The target's item list: My Computer, the drive, one entry per component with its long name.
    EXPECT_EQ("5", info["Number of items"]);
    EXPECT_EQ("My Computer", info["Shell folder name"]);
    EXPECT_EQ("C:\\", info["Volume name"]);
    EXPECT_TRUE(info.has("Long name", "Program Files"));
    EXPECT_TRUE(info.has("Long name", cp936_to_utf8(A936("示例软件"))));
    EXPECT_TRUE(info.has("Long name", "app.exe"));
    // Short names are stored as well: PROGRA~1 for Program Files, and app.exe upper-cased because
    // it already fits the short form.
    EXPECT_TRUE(info.has("Name", "PROGRA~1"));
    EXPECT_TRUE(info.has("Name", "APP.EXE"));

    // No description: the reader shows none.
    const std::string bare = vfs::programs_dir() + "\\unwise.lnk";
    // An empty description makes the saved file leave out the description field, which the reader
    // then does not list.
    ASSERT_EQ(S_OK, make_shortcut(target, bare, ""));
    info = lnkinfo(host(bare));
    EXPECT_EQ(0, info.status);
    EXPECT_EQ(0u, info.count("Description"));
    EXPECT_EQ(cp936_to_utf8(target), info["Local path"]);
}

TEST_F(Links, SavedFileHasTheHeaderAndFieldsOfTheFormat) {
    const std::string link = vfs::start_menu_dir() + "\\App.lnk";
    ASSERT_EQ(S_OK, make_shortcut(target, link, "Start the app"));
    std::string bytes = host_file(host(link));
    ASSERT_GE(bytes.size(), 80u);
    // The file starts with the header size 0x4C as a little-endian 32-bit value, followed by the
    // 16-byte link class id.
    EXPECT_EQ(std::string("\x4C\0\0\0", 4), bytes.substr(0, 4));
    EXPECT_EQ(std::string((const char*)lnk::kLinkClsid, 16), bytes.substr(4, 16));
    EXPECT_EQ(std::string("\0\0\0\0", 4), bytes.substr(bytes.size() - 4));  // terminal block

    lnk::File f;
    ASSERT_TRUE(lnk::parse(bytes, f));
    // Exactly these flags: the arguments and icon flags stay clear because neither was set, and
    // kIsUnicode means strings are stored as UTF-16.
    EXPECT_EQ(lnk::kHasLinkTargetIDList | lnk::kHasLinkInfo | lnk::kHasName | lnk::kHasRelativePath |
                  lnk::kHasWorkingDir | lnk::kIsUnicode,
              f.flags);
    EXPECT_EQ(5u, f.show_command);
    EXPECT_EQ(10u, f.file_size);
    EXPECT_NE(0u, f.write_time);
    EXPECT_EQ(0u, f.file_attributes & FILE_ATTRIBUTE_DIRECTORY);
    // The link-info path keeps the code page 936 bytes, while its Unicode copy holds the same text
    // as UTF-16.
    EXPECT_EQ(target, f.local_base_path);  // code page 936 bytes
    EXPECT_EQ(wide(target), f.local_base_path_unicode);
    EXPECT_EQ(target, lnk::target_path(f));
    EXPECT_EQ(u"Start the app", f.name);
    EXPECT_EQ(wide(app_dir), f.working_dir);
    EXPECT_EQ((uint32_t)DRIVE_FIXED, f.drive_type);
    EXPECT_TRUE(f.arguments.empty());
    EXPECT_TRUE(f.icon_location.empty());
    ASSERT_GE(f.id_list.size(), 4u);
    // Offset 2 skips the first item's 16-bit size, and the list ends with a zero 16-bit size.
    EXPECT_EQ(0x1F, (unsigned char)f.id_list[2]);  // starts at My Computer
    EXPECT_EQ(std::string(2, '\0'), f.id_list.substr(f.id_list.size() - 2));

    // A target that does not exist (yet): the path is kept, without item list or file data.
    const std::string later = app_dir + "\\later.exe";
    ASSERT_EQ(S_OK, make_shortcut(later, vfs::start_menu_dir() + "\\Later.lnk", ""));
    ASSERT_TRUE(lnk::parse(host_file(host(vfs::start_menu_dir() + "\\Later.lnk")), f));
    // With no file to describe, the saved link has no item list, and its size and write time stay
    // 0.
    EXPECT_EQ(0u, f.flags & lnk::kHasLinkTargetIDList);
    EXPECT_EQ(later, lnk::target_path(f));
    EXPECT_EQ(0u, f.file_size);
    EXPECT_EQ(0u, f.write_time);
}

TEST_F(Links, SaveFailsIntoAMissingFolderAndOverAReadOnlyLink) {
    const std::string missing = vfs::programs_dir() + "\\No Group\\App.lnk";
    // Saving does not create missing folders: neither the link nor its group folder appears.
    EXPECT_TRUE(FAILED(make_shortcut(target, missing, "x")));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(missing.c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((vfs::programs_dir() + "\\No Group").c_str()));

    // An existing link is replaced; a read-only one is not.
    const std::string link = vfs::desktop_dir() + "\\App.lnk";
    ASSERT_EQ(S_OK, make_shortcut(target, link, "first"));
    ASSERT_EQ(S_OK, make_shortcut(target, link, "second"));
    lnk::File f;
    ASSERT_TRUE(lnk::parse(host_file(host(link)), f));
    EXPECT_EQ(u"second", f.name);
    // With this attribute set, the third save must fail and leave "second" in place.
    ASSERT_TRUE(SetFileAttributesA(link.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(FAILED(make_shortcut(target, link, "third")));
    ASSERT_TRUE(lnk::parse(host_file(host(link)), f));
    EXPECT_EQ(u"second", f.name);
}

TEST_F(Links, LoadGivesBackEverythingThatWasSet) {
    IShellLinkA* sl = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&sl));
    const std::string args = A936("\"C:\\某 文件.txt\" /x");
    sl->SetPath(target.c_str());
    sl->SetWorkingDirectory("C:\\");
    sl->SetDescription(A936("说明"));
    sl->SetArguments(args.c_str());
    sl->SetIconLocation((target).c_str(), 2);
    // MAKEWORD puts the key in the low byte and the modifier flags in the high byte.
    sl->SetHotkey(MAKEWORD('K', HOTKEYF_CONTROL | HOTKEYF_ALT));
    sl->SetShowCmd(3);
    IPersistFile* pf = nullptr;
    ASSERT_EQ(S_OK, sl->QueryInterface(IID_IPersistFile, (void**)&pf));
    // IsDirty gives S_OK while there are unsaved changes, and S_FALSE once Save has written them.
    EXPECT_EQ(S_OK, pf->IsDirty());
    const std::u16string link = wide(vfs::desktop_dir() + "\\Full.lnk");
    ASSERT_EQ(S_OK, pf->Save((LPCOLESTR)link.c_str(), TRUE));
    EXPECT_EQ(S_FALSE, pf->IsDirty());
    LPOLESTR cur = nullptr;
    // GetCurFile hands back the saved name in memory that the caller frees with CoTaskMemFree.
    ASSERT_EQ(S_OK, pf->GetCurFile(&cur));
    EXPECT_EQ(link, std::u16string((const char16_t*)cur));
    CoTaskMemFree(cur);
    pf->Release();
    sl->Release();

    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile, (void**)&pf));
    // A new object loaded from the file must give back every value set above.
    ASSERT_EQ(S_OK, pf->Load((LPCOLESTR)link.c_str(), STGM_READ));
    ASSERT_EQ(S_OK, pf->QueryInterface(IID_IShellLinkA, (void**)&sl));
    char buf[MAX_PATH];
    WIN32_FIND_DATAA fd;
    // The find data is the target's: its name without the folder and its ten-byte size.
    EXPECT_EQ(S_OK, sl->GetPath(buf, MAX_PATH, &fd, 0));
    EXPECT_EQ(target, buf);
    EXPECT_STREQ("app.exe", fd.cFileName);
    EXPECT_EQ(10u, fd.nFileSizeLow);
    sl->GetWorkingDirectory(buf, MAX_PATH);
    EXPECT_STREQ("C:\\", buf);
    sl->GetDescription(buf, MAX_PATH);
    EXPECT_EQ(A936("说明"), std::string(buf));
    sl->GetArguments(buf, MAX_PATH);
    EXPECT_EQ(args, buf);
    int icon = -1;
    sl->GetIconLocation(buf, MAX_PATH, &icon);
    EXPECT_EQ(target, buf);
    EXPECT_EQ(2, icon);
    WORD hk = 0;
    sl->GetHotkey(&hk);
    EXPECT_EQ(MAKEWORD('K', HOTKEYF_CONTROL | HOTKEYF_ALT), hk);
    int show = 0;
    sl->GetShowCmd(&show);
    EXPECT_EQ(3, show);

    // Short buffers get a cut text that never ends inside a double-byte character.
    char small[4];
    // Four bytes leave room for three plus the terminator; the second double-byte character would
    // end at byte four, so only the first two bytes are copied.
    sl->GetDescription(small, 4);  // "说明" is four bytes: only the first character fits
    EXPECT_EQ(std::string(A936("说明")).substr(0, 2), small);
    // The path is cut to its first three bytes, "C:\", plus the terminator.
    sl->GetPath(small, 4, nullptr, 0);
    EXPECT_STREQ("C:\\", small);
    // A zero-length buffer is refused with E_INVALIDARG instead of being written.
    EXPECT_EQ(E_INVALIDARG, sl->GetPath(small, 0, nullptr, 0));

    sl->Release();
    pf->Release();

    // A file that is no link does not load.
    ASSERT_TRUE(put_file(vfs::desktop_dir() + "\\bad.lnk", "not a link at all, not at all, not at all......"));
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile, (void**)&pf));
    EXPECT_TRUE(FAILED(pf->Load((LPCOLESTR)wide(vfs::desktop_dir() + "\\bad.lnk").c_str(), STGM_READ)));
    EXPECT_TRUE(FAILED(pf->Load((LPCOLESTR)wide(vfs::desktop_dir() + "\\none.lnk").c_str(), STGM_READ)));
    pf->Release();
}

// Uses lnk::write and lnk::parse directly, without the shell object.
TEST(LinkFormat, CutOrDamagedFilesAreRefusedWithoutReadingOutside) {
    lnk::File f;
    // A link-info block with a local base path is written, so the offset checks below have fields
    // to damage.
    f.has_link_info = true;
    f.local_base_path = "C:\\a\\b.exe";
    f.name = u"desc";
    f.working_dir = u"C:\\a";
    f.relative_path = u".\\b.exe";
    const std::string good = lnk::write(f);
    lnk::File back;
    ASSERT_TRUE(lnk::parse(good, back));
    EXPECT_EQ("C:\\a\\b.exe", lnk::target_path(back));
    // Every shorter prefix is incomplete. Each is copied to a buffer of its own size, so the
    // address sanitizer sees any read past it.
    for (size_t n = 0; n < good.size(); ++n) {
        // Every prefix length from 0 through size - 1 must be refused.
        std::string cut = good.substr(0, n);
        EXPECT_FALSE(lnk::parse(cut, back)) << n;
    }
    // Offsets and sizes pointing outside the file.
    const size_t info = lnk::kHeaderSize;
    // Writing F0 FF into the low two bytes makes each little-endian field at least 0xFFF0, far
    // past the end of the file.
    for (size_t field : {info, info + 12, info + 16, info + 24, info + 28}) {
        std::string bad = good;
        bad[field] = '\xF0';
        bad[field + 1] = '\xFF';
        EXPECT_FALSE(lnk::parse(bad, back)) << field;
    }
    std::string bad_clsid = good;
    // Byte 5 lies inside the class id (bytes 4 to 19), so flipping one bit must be refused.
    bad_clsid[5] ^= 1;
    EXPECT_FALSE(lnk::parse(bad_clsid, back));
}

TEST(LinkFormat, RelativePaths) {
    const struct {
        const char* folder;
        const char* target;
        const char* rel;
    } cases[] = {
        {"C:\\Desktop", "C:\\Desktop\\a.exe", ".\\a.exe"},
        {"C:\\Users\\Desktop", "C:\\Program Files\\A\\a.exe", "..\\..\\Program Files\\A\\a.exe"},
        {"c:\\PROGRAM FILES\\x", "C:\\Program Files\\A\\a.exe", "..\\A\\a.exe"},
        {"C:\\", "C:\\a.exe", ".\\a.exe"},
        {"C:\\x", "D:\\a.exe", ""},
        {"C:\\x\\y", "C:\\x", ""},
    };
    // Letter case is ignored when comparing, and the result is "" for a target on another drive or
    // one that is an ancestor of the folder.
    for (const auto& c : cases) EXPECT_EQ(c.rel, shell::relative_path(c.folder, c.target)) << c.folder << " " << c.target;
}

}  // namespace
