// The packing tool: the layout of the setup file it writes, and the fields it refuses.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fieldtable_core.h"
#include "lzw.h"
#include "lzw_encode.h"
#include "scramble.h"
#include "setup_writer.h"
#include "trailer.h"

namespace {

namespace fs = std::filesystem;

// Makes a uniquely named folder under the system temp path and deletes it with all its contents
// when the object goes out of scope, so each test starts with an empty folder of its own.
struct TempDir {
    TempDir() {
        std::string t = (fs::temp_directory_path() / "packtest-XXXXXX").string();
        // mkdtemp rewrites the six X's in place and creates the folder, so it needs the writable
        // buffer of t rather than a literal; path keeps the name it returns.
        path = mkdtemp(t.data());
    }
    // remove_all also takes away the FIFOs, sparse files and subfolders the tests create inside.
    ~TempDir() { fs::remove_all(path); }
    // Writes the bytes exactly as given, replacing any earlier file of that name. The stream is a
    // temporary, so it is closed and flushed before the path is returned, and a tool spawned
    // afterwards reads the whole content.
    std::string file(const std::string& name, const std::string& bytes) const {
        std::ofstream(path + "/" + name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path + "/" + name;
    }
    std::string path;
};

// Parses the manifest with relative file names resolved against folder. A parse failure returns
// only the parser's single message. Otherwise the setup is built behind a 1000-byte image of 0xE5
// bytes, which the layout test finds again at the front of the output.
bool build(const std::string& manifest, pack::SetupImage& out, std::vector<std::string>& errors,
           const std::string& folder = ".") {
    pack::Manifest m;
    std::string error;
    if (!pack::parse_manifest(manifest, folder, m, error)) {
        errors = {error};
        return false;
    }
    return pack::build_setup(std::vector<uint8_t>(1000, 0xE5), m, g_pszDataBlockKey, out, errors);
}

// ReadNextField advances pos and copies one field at a time into buf as a zero-terminated string,
// and the loop ends when it returns false. Each field is therefore taken only up to its first zero
// byte.
std::vector<std::string> fields_of(const std::string& table) {
    std::vector<std::string> f;
    std::vector<char> buf(5000);
    for (int pos = 0; ReadNextField(table.data(), static_cast<int>(table.size()), pos, buf.data(), 5000);)
        f.emplace_back(buf.data());
    return f;
}

// Decodes member 0 of a container held in memory.
const std::vector<uint8_t>* g_in;
// rd and wr are plain functions, as the decoder's callbacks must be, so they reach the container
// being unpacked through these globals. unpack resets them before each decode.
size_t g_pos;
std::vector<uint8_t> g_out;
// Copies as many of the n requested bytes as remain and returns that count; once the input is used
// up it returns 0 and never reports an error of its own.
int rd(BYTE* b, int n) {
    size_t k = std::min(static_cast<size_t>(n), g_in->size() - g_pos);
    memcpy(b, g_in->data() + g_pos, k);
    g_pos += k;
    return static_cast<int>(k);
}
// Appends every byte and always reports success, so a decode through it can fail only on its
// input.
int wr(BYTE v) {
    g_out.push_back(v);
    return 1;
}
// Reads a container's head: the magic, then the name length and the packed size, which sit at
// offsets given as 18 plus a field offset. The name starts at 38 and the LZW stream follows it up
// to the last byte. For the name "unwise.exe", the length word at 34 is 10 and the stream starts
// at 48.
std::vector<uint8_t> unpack(const std::vector<uint8_t>& c) {
    EXPECT_EQ(std::string(c.begin(), c.begin() + 4), "KMRW");
    // A 16-bit little-endian word at 34; the larger-file test reads the unpacked size at 18 + 8
    // and the packed size at 18 + 12 from the same head.
    const size_t name = c[18 + 16] | (c[18 + 17] << 8);
    const uint32_t packed = c[30] | (c[31] << 8) | (c[32] << 16) | (uint32_t(c[33]) << 24);
    // Everything after the name is treated as the stream, so the equality check below also shows
    // the container holds nothing after its stream.
    std::vector<uint8_t> stream(c.begin() + 38 + static_cast<long>(name), c.end());
    EXPECT_EQ(stream.size(), packed);
    g_in = &stream;
    g_pos = 0;
    g_out.clear();
    CLzwDecoder d;
    // Reads in pieces of 1024 bytes and reports no progress; a return of 1 means the end code was
    // reached.
    EXPECT_EQ(d.Decode(static_cast<int>(packed), rd, wr, 1024, nullptr, 0), 1);
    return g_out;
}

// Builds a full setup from files in a temp folder. It then finds the data block through the
// trailer, unscrambles it, and checks the table's fields and the bytes each size and offset field
// points at.
TEST(PackSetup, LaysOutImageDataBlockAndTrailer) {
    TempDir dir;
    dir.file("side.bmp", "BM-side-picture");
    dir.file("app.ico", std::string("\0\0\1\0icon", 8));
    dir.file("back.jpg", "backdrop");
    dir.file("app.exe", std::string(20000, 'x') + "program");
    dir.file("readme.txt", "read me");
    dir.file("license.txt", "line one\nline two\n");
    // The Chinese page text must come back in code page 936. The quoted value keeps its spaces.
    // The licence file's LF line ends come back as CRLF in field 2 of the page-2 record. The
    // second file has no packed flag, so its bytes are stored as they are.
    const std::string manifest =
        "# demo\n[page1]\ntext1 = 欢迎\ntext8 = \"  padded  \"\n[page2]\ntext1 = Licence\nagreement-file = license.txt\n"
        "[general]\ntitle = Demo\nreadme = INSTALL\\readme.txt\nside-picture = side.bmp\nicon = app.ico\n"
        "type1-program = INSTALL\\app.exe\ntype1-ext = dem\n"
        "[window]\nbackdrop = TRUE\nbackdrop-picture = back.jpg\nbackdrop-colour = 8388608\nsplash-time = 1500\n"
        "[registry]\nkey1 = HKEY_LOCAL_MACHINE|Software\\Demo\nsoftware-key = Demo\ncompany = Example\n"
        "[file]\nsource = app.exe\nname = app.exe\nshortcuts = 6\npacked = TRUE\ndescription = The app\n"
        "[file]\nsource = readme.txt\nname = readme.txt\nfolder = WINDOWS_FOLDER\ncopy = NOTEXIST_COPY\n";
    pack::SetupImage out;
    std::vector<std::string> errors;
    ASSERT_TRUE(build(manifest, out, errors, dir.path)) << (errors.empty() ? "" : errors[0]);
    const std::vector<uint8_t>& f = out.bytes;
    // The image is copied unchanged to the start of the output.
    EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 1000), std::vector<uint8_t>(1000, 0xE5));

