// Registry calls on large registries against the same calls on a small one, in the same run:
//   keys   - 10,000 keys side by side (three values each), the calls aimed at the one in the middle;
//   values - one key of 10,000 values, the calls aimed at the value in the middle;
//   small  - 10 keys of three values: the baseline.
// Each call runs as a program makes it (open, query, close; set a value through an open key; one
// enumeration step at an index). Setting a value writes the whole file, so it also runs against a bare
// replacement of a file of the same size (write, fsync, rename), the least any whole-file write costs.
// Prints the ratios at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <string>

#include "regstore.h"
#include "vfs.h"
#include "winreg.h"

namespace {

enum Machine { kSmall, kKeys, kValues, kMachines };
const char* const kMachineNames[kMachines] = {"small", "keys", "values"};

struct Setup {
    std::string root;
    std::string key;         // the key the calls aim at, below HKEY_CURRENT_USER
    std::string value;       // the value they query and set
    DWORD enum_index = 0;    // the index of one enumeration step
    bool enum_values = false;  // the step enumerates values (else the sub-keys of Software\Bench)
    size_t file_size = 0;
};
Setup g_setup[kMachines];

std::string dword_line(const std::string& name, unsigned n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "\"%s\"=dword:%08x\n", name.c_str(), n);
    return buf;
}

// Writes the registry file of one machine in the file's own text form and points the registry at it.
void make_machine(Machine m) {
    Setup& s = g_setup[m];
    std::string tmpl = (std::filesystem::temp_directory_path() / "bench-registry-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    s.root = tmpl;
    std::string text = "NextKeyId=6\n[HKEY_CURRENT_USER\\Software\\Bench]\n";
    int keys = m == kKeys ? 10000 : m == kSmall ? 10 : 1;
    int values = m == kValues ? 10000 : 3;
    for (int k = 0; k < keys; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "K%05d", k);
        text += "[HKEY_CURRENT_USER\\Software\\Bench\\" + std::string(name) + "]\n";
        for (int v = 0; v < values; ++v) text += dword_line("v" + std::to_string(v), (unsigned)v);
    }
    text += "; end\n";
    s.file_size = text.size();
    char key[64];
    std::snprintf(key, sizeof key, "Software\\Bench\\K%05d", keys / 2);
    s.key = key;
    s.value = "v" + std::to_string(values / 2);
    s.enum_values = m == kValues;
    s.enum_index = (DWORD)(m == kValues ? values / 2 : keys / 2);
    setenv("WINROOT", s.root.c_str(), 1);
    vfs::reset();
    std::ofstream(regstore::file_path(), std::ios::binary) << text;
}

void use_machine(Machine m) {
    setenv("WINROOT", g_setup[m].root.c_str(), 1);
    vfs::reset();
}

void BM_OpenQuery(benchmark::State& state) {
    const Setup& s = g_setup[state.range(0)];
    use_machine((Machine)state.range(0));
    for (auto _ : state) {
        HKEY k;
        DWORD data = 0, cb = sizeof data;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, s.key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS ||
            RegQueryValueExA(k, s.value.c_str(), nullptr, nullptr, (LPBYTE)&data, &cb) != ERROR_SUCCESS) {
            state.SkipWithError("open or query failed");
            break;
        }
        RegCloseKey(k);
        benchmark::DoNotOptimize(data);
    }
}

void BM_SetValue(benchmark::State& state) {
    const Setup& s = g_setup[state.range(0)];
    use_machine((Machine)state.range(0));
    HKEY k;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, s.key.c_str(), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) {
        state.SkipWithError("open failed");
        return;
    }
    DWORD n = 0;
    for (auto _ : state) {
        ++n;
        if (RegSetValueExA(k, s.value.c_str(), 0, REG_DWORD, (const BYTE*)&n, sizeof n) != ERROR_SUCCESS) {
            state.SkipWithError("set failed");
            break;
        }
    }
    RegCloseKey(k);
}

