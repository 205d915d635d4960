// The setup program's LZW decoder against the system's `uncompress` on the same data, in one run:
// - Decoder: CLzwDecoder::DecodeBlocks from a stream in memory into a sink that keeps nothing;
// - Extract: ExtractKmrwMember from a container file into an output file, as setup unpacks one;
// - Uncompress: `uncompress -c` of the same data packed by `compress` (its default settings, and
//   -b12 for codes as wide as ours), reading its file and writing to /dev/null.
// Every rate is of wall-clock time. At the end a table gives MiB/s of unpacked data for each (the best
// of --benchmark_repetitions) and the ratio to the faster `uncompress`.
//
// Data: "program" is the ELF files of /usr/bin (sorted by name, up to 32 MiB; BENCH_LZW_PROGRAMS
// names another folder), "text" the project's own sources repeated to 16 MiB, "synthetic" the
// generated program-like bytes of earlier figures (4 MiB). BENCH_LZW_DATA=<file> adds a set of that
// file. The work files go to a fresh folder under $TMPDIR (default /tmp), removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kmrw.h"
#include "lzw.h"
#include "lzw_encode.h"
#include "program_like.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct DataSet {
    std::string name;
    std::vector<uint8_t> data;
    std::vector<uint8_t> stream;  // our code stream
    std::string container;        // host path of the KMRW container
    std::string z_default;        // host path of `compress` output, default settings
    std::string z_b12;            // the same with -b12
};

std::vector<DataSet> g_sets;
std::string g_work;  // host folder of the work files

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs argv with standard output to out_path; true when it exited with status 0.
bool run(const std::vector<std::string>& args, const std::string& out_path) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<uint8_t> program_files(const std::string& folder, size_t limit) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && !e.is_symlink(ec)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<uint8_t> all;
    for (const fs::path& f : files) {
        std::vector<uint8_t> bytes = read_file(f.string());
        if (bytes.size() < 4 || memcmp(bytes.data(), "\x7F" "ELF", 4) != 0) continue;
        all.insert(all.end(), bytes.begin(), bytes.end());
        if (all.size() >= limit) break;
    }
    if (all.size() > limit) all.resize(limit);
    return all;
}

std::vector<uint8_t> source_text(size_t size) {
    std::vector<fs::path> files;
    std::error_code ec;
    const fs::path root = SUITE_SOURCE_DIR;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path& p = it->path();
        if (it->is_directory(ec) && (p.filename() == "build" || p.filename() == ".git")) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = p.extension().string();
        if (it->is_regular_file(ec) && (ext == ".cpp" || ext == ".h" || ext == ".md" || ext == ".cmake"))
            files.push_back(p);
    }
    std::sort(files.begin(), files.end());
    std::vector<uint8_t> one;
    for (const fs::path& f : files) {
        std::vector<uint8_t> bytes = read_file(f.string());
        one.insert(one.end(), bytes.begin(), bytes.end());
    }
    std::vector<uint8_t> all;
    while (!one.empty() && all.size() < size) all.insert(all.end(), one.begin(), one.end());
    all.resize(std::min(all.size(), size));
    return all;
}

// The decoder's callbacks, over the stream in memory and into a sink.
const std::vector<uint8_t>* g_input;
size_t g_pos;
uint64_t g_out;

int read_block(BYTE* buffer, int count) {
    const size_t n = std::min(static_cast<size_t>(count), g_input->size() - g_pos);
    memcpy(buffer, g_input->data() + g_pos, n);
    g_pos += n;
    return static_cast<int>(n);
}

int write_block(const BYTE* bytes, int count) {
    benchmark::DoNotOptimize(bytes);
    g_out += static_cast<uint64_t>(count);
    return 1;
}

void finish(benchmark::State& state, const DataSet& set) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(set.data.size()));
    state.counters["packed"] = static_cast<double>(set.stream.size()) / static_cast<double>(set.data.size());
}

void BM_Decoder(benchmark::State& state, size_t i) {
    const DataSet& set = g_sets[i];
    for (auto _ : state) {
        g_input = &set.stream;
        g_pos = 0;
        g_out = 0;
        CLzwDecoder decoder;
        if (!decoder.DecodeBlocks(static_cast<int>(set.stream.size()), read_block, write_block, 1024, nullptr, 0) ||
            g_out != set.data.size())
            state.SkipWithError("decode failed");
    }
    finish(state, set);
}

std::string win_path(const std::string& host) {
    std::string w = "Z:" + host;
    std::replace(w.begin(), w.end(), '/', '\\');
    return w;
}

void BM_Extract(benchmark::State& state, size_t i) {
    const DataSet& set = g_sets[i];
    const std::string container = win_path(set.container), out = win_path(g_work + "/" + set.name + ".out");
    for (auto _ : state)
        if (!ExtractKmrwMember(container.c_str(), out.c_str(), 0, nullptr)) state.SkipWithError("extraction failed");
    if (fs::file_size(g_work + "/" + set.name + ".out") != set.data.size()) state.SkipWithError("wrong size");
    finish(state, set);
}