    // Trailer: the last bytes, pointing at the block right before it.
    LONG len = 0, seek = 0;
    // At most kTrailerWindow bytes from the end are searched, and fewer when the file is shorter
    // than that.
    const int window = static_cast<int>(std::min<size_t>(f.size(), kTrailerWindow));
    ASSERT_TRUE(ParseTrailerWindow(f.data() + f.size() - window, window, len, seek));
    // The trailer is rebuilt from the parsed numbers and must be exactly the file's last bytes;
    // with the next check, this means the block ends right where the trailer starts.
    const std::string trailer = "&LEN:" + std::to_string(len) + ",SEEK:" + std::to_string(seek) + ".";
    EXPECT_EQ(std::string(f.end() - static_cast<long>(trailer.size()), f.end()), trailer);
    EXPECT_EQ(static_cast<size_t>(seek + len), f.size() - trailer.size());
    std::vector<uint8_t> block(f.begin() + seek, f.begin() + seek + len);
    // Unscrambling in place with the same key that build_setup used must give back exactly the
    // table it reports.
    Unscramble(block.data(), len, g_pszDataBlockKey);
    const std::string table(block.begin(), block.end());
    EXPECT_EQ(table, out.table);

    // Each record holds 16 fields. Records 0 to 4 are the pages, 5 is general (fields 80 to 95), 6
    // is window, 7 is registry, 8 and 9 are the two files, and 10 is the empty end record.
    const std::vector<std::string> v = fields_of(table);
    ASSERT_EQ(v.size(), 16u * (8 + 2 + 1));  // 8 records, 2 files, the end record
    EXPECT_EQ(v[0], "\xBB\xB6\xD3\xAD");    // 欢迎 in code page 936
    EXPECT_EQ(v[7], "  padded  ");
    EXPECT_EQ(v[16 + 2], "line one\r\nline two\r\n");
    const std::vector<std::string> general(v.begin() + 80, v.begin() + 96);
    EXPECT_EQ(general[0], "Demo");
    EXPECT_EQ(general[1], "INSTALL\\readme.txt");
    // Size and offset fields are decimal strings, and the offset counts from the start of the
    // whole setup file, image included.
    auto bytes_at = [&](const std::string& size, const std::string& offset) {
        const size_t at = std::stoul(offset);
        return std::string(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at + std::stoul(size)));
    };
    EXPECT_EQ(bytes_at(general[3], general[4]), "BM-side-picture");
    EXPECT_EQ(bytes_at(general[5], general[6]), std::string("\0\0\1\0icon", 8));
    EXPECT_EQ(general[7], "INSTALL\\app.exe");
    EXPECT_EQ(general[8], "dem");
    const std::vector<std::string> win(v.begin() + 96, v.begin() + 112);
    EXPECT_EQ(win[0], "TRUE");
    EXPECT_EQ(bytes_at(win[1], win[2]), "backdrop");
    EXPECT_EQ(win[4], "8388608");
    EXPECT_EQ(win[6], "0");
    EXPECT_EQ(win[10], "1500");
    const std::vector<std::string> reg(v.begin() + 112, v.begin() + 128);
    EXPECT_EQ(reg[0], "HKEY_LOCAL_MACHINE|Software\\Demo");
    EXPECT_EQ(reg[4], "Demo");
    EXPECT_EQ(reg[5], "Example");

    const std::vector<std::string> app(v.begin() + 128, v.begin() + 144);
    EXPECT_EQ(app[0], "app.exe");
    EXPECT_EQ(app[3], "6");
    EXPECT_EQ(app[7], "TRUE");
    EXPECT_EQ(app[8], "The app");
    // The packed flag makes the stored bytes a container rather than the file itself, so they are
    // unpacked before comparing. Under 2000 bytes for 20007 input bytes shows the stream is
    // compressed.
    const std::string packed = bytes_at(app[5], app[6]);
    const std::vector<uint8_t> member = unpack(std::vector<uint8_t>(packed.begin(), packed.end()));
    EXPECT_EQ(std::string(member.begin(), member.end()), std::string(20000, 'x') + "program");
    EXPECT_LT(packed.size(), 2000u);
    const std::vector<std::string> readme(v.begin() + 144, v.begin() + 160);
    EXPECT_EQ(readme[1], "WINDOWS_FOLDER");
    EXPECT_EQ(readme[4], "NOTEXIST_COPY");
    EXPECT_EQ(bytes_at(readme[5], readme[6]), "read me");
    // The end record consists of sixteen empty fields.
    for (int i = 160; i < 176; ++i) EXPECT_EQ(v[static_cast<size_t>(i)], "");
}

