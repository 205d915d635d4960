// A machine with a diary database made by the database maker, for the data-layer tests.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ADODB.h"
#include "DM.h"
#include "DbMaker.h"
#include "cp936.h"
#include "scoped_root.h"
#include "vcl.h"

// The cheapest hash settings, so the tests stay quick; the tool itself uses the interactive default.
constexpr unsigned long long kTestOps = 1;
constexpr size_t kTestMem = 8192;
constexpr const char* kTestKey = "k3y-for-tests";

class DiaryDbTest : public RootTest {
protected:
    const AnsiString folder{"C:\\Program Files\\Diary\\"};
    AnsiString conn;

    void SetUp() override { conn = MakeDatabase(folder); }

    // Makes DATA\Diary.mdb below a program folder with the account "Diary" / "secret"; returns the
    // diary's connection string for it.
    AnsiString MakeDatabase(const AnsiString& programFolder, const AnsiString& key = kTestKey) {
        std::string host = HostFile(programFolder);
        CreateDiaryDatabase(host, key);
        AddDiaryAccount(host, key, "Diary", "secret", kTestOps, kTestMem);
        return DiaryConnectionString(programFolder, key);
    }

    std::string HostFile(const AnsiString& programFolder) const {
        return root.host((programFolder + "DATA\\Diary.mdb").c_str());
    }

    std::string RawBytes(const AnsiString& programFolder) const {
        std::ifstream in(HostFile(programFolder), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A query on the test database, with its SQL set (the query-use sequence's first two steps).
    std::unique_ptr<TADOQuery> Query(const AnsiString& sql, const AnsiString& connection = AnsiString()) {
        auto q = std::make_unique<TADOQuery>(nullptr);
        q->ConnectionString = connection.IsEmpty() ? conn : connection;
        q->SQL->Clear();
        q->SQL->Add(sql);
        return q;
    }

    // Saves an entry the way the new-entry window does.
    void AddEntry(const AnsiString& content, const AnsiString& dashDate, const AnsiString& time = "10:00:00") {
        auto q = Query("Insert Into Diary(Content,Write_Date,Write_Time)Values(:Content,:Date,:Time)");
        q->Parameters->ParamByName("Content")->Value = content;
        q->Parameters->ParamByName("Date")->Value = StrToDate(dashDate);
        q->Parameters->ParamByName("Time")->Value = time;
        ASSERT_EQ(q->ExecSQL(), 1);
    }

    int Count(const AnsiString& sql) {
        auto q = Query(sql);
        q->Open();
        return q->RecordCount;
    }
};

// Runs an operation and returns the message of the EDatabaseError it raised ("" when none).
template <class F>
std::string DbError(F&& f) {
    try {
        f();
    } catch (const EDatabaseError& e) {
        return e.Message.str();
    }
    return std::string();
}
