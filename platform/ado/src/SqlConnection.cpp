/*
 * Opens one database file and turns the engine's failures into EDatabaseError messages in code
 * page 936. The constructor checks the settings and the file before opening, then proves the
 * password with a first read; Fail maps the last error of an open connection by its message text
 * first and its result code second.
 */
#include "SqlConnection.h"

#include <sys/stat.h>

#include <cstring>

#include "EDatabaseError.h"
#include "SysUtils.h"
#include "cp936.h"
#include "vfs.h"

namespace {

AnsiString Quoted(const AnsiString& s) { return AnsiString("'") + s + "'"; }

// The engine's message as CP936 text.
AnsiString EngineMessage(sqlite3* db) { return AnsiString(utf8_to_cp936(db ? sqlite3_errmsg(db) : "out of memory")); }

// The rest of msg after prefix, converted to code page 936, or an empty text when msg does not
// start with prefix.
AnsiString AfterPrefix(const std::string& msg, const char* prefix) {
    size_t n = std::strlen(prefix);
    return msg.compare(0, n, prefix) == 0 ? AnsiString(utf8_to_cp936(msg.substr(n))) : AnsiString();
}

}  // namespace

SqlConnection::SqlConnection(const TConnectionSettings& settings) : path_(settings.DataSource) {
    // An empty provider is accepted; any other must equal, ignoring case, the one provider name
    // compared here.
    if (!settings.Provider.IsEmpty() && !SameText(settings.Provider, "Microsoft.Jet.OLEDB.4.0"))
        throw EDatabaseError(AnsiString("Provider cannot be found. It may not be properly installed: ") + Quoted(settings.Provider));
    if (settings.DataSource.IsEmpty()) throw EDatabaseError(AnsiString("The connection string names no database file (Data Source)"));
    std::string host;
    struct stat st {};
    // The Windows path is mapped to a host path and must name an existing regular file, since the
    // open flags below never create one.
    if (!vfs::to_host(settings.DataSource.c_str(), host) || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EDatabaseError(AnsiString("Could not find the database file ") + Quoted(path_));
    int rc = sqlite3_open_v2(host.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        AnsiString msg = EngineMessage(db_);
        // sqlite3_open_v2 may hand back a connection even when it fails, so it is closed before
        // the error is raised.
        sqlite3_close(db_);
        db_ = nullptr;
        throw EDatabaseError(AnsiString("Could not open the database file ") + Quoted(path_) + ": " + msg);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    const AnsiString& key = settings.DatabasePassword;
    // No password: the file is read unkeyed, and an encrypted one then fails as a wrong password.
    rc = key.IsEmpty() ? SQLITE_OK : sqlite3_key(db_, key.data(), key.Length());
    // Setting the key does not check it; this first read of the schema is what fails on a wrong
    // password.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // The low byte is the primary result code, so extended codes fall into the cases below.
        int code = rc & 0xff;
        AnsiString msg = EngineMessage(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        if (code == SQLITE_NOTADB)
            throw EDatabaseError(AnsiString("Not a valid database password for the database file ") + Quoted(path_) +
                                 " (or the file is not a database)");
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            throw EDatabaseError(AnsiString("The database file ") + Quoted(path_) + " is locked by another program");
        throw EDatabaseError(AnsiString("Could not open the database file ") + Quoted(path_) + ": " + msg);
    }
}

SqlConnection::~SqlConnection() {
    if (db_) sqlite3_close(db_);
}

void SqlConnection::Fail(int rc, const char* doing) const {
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    int code = rc & 0xff;
    AnsiString name;
    // Missing tables and columns are recognised by message text before the code is looked at, so
    // their names reach the message.
    if (!(name = AfterPrefix(msg, "no such table: ")).IsEmpty())
        throw EDatabaseError(AnsiString("The database has no table ") + Quoted(name));
    if (!(name = AfterPrefix(msg, "no such column: ")).IsEmpty())
        throw EDatabaseError(AnsiString("No column ") + Quoted(name) + " in the tables the query names");
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        throw EDatabaseError(AnsiString("The database file ") + Quoted(path_) + " is locked by another program");
    if (code == SQLITE_CONSTRAINT)
        throw EDatabaseError(AnsiString("The row was refused by the database (") + AnsiString(utf8_to_cp936(msg)) + ")");
    throw EDatabaseError(AnsiString("SQL error while ") + doing + ": " + AnsiString(utf8_to_cp936(msg)));
}