// Each limit is tried at its largest accepted size and one byte over. Lengths are counted in
// code-page-936 bytes: 23 two-byte characters plus 'a' make 47 and pass, while 24 characters make
// 48 and are refused. Some cases instead give an unknown, repeated or misplaced name, or a value
// that cannot be converted.
TEST(PackSetup, RefusesEveryFieldOverItsLimit) {
    const std::string s47(47, 'a'), s255(255, 'b');
    // Each of these characters takes two bytes in code page 936, so the string counts as 46 bytes.
    const std::string cn23 = [] { std::string s; for (int i = 0; i < 23; ++i) s += "安"; return s; }();
    struct Case {
        std::string manifest;
        const char* key;  // the refusal names it; nullptr: accepted
    };
    const Case cases[] = {
        {"[page1]\ntext1 = " + s47 + "\n", nullptr},
        {"[page1]\ntext1 = " + s47 + "a\n", "text1"},
        {"[page1]\ntext1 = " + cn23 + "a\n", nullptr},          // 47 bytes in code page 936
        {"[page1]\ntext1 = " + cn23 + "安\n", "text1"},          // 48
        {"[page4]\ntext2 = " + s255 + "\n", nullptr},            // stored, not shown
        {"[page4]\ntext2 = " + s255 + "b\n", "text2"},
        {"[page2]\ntext3 = x\n", "text3"},
        {"[page2]\nagreement = " + std::string(4096, 'g') + "\n", nullptr},
        {"[page2]\nagreement = " + std::string(4097, 'g') + "\n", "agreement"},
        {"[general]\ntitle = " + s255 + "b\n", "title"},
        {"[general]\ntype1-ext = abcd\n", "type1-ext"},
        {"[general]\ntype2-program = " + s255 + "\n", "type2-program"},
        {"[general]\nicon-size = 12345678901234567890\n", "icon-size"},
        {"[window]\nbackdrop-caption = " + std::string(68, 'c') + "\n", "backdrop-caption"},
        {"[window]\npreparing-caption = " + std::string(65, 'c') + "\n", "preparing-caption"},
        {"[window]\npreparing-text = " + std::string(67, 'c') + "\n", "preparing-text"},
        {"[registry]\nkey2 = " + std::string(532, 'k') + "\n", "key2"},
        {"[registry]\nsoftware-key = " + std::string(531, 'k') + "\n", nullptr},
        {"[file]\nname = " + s255 + "b\nsize = 0\noffset = 0\n", "name"},
        {"[file]\nname = a\nsubfolder = " + std::string(128, 's') + "\nsize = 0\noffset = 0\n", "subfolder"},
        {"[file]\nname = a\ndescription = " + std::string(64, 'd') + "\nsize = 0\noffset = 0\n", "description"},
        {"[file]\nname = a\nshortcut-subfolder = " + std::string(128, 's') + "\nsize = 0\noffset = 0\n",
         "shortcut-subfolder"},
        {"[file]\nname = \nsize = 0\noffset = 0\n", "name"},
        {"[file]\nname = a\n", "source"},
        {"[file]\nname = a\nsource = /nonexistent/file\n", "source"},
        {"[page1]\ntext1 = a\x07" "b\n", "text1"},
        {"[page1]\ntext1 = \xF0\x9F\x98\x80\n", "text1"},  // no such character in code page 936
        {"[page6]\n", "page6"},
        {"[page1]\ntext9 = x\n", "text9"},
        {"[page1]\ntext1 = a\ntext1 = b\n", "text1"},
        {"[general]\n[general]\n", "general"},
        {"text1 = outside\n", "section"},
    };
    // Each case is built with folder ".", so the missing-source cases fail whatever the working
    // folder holds.
    for (const Case& c : cases) {
        pack::SetupImage out;
        std::vector<std::string> errors;
        const bool ok = build(c.manifest, out, errors);
        if (c.key == nullptr) {
            EXPECT_TRUE(ok) << c.manifest.substr(0, 60) << (errors.empty() ? "" : errors[0]);
        } else {
            EXPECT_FALSE(ok) << c.manifest.substr(0, 60);
            ASSERT_FALSE(errors.empty()) << c.manifest.substr(0, 60);
            // Only the first error has to name the key, so a case that produces several errors
            // still passes when its own fault is listed first.
            EXPECT_NE(errors[0].find(c.key), std::string::npos) << errors[0];
        }
    }
}

