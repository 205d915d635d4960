// The uninstall run of unwise.exe against `rm -rf` of the same tree, on the same disk in one run.
//
// It lays out an installation of --files files (default 2,000) of --total-mib MiB in all (default
// 1,024) in 20 sub-folders of the installation folder, sizes spread from 1 KiB to 4 MiB with two big
// files of a sixteenth of the total each, with the setup.log that lists them and the unwise.exe that
// setup's tail writer makes. Then, with the page cache warm:
// - unwise runs as its running copy (glb1a2b.exe, the log path on its command line), headless from
//   a script (WIN_SCRIPT): the dialog, OK, the whole run, Finish. Its 500 ms pauses (after reading
//   the log; no file type, shortcut or Software key here) are the program's pace: the scripted run's
//   clock is virtual, so they take no wall-clock time;
// - `rm -rf` removes an identical tree.
// The two take turns at going first, with the disk synced before each.
// Both trees are checked to be gone afterwards. Wall-clock times come from the clock around each
// process. The work folder (a fresh folder under $TMPDIR, or --work) is removed at the end.
#include <spawn.h>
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
#include <random>
#include <string>
#include <vector>

#include "SetupApp.h"
#include "UninstallTail.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kTitle = "BenchApp";

struct Options {
    double total_mib = 1024;
    int files = 2000;
    int runs = 1;
    std::string work;
};

