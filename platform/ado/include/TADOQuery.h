// TADOQuery: an SQL query over the diary's database provider. Open connects afresh from
// ConnectionString, runs the select with its parameters, fetches the whole result into the client-side
// data set and finishes the statement at once, so no lock is held while the result is shown. The
// connection stays with the query until Close. A result from one table that carries the table's key
// column is updatable: Post and Delete write the row at once, found by its key, and fail when the row
// is no longer there. Text is code page 936 here and UTF-8 inside the database.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "AnsiString.h"
#include "Property.h"
#include "TDataSet.h"
#include "TParameters.h"
#include "TStringList.h"

class SqlConnection;
struct sqlite3_stmt;

class TADOQuery : public TDataSet {
public:
    explicit TADOQuery(TComponent* AOwner);
    ~TADOQuery() override;

    // The text as it was set; once a connection was made from a text with Persist Security Info off
    // (the default), the text read back leaves the database password out. The query keeps the password
    // to itself for its later connections, until another text is set.
    AnsiString GetConnectionString() const { return connStr_; }
    void SetConnectionString(const AnsiString& s);
    Property<TADOQuery, AnsiString, &TADOQuery::GetConnectionString, &TADOQuery::SetConnectionString> ConnectionString{this};

    // The SQL text; any change closes the query and parses its parameters afresh.
    TStringList* const SQL;
    TParameters* const Parameters;

    // Runs a statement that returns no rows (insert, update, delete) on a connection of its own;
    // returns the number of rows it changed.
    int ExecSQL();
    int GetRowsAffected() const { return rowsAffected_; }
    ReadProperty<TADOQuery, int, &TADOQuery::GetRowsAffected> RowsAffected{this};

protected:
    void InternalOpen(std::vector<FieldDef>& defs, std::vector<TRecordBuffer>& rows) override;
    void InternalClose() override;
    void InternalPost(TRecordBuffer& row, const std::vector<bool>& modified, const TRecordBuffer* original) override;
    void InternalDelete(const TRecordBuffer& row) override;
    bool InternalCanModify() const override { return keyColumn_ >= 0; }

private:
    void SQLChanged();
    std::unique_ptr<SqlConnection> Connect();
    sqlite3_stmt* PrepareBound(SqlConnection& conn) const;
    void BindParameters(SqlConnection& conn, sqlite3_stmt* stmt) const;

    AnsiString connStr_;
    AnsiString keptPassword_;     // the password taken out of connStr_
    bool passwordKept_ = false;   // connStr_ had its password taken out
    std::unique_ptr<SqlConnection> conn_;
    int rowsAffected_ = 0;
    // Where the result's rows live, for writing them back: the table and each column's name in it
    // (empty for an expression), and the position of the key column (-1: the result is read-only).
    std::string table_;
    std::vector<std::string> origin_;
    int keyColumn_ = -1;
};
