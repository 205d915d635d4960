// The whole installation run of setup.exe against the copy tools, on the same disk in one run.
//
// It makes a package of --files files (default 2,000) of --total-mib MiB in all (default 1,024):
// program-like bytes (slices of the ELF files of /usr/bin), every second file packed, in 20
// sub-folders, two of them big (a sixteenth of the total each, one plain and one packed) and the rest
// of sizes spread from 1 KiB to 4 MiB. Then, with the page cache warm:
// - setup.exe, packed by the packing tool, runs headless through the whole wizard from a script
//   (WIN_SCRIPT) and installs the files; its three 500 ms pauses (after sizing, before the file
//   types, before the last page) are the program's pace: the scripted run's clock is virtual, so
//   they move that clock on and take no wall-clock time, and the table shows them apart;
// - the copy tools do the same work: `cp -r` of a tree holding the plain files and the packed ones
//   as `compress` files, then `uncompress` of those in place.
// Wall-clock times come from the clock around each process, peak memory from wait4's ru_maxrss.
// Every installed file is compared with its source afterwards. The work folder (a fresh folder under
// $TMPDIR, or --work) is removed at the end unless --keep is given.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kTitle = "BenchApp";
constexpr double kPauses = 1.5;  // the run's three pauses of 500 ms, in seconds

struct Options {
    double total_mib = 1024;
    int files = 2000;
    int runs = 1;
    std::string work;
    std::string setup = SETUP_PROGRAM;
    std::string pack = PACK_TOOL;
    bool keep = false;
};

struct Outcome {
    bool ok = false;
    double seconds = 0;
    long max_rss_kib = 0;
};

// Runs args with extra environment entries, standard output (and error, when they go to a log) to
// out, appended to when append is set; waits with wait4.
Outcome spawn_and_wait(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       const std::string& out, bool append) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env_strings(env);
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& x : env)
            if (x.compare(0, key.size(), key) == 0) replaced = true;
        if (!replaced) env_strings.push_back(entry);
    }
    std::vector<char*> envp;
    for (const std::string& e : env_strings) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC),
                                     0644);
    if (append) posix_spawn_file_actions_adddup2(&actions, 1, 2);
    Outcome r;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        fprintf(stderr, "cannot start %s: %s\n", args[0].c_str(), strerror(rc));
        return r;
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.max_rss_kib = usage.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!r.ok)
        fprintf(stderr, "%s failed (status %d)%s%s\n", args[0].c_str(), status, append ? "; see " : "",
                append ? out.c_str() : "");
    return r;
}

// A child's ru_maxrss counts the memory of the process it was started from (Linux keeps the high
// mark across exec), so the commands are started by a small process forked before this one
// allocates its data; requests and answers go through two pipes.
struct Launcher {
    int request = -1;
    int answer = -1;
} g_launcher;

