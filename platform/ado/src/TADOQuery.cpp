/*
 * Runs a query's SQL against the database: Connect builds a connection from the connection string,
 * PrepareBound prepares the single statement and binds the parsed parameters, and InternalOpen
 * reads the column metadata and every row through ResultReader before keeping the connection in
 * conn_. Post and Delete then write single rows with statements built from table_, origin_ and
 * keyColumn_, which InternalOpen fills and InternalClose clears. ExecSQL uses a connection for its
 * own call only. Texts are converted between code page 936 and UTF-8 at each call into the engine.
 */
#include "TADOQuery.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "EDatabaseError.h"
#include "ResultReader.h"
#include "SqlConnection.h"
#include "SysUtils.h"
#include "cp936.h"

namespace {

// Doubles each double quote inside, so a"b becomes "a""b" and any table or column name can be
// written.
std::string QuoteIdent(const std::string& name) {
    std::string r = "\"";
    for (char c : name) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

TFieldType TypeOfDecl(const char* decl) {
    if (!decl) return ftString;
    std::string d;
    // Upper-cases ASCII letters, then tests substrings in this order: "POINT" maps to ftInteger
    // because INT is tested first, "VARCHAR(20)" to ftString, "DATETIME" to ftDateTime, "DOUBLE"
    // to ftFloat, and a type matching none to ftString.
    for (const char* p = decl; *p; ++p) d += static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
    if (d.find("INT") != std::string::npos) return ftInteger;
    if (d.find("CHAR") != std::string::npos || d.find("TEXT") != std::string::npos || d.find("CLOB") != std::string::npos) return ftString;
    if (d.find("DATE") != std::string::npos || d.find("TIME") != std::string::npos) return ftDateTime;
    if (d.find("REAL") != std::string::npos || d.find("FLOA") != std::string::npos || d.find("DOUB") != std::string::npos) return ftFloat;
    if (d.find("BLOB") != std::string::npos) return ftBlob;
    return ftString;
}

// Binds one value; false when the value was never set.
bool BindValue(sqlite3_stmt* st, int index, const Variant& v, int& rc) {
    switch (v.Type()) {
        // rc is left untouched when false is returned.
        case varEmpty: return false;
        case varNull: rc = sqlite3_bind_null(st, index); break;
        case varInteger: rc = sqlite3_bind_int64(st, index, v.AsInteger()); break;
        case varDouble: rc = sqlite3_bind_double(st, index, v.AsDouble()); break;
        case varDate: {
            // A date value binds as the date text the database keeps dates in ("YYYY-MM-DD"), so a
            // value that carries a time of day still finds and stores the date it stands for.
            unsigned short y = 0, m = 0, d = 0;
            v.AsDateTime().DecodeDate(&y, &m, &d);
            char t[16];
            // Zero-padded to four, two and two digits: ten characters, within t.
            int n = std::snprintf(t, sizeof t, "%04u-%02u-%02u", static_cast<unsigned>(y), static_cast<unsigned>(m), static_cast<unsigned>(d));
            // SQLITE_TRANSIENT makes the engine copy the text, since t ends with this case.
            rc = sqlite3_bind_text(st, index, t, n, SQLITE_TRANSIENT);
            break;
        }
        case varString: {
            std::string t = cp936_to_utf8(v.Text().view());
            rc = sqlite3_bind_text(st, index, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
    }
    return true;
}

// Finalizes a statement when the scope ends.
struct Statement {
    sqlite3_stmt* st = nullptr;
    ~Statement() {
        if (st) sqlite3_finalize(st);
    }
};

}  // namespace

TADOQuery::TADOQuery(TComponent* AOwner) : TDataSet(AOwner), SQL(new TStringList), Parameters(new TParameters) {
    SQL->OnChange = [this](TObject*) { SQLChanged(); };
}

TADOQuery::~TADOQuery() {
    Close();
    delete SQL;
    delete Parameters;
}

void TADOQuery::SetConnectionString(const AnsiString& s) {
    // Setting the stripped text read back from GetConnectionString matches connStr_, so the kept
    // password survives; any other text forgets it.
    if (s == connStr_) return;  // also the text read back: the kept password stays
    Close();
    connStr_ = s;
    keptPassword_ = AnsiString();
    passwordKept_ = false;
}

void TADOQuery::SQLChanged() {
    Close();
    Parameters->ParseSQL(SQL->Text());
}

std::unique_ptr<SqlConnection> TADOQuery::Connect() {
    if (connStr_.IsEmpty()) throw EDatabaseError(Prefix() + "No connection string is set");
    TConnectionSettings settings = ReadConnectionSettings(connStr_);
    // Once the password was taken out of connStr_, the text no longer holds it, so the kept one is
    // put back here.
    if (passwordKept_) settings.DatabasePassword = keptPassword_;
    auto conn = std::make_unique<SqlConnection>(settings);
    // The text is stripped only after the connection opened, so a failed open leaves it as set; a
    // password key with an empty value is stripped too.
    if (!passwordKept_ && !settings.PersistSecurityInfo) {
        bool named = false;
        for (const auto& pair : ParseConnectionString(connStr_)) named = named || SameText(pair.first, kDatabasePasswordKey);
        if (named) {
            keptPassword_ = settings.DatabasePassword;
            passwordKept_ = true;
            connStr_ = ConnectionStringWithout(connStr_, kDatabasePasswordKey);
        }
    }
    return conn;
}

void TADOQuery::BindParameters(SqlConnection& conn, sqlite3_stmt* st) const {
    for (int i = 0; i < Parameters->Count(); ++i) {
        TParameter* p = Parameters->Items(i);
        int rc = SQLITE_OK;
        // Parameter i binds to placeholder ?(i+1), the numbering ParseSQL writes into BoundSQL.
        if (!BindValue(st, i + 1, p->GetValue(), rc))
            throw EDatabaseError(Prefix() + "No value given for the parameter '" + p->Name + "'");
        if (rc != SQLITE_OK) conn.Fail(rc, "setting a parameter");
    }
}

sqlite3_stmt* TADOQuery::PrepareBound(SqlConnection& conn) const {
    std::string sql = cp936_to_utf8(Parameters->BoundSQL().view());
    const char* tail = nullptr;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(conn.db(), sql.c_str(), static_cast<int>(sql.size()), &st, &tail);
    if (rc != SQLITE_OK) conn.Fail(rc, "preparing the query");
    Statement guard{st};
    // A text of blanks or comments only prepares without error but yields no statement.
    if (!st) throw EDatabaseError(Prefix() + "The SQL text is empty");
    // The engine prepares only the first statement; what follows may be blanks, ";" and comments only.
    while (tail && *tail) {
        Statement more;
        const char* next = nullptr;
        rc = sqlite3_prepare_v2(conn.db(), tail, -1, &more.st, &next);
        // Each further prepare must make no statement and move forward; next equal to tail would
        // loop forever.
        if (rc != SQLITE_OK || more.st || next == tail) throw EDatabaseError(Prefix() + "The SQL text holds more than one statement");
        tail = next;
    }
    BindParameters(conn, st);
    // Bound: the guard lets go and the caller finalizes the statement; if binding throws, the
    // guard finalizes it.
    guard.st = nullptr;
    return st;
}

void TADOQuery::InternalOpen(std::vector<FieldDef>& defs, std::vector<TRecordBuffer>& rows) {
    auto conn = Connect();
    // Declared after conn, so the statement is finalized before the connection, if still local
    // here, is closed.
    Statement stmt{PrepareBound(*conn)};
    sqlite3_stmt* st = stmt.st;
    int n = sqlite3_column_count(st);
    if (n == 0) throw EDatabaseError(Prefix() + "The SQL text returns no result set (run it with ExecSQL)");

    table_.clear();
    origin_.assign(static_cast<size_t>(n), std::string());
    keyColumn_ = -1;
    bool oneTable = true;
    for (int i = 0; i < n; ++i) {
        FieldDef d;
        d.name = AnsiString(utf8_to_cp936(sqlite3_column_name(st, i)));
        d.type = TypeOfDecl(sqlite3_column_decltype(st, i));
        const char* tab = sqlite3_column_table_name(st, i);
        const char* org = sqlite3_column_origin_name(st, i);
        // Both names are null for an expression column, which is then read-only and has no origin.
        if (tab && org) {
            if (table_.empty())
                table_ = tab;
            else if (table_ != tab)
                oneTable = false;
            origin_[static_cast<size_t>(i)] = org;
            int notNull = 0, pk = 0, autoinc = 0;
            const char *type = nullptr, *coll = nullptr;
            // The first column that is part of the primary key becomes the key; an integer key is
            // shown as ftAutoInc, since Post fills it from the new rowid.
            if (sqlite3_table_column_metadata(conn->db(), sqlite3_column_database_name(st, i), tab, org, &type, &coll, &notNull, &pk,
                                              &autoinc) == SQLITE_OK &&
                pk && keyColumn_ < 0) {
                keyColumn_ = i;
                if (d.type == ftInteger) d.type = ftAutoInc;
            }
        } else {
            d.readOnly = true;
        }
        defs.push_back(d);
    }
    // Columns from more than one table, or none with an origin, leave the result read-only.
    if (!oneTable || table_.empty()) keyColumn_ = -1;

    // Declared after stmt, so when a read fails the reader's thread is stopped before the
    // statement is finalized.
    ResultReader reader(n, rows);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) reader.Add(st);
    // Fail throws: the reader's destructor stops its thread and conn is closed with this scope.
    if (rc != SQLITE_DONE) conn->Fail(rc, "reading the result");
    reader.Finish();
    // Kept only after every row is read, for Post and Delete to write on.
    conn_ = std::move(conn);
}

void TADOQuery::InternalClose() {
    conn_.reset();
    table_.clear();
    origin_.clear();
    keyColumn_ = -1;
}

int TADOQuery::ExecSQL() {
    // Closing first releases an open result's connection before another one writes.
    Close();
    auto conn = Connect();
    Statement stmt{PrepareBound(*conn)};
    int rc;
    // Rows such a statement returns are stepped past and discarded.
    while ((rc = sqlite3_step(stmt.st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) conn->Fail(rc, "running the statement");
    // Counts the rows the last statement changed on this connection.
    rowsAffected_ = sqlite3_changes(conn->db());
    return rowsAffected_;
}

void TADOQuery::InternalPost(TRecordBuffer& row, const std::vector<bool>& modified, const TRecordBuffer* original) {
    if (!conn_ || keyColumn_ < 0) throw EDatabaseError(Prefix() + "Cannot modify a read-only dataset");
    std::string sql;
    std::vector<int> cols;
    // Only changed columns that come from the table are written; expression columns are skipped.
    for (size_t i = 0; i < row.size(); ++i)
        if (modified[i] && !origin_[i].empty()) cols.push_back(static_cast<int>(i));
    if (original) {
        if (cols.empty()) return;
        sql = "UPDATE " + QuoteIdent(table_) + " SET ";
        for (size_t k = 0; k < cols.size(); ++k) {
            if (k) sql += ", ";
            sql += QuoteIdent(origin_[static_cast<size_t>(cols[k])]) + "=?" + std::to_string(k + 1);
        }
        // Columns 1 and 3 changed with key column 0 give UPDATE "t" SET "a"=?1, "b"=?2 WHERE
        // "id"=?3.
        sql += " WHERE " + QuoteIdent(origin_[static_cast<size_t>(keyColumn_)]) + "=?" + std::to_string(cols.size() + 1);
    } else if (cols.empty()) {
        // A new row with nothing set is inserted with the table's default values.
        sql = "INSERT INTO " + QuoteIdent(table_) + " DEFAULT VALUES";
    } else {
        sql = "INSERT INTO " + QuoteIdent(table_) + " (";
        std::string values;
        for (size_t k = 0; k < cols.size(); ++k) {
            if (k) {
                sql += ", ";
                values += ", ";
            }
            sql += QuoteIdent(origin_[static_cast<size_t>(cols[k])]);
            values += "?" + std::to_string(k + 1);
        }
        sql += ") VALUES (" + values + ")";
    }
    Statement stmt;
    int rc = sqlite3_prepare_v2(conn_->db(), sql.c_str(), -1, &stmt.st, nullptr);
    if (rc != SQLITE_OK) conn_->Fail(rc, "writing the row");
    for (size_t k = 0; k < cols.size(); ++k) {
        Variant v = row[static_cast<size_t>(cols[k])];
        // An unset cell is bound as null, so BindValue does not return false here and only rc can
        // fail.
        if (!BindValue(stmt.st, static_cast<int>(k + 1), v.IsEmpty() ? Variant::Null() : v, rc) || rc != SQLITE_OK)
            conn_->Fail(rc, "writing the row");
    }
    if (original) {
        // The key comes from the row as it was read, so an edit to the key column itself still
        // finds the stored row.
        const Variant& key = (*original)[static_cast<size_t>(keyColumn_)];
        if (key.IsNull()) throw EDatabaseError(Prefix() + "The row to update has no key in table '" + AnsiString(utf8_to_cp936(table_)) + "'");
        if (!BindValue(stmt.st, static_cast<int>(cols.size() + 1), key, rc) || rc != SQLITE_OK) conn_->Fail(rc, "writing the row");
    }
    rc = sqlite3_step(stmt.st);
    if (rc != SQLITE_DONE) conn_->Fail(rc, "writing the row");
    if (original) {
        // No row changed means the key no longer exists in the table.
        if (sqlite3_changes(conn_->db()) == 0)
            throw EDatabaseError(Prefix() + "The row to update could not be found in table '" + AnsiString(utf8_to_cp936(table_)) +
                                 "'; it was deleted since it was read");
    } else if (row[static_cast<size_t>(keyColumn_)].IsNull()) {
        // A new row left without a key gets the rowid the insert assigned.
        row[static_cast<size_t>(keyColumn_)] = Variant(static_cast<long long>(sqlite3_last_insert_rowid(conn_->db())));
    }
}

void TADOQuery::InternalDelete(const TRecordBuffer& row) {
    if (!conn_ || keyColumn_ < 0) throw EDatabaseError(Prefix() + "Cannot modify a read-only dataset");
    const Variant& key = row[static_cast<size_t>(keyColumn_)];
    // table_ is UTF-8; it is converted for the messages below.
    std::string table = AnsiString(utf8_to_cp936(table_)).str();
    if (key.IsNull()) throw EDatabaseError(Prefix() + "The row to delete has no key in table '" + AnsiString(table) + "'");
    std::string sql = "DELETE FROM " + QuoteIdent(table_) + " WHERE " + QuoteIdent(origin_[static_cast<size_t>(keyColumn_)]) + "=?1";
    Statement stmt;
    int rc = sqlite3_prepare_v2(conn_->db(), sql.c_str(), -1, &stmt.st, nullptr);
    if (rc != SQLITE_OK) conn_->Fail(rc, "deleting the row");
    if (!BindValue(stmt.st, 1, key, rc) || rc != SQLITE_OK) conn_->Fail(rc, "deleting the row");
    rc = sqlite3_step(stmt.st);
    if (rc != SQLITE_DONE) conn_->Fail(rc, "deleting the row");
    // As with an update, no row changed means the row is gone.
    if (sqlite3_changes(conn_->db()) == 0)
        throw EDatabaseError(Prefix() + "The row to delete could not be found in table '" + AnsiString(table) +
                             "'; it was deleted since it was read");
}
