// The code page 936 conversions (utf8_to_cp936, cp936_to_utf8) against the system's converter called
// the way they used to call it (a converter opened for every text, "?" for each byte that does not
// convert) and against the same converter kept open across texts (reset after each), on the same
// texts. Prints MB/s of input and the ratios at the end.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cp936.h"

namespace {

// The conversion loop of the system's converter: what does not convert becomes one "?" per byte.
std::string Run(iconv_t cd, std::string_view in) {
    std::string out(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) break;  // cannot happen: four bytes out per byte in is room enough
        ++src;
        --srcLeft;
        *dst++ = '?';
        --dstLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}

std::string OneShot(const char* to, const char* from, std::string_view in) {
    iconv_t cd = iconv_open(to, from);
    std::string out = Run(cd, in);
    iconv_close(cd);
    return out;
}

// The texts: a diary entry of Chinese words with some ASCII (about 300 bytes, as the diary's entries),
// a text of which most characters are beyond the code page (emoji, Hangul, Cyrillic with accents) and
// a file name of ASCII only.
struct Texts {
    std::string diaryUtf8, foreignUtf8, ascii, diaryCp936, badCp936;
    Texts() {
        const char* words[] = {"今天", "天气", "很好", "我们", "一起", "去了", "公园", "看书", "学习", "中文", "朋友", "吃饭",
                               "下雨", "工作", "回家", "电影", "音乐", "写字", "Diary", "notes", " ", "，", "。"};
        const char* foreign[] = {"😀", "한국어", "ŝĉĥ", "ǅ", "ꙮ", "a", "中"};
        std::mt19937 rng(936);
        for (int i = 0; i < 80; ++i) diaryUtf8 += words[rng() % (sizeof words / sizeof *words)];
        for (int i = 0; i < 80; ++i) foreignUtf8 += foreign[rng() % (sizeof foreign / sizeof *foreign)];
        ascii = "C:\\Program Files\\Diary\\DATA\\Diary.mdb";
        diaryCp936 = utf8_to_cp936(diaryUtf8);
        // Code page 936 bytes with many that form no character: lone lead bytes, 0x80, 0xFF.
        for (int i = 0; i < 200; ++i) {
            unsigned r = rng() % 4;
            badCp936 += r == 0 ? std::string("\xD6\xD0") : r == 1 ? std::string("\x81\x30") : r == 2 ? std::string("\xFF") : std::string("x");
        }
    }
};

const Texts& T() {
    static const Texts t;
    return t;
}

enum class Way { Ours, Kept, OneShot };

void Convert(benchmark::State& state, Way way, bool toCp936, const std::string& text) {
    const char* to = toCp936 ? "CP936" : "UTF-8";
    const char* from = toCp936 ? "UTF-8" : "CP936";
    iconv_t kept = way == Way::Kept ? iconv_open(to, from) : reinterpret_cast<iconv_t>(-1);
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out = way == Way::Ours      ? (toCp936 ? utf8_to_cp936(text) : cp936_to_utf8(text))
                          : way == Way::Kept    ? Run(kept, text)
                                                : OneShot(to, from, text);
        bytes += out.size();
        benchmark::DoNotOptimize(out);
    }
    if (kept != reinterpret_cast<iconv_t>(-1)) iconv_close(kept);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    benchmark::DoNotOptimize(bytes);
}

#define TEXT_CASE(name, toCp936, member)                                                                  \
    void BM_##name##_Ours(benchmark::State& s) { Convert(s, Way::Ours, toCp936, T().member); }          \
    void BM_##name##_Kept(benchmark::State& s) { Convert(s, Way::Kept, toCp936, T().member); }          \
    void BM_##name##_OneShot(benchmark::State& s) { Convert(s, Way::OneShot, toCp936, T().member); }    \
    BENCHMARK(BM_##name##_Ours)->Repetitions(5)->ReportAggregatesOnly(true);                             \
    BENCHMARK(BM_##name##_Kept)->Repetitions(5)->ReportAggregatesOnly(true);                             \
    BENCHMARK(BM_##name##_OneShot)->Repetitions(5)->ReportAggregatesOnly(true);

TEXT_CASE(ToCp936Diary, true, diaryUtf8)
TEXT_CASE(ToCp936Foreign, true, foreignUtf8)
TEXT_CASE(ToCp936Ascii, true, ascii)
TEXT_CASE(ToUtf8Diary, false, diaryCp936)
TEXT_CASE(ToUtf8Bad, false, badCp936)

// Keeps each benchmark's median time for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> median;
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") median[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    void PrintRatios() const {
        std::printf("\nmedian ns per text; speed-up = baseline time / ours\n");
        std::printf("%-16s %10s %10s %10s %12s %12s\n", "text", "ours", "kept", "one-shot", "vs kept", "vs one-shot");
        for (const char* s : {"ToCp936Diary", "ToCp936Foreign", "ToCp936Ascii", "ToUtf8Diary", "ToUtf8Bad"}) {
            auto get = [&](const char* way) {
                auto it = median.find(std::string("BM_") + s + "_" + way);
                return it == median.end() ? 0.0 : it->second;
            };
            double ours = get("Ours"), kept = get("Kept"), one = get("OneShot");
            if (ours <= 0) continue;
            std::printf("%-16s %10.0f %10.0f %10.0f %12.1f %12.1f\n", s, ours, kept, one, kept / ours, one / ours);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The first text that is not ASCII reads the code page's mapping of its direction from the system's
    // converter.
    auto start = std::chrono::steady_clock::now();
    std::string first = utf8_to_cp936("中");
    auto middle = std::chrono::steady_clock::now();
    std::string back = cp936_to_utf8(first);
    auto end = std::chrono::steady_clock::now();
    std::printf("first conversion of each direction (reads its mapping once): to code page 936 %.1f ms, to UTF-8 %.1f ms\n",
                std::chrono::duration<double, std::milli>(middle - start).count(), std::chrono::duration<double, std::milli>(end - middle).count());
    benchmark::DoNotOptimize(first);
    benchmark::DoNotOptimize(back);
    T();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
