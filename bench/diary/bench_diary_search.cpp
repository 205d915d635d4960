// The diary's searches over 100,000 entries: the query component (Open to record count, which connects,
// fetches the whole result into the client-side set and finishes the statement) against the same query
// in the sqlcipher command-line shell on the same file (a process that opens the file, keys it and
// prints every row to /dev/null).
#include <benchmark/benchmark.h>
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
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

void OpenToCount(benchmark::State& state, const char* sql, const std::function<void(TADOQuery&)>& params) {
    TADOQuery q(nullptr);
    q.ConnectionString = M().conn;
    q.SQL->Add(sql);
    int count = 0;
    for (auto _ : state) {
        q.Close();
        params(q);
        q.Open();
        count = q.RecordCount;
        benchmark::DoNotOptimize(count);
    }
    state.counters["rows"] = count;
}

void Shell(benchmark::State& state, const std::string& select) {
    std::string cmd = "sqlcipher '" + M().file + "' > /dev/null";
    std::string script = std::string("PRAGMA key='") + kKey + "';\n" + select + ";\n";
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        FILE* p = popen(cmd.c_str(), "w");
        if (!p) {
            state.SkipWithError("cannot start sqlcipher");
            return;
        }
        fputs(script.c_str(), p);
        if (pclose(p) != 0) {
            state.SkipWithError("sqlcipher failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // The shell's own count of the same rows, to show both sides found the same result.
    std::string countCmd = "printf \"%s\" \"PRAGMA key='" + std::string(kKey) + "'; select count(*) from (" + select + ");\" | sqlcipher '" +
                           M().file + "' | tail -n 1";
    if (FILE* p = popen(countCmd.c_str(), "r")) {
        char line[64] = {};
        if (fgets(line, sizeof line, p)) state.counters["rows"] = std::atof(line);
        pclose(p);
    }
}

void BM_Keyword_Query(benchmark::State& state) {
    OpenToCount(state, "Select * From Diary Where Content Like :Content", [](TADOQuery& q) {
        q.Parameters->ParamByName("Content")->Value = AnsiString("%") + utf8_to_cp936(kKeyword) + "%";
    });
}
void BM_Keyword_Shell(benchmark::State& state) {
    Shell(state, std::string("Select * From Diary Where Content Like '%") + kKeyword + "%'");
}
void BM_DateRange_Query(benchmark::State& state) {
    OpenToCount(state, "select * from Diary where Write_Date>=:Date1 and Write_Date<=:Date2", [](TADOQuery& q) {
        q.Parameters->ParamByName("Date1")->Value = StrToDate("2004-1-1");
        q.Parameters->ParamByName("Date2")->Value = StrToDate("2004-12-31");
    });
}
void BM_DateRange_Shell(benchmark::State& state) {
    Shell(state, "select * from Diary where Write_Date>='2004-01-01' and Write_Date<='2004-12-31'");
}
void BM_OneDay_Query(benchmark::State& state) {
    OpenToCount(state, "select * from Diary where Write_Date=:Date",
                [](TADOQuery& q) { q.Parameters->ParamByName("Date")->Value = StrToDate("2004-8-5"); });
}
void BM_OneDay_Shell(benchmark::State& state) { Shell(state, "select * from Diary where Write_Date='2004-08-05'"); }

}  // namespace

BENCHMARK(BM_Keyword_Query)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_Keyword_Shell)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_DateRange_Query)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_DateRange_Shell)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_OneDay_Query)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_OneDay_Shell)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

BENCHMARK_MAIN();
