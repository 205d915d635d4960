// The result reader over real statements: every kind of cell, results of no rows up to many blocks
// (turned into rows on a second thread), a text larger than a block, and a read given up half-way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultReader.h"
#include "cp936.h"

namespace {

// One row of the table: an integer key, a floating-point number, a text, a blob and a null.
struct Source {
    long long id;
    double number;
    std::string text;  // UTF-8, possibly malformed
    std::string blob;
};

Source RowOf(int i) {
    static const std::string texts[] = {"", "plain", "中文的日记，今天天气很好。", "😀 face", "\xE4\xB8 cut short", std::string("nul\0inside", 10)};
    Source s{i, i * 0.5, texts[static_cast<size_t>(i) % 6], std::string("\0\x01\xFF", 3)};
    for (int k = 0; k < i % 40; ++k) s.text += "写字";
    if (i == 700) s.text = std::string(3 * ResultReader::kBlockBytes, 'x') + "尾";  // one text over several blocks
    return s;
}

TRecordBuffer Expected(const Source& s) {
    return {Variant(s.id), Variant(s.number), Variant(AnsiString(utf8_to_cp936(s.text))), Variant(AnsiString(s.blob)), Variant::Null()};
}

class ResultReaderTest : public ::testing::Test {
protected:
    sqlite3* db = nullptr;
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, f REAL, s TEXT, b BLOB, n)", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void TearDown() override { sqlite3_close(db); }
    void Fill(int rows) {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?1, ?2, ?3, ?4, NULL)", -1, &st, nullptr), SQLITE_OK);
        for (int i = 0; i < rows; ++i) {
            Source s = RowOf(i);
            sqlite3_bind_int64(st, 1, s.id);
            sqlite3_bind_double(st, 2, s.number);
            sqlite3_bind_text(st, 3, s.text.data(), static_cast<int>(s.text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(st, 4, s.blob.data(), static_cast<int>(s.blob.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    sqlite3_stmt* Select() {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT id, f, s, b, n FROM t ORDER BY id", -1, &st, nullptr), SQLITE_OK);
        return st;
    }
};

void ExpectRows(const std::vector<TRecordBuffer>& rows, size_t count) {
    ASSERT_EQ(rows.size(), count);
    for (size_t i = 0; i < rows.size(); ++i) {
        TRecordBuffer want = Expected(RowOf(static_cast<int>(i)));
        ASSERT_EQ(rows[i].size(), want.size()) << "row " << i;
        for (size_t c = 0; c < want.size(); ++c) {
            EXPECT_EQ(rows[i][c].Type(), want[c].Type()) << "row " << i << " column " << c;
            EXPECT_TRUE(rows[i][c] == want[c]) << "row " << i << " column " << c << ": " << rows[i][c].AsString().c_str();
        }
    }
}

TEST_F(ResultReaderTest, EveryRowArrivesWhole) {
    // No rows, a few (turned into rows at the end), and many blocks' worth (on the second thread).
    for (int count : {0, 1, 12, 3000}) {
        SCOPED_TRACE(count);
        ASSERT_EQ(sqlite3_exec(db, "DELETE FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
        Fill(count);
        sqlite3_stmt* st = Select();
        std::vector<TRecordBuffer> rows;
        {
            ResultReader reader(sqlite3_column_count(st), rows);
            while (sqlite3_step(st) == SQLITE_ROW) reader.Add(st);
            reader.Finish();
            ExpectRows(rows, static_cast<size_t>(count));
        }
        sqlite3_finalize(st);
        ExpectRows(rows, static_cast<size_t>(count));  // the reader's end leaves them as they are
    }
}

TEST_F(ResultReaderTest, AReadGivenUpHalfWayEndsCleanly) {
    Fill(2000);
    sqlite3_stmt* st = Select();
    std::vector<TRecordBuffer> rows;
    {
        ResultReader reader(sqlite3_column_count(st), rows);
        for (int i = 0; i < 1500 && sqlite3_step(st) == SQLITE_ROW; ++i) reader.Add(st);
        // as when the engine fails: no Finish, the reader goes out of scope
    }
    sqlite3_finalize(st);
    EXPECT_LE(rows.size(), 1500u);
    ExpectRows(rows, rows.size());  // what came is right
}

}  // namespace