// With end-record = no, the table holds 9 records (8 fixed and one file) and no empty end record.
// Sizes, offsets and the packed flag given in the manifest are stored exactly as written, even
// "-1", "abc" and lowercase "true". A file with a size and an offset needs no source.
TEST(PackSetup, EndRecordAndOverridesAreThePackagersChoice) {
    pack::SetupImage out;
    std::vector<std::string> errors;
    ASSERT_TRUE(build("[pack]\nend-record = no\n[general]\nside-picture-size = -1\nside-picture-offset = abc\n"
                      "[file]\nname = x\nsize = 99999999\noffset = 5\npacked = true\n",
                      out, errors));
    const std::vector<std::string> v = fields_of(out.table);
    ASSERT_EQ(v.size(), 16u * 9);
    EXPECT_EQ(v[80 + 3], "-1");
    EXPECT_EQ(v[80 + 4], "abc");
    EXPECT_EQ(v[128 + 5], "99999999");
    EXPECT_EQ(v[128 + 7], "true");
}

// Runs the tool through the shell with stderr merged into stdout and returns "<exit
// status>:<everything printed>", so "0:" means success with no output at all.
std::string run(const std::string& args) {
    const std::string cmd = std::string(PACK_TOOL) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    const int status = p ? pclose(p) : -1;
    return std::to_string(WEXITSTATUS(status)) + ":" + out;
}