void BM_Uncompress(benchmark::State& state, size_t i, bool b12) {
    const DataSet& set = g_sets[i];
    const std::string& z = b12 ? set.z_b12 : set.z_default;
    for (auto _ : state)
        if (!run({"uncompress", "-c", z}, "/dev/null")) state.SkipWithError("uncompress failed");
    finish(state, set);
}

// Keeps the rates of the runs for the closing table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            auto it = r.counters.find("bytes_per_second");
            std::string name = r.benchmark_name();
            if (const size_t at = name.find("/real_time"); at != std::string::npos) name.erase(at);
            if (it != r.counters.end()) rates[name] = std::max(rates[name], it->second.value / (1024.0 * 1024.0));
        }
    }
    std::map<std::string, double> rates;  // MiB/s by benchmark name, the best of the repetitions
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const char* tmp = getenv("TMPDIR");
    std::string work = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_lzw.XXXXXX";
    if (mkdtemp(work.data()) == nullptr) {
        perror("mkdtemp");
        return 1;
    }
    g_work = work;
    setenv("WINROOT", (g_work + "/root").c_str(), 1);
    g_pfnKmrwMessage = [](LPCSTR text) { fprintf(stderr, "kmrw: %s\n", text); };

    const char* programs = getenv("BENCH_LZW_PROGRAMS");
    g_sets.push_back({"program", program_files(programs && *programs ? programs : "/usr/bin", 32u << 20), {}, {}, {}, {}});
    g_sets.push_back({"text", source_text(16u << 20), {}, {}, {}, {}});
    g_sets.push_back({"synthetic", program_like(4u << 20, 1), {}, {}, {}, {}});
    if (const char* extra = getenv("BENCH_LZW_DATA"); extra && *extra)
        g_sets.push_back({fs::path(extra).filename().string(), read_file(extra), {}, {}, {}, {}});

    for (size_t i = 0; i < g_sets.size(); ++i) {
        DataSet& set = g_sets[i];
        if (set.data.empty()) {
            fprintf(stderr, "no data for the set %s\n", set.name.c_str());
            continue;
        }
        set.stream = pack::lzw_encode(set.data);
        const std::string raw = g_work + "/" + set.name + ".raw";
        write_file(raw, set.data);
        set.container = g_work + "/" + set.name + ".kmrw";
        write_file(set.container, pack::make_kmrw_container({{set.name, set.data}}));
        set.z_default = g_work + "/" + set.name + ".Z";
        set.z_b12 = g_work + "/" + set.name + ".b12.Z";
        if (!run({"compress", "-c", raw}, set.z_default) || !run({"compress", "-b12", "-c", raw}, set.z_b12)) {
            fprintf(stderr, "compress failed: is the package ncompress installed?\n");
            return 1;
        }
        fs::remove(raw);
        const std::string& n = set.name;
        benchmark::RegisterBenchmark(("Decoder/" + n).c_str(), BM_Decoder, i)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Extract/" + n).c_str(), BM_Extract, i)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Uncompress/" + n).c_str(), BM_Uncompress, i, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("UncompressB12/" + n).c_str(), BM_Uncompress, i, true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }

    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    printf("\nMiB/s of unpacked data; ratio = ours / the faster uncompress (above 1: ours is faster)\n");
    printf("%-10s %8s %9s %9s %11s %10s %10s %9s\n", "data", "MiB", "packed", "Decoder", "Extract", "uncompress",
           "-b12", "ratio");
    for (const DataSet& set : g_sets) {
        if (set.data.empty()) continue;
        auto rate = [&](const char* kind) {
            auto it = reporter.rates.find(std::string(kind) + "/" + set.name);
            return it == reporter.rates.end() ? 0.0 : it->second;
        };
        const double dec = rate("Decoder"), ext = rate("Extract"), unc = std::max(rate("Uncompress"), rate("UncompressB12"));
        if (dec == 0.0 && ext == 0.0) continue;
        printf("%-10s %8.1f %8.1f%% %9.1f %11.1f %10.1f %10.1f %4.2f/%4.2f\n", set.name.c_str(),
               static_cast<double>(set.data.size()) / (1024.0 * 1024.0),
               100.0 * static_cast<double>(set.stream.size()) / static_cast<double>(set.data.size()), dec, ext,
               rate("Uncompress"), rate("UncompressB12"), unc > 0 ? dec / unc : 0.0, unc > 0 ? ext / unc : 0.0);
    }
    printf("(ratio: Decoder/uncompress and Extract/uncompress)\n");

    std::error_code ec;
    fs::remove_all(g_work, ec);
    benchmark::Shutdown();
    return 0;
}