bool write_all(int fd, const void* p, size_t n) {
    const char* c = static_cast<const char*>(p);
    while (n > 0) {
        const ssize_t w = write(fd, c, n);
        if (w <= 0) return false;
        c += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool read_all(int fd, void* p, size_t n) {
    char* c = static_cast<char*>(p);
    while (n > 0) {
        const ssize_t r = read(fd, c, n);
        if (r <= 0) return false;
        c += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool put_strings(int fd, const std::vector<std::string>& v) {
    const uint32_t n = static_cast<uint32_t>(v.size());
    if (!write_all(fd, &n, sizeof n)) return false;
    for (const std::string& s : v) {
        const uint32_t len = static_cast<uint32_t>(s.size());
        if (!write_all(fd, &len, sizeof len) || !write_all(fd, s.data(), len)) return false;
    }
    return true;
}

bool get_strings(int fd, std::vector<std::string>& v) {
    uint32_t n = 0;
    if (!read_all(fd, &n, sizeof n)) return false;
    v.assign(n, {});
    for (std::string& s : v) {
        uint32_t len = 0;
        if (!read_all(fd, &len, sizeof len)) return false;
        s.resize(len);
        if (!read_all(fd, s.data(), len)) return false;
    }
    return true;
}

void start_launcher() {
    int request[2], answer[2];
    if (pipe(request) != 0 || pipe(answer) != 0) return;
    const pid_t pid = fork();
    if (pid < 0) return;
    if (pid == 0) {
        close(request[1]);
        close(answer[0]);
        for (;;) {
            std::vector<std::string> args, env, rest;
            if (!get_strings(request[0], args) || !get_strings(request[0], env) || !get_strings(request[0], rest) ||
                rest.size() != 2)
                _exit(0);
            const Outcome r = spawn_and_wait(args, env, rest[0], rest[1] == "append");
            if (!write_all(answer[1], &r, sizeof r)) _exit(0);
        }
    }
    close(request[0]);
    close(answer[1]);
    g_launcher.request = request[1];
    g_launcher.answer = answer[0];
}

Outcome run(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& out,
            bool append = true) {
    if (g_launcher.request < 0) return spawn_and_wait(args, env, out, append);
    Outcome r;
    if (!put_strings(g_launcher.request, args) || !put_strings(g_launcher.request, env) ||
        !put_strings(g_launcher.request, {out, append ? "append" : "truncate"}) ||
        !read_all(g_launcher.answer, &r, sizeof r))
        fprintf(stderr, "the launcher has gone\n");
    return r;
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_file(const std::string& path, const uint8_t* bytes, size_t n) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
    return static_cast<bool>(out);
}

// Program-like bytes: the ELF files of /usr/bin, up to 64 MiB; generated code-like bytes if none.
std::vector<uint8_t> byte_pool() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/bin", ec))
        if (e.is_regular_file(ec) && !e.is_symlink(ec)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<uint8_t> pool;
    for (const fs::path& f : files) {
        std::vector<uint8_t> bytes = read_file(f.string());
        if (bytes.size() >= 4 && memcmp(bytes.data(), "\x7F" "ELF", 4) == 0) pool.insert(pool.end(), bytes.begin(), bytes.end());
        if (pool.size() >= (64u << 20)) break;
    }
    if (pool.size() < (1u << 20)) {
        std::mt19937 rng(3);
        static const uint8_t ops[] = {0x48, 0x89, 0x8B, 0xE8, 0x0F, 0x85, 0xC3, 0x83, 0xEC, 0x55, 0x5D, 0x31, 0xC0};
        pool.resize(16u << 20);
        for (auto& b : pool) b = rng() % 5 == 0 ? static_cast<uint8_t>(rng()) : ops[rng() % sizeof ops];
    }
    return pool;
}

struct File {
    std::string rel;  // "dirNN/fileNNNN.bin"
    size_t size = 0;
    bool packed = false;
};

// The sizes: two files of a sixteenth of the total each, the others spread from 1 KiB to 4 MiB
// (evenly on a log scale) and scaled so that all add up to the total.
std::vector<File> plan(const Options& o) {
    const double total = o.total_mib * 1024 * 1024;
    std::mt19937 rng(1);
    std::vector<double> weights(static_cast<size_t>(o.files));
    for (double& w : weights) w = std::exp(std::log(1024.0) + (std::log(4194304.0) - std::log(1024.0)) * (rng() / 4294967296.0));
    const int big = o.files >= 8 ? 2 : 0;
    double rest = 0;
    for (int i = big; i < o.files; ++i) rest += weights[static_cast<size_t>(i)];
    const double scale = (total - big * total / 16) / rest;
    std::vector<File> files;
    for (int i = 0; i < o.files; ++i) {
        File f;
        char rel[64];
        snprintf(rel, sizeof rel, "dir%02d/file%04d.bin", i % 20, i);
        f.rel = rel;
        f.size = static_cast<size_t>(i < big ? total / 16 : weights[static_cast<size_t>(i)] * scale);
        f.packed = i % 2 == 1;
        files.push_back(f);
    }
    return files;
}

bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
    return read_file(a) == read_file(b);
}

double mib(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

int usage() {
    fprintf(stderr,
            "usage: bench_install [--total-mib N] [--files N] [--runs N] [--work DIR] [--setup PATH] [--pack PATH] "
            "[--keep]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    start_launcher();
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--total-mib") o.total_mib = atof(value().c_str());
        else if (a == "--files") o.files = atoi(value().c_str());
        else if (a == "--runs") o.runs = atoi(value().c_str());
        else if (a == "--work") o.work = value();
        else if (a == "--setup") o.setup = value();
        else if (a == "--pack") o.pack = value();
        else if (a == "--keep") o.keep = true;
        else return usage();
    }
    if (o.total_mib <= 0 || o.total_mib > 1800 || o.files < 1 || o.files > 100000 || o.runs < 1) return usage();
    if (o.setup.empty() || !fs::exists(o.setup)) {
        fprintf(stderr, "setup.exe not found (%s): build the target setup or give --setup\n", o.setup.c_str());
        return 1;
    }

    if (o.work.empty()) {
        const char* tmp = getenv("TMPDIR");
        std::string w = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_install.XXXXXX";
        if (mkdtemp(w.data()) == nullptr) {
            perror("mkdtemp");
            return 1;
        }
        o.work = w;
    }
    const std::string work = fs::absolute(o.work).string();
    const std::string src = work + "/src", base_src = work + "/base-src", base_dest = work + "/base-dest";
    const std::string root = work + "/root", log = work + "/log.txt";
    const std::string install = root + "/c/Program Files/" + kTitle;
    fs::create_directories(src);
    fs::create_directories(base_src);
    printf("work folder %s\n", work.c_str());

    // The files, their baseline tree (plain files linked, packed ones as compress files) and the
    // manifest.
    const std::vector<uint8_t> pool = byte_pool();
    const std::vector<File> files = plan(o);
    std::mt19937_64 rng(2);
    size_t total = 0, largest = 0;
    std::string manifest =
        "[page1]\ntext1 = 欢迎使用安装程序\n[page2]\ntext1 = 许可协议\nagreement = 条款\n[page3]\ntext1 = 请选择安装目录\n"
        "[page4]\ntext1 = 正在安装\n[page5]\ntext1 = 安装完成\n[general]\ntitle = " +
        std::string(kTitle) + "\ntype1-ext = bnc\ntype1-program = INSTALL\\dir00\\file0000.bin\n";
    std::vector<std::string> packed_in_base;
    std::vector<uint8_t> bytes;
    for (const File& f : files) {
        bytes.resize(f.size);
        for (size_t at = 0; at < f.size;) {  // slices of the pool from random places
            const size_t from = rng() % pool.size();
            const size_t n = std::min({f.size - at, pool.size() - from, size_t{1} << 20});
            memcpy(bytes.data() + at, pool.data() + from, n);
            at += n;
        }
        const std::string path = src + "/" + f.rel, base = base_src + "/" + f.rel;
        fs::create_directories(fs::path(path).parent_path());
        fs::create_directories(fs::path(base).parent_path());
        if (!write_file(path, bytes.data(), bytes.size())) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        if (f.packed) {
            if (!run({"compress", "-f", "-c", path}, {}, base + ".Z", false).ok) {
                fprintf(stderr, "compress failed: is the package ncompress installed?\n");
                return 1;
            }
            packed_in_base.push_back(base_dest + "/" + f.rel + ".Z");
        } else {
            fs::create_hard_link(path, base);
        }
        const std::string folder = fs::path(f.rel).parent_path().string();
        manifest += "[file]\nsource = " + f.rel + "\nname = " + fs::path(f.rel).filename().string() +
                    "\nsubfolder = " + folder + "\n" + (f.packed ? "packed = TRUE\n" : "");
        total += f.size;
        largest = std::max(largest, f.size);
    }
    std::ofstream(src + "/setup.ini") << manifest;
    printf("%d files, %.1f MiB (largest %.1f MiB), half of them packed\n", o.files, mib(total), mib(largest));

    const std::string package = root + "/c/dl/setup.exe";
    fs::create_directories(fs::path(package).parent_path());
    const Outcome packing =
        run({o.pack, "setup", "--manifest", src + "/setup.ini", "--image", o.setup, "--output", package}, {}, log);
    if (!packing.ok) return 1;
    printf("packed into %s: %.1f MiB in %.2f s (packing tool, peak %.1f MiB)\n", package.c_str(),
           mib(fs::file_size(package)), packing.seconds, packing.max_rss_kib / 1024.0);

    const std::string script = work + "/steps.txt";
    std::ofstream(script) << "wait " << kTitle << "\nclick 12324\nclick 1001\nclick 12324\nclick 12324\n"
                          << "expect-text 1022 安装完成\nclick 12325\n";
    // A scripted run keeps the program's clock virtual: its pauses move that clock on at once and take
    // no wall-clock time, so the wall time is the run without them.
    const std::vector<std::string> env = {"WINROOT=" + root, "WIN_SCRIPT=" + script, "WIN_CLOCK=virtual"};

    Outcome best_setup, best_cp, best_unc;
    double best_tools = 0;
    for (int r = 0; r < o.runs; ++r) {
        std::error_code ec;
        fs::remove_all(base_dest, ec);
        fs::remove_all(install, ec);
        sync();
        // The copy tools: the tree, then the packed files in place.
        const Outcome cp = run({"cp", "-r", base_src, base_dest}, {}, log);
        std::vector<std::string> unc_args = {"uncompress", "-f"};
        unc_args.insert(unc_args.end(), packed_in_base.begin(), packed_in_base.end());
        const Outcome unc = packed_in_base.empty() ? Outcome{true, 0, 0} : run(unc_args, {}, log);
        if (!cp.ok || !unc.ok) return 1;
        sync();
        const Outcome setup = run({package}, env, log);
        if (!setup.ok) return 1;
        sync();
        if (r == 0 || setup.seconds < best_setup.seconds) best_setup = setup;
        if (r == 0 || cp.seconds + unc.seconds < best_tools) {
            best_tools = cp.seconds + unc.seconds;
            best_cp = cp;
            best_unc = unc;
        }
        printf("run %d: setup.exe %.2f s, cp -r %.2f s, uncompress %.2f s\n", r + 1, setup.seconds, cp.seconds,
               unc.seconds);
    }

    // What setup installed is what was packed, and so is what the tools made.
    int wrong = 0;
    for (const File& f : files) {
        if (!same_file(src + "/" + f.rel, install + "/" + f.rel)) {
            if (++wrong <= 5) fprintf(stderr, "setup.exe installed %s wrongly\n", f.rel.c_str());
        }
        if (!same_file(src + "/" + f.rel, base_dest + "/" + f.rel)) {
            if (++wrong <= 5) fprintf(stderr, "the tools made %s wrongly\n", f.rel.c_str());
        }
    }
    if (wrong > 0) {
        fprintf(stderr, "%d files differ\n", wrong);
        return 1;
    }

    const double work_s = best_setup.seconds;
    printf("\nBest of %d run(s), %.1f MiB in %d files; every file checked\n", o.runs, mib(total), o.files);
    printf("%-28s %9s %10s %10s %10s\n", "", "wall s", "pauses s", "paced s", "peak MiB");
    printf("%-28s %9.2f %10.2f %10.2f %10.1f\n", "setup.exe (whole wizard)", work_s, kPauses, work_s + kPauses,
           best_setup.max_rss_kib / 1024.0);
    printf("%-28s %9.2f %10s %10.2f %10.1f\n", "cp -r", best_cp.seconds, "", best_cp.seconds,
           best_cp.max_rss_kib / 1024.0);
    printf("%-28s %9.2f %10s %10.2f %10.1f\n", "uncompress (packed half)", best_unc.seconds, "", best_unc.seconds,
           best_unc.max_rss_kib / 1024.0);
    printf("%-28s %9.2f %10s %10.2f\n", "cp -r + uncompress", best_tools, "", best_tools);
    printf("ratio setup.exe / tools: %.2f without the pauses, %.2f with them; %.0f MiB/s against %.0f MiB/s\n",
           work_s / best_tools, (work_s + kPauses) / best_tools, mib(total) / work_s, mib(total) / best_tools);
    printf("(the pauses are the program's pace, on its own clock: not in the wall time)\n");

    if (!o.keep) {
        std::error_code ec;
        fs::remove_all(work, ec);
    }
    return 0;
}