// Success gives status 0 with no output and an executable file. Manifest faults give status 1,
// name every refused field and leave no output file. An unknown command gives status 2.
TEST(PackTool, WritesSetupsAndContainersAndRefusesBadManifests) {
    TempDir dir;
    const std::string image = dir.file("setup.exe", "IMAGE");
    const std::string good = dir.file("good.txt", "[general]\ntitle = Demo\n");
    const std::string bad = dir.file("bad.txt", "[general]\ntitle = " + std::string(300, 't') + "\ntype1-ext = long\n");
    EXPECT_EQ(run("setup --manifest " + good + " --image " + image + " --output " + dir.path + "/out.exe"), "0:");
    EXPECT_TRUE(fs::exists(dir.path + "/out.exe"));
    EXPECT_NE(fs::status(dir.path + "/out.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
    const std::string r = run("setup --manifest " + bad + " --image " + image + " --output " + dir.path + "/bad.exe");
    EXPECT_EQ(r.substr(0, 2), "1:");
    EXPECT_NE(r.find("title"), std::string::npos);
    EXPECT_NE(r.find("type1-ext"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.path + "/bad.exe"));
    EXPECT_EQ(run("frobnicate").substr(0, 2), "2:");

    // 70003 bytes go through the kmrw command, which writes a single container with no setup
    // around it.
    const std::string input = dir.file("unwise.exe", std::string(70000, 'u') + "end");
    EXPECT_EQ(run("kmrw --input " + input + " --name unwise.exe --output " + dir.path + "/c.kmrw"), "0:");
    std::ifstream in(dir.path + "/c.kmrw", std::ios::binary);
    const std::vector<uint8_t> c((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(c.size(), pack::kKmrwMinSize);
    // The head words the reader does not check, as the container of the shipped uninstaller has them.
    EXPECT_EQ(c[4] | (c[5] << 8), 10);
    EXPECT_EQ(c[6] | (c[7] << 8), 19);
    EXPECT_EQ(c[8], 1);
    EXPECT_EQ(c[16] | (c[17] << 8), 0);
    EXPECT_EQ(c[18] | (c[19] << 8), 0xFF);
    EXPECT_EQ(c[20] | (c[21] << 8), 19);
    // The unpacked size 70003 is below 2^24, so its three low bytes hold all of it.
    EXPECT_EQ(c[26] | (c[27] << 8) | (c[28] << 16), 70003);
    EXPECT_EQ(c[34] | (c[35] << 8), 10);
    EXPECT_EQ(c[36] | (c[37] << 8), 0x7800);
    EXPECT_EQ(std::string(c.begin() + 38, c.begin() + 48), "unwise.exe");
    const std::vector<uint8_t> member = unpack(c);
    EXPECT_EQ(std::string(member.begin(), member.end()), std::string(70000, 'u') + "end");
}

// ---- The tool's inputs: checked before reading, read in pieces ----

// A run of the packing tool, watched from outside: its exit status, what it printed and the
// highest resident memory it reached.
struct Child {
    // Set to -1 only when the spawn itself failed; 137 after the SIGKILL below.
    int status = -1;  // exit status, or 128 + the signal that ended it
    std::string output;
    // Sampled every 2 ms from /proc, so it is the largest VmHWM value seen while polling.
    long peak_kib = 0;     // the highest VmHWM seen while it ran
    bool stopped = false;  // killed for running past a minute or over 1 GiB
};

// Returns the VmHWM line of /proc/<pid>/status in KiB (atol stops before the " kB" unit). It
// returns 0 once the process is gone or the line is missing, so later samples never lower the peak
// kept by max.
long vm_hwm_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Runs the tool; one that reads without end is stopped before it can take the machine with it.
// (The child's own rusage would count the memory of this test process too, so its peak is watched
// through /proc.)
Child run_tool(std::vector<std::string> args, const std::string& log) {
    // posix_spawn does not search PATH, so argv[0] has to be the tool's full path. The char
    // pointers point into args, which lives until the spawn is done.
    args.insert(args.begin(), PACK_TOOL);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // stdin is /dev/null so the tool cannot wait on the terminal. stdout goes to the log, and
    // stderr is duplicated onto it, so both streams land in one file in the order they were
    // written.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    Child c;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // A failed spawn returns status -1 and empty output, which no case expects.
    if (rc != 0) return c;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        int st = 0;
        // With WNOHANG, waitpid returns at once, and it returns the pid only after the child has
        // ended, so the loop samples memory until then.
        if (waitpid(pid, &st, WNOHANG) == pid) {
            c.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            break;
        }
        c.peak_kib = std::max(c.peak_kib, vm_hwm_kib(pid));
        // 1L << 20 KiB is 1 GiB. The kill is sent only once, and the loop keeps waiting until the
        // killed child is reaped.
        if (!c.stopped && (std::chrono::steady_clock::now() > deadline || c.peak_kib > (1L << 20))) {
            kill(pid, SIGKILL);
            c.stopped = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The log is read only after the child has exited, so it holds everything the child printed.
    std::ifstream in(log, std::ios::binary);
    c.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return c;
}

// 64 MiB, far below the 200 MiB and 2.2 GB inputs used here, so a tool that held a whole input in
// memory would fail this bound.
constexpr long kMemoryBoundKib = 64 * 1024;

// Sorted, so comparing two listings does not depend on the order the folder is read in.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every run must end by itself with status 1, list each expected text, stay under the memory bound
// and leave the folder's listing unchanged. Inputs that would block or take gigabytes show whether
// the tool checks before it reads.
TEST(PackTool, RefusesWhatIsNoRegularFileOrTooBigBeforeReadingIt) {
    TempDir dir, logs;
    const std::string image = dir.file("setup.exe", "IMAGE");
    const std::string small = dir.file("small.bin", "[general]\ntitle = Demo\n");
    fs::create_directory(dir.path + "/folder");
    // Nothing ever opens the FIFO for writing, so a tool that opened it for reading would block
    // until the one-minute kill.
    ASSERT_EQ(mkfifo((dir.path + "/fifo").c_str(), 0644), 0);
    // Sparse: they take no room and hold nothing but would take seconds and gigabytes to read.
    const std::string huge = dir.file("huge.bin", "");
    // 2200 << 20 is 2306867200 bytes, above the 2147483647 limit. The half file is 1153433600
    // bytes, so it passes alone but not twice in one setup.
    fs::resize_file(huge, 2200ull << 20);
    const std::string half = dir.file("half.bin", "");
    fs::resize_file(half, 1100ull << 20);
    // The manifests are written into dir beside the files they name, and they are written while
    // the cases are built, so they are already in the listing taken before the runs.
    auto manifest = [&](const std::string& name, const std::string& body) { return dir.file(name, body); };
    const std::string out = dir.path + "/out.bin";
    auto setup = [&](const std::string& m) {
        return std::vector<std::string>{"setup", "--manifest", m, "--image", image, "--output", out};
    };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> listed;  // each must be in the output
    };
    const std::string file_of = "[file]\nname = a.bin\nsource = ";
    const std::vector<Case> cases = {
        {"kmrw of a folder", {"kmrw", "--input", dir.path + "/folder", "--name", "a", "--output", out},
         {"--input", "folder is a folder"}},
        {"kmrw of a FIFO", {"kmrw", "--input", dir.path + "/fifo", "--name", "a", "--output", out},
         {"--input", "fifo is not a regular file"}},
        {"kmrw of /dev/zero", {"kmrw", "--input", "/dev/zero", "--name", "a", "--output", out},
         {"/dev/zero is not a regular file"}},
        {"kmrw over 2 GiB", {"kmrw", "--input", huge, "--name", "a", "--output", out}, {"huge.bin is 2306867200 bytes"}},
        {"kmrw name without code page 936", {"kmrw", "--input", small, "--name", "a\xF0\x9F\x98\x80", "--output", out},
         {"--name", "code page 936"}},
        {"kmrw with two faults", {"kmrw", "--input", dir.path + "/folder", "--name", "\xF0\x9F\x98\x80", "--output", out},
         {"is a folder", "--name"}},
        {"image a folder", {"setup", "--manifest", small, "--image", dir.path + "/folder", "--output", out},
         {"--image", "is a folder"}},
        {"empty key", {"setup", "--manifest", small, "--image", image, "--output", out, "--key", ""}, {"--key"}},
        {"output in no folder", {"setup", "--manifest", small, "--image", image, "--output", dir.path + "/none/out"},
         {"cannot write", "none/out"}},
        {"container in no folder", {"kmrw", "--input", small, "--name", "a", "--output", dir.path + "/none/out"},
         {"cannot write", "none/out"}},
        {"manifest a folder", setup(dir.path + "/folder"), {"the manifest", "is a folder"}},
        {"manifest a FIFO", setup(dir.path + "/fifo"), {"the manifest", "not a regular file"}},
        {"source a folder", setup(manifest("m1", file_of + "folder\n")), {"source", "folder is a folder"}},
        {"source /dev/zero", setup(manifest("m2", file_of + "/dev/zero\n")), {"source", "/dev/zero is not a regular file"}},
        {"packed source a FIFO", setup(manifest("m3", file_of + "fifo\npacked = TRUE\n")),
         {"source", "fifo is not a regular file"}},
        {"source over 2 GiB", setup(manifest("m4", file_of + "huge.bin\npacked = TRUE\n")),
         {"source", "2306867200 bytes"}},
        {"sources over 2 GiB together", setup(manifest("m5", file_of + "half.bin\n" + file_of + "half.bin\n")),
         {"would be over 2147483647 bytes"}},
        {"picture and agreement FIFOs", setup(manifest("m6", "[page2]\nagreement-file = fifo\n[general]\nicon = fifo\n")),
         {"agreement-file", "icon", "fifo is not a regular file"}},
        // Everything one run refuses is listed together: lines, fields, files and options.
        {"all at once",
         {"setup", "--manifest",
          manifest("m7", "[general]\ntitle = " + std::string(256, 't') + "\nbogus = 1\n[nowhere]\nx = 1\n" + file_of +
                             "folder\n" + file_of + "/dev/zero\n[page1]\nno line\n"),
          "--image", dir.path + "/fifo", "--output", out, "--key", ""},
         {"line 3: unknown key 'bogus'", "line 4: unknown section [nowhere]", "line 13: expected key = value",
          "title: 256 bytes", "folder is a folder", "/dev/zero is not a regular file", "--image", "--key"}},
    };
    // Taken after every manifest exists, so only a file the tool writes changes the listing.
    const std::vector<std::string> before = names_in(dir.path);
    for (const Case& c : cases) {
        const Child r = run_tool(c.args, logs.path + "/log");
        EXPECT_FALSE(r.stopped) << c.what << ": still running after a minute or over 1 GiB";
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.output;
        for (const std::string& l : c.listed) EXPECT_NE(r.output.find(l), std::string::npos) << c.what << ": " << l << "\n" << r.output;
        EXPECT_LT(r.peak_kib, kMemoryBoundKib) << c.what;
        EXPECT_EQ(names_in(dir.path), before) << c.what << ": wrote something";
        // Removes any output a failing run left, so the next case starts without it.
        fs::remove(out);
    }
}

// Bytes like a mix of program code and text, the same for the same position.
void fill(std::vector<uint8_t>& buf, uint64_t& state) {
    // An xorshift64 generator with shifts 13, 7 and 17. About one step in three copies a word, and
    // the rest emit bits 24 to 31 of the state. state carries over between calls, so a caller
    // filling piece by piece continues the same sequence.
    static const char* words[] = {"setup ", "program ", "file ", "folder ", "the ", "\r\n", "unwise.exe "};
    size_t i = 0;
    while (i < buf.size()) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        if (state % 3 == 0) {
            for (const char* w = words[(state >> 8) % 7]; *w && i < buf.size(); ++w) buf[i++] = static_cast<uint8_t>(*w);
        } else {
            buf[i++] = static_cast<uint8_t>(state >> 24);
        }
    }
}

// Writes size bytes in pieces of 1 MiB; only the last piece is shortened. The 200 MiB file takes
// 200 pieces.
std::string generated_file(const TempDir& dir, const std::string& name, size_t size) {
    const std::string path = dir.path + "/" + name;
    std::ofstream out(path, std::ios::binary);
    std::vector<uint8_t> buf(1 << 20);
    // A fixed seed, so every run produces the same file.
    uint64_t state = 88172645463325252ull;
    for (size_t done = 0; done < size; done += buf.size()) {
        buf.resize(std::min(buf.size(), size - done));
        fill(buf, state);
        out.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
    }
    return path;
}

// Returns fewer than n bytes when the file ends first, and none when the seek fails.
std::string read_range(const std::string& path, int64_t at, size_t n) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(at);
    std::string s(n, '\0');
    in.read(s.data(), static_cast<std::streamsize>(n));
    s.resize(static_cast<size_t>(in.gcount()));
    return s;
}

// The fields of a setup file's data block, read through its trailer.
std::vector<std::string> block_fields(const std::string& path) {
    const int64_t size = static_cast<int64_t>(fs::file_size(path));
    const std::string window = read_range(path, size - static_cast<int64_t>(kTrailerWindow), kTrailerWindow);
    LONG len = 0, seek = 0;
    if (!ParseTrailerWindow(reinterpret_cast<const BYTE*>(window.data()), static_cast<int>(window.size()), len, seek))
        return {};
    std::string block = read_range(path, seek, static_cast<size_t>(len));
    Unscramble(reinterpret_cast<BYTE*>(block.data()), len, g_pszDataBlockKey);
    return fields_of(block);
}

// Compares n bytes of a, starting at a_at, with the first n bytes of b in 1 MiB steps. A file that
// runs out first counts as a difference.
bool same_bytes(const std::string& a, int64_t a_at, const std::string& b, int64_t n) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    x.seekg(a_at);
    std::vector<char> p(1 << 20), q(1 << 20);
    while (n > 0) {
        const std::streamsize k = static_cast<std::streamsize>(std::min<int64_t>(n, 1 << 20));
        if (!x.read(p.data(), k) || !y.read(q.data(), k) || memcmp(p.data(), q.data(), static_cast<size_t>(k)) != 0)
            return false;
        n -= k;
    }
    return true;
}

// Little-endian; the top byte is widened before the shift so it does not shift into the sign of an
// int.
uint32_t u32_at(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 | static_cast<uint8_t>(s[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

// The same 200 MiB file is stored once plainly and once packed, and then packed alone with the
// kmrw command. Both runs must stay under 64 MiB while producing byte-identical containers.
TEST(PackTool, KeepsItsMemoryBoundedForLargeInputs) {
    TempDir dir;
    constexpr size_t kSize = 200u << 20;
    const std::string big = generated_file(dir, "big.bin", kSize);
    const std::string image = dir.file("setup.exe", "IMAGE");
    const std::string manifest = dir.file("m.txt", "[file]\nname = big.bin\nsource = big.bin\n"
                                                   "[file]\nname = big.bin\nsource = big.bin\npacked = TRUE\n");
    const Child setup = run_tool({"setup", "--manifest", manifest, "--image", image, "--output", dir.path + "/s.exe"},
                                 dir.path + "/log");
    ASSERT_EQ(setup.status, 0) << setup.output;
    EXPECT_LT(setup.peak_kib, kMemoryBoundKib);
    const std::vector<std::string> v = block_fields(dir.path + "/s.exe");
    ASSERT_EQ(v.size(), 16u * (8 + 2 + 1));
    const std::vector<std::string> plain(v.begin() + 128, v.begin() + 144), packed(v.begin() + 144, v.begin() + 160);
    EXPECT_EQ(plain[5], std::to_string(kSize));
    // The image "IMAGE" is 5 bytes, so the plain copy starts at offset 5.
    EXPECT_EQ(plain[6], "5");
    EXPECT_TRUE(same_bytes(dir.path + "/s.exe", 5, big, static_cast<int64_t>(kSize)));
    // The container's sizes, written once the stream was done.
    const int64_t at = std::stoll(packed[6]);
    const size_t length = std::stoul(packed[5]);
    // The packed container comes right after the plain copy, at 5 + 200 MiB.
    EXPECT_EQ(at, static_cast<int64_t>(5 + kSize));
    const std::string head = read_range(dir.path + "/s.exe", at, pack::kKmrwMinSize);
    EXPECT_EQ(head.substr(0, 4), "KMRW");
    EXPECT_EQ(u32_at(head, 18 + 8), kSize);
    // The container's length is its fixed head, plus the 7 bytes of the name "big.bin", plus the
    // stream, so the stream size field must equal what is left.
    EXPECT_EQ(u32_at(head, 18 + 12), length - pack::kKmrwMinSize - 7);
    EXPECT_LT(length, kSize);

    const Child kmrw = run_tool({"kmrw", "--input", big, "--name", "big.bin", "--output", dir.path + "/c.kmrw"},
                                dir.path + "/log");
    ASSERT_EQ(kmrw.status, 0) << kmrw.output;
    EXPECT_LT(kmrw.peak_kib, kMemoryBoundKib);
    // The standalone container must have the same length and bytes as the one inside the setup.
    ASSERT_EQ(fs::file_size(dir.path + "/c.kmrw"), length);
    EXPECT_TRUE(same_bytes(dir.path + "/s.exe", at, dir.path + "/c.kmrw", static_cast<int64_t>(length)));
}

// A different seed from generated_file, filled in one call.
std::vector<uint8_t> generated(size_t size) {
    std::vector<uint8_t> v(size);
    uint64_t state = 4101842887655102017ull;
    fill(v, state);
    return v;
}

std::string as_text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST(PackTool, StreamsTheSameBytesAsTheWholeInMemoryWriters) {
    TempDir dir;
    // Over a few of the pieces the tool reads at a time, with an odd end.
    const std::vector<uint8_t> data = generated((5u << 20) + 3);
    const std::string input = dir.file("app.exe", as_text(data));
    const Child kmrw = run_tool({"kmrw", "--input", input, "--name", "安装.exe", "--output", dir.path + "/c.kmrw"},
                                dir.path + "/log");
    ASSERT_EQ(kmrw.status, 0) << kmrw.output;
    std::ifstream in(dir.path + "/c.kmrw", std::ios::binary);
    const std::vector<uint8_t> c((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name is given in UTF-8 and stored in code page 936, so the expected container is built
    // from the code-page-936 bytes.
    EXPECT_TRUE(c == pack::make_kmrw_container({{"\xB0\xB2\xD7\xB0.exe", data}}));
    EXPECT_TRUE(unpack(c) == data);

    const std::string image = dir.file("setup.exe", std::string(3000, '\x90'));
    dir.file("side.bmp", "BM-side");
    dir.file("empty.bin", "");
    const std::string manifest = dir.file(
        "m.txt", "[general]\ntitle = Demo\nside-picture = side.bmp\n[file]\nname = app.exe\nsource = app.exe\npacked = TRUE\n"
                 "[file]\nname = empty.bin\nsource = empty.bin\npacked = TRUE\n[file]\nname = plain.exe\nsource = app.exe\n");
    const Child setup = run_tool({"setup", "--manifest", manifest, "--image", image, "--output", dir.path + "/s.exe"},
                                 dir.path + "/log");
    ASSERT_EQ(setup.status, 0) << setup.output;
    pack::Manifest m;
    std::vector<std::string> errors;
    ASSERT_TRUE(pack::load_manifest(manifest, m, errors));
    pack::SetupImage whole;
    // The in-memory builder gets the same 3000 bytes of 0x90 as the image file, and the tool's
    // output must match its result byte for byte.
    ASSERT_TRUE(pack::build_setup(std::vector<uint8_t>(3000, 0x90), m, g_pszDataBlockKey, whole, errors));
    std::ifstream s(dir.path + "/s.exe", std::ios::binary);
    EXPECT_TRUE(std::vector<uint8_t>((std::istreambuf_iterator<char>(s)), std::istreambuf_iterator<char>()) == whole.bytes);
    const std::vector<std::string> v = fields_of(whole.table);
    ASSERT_EQ(v.size(), 16u * (8 + 3 + 1));
    // Field 6 of a record is its offset in the whole file and field 5 its size.
    auto stored = [&](size_t record) {
        const size_t at = std::stoul(v[record * 16 + 6]), n = std::stoul(v[record * 16 + 5]);
        return std::vector<uint8_t>(whole.bytes.begin() + static_cast<long>(at), whole.bytes.begin() + static_cast<long>(at + n));
    };
    EXPECT_TRUE(stored(8) == pack::make_kmrw_container({{"app.exe", data}}));
    // An empty source still gets a container of its own.
    EXPECT_EQ(stored(9), pack::make_kmrw_container({{"empty.bin", {}}}));
    EXPECT_TRUE(stored(10) == data);
}

// Encoding in pieces of any size, with the output drained now and then, must give the same stream
// and statistics as encoding everything at once, including across the clear codes.
TEST(LzwEncoder, PiecesOfAnySizeGiveTheStreamOfTheWhole) {
    const std::vector<uint8_t> data = generated(300000);
    pack::LzwStats whole_stats;
    const std::vector<uint8_t> whole = pack::lzw_encode(data, &whole_stats);
    ASSERT_GT(whole_stats.clears, 3);  // the pieces cross clears
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{255}, size_t{4096}, size_t{65543}, data.size()}) {
        pack::LzwEncoder enc;
        std::vector<uint8_t> stream;
        for (size_t at = 0, n = 0; at < data.size(); at += piece, ++n) {
            enc.feed(data.data() + at, std::min(piece, data.size() - at));
            // Drains after pieces 2, 7, 12 and so on, so some output stays pending across several
            // feeds.
            if (n % 5 == 2) enc.take(stream);  // taken now and then, as a writer drains it
        }
        enc.finish();
        // finish leaves the last codes, the end code among them, for take to collect.
        EXPECT_GT(enc.pending(), 0u);
        enc.take(stream);
        EXPECT_EQ(enc.pending(), 0u);
        EXPECT_TRUE(stream == whole) << piece;
        EXPECT_EQ(enc.stats().clears, whole_stats.clears);
        EXPECT_EQ(enc.stats().final_next, whole_stats.final_next);
        EXPECT_EQ(enc.stats().codes, whole_stats.codes);
    }
    pack::LzwEncoder empty;
    empty.finish();
    std::vector<uint8_t> stream;
    empty.take(stream);
    // An encoder that was fed nothing must still give the stream of empty input.
    EXPECT_EQ(stream, pack::lzw_encode(nullptr, 0));
}

TEST(PackManifest, ListsEveryRefusedLineAndKeepsTheRest) {
    pack::Manifest m;
    std::vector<std::string> errors;
    EXPECT_FALSE(pack::parse_manifest("[general]\ntitle = Demo\nbogus = 1\n[nowhere]\nkey = in a refused section\n"
                                      "[general\n[page1]\ntext1 = Hi\ntext1 = again\nno line here\n"
                                      "text2 = \"bad \\q\"\n[page1]\n[window]\nbackdrop = TRUE\n",
                                      ".", m, errors));
    const std::vector<std::string> want = {
        "line 3: unknown key 'bogus' in [general]", "line 4: unknown section [nowhere]",
        "line 6: a section name ends with ']'",     "line 9: key 'text1' given twice",
        "line 10: expected key = value inside a section", "line 11: bad escape in a quoted value",
        "line 12: section [page1] given twice"};
    EXPECT_EQ(errors, want);
    ASSERT_EQ(m.sections.size(), 3u);
    EXPECT_EQ(m.sections[0].get("title"), "Demo");
    // For a key given twice, the first value is kept.
    EXPECT_EQ(m.sections[1].get("text1"), "Hi");
    EXPECT_EQ(m.sections[2].name, "window");
    EXPECT_EQ(m.sections[2].get("backdrop"), "TRUE");
}

}  // namespace