void BM_Enum(benchmark::State& state) {
    const Setup& s = g_setup[state.range(0)];
    use_machine((Machine)state.range(0));
    HKEY k;
    const std::string key = s.enum_values ? s.key : "Software\\Bench";
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) {
        char name[64];
        DWORD cch = sizeof name;
        LONG rc = s.enum_values ? RegEnumValueA(k, s.enum_index, name, &cch, nullptr, nullptr, nullptr, nullptr)
                                : RegEnumKeyExA(k, s.enum_index, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS) {
            state.SkipWithError("enumeration failed");
            break;
        }
        benchmark::DoNotOptimize(name[0]);
    }
    RegCloseKey(k);
}

// The bare replacement of a file as large as the machine's registry file.
void BM_ReplaceFile(benchmark::State& state) {
    const Setup& s = g_setup[state.range(0)];
    const std::string text(s.file_size, 'x');
    const std::string path = s.root + "/bare.txt", tmp = path + ".tmp";
    for (auto _ : state) {
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != (ssize_t)text.size() || ::fsync(fd) != 0 ||
            ::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
            state.SkipWithError("write failed");
            break;
        }
        int dfd = ::open(s.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(dfd);
        ::close(dfd);
    }
}

double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// Prints the usual table and keeps each benchmark's median for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    std::map<std::string, double> median;  // by "BM_Name/machine:N"

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                median[r.run_name.function_name + "/" + r.run_name.args] = r.GetAdjustedRealTime();
    }

    double get(const char* bm, Machine m) const {
        auto it = median.find(std::string(bm) + "/machine:" + std::to_string((int)m));
        return it == median.end() ? 0 : it->second;
    }

    void PrintRatios() const {
        std::printf("\nlarge registry against small (median time per call in microseconds; ratio = large / small)\n");
        std::printf("%-12s %-7s %12s %12s %10s\n", "call", "file", "large", "small", "ratio");
        const struct {
            const char* bm;
            const char* label;
        } calls[] = {{"BM_OpenQuery", "open+query"}, {"BM_SetValue", "set value"}, {"BM_Enum", "enum step"}};
        for (const auto& c : calls)
            for (Machine m : {kKeys, kValues}) {
                double large = get(c.bm, m), small = get(c.bm, kSmall);
                if (large > 0 && small > 0)
                    std::printf("%-12s %-7s %12.2f %12.2f %10.2f\n", c.label, kMachineNames[m], large, small, large / small);
            }
        std::printf("\nset value against a bare replacement of a file of the same size (ratio = set / replace)\n");
        for (Machine m : {kSmall, kKeys, kValues}) {
            double set = get("BM_SetValue", m), bare = get("BM_ReplaceFile", m);
            if (set > 0 && bare > 0)
                std::printf("%-7s %8zu bytes %12.2f %12.2f %10.2f\n", kMachineNames[m], g_setup[m].file_size, set, bare,
                            set / bare);
        }
    }
};

}  // namespace

#define REGISTRY_BENCH(fn)                                                             \
    BENCHMARK(fn)                                                                      \
        ->ArgName("machine")                                                           \
        ->Arg(kSmall)                                                                  \
        ->Arg(kKeys)                                                                   \
        ->Arg(kValues)                                                                 \
        ->Unit(benchmark::kMicrosecond)                                                \
        ->UseRealTime()                                                                \
        ->Repetitions(3)                                                               \
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return Min(v); }) \
        ->ReportAggregatesOnly(true)

REGISTRY_BENCH(BM_OpenQuery);
REGISTRY_BENCH(BM_SetValue);
REGISTRY_BENCH(BM_ReplaceFile);
REGISTRY_BENCH(BM_Enum);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    for (int m = 0; m < kMachines; ++m) make_machine((Machine)m);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    std::error_code ec;
    for (const Setup& s : g_setup) std::filesystem::remove_all(s.root, ec);
    return 0;
}
