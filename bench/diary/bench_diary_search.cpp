// The diary's searches over 100,000 entries: the query component (the windows' query-use sequence and
// Open to record count, which connects, keys the file, fetches the whole result into the client-side
// set and finishes the statement) against the engine's own C interface called in process on the same
// file with the same key (open, key, prepare, bind, step through every row). Both open and key the file
// for every search, as each Open of the query does. Also runs both sides of each search back to back
// in pairs. Prints the ratios at the end.
#include <benchmark/benchmark.h>
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "ADODB.h"
#include "DM.h"
#include "DbMaker.h"
#include "cp936.h"
#include "vcl.h"
#include "vfs.h"

namespace {

constexpr int kEntries = 100000;
constexpr const char* kKey = "bench-key";
const char* const kKeyword = "钥匙";  // in about one entry of a hundred

struct Machine {
    std::string root, file;
    AnsiString conn;
    Machine() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "diary-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        root = tmpl;
        setenv("WINROOT", root.c_str(), 1);
        vfs::reset();
        if (!vfs::to_host("C:\\Diary\\DATA\\Diary.mdb", file)) throw std::runtime_error("no C: drive");
        CreateDiaryDatabase(file, kKey);
        Fill();
        conn = DiaryConnectionString("C:\\Diary\\", kKey);
    }
    ~Machine() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void Fill() {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_key(db, kKey, static_cast<int>(strlen(kKey)));
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Diary(Content, Write_Date, Write_Time) VALUES(?1, ?2, ?3)", -1, &st, nullptr);
        const char* words[] = {"今天", "天气", "很好", "我们", "一起", "去了", "公园", "看书", "学习", "中文", "朋友", "吃饭",
                               "下雨", "工作", "回家", "电影", "音乐", "写字", "Diary", "notes", " ", "，", "。"};
        std::mt19937 rng(2003);
        for (int i = 0; i < kEntries; ++i) {
            std::string text;
            int n = 20 + static_cast<int>(rng() % 80);
            for (int w = 0; w < n; ++w) text += words[rng() % (sizeof words / sizeof *words)];
            if (i % 100 == 7) text += kKeyword;
            int day = static_cast<int>(rng() % 4018);  // 2000-01-01 .. 2010-12-31
            TDateTime d(EncodeDate(2000, 1, 1).Val() + day);
            std::string date = d.IsoText().str();
            char time[16];
            std::snprintf(time, sizeof time, "%d:%02d:%02d", static_cast<int>(rng() % 24), static_cast<int>(rng() % 60),
                          static_cast<int>(rng() % 60));
            sqlite3_bind_text(st, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, date.data(), static_cast<int>(date.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, time, -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

Machine& M() {
    static Machine m;
    return m;
}

// The windows' way: the query-use sequence on one query (close, replace the SQL, set every parameter,
// open) and the record count. Each Open connects and keys the file anew.
void OpenToCount(benchmark::State& state, const char* sql, const std::function<void(TADOQuery&)>& params) {
    TADOQuery q(nullptr);
    q.ConnectionString = M().conn;
    int count = 0;
    for (auto _ : state) {
        q.Close();
        q.SQL->Clear();
        q.SQL->Add(sql);
        params(q);
        q.Open();
        count = q.RecordCount;
        benchmark::DoNotOptimize(count);
    }
    q.Close();
    state.counters["rows"] = count;
}

// A text or a date parameter of the raw side, bound as the engine takes it.
struct RawParam {
    std::string text;
};

// The engine's own C interface, in process, on the same file with the same key: open, key, prepare,
// bind, step through every row reading each column, finalize, close. The row count, or -1 with the
// engine's message in `error`.
int RawSearch(const char* sql, const std::vector<RawParam>& params, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(M().file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_key(db, kKey, static_cast<int>(strlen(kKey))) != SQLITE_OK) {
        sqlite3_close(db);
        error = "cannot open the database";
        return -1;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        sqlite3_close(db);
        return -1;
    }
    for (size_t i = 0; i < params.size(); ++i)
        sqlite3_bind_text(st, static_cast<int>(i + 1), params[i].text.data(), static_cast<int>(params[i].text.size()), SQLITE_STATIC);
    int n = sqlite3_column_count(st);
    int count = 0;
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_INTEGER)
                bytes += static_cast<size_t>(sqlite3_column_int64(st, c));
            else
                bytes += static_cast<size_t>(sqlite3_column_bytes(st, c)) + (sqlite3_column_text(st, c) != nullptr);
        }
        ++count;
    }
    benchmark::DoNotOptimize(bytes);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return count;
}

void RawToCount(benchmark::State& state, const char* sql, const std::vector<RawParam>& params) {
    int count = 0;
    std::string error;
    for (auto _ : state) {
        count = RawSearch(sql, params, error);
        if (count < 0) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.counters["rows"] = count;
}

// The ratio of each pair of one search of each side run back to back (the order changing from pair
// to pair), by search: a change of the machine's load between repetitions falls on both sides of a pair.
std::map<std::string, std::vector<double>>& PairRatios() {
    static std::map<std::string, std::vector<double>> ratios;
    return ratios;
}

void Paired(benchmark::State& state, const char* name, const char* sql, const std::function<void(TADOQuery&)>& params, const char* rawSql,
            const std::vector<RawParam>& rawParams) {
    using Clock = std::chrono::steady_clock;
    TADOQuery q(nullptr);
    q.ConnectionString = M().conn;
    std::string error;
    bool queryFirst = PairRatios()[name].size() % 2 == 0;
    for (auto _ : state) {
        double query = 0, raw = 0;
        for (int side = 0; side < 2; ++side) {
            auto start = Clock::now();
            if ((side == 0) == queryFirst) {
                q.Close();
                q.SQL->Clear();
                q.SQL->Add(sql);
                params(q);
                q.Open();
                int count = q.RecordCount;
                benchmark::DoNotOptimize(count);
                query = std::chrono::duration<double>(Clock::now() - start).count();
            } else {
                if (RawSearch(rawSql, rawParams, error) < 0) {
                    state.SkipWithError(error.c_str());
                    return;
                }
                raw = std::chrono::duration<double>(Clock::now() - start).count();
            }
        }
        queryFirst = !queryFirst;
        PairRatios()[name].push_back(query / raw);
        state.SetIterationTime(query + raw);
    }
    q.Close();
}

const char* const kKeywordSql = "Select * From Diary Where Content Like :Content";
const char* const kRangeSql = "select * from Diary where Write_Date>=:Date1 and Write_Date<=:Date2";
const char* const kDaySql = "select * from Diary where Write_Date=:Date";

void BM_Keyword_Query(benchmark::State& state) {
    OpenToCount(state, kKeywordSql, [](TADOQuery& q) {
        q.Parameters->ParamByName("Content")->Value = AnsiString("%") + utf8_to_cp936(kKeyword) + "%";
    });
}
void BM_Keyword_Raw(benchmark::State& state) {
    RawToCount(state, "Select * From Diary Where Content Like ?1", {{std::string("%") + kKeyword + "%"}});
}
void BM_DateRange_Query(benchmark::State& state) {
    OpenToCount(state, kRangeSql, [](TADOQuery& q) {
        q.Parameters->ParamByName("Date1")->Value = StrToDate("2004-1-1");
        q.Parameters->ParamByName("Date2")->Value = StrToDate("2004-12-31");
    });
}
void BM_DateRange_Raw(benchmark::State& state) {
    RawToCount(state, "select * from Diary where Write_Date>=?1 and Write_Date<=?2", {{"2004-01-01"}, {"2004-12-31"}});
}
void BM_OneDay_Query(benchmark::State& state) {
    OpenToCount(state, kDaySql, [](TADOQuery& q) { q.Parameters->ParamByName("Date")->Value = StrToDate("2004-8-5"); });
}
void BM_OneDay_Raw(benchmark::State& state) { RawToCount(state, "select * from Diary where Write_Date=?1", {{"2004-08-05"}}); }

void BM_Keyword_Paired(benchmark::State& state) {
    Paired(
        state, "Keyword", kKeywordSql,
        [](TADOQuery& q) { q.Parameters->ParamByName("Content")->Value = AnsiString("%") + utf8_to_cp936(kKeyword) + "%"; },
        "Select * From Diary Where Content Like ?1", {{std::string("%") + kKeyword + "%"}});
}
void BM_DateRange_Paired(benchmark::State& state) {
    Paired(
        state, "DateRange", kRangeSql,
        [](TADOQuery& q) {
            q.Parameters->ParamByName("Date1")->Value = StrToDate("2004-1-1");
            q.Parameters->ParamByName("Date2")->Value = StrToDate("2004-12-31");
        },
        "select * from Diary where Write_Date>=?1 and Write_Date<=?2", {{"2004-01-01"}, {"2004-12-31"}});
}
void BM_OneDay_Paired(benchmark::State& state) {
    Paired(
        state, "OneDay", kDaySql, [](TADOQuery& q) { q.Parameters->ParamByName("Date")->Value = StrToDate("2004-8-5"); },
        "select * from Diary where Write_Date=?1", {{"2004-08-05"}});
}

double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// Prints the usual table and keeps each benchmark's median, minimum and row count for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double median = 0, min = 0, mean = 0, stddev = 0, rows = 0;
    };
    std::map<std::string, Figures> figures;

    // Colours only on a terminal.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Aggregate) continue;
            Figures& f = figures[r.run_name.function_name];
            double t = r.GetAdjustedRealTime();
            if (r.aggregate_name == "median") f.median = t;
            if (r.aggregate_name == "min") f.min = t;
            if (r.aggregate_name == "mean") f.mean = t;
            if (r.aggregate_name == "stddev") f.stddev = t;
            if (auto it = r.counters.find("rows"); it != r.counters.end()) f.rows = it->second;
        }
    }

    void PrintRatios() const {
        std::printf("\nquery component against the engine's C interface (ms, per search; ratio = query / raw)\n");
        std::printf("%-10s %7s | %16s | %16s | %12s %12s\n", "search", "rows", "query med (min)", "raw med (min)", "ratio median",
                    "ratio min");
        for (const char* s : {"Keyword", "DateRange", "OneDay"}) {
            auto q = figures.find(std::string("BM_") + s + "_Query");
            auto r = figures.find(std::string("BM_") + s + "_Raw");
            if (q == figures.end() || r == figures.end() || r->second.median <= 0 || r->second.min <= 0) continue;
            std::printf("%-10s %7.0f | %7.1f (%6.1f) | %7.1f (%6.1f) | %12.3f %12.3f\n", s, q->second.rows, q->second.median, q->second.min,
                        r->second.median, r->second.min, q->second.median / r->second.median, q->second.min / r->second.min);
        }
        std::printf("\nthe same, each pair of one search of each side back to back (ratio = query / raw per pair)\n");
        std::printf("%-10s %7s | %12s %12s %12s\n", "search", "pairs", "ratio median", "ratio min", "ratio max");
        for (const char* s : {"Keyword", "DateRange", "OneDay"}) {
            auto it = PairRatios().find(s);
            if (it == PairRatios().end() || it->second.empty()) continue;
            std::vector<double> v = it->second;
            std::sort(v.begin(), v.end());
            double median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
            std::printf("%-10s %7zu | %12.3f %12.3f %12.3f\n", s, v.size(), median, v.front(), v.back());
        }
    }
};

}  // namespace