// Runs the command through /bin/sh and waits; wall-clock seconds, or a negative number on failure.
double TimeCommand(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The file sizes: two big ones, the rest spread log-evenly from 1 KiB to 4 MiB, scaled to the total.
std::vector<size_t> Sizes(const Options& o) {
    const double total = o.total_mib * 1024 * 1024;
    std::vector<size_t> sizes;
    sizes.push_back(size_t(total / 16));
    sizes.push_back(size_t(total / 16));
    std::vector<double> raw;
    double sum = 0;
    for (int i = 2; i < o.files; ++i) {
        const double t = double(i % 97) / 96.0;
        raw.push_back(1024.0 * std::pow(4096.0, t));
        sum += raw.back();
    }
    const double scale = (total - 2 * double(sizes[0])) / sum;
    for (double r : raw) sizes.push_back(size_t(std::max(1.0, r * scale)));
    return sizes;
}

// Writes the tree below host folder base; the relative Windows-style names of its files.
std::vector<std::string> MakeTree(const std::string& base, const std::vector<size_t>& sizes) {
    std::vector<char> block(1 << 20);
    std::mt19937 rng(7);
    for (char& c : block) c = char(rng());
    std::vector<std::string> names;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string dir = "sub" + std::to_string(i % 20);
        fs::create_directories(base + "/" + dir);
        const std::string name = dir + "/file" + std::to_string(i) + ".dat";
        std::ofstream out(base + "/" + name, std::ios::binary);
        size_t left = sizes[i];
        size_t at = (i * 4099) % block.size();
        while (left > 0) {
            const size_t n = std::min(left, block.size() - at);
            out.write(block.data() + at, std::streamsize(n));
            left -= n;
            at = 0;
        }
        names.push_back(dir + "\\file" + std::to_string(i) + ".dat");
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--total-mib") o.total_mib = std::atof(value().c_str());
        else if (a == "--files") o.files = std::atoi(value().c_str());
        else if (a == "--runs") o.runs = std::atoi(value().c_str());
        else if (a == "--work") o.work = value();
        else {
            fprintf(stderr, "usage: bench_uninstall [--total-mib N] [--files N] [--runs N] [--work FOLDER]\n");
            return 1;
        }
    }
    if (o.files < 3 || o.total_mib <= 0) return 1;
    bool own_work = false;
    if (o.work.empty()) {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_uninstall.XXXXXX";
        if (!mkdtemp(pattern.data())) return 1;
        o.work = pattern;
        own_work = true;
    }
    const std::string root = o.work + "/root";
    fs::create_directories(root);
    setenv("WINROOT", root.c_str(), 1);

    // The uninstaller, written once, copied into the temporary folder as the running copy.
    const std::string folder = std::string("C:\\Program Files\\") + kTitle + "\\";
    const std::string hostFolder = root + "/c/Program Files/" + kTitle;
    CreateDirectoryA(folder.c_str(), nullptr);
    CSetupApp app;
    snprintf(app.m_szTitle, sizeof app.m_szTitle, "%s", kTitle);
    app.m_strOwnPath = "C:\\nothing";
    if (!CreateUninstallerFile(app, folder.c_str())) {
        fprintf(stderr, "bench_uninstall: the uninstaller cannot be written\n");
        return 1;
    }
    if (!CopyFileA((folder + "unwise.exe").c_str(), "C:\\WINDOWS\\Temp\\glb1a2b.exe", FALSE)) return 1;
    const std::string copy = root + "/c/WINDOWS/Temp/glb1a2b.exe";
    const std::string script = o.work + "/steps.txt";
    std::ofstream(script) << "wait " << kTitle << "\nclick 1\nexpect-text 1001 卸载完成,请单击 [完成] 退出.\nclick 1\n";

    const std::vector<size_t> sizes = Sizes(o);
    double bytes = 0;
    for (size_t s : sizes) bytes += double(s);
    printf("%d files, %.0f MiB, in 20 sub-folders\n\n", o.files, bytes / 1048576);
    printf("| run | unwise (uninstall run) | rm -rf | unwise / rm -rf |\n|---|---|---|---|\n");
    double best_unwise = 1e30, best_rm = 1e30;
    std::vector<double> ratios;
    for (int run = 0; run < o.runs; ++run) {
        // The installation, with its log and uninstaller.
        const std::vector<std::string> names = MakeTree(hostFolder, sizes);
        {
            std::ofstream log(hostFolder + "/setup.log", std::ios::binary);
            log << "[FILELIST]\r\r\n";
            for (const std::string& n : names) log << folder << n << "\r\r\n";
            log << "\r\r\n[TYPELIST]\r\r\n\r\r\n[SHORTCUTLIST]\r\r\n";
        }
        if (!fs::exists(hostFolder + "/unwise.exe") &&
            !CreateUninstallerFile(app, folder.c_str()))
            return 1;
        // The same tree for rm -rf.
        const std::string plain = o.work + "/plain";
        MakeTree(plain, sizes);
        TimeCommand("sync");

        // Each goes first in every other run, and the disk is synced between them.
        const std::string unwiseCommand = "WIN_SCRIPT='" + script + "' '" + copy + "' '" + folder + "setup.log' > '" +
                                          o.work + "/unwise.out' 2>&1";
        const std::string rmCommand = "rm -rf '" + plain + "'";
        double unwise = 0, rm = 0;
        if (run % 2 == 0) {
            unwise = TimeCommand(unwiseCommand);
            TimeCommand("sync");
            rm = TimeCommand(rmCommand);
        } else {
            rm = TimeCommand(rmCommand);
            TimeCommand("sync");
            unwise = TimeCommand(unwiseCommand);
        }
        if (unwise < 0 || rm < 0 || fs::exists(hostFolder) || fs::exists(plain)) {
            fprintf(stderr, "bench_uninstall: a run failed or left its tree (see %s/unwise.out)\n", o.work.c_str());
            return 1;
        }
        best_unwise = std::min(best_unwise, unwise);
        best_rm = std::min(best_rm, rm);
        ratios.push_back(unwise / rm);
        printf("| %d | %.3f s | %.3f s | %.2f |\n", run + 1, unwise, rm, unwise / rm);
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios.size() % 2 ? ratios[ratios.size() / 2]
                                            : (ratios[ratios.size() / 2 - 1] + ratios[ratios.size() / 2]) / 2;
    printf("\nbest: unwise %.3f s, rm -rf %.3f s, ratio %.2f; median of the runs' ratios %.2f (below 1: unwise is "
           "faster)\n",
           best_unwise, best_rm, best_unwise / best_rm, median);
    if (own_work) fs::remove_all(o.work);
    return 0;
}
