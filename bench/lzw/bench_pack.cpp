// Speed of the packing side: the LZW encoder, and the packing tool writing a setup file of many
// files. Each runs beside the standard tool doing the same work on the same bytes (compress, the
// classic LZW packer, limited to 12-bit codes as the KMRW streams are; cat for plain copies) and
// prints the ratio of the best times of the two ("vs_tool" above 1: faster than the tool).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lzw_encode.h"
#include "program_like.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> random_bytes(size_t n) {
    std::mt19937_64 rng(3);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

struct Scratch {
    Scratch() {
        std::string t = (fs::temp_directory_path() / "benchpack-XXXXXX").string();
        path = mkdtemp(t.data());
    }
    ~Scratch() { fs::remove_all(path); }
    std::string put(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(path + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path + "/" + name;
    }
    std::string path;
};

// The wall time of a shell command; -1 when it failed. compress exits with 2 when its output is no
// smaller than its input, which counts as done.
double seconds_of(const std::string& command) {
    const auto t0 = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 2)) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The best of three runs of a shell command.
double best_seconds(const std::string& command) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const double s = seconds_of(command);
        if (s < 0) return -1;
        best = std::min(best, s);
    }
    return best;
}

void encode(benchmark::State& state, const std::vector<uint8_t>& data, const char* name) {
    Scratch scratch;
    const std::string file = scratch.put(name, data);
    // The tool reads the file and writes its stream away; so does the encoder's side of the race
    // here, in memory.
    const double tool = best_seconds("compress -c -b 12 < " + file + " > /dev/null");
    size_t stream = 0;
    double ours = 1e9;  // the best run, as for the tool
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        pack::LzwEncoder enc;
        std::vector<uint8_t> out;
        for (size_t at = 0; at < data.size(); at += 1 << 20) {
            enc.feed(data.data() + at, std::min<size_t>(1 << 20, data.size() - at));
            out.clear();
            enc.take(out);
            stream += out.size();
        }
        enc.finish();
        out.clear();
        enc.take(out);
        stream += out.size();
        benchmark::DoNotOptimize(out.data());
        ours = std::min(ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
    state.counters["packed_to"] = static_cast<double>(stream) / static_cast<double>(state.iterations()) /
                                  static_cast<double>(data.size());
    if (tool < 0)
        state.SkipWithError("compress (ncompress) did not run");
    else
        state.counters["vs_tool"] = tool / ours;
}

void BM_EncodeProgramLike(benchmark::State& state) {
    static const std::vector<uint8_t> data = program_like(32 << 20, 1);
    encode(state, data, "program.bin");
}

void BM_EncodeRandom(benchmark::State& state) {
    static const std::vector<uint8_t> data = random_bytes(32 << 20);
    encode(state, data, "random.bin");
}

BENCHMARK(BM_EncodeProgramLike)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeRandom)->Unit(benchmark::kMillisecond)->UseRealTime();

// The packing tool on a setup of 400 files of 512 KiB (200 MiB), plain or packed, beside cat (plain)
// or cat into compress (packed) over the same files.
void pack_setup(benchmark::State& state, bool packed) {
    Scratch scratch;
    constexpr int kFiles = 400;
    std::string manifest = "[general]\ntitle = Bench\n", list;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i) + ".bin";
        scratch.put(name, program_like(512 << 10, static_cast<uint32_t>(i)));
        manifest += "[file]\nname = " + name + "\nsource = " + name + (packed ? "\npacked = TRUE\n" : "\n");
        list += " " + name;
    }
    const std::string m = scratch.put("m.txt", std::vector<uint8_t>(manifest.begin(), manifest.end()));
    const std::string image = scratch.put("setup.exe", program_like(100000, 99));
    const std::string in = "cd " + scratch.path + " && ";
    const double tool = best_seconds(in + "cat" + list + (packed ? " | compress -c -b 12" : "") + " > out.cat");
    const std::string command =
        in + PACK_TOOL + " setup --manifest " + m + " --image " + image + " --output " + scratch.path + "/out.exe";
    double ours = 1e9;
    for (auto _ : state) {
        const double s = seconds_of(command);
        if (s < 0) {
            state.SkipWithError("pack failed");
            return;
        }
        ours = std::min(ours, s);
        state.SetIterationTime(s);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * (512 << 10));
    state.counters["vs_tool"] = tool / ours;
}

void BM_PackSetupPlain(benchmark::State& state) { pack_setup(state, false); }
void BM_PackSetupPacked(benchmark::State& state) { pack_setup(state, true); }

BENCHMARK(BM_PackSetupPlain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_PackSetupPacked)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