#define DIARY_SEARCH(fn) DIARY_RUNS(BENCHMARK(fn)->UseRealTime())
#define DIARY_PAIRS(fn) DIARY_RUNS(BENCHMARK(fn)->UseManualTime())
#define DIARY_RUNS(b)                                                                             \
    b->Unit(benchmark::kMillisecond)                                                              \
        ->Iterations(5)                                                                           \
        ->Repetitions(9)                                                                          \
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return Min(v); })            \
        ->ReportAggregatesOnly(true)

// Each pair runs side by side: the query component first, then the raw interface on the same search.
DIARY_SEARCH(BM_Keyword_Query);
DIARY_SEARCH(BM_Keyword_Raw);
DIARY_SEARCH(BM_DateRange_Query);
DIARY_SEARCH(BM_DateRange_Raw);
DIARY_SEARCH(BM_OneDay_Query);
DIARY_SEARCH(BM_OneDay_Raw);
// The pairs: 9 repetitions of 5 pairs each, in the same random order among the others.
DIARY_PAIRS(BM_Keyword_Paired);
DIARY_PAIRS(BM_DateRange_Paired);
DIARY_PAIRS(BM_OneDay_Paired);

int main(int argc, char** argv) {
    // The repetitions of all six run in random order, so a change of the machine's load between them
    // falls on both sides alike; a flag given on the command line comes later and wins.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    M();  // the file is made before any timing starts
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
