// One connection to a database file, opened from a connection string's settings.
#pragma once
#include <string>

#include "AnsiString.h"
#include "ConnectionString.h"
#include "sqlcipher.h"

class SqlConnection {
public:
    // Opens the file named by the settings (never creates it), applies the database password and checks
    // it with a first read. EDatabaseError with an English message on any failure.
    explicit SqlConnection(const TConnectionSettings& settings);
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    sqlite3* db() const { return db_; }
    const AnsiString& path() const { return path_; }
    // Raises the engine's last error as EDatabaseError.
    [[noreturn]] void Fail(int rc, const char* doing) const;

private:
    sqlite3* db_ = nullptr;
    AnsiString path_;  // the Windows path, for messages
};

// How long a connection waits for another program's lock before it fails.
constexpr int kBusyTimeoutMs = 1000;
