// diary.exe run as a person runs it: the program copied into its folder on a fresh machine, its
// database made by the database maker, the program driven headless by a script, and the database
// looked at afterwards.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ADODB.h"
#include "DM.h"
#include "cp936.h"
#include "scoped_root.h"
#include "vcl.h"

namespace diary_e2e {

constexpr const char* kKey = "e2e-k3y";
constexpr const char* kPassword = "secret";
const AnsiString kFolder{"C:\\Program Files\\Diary\\"};
const std::string kDatabase = "C:\\Program Files\\Diary\\DATA\\Diary.mdb";
// The main window's caption starts with six blanks; the script takes a quoted text as it stands.
constexpr const char* kMainCaption = "\"      Tessivar本\"";

struct Outcome {
    int status = -1;
    std::string output;  // stdout and stderr of the program
};

inline std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Entry {
    std::string content;  // UTF-8
    std::string date;     // as stored
    std::string time;
    friend bool operator==(const Entry&, const Entry&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << "{" << e.content << ", " << e.date << ", " << e.time << "}";
}

class DiaryProgram : public RootTest {
protected:
    void SetUp() override {
        setenv("DIARY_DB_PASSWORD", kKey, 1);
        unsetenv("DIARY_DB_PASSWORD_FILE");
        exe_ = root.host((kFolder + "diary.exe").c_str());
        std::filesystem::create_directories(std::filesystem::path(exe_).parent_path());
        std::filesystem::copy_file(DIARY_PROGRAM, exe_);
        ASSERT_EQ(DbMaker("create '" + kDatabase + "' Diary", std::string(kPassword) + "\n"), 0);
    }
    void TearDown() override { unsetenv("DIARY_DB_PASSWORD"); }

    // Runs the database maker with a text on its standard input; its exit code.
    int DbMaker(const std::string& args, const std::string& input) {
        std::string cmd = std::string("'") + DBMAKER_PATH + "' " + args + " >/dev/null 2>&1";
        FILE* p = popen(cmd.c_str(), "w");
        if (!p) return -1;
        fputs(input.c_str(), p);
        int status = pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Runs the program with the script (UTF-8 lines), headless on a screen of 1024 x 768 whatever the
    // caller's settings; env holds further NAME=value settings (which win over those).
    Outcome RunDiary(const std::string& script, const std::string& extraEnv = "") {
        const std::string env = "WIN_BACKEND=headless WIN_SCREEN=1024x768 WIN_NOW= " + extraEnv;
        const std::string scriptPath = root.path() + "/steps.txt", out = root.path() + "/out.txt";
        std::ofstream(scriptPath) << script;
        const std::string cmd = env + " WIN_SCRIPT='" + scriptPath + "' timeout 300 '" + exe_ + "' > '" + out + "' 2>&1";
        Outcome r;
        const int status = std::system(cmd.c_str());
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.output = ReadHostFile(out);
        // Name the line a failing script stopped at.
        if (size_t at = r.output.find("script line "); at != std::string::npos) {
            int n = std::atoi(r.output.c_str() + at + 12);
            std::istringstream lines(script);
            std::string line;
            for (int i = 0; i < n && std::getline(lines, line); ++i) {
            }
            r.output += "(the line: " + line + ")\n";
        }
        return r;
    }

    std::string DatabaseHostPath() const { return root.host(kDatabase.c_str()); }

    std::unique_ptr<TADOQuery> Query(const char* sql) {
        auto q = std::make_unique<TADOQuery>(nullptr);
        q->ConnectionString = DiaryConnectionString(kFolder, kKey);
        q->SQL->Add(sql);
        return q;
    }

    // An entry written beforehand, as the new-entry window writes one.
    void AddEntry(const char* utf8, const char* dashDate, const char* time = "8:00:00") {
        auto q = Query("Insert Into Diary(Content,Write_Date,Write_Time)Values(:Content,:Date,:Time)");
        q->Parameters->ParamByName("Content")->Value = AnsiString(utf8_to_cp936(utf8));
        q->Parameters->ParamByName("Date")->Value = StrToDate(dashDate);
        q->Parameters->ParamByName("Time")->Value = AnsiString(time);
        ASSERT_EQ(q->ExecSQL(), 1);
    }

    // Every entry in the table's own order.
    std::vector<Entry> Entries() {
        auto q = Query("select * from Diary");
        q->Open();
        std::vector<Entry> out;
        for (q->First(); !q->Eof; q->Next())
            out.push_back({cp936_to_utf8(q->FieldByName("Content")->AsString().str()),
                           q->FieldByName("Write_Date")->AsString().str(), q->FieldByName("Write_Time")->AsString().str()});
        return out;
    }

    // Script lines that log in as "Diary" with the password and wait for the main window.
    static std::string LogIn(const std::string& password = kPassword) {
        return "wait LoginF\ntype " + password + "\nclick 确定\nwait " + kMainCaption + "\n";
    }
    // Script lines that answer the box with this text, captioned as given.
    static std::string Box(const std::string& caption, const std::string& text) {
        return "wait " + caption + "\nexpect-box " + text + "\nanswer OK\nwait-gone " + caption + "\n";
    }
    // "退出" on the main window; a program still running a little later ends with code 3.
    static std::string Exit() { return "click 退出\ntimer 3000\nexit 3\n"; }

    std::string exe_;
};

}  // namespace diary_e2e
