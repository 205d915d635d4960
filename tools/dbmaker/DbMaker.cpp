/*
 * Creates the diary's encrypted SQLite database and adds or changes the accounts in its Admin
 * table. Db opens a file, keys it with the database password and proves the key by reading
 * sqlite_master. MakeFile builds the schema in an owner-only temporary file beside the target. A
 * callback may add the first account to that temporary file, and the file is then linked into
 * place, so a failed run leaves no target behind. AddDiaryAccount and SetDiaryPassword open an
 * existing file, reject text that does not survive a round trip through code page 936, and store a
 * hash of the password.
 */
#include "DbMaker.h"

#ifndef SQLITE_HAS_CODEC
// Defined before sqlite3.h is included so that the header declares sqlite3_key.
#define SQLITE_HAS_CODEC 1
#endif
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "DM.h"
#include "cp936.h"
#include "vfs.h"

namespace {

// Run as one statement list inside a transaction by MakeFile. UserName is UNIQUE COLLATE NOCASE,
// so adding "Alice" when "alice" exists is a constraint violation, which Run reports as an
// existing account.
const char* const kSchema =
    "CREATE TABLE Diary(ID INTEGER PRIMARY KEY, Content TEXT, Write_Date TEXT, Write_Time TEXT);"
    "CREATE INDEX Diary_Write_Date ON Diary(Write_Date);"
    "CREATE TABLE Admin(ID INTEGER PRIMARY KEY, UserName TEXT UNIQUE COLLATE NOCASE, PassWord TEXT NOT NULL);";

// Owns one keyed connection; copying is deleted so the handle is closed exactly once.
class Db {
public:
    Db(const std::string& path, const AnsiString& key, bool create) {
        // An empty key would leave the file unencrypted.
        if (key.IsEmpty()) throw std::runtime_error("the database password is empty");
        // Without create, a missing file is an error rather than a new empty database; only
        // MakeFile passes true.
        int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        // The handle is closed on every failure here: the destructor does not run for a constructor
        // that throws.
        try {
            if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) Fail("cannot open " + path);
            // A lock held by another connection is waited on for up to a second before a statement
            // fails as busy.
            sqlite3_busy_timeout(db_, 1000);
            if (sqlite3_key(db_, key.data(), key.Length()) != SQLITE_OK) Fail("cannot set the database password");
            // This is the first statement that reads the file, so a wrong key is reported here
            // rather than at a later statement.
            if (sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
                Fail("cannot read " + path + " (wrong database password?)");
        } catch (...) {
            // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here;
            // closing a null handle does nothing.
            sqlite3_close(db_);
            db_ = nullptr;
            throw;
        }
    }
    ~Db() { sqlite3_close(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void Exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail("SQL failed");
    }
    // Runs one statement with text parameters; returns the rows changed.
    int Run(const char* sql, std::initializer_list<std::string> params) {
        // Parameters are bound by position from 1, so "?1" takes the first string;
        // SQLITE_TRANSIENT makes SQLite copy each one before the initializer list goes away.
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) Fail("SQL failed");
        int i = 1;
        for (const std::string& p : params) {
            if (sqlite3_bind_text(st, i++, p.data(), static_cast<int>(p.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
                std::string msg = std::string("cannot set a value of the statement: ") + sqlite3_errmsg(db_);
                sqlite3_finalize(st);
                throw std::runtime_error(msg);
            }
        }
        // A single step is enough because INSERT and UPDATE return no rows: SQLITE_DONE means
        // success.
        int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            // The low byte of an extended result code is its primary code, so every kind of
            // constraint failure lands here.
            if ((rc & 0xff) == SQLITE_CONSTRAINT) throw std::runtime_error("the account exists already");
            Fail("SQL failed");
        }
        // These are the rows changed by this statement; SetDiaryPassword reads 0 as "no such
        // account".
        return sqlite3_changes(db_);
    }

private:
    [[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + sqlite3_errmsg(db_)); }
    sqlite3* db_ = nullptr;
};

// The password is hashed as code page 936 bytes, the form the diary's windows produce. ops and mem
// of 0 select the default cost.
std::string Hash(const std::string& password, unsigned long long ops, size_t mem) {
    return HashLoginPassword(AnsiString(utf8_to_cp936(password)), ops, mem).str();
}

// The result differs from the input exactly when some character was lost or replaced on the way to
// code page 936.
std::string Cp936RoundTrip(const std::string& utf8) { return cp936_to_utf8(utf8_to_cp936(utf8)); }

// The diary's windows take code page 936 text only: a password with other characters could be stored
// only with them replaced, and would then match other texts.
void CheckPassword(const std::string& password) {
    if (Cp936RoundTrip(password) != password) throw std::runtime_error("the password holds characters the diary cannot type");
}

}  // namespace

namespace {

// Makes the database's folder, owner-only, when it is missing (the folders above it as usual).
void MakeOwnerOnlyFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    // The error_code overloads return false instead of throwing for a missing or unreadable path.
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return;
    // The parents get the default mode, and their errors are ignored here; mkdir below reports the
    // failure. The comparison stops at a root, which is its own parent.
    if (folder.has_parent_path() && folder.parent_path() != folder) fs::create_directories(folder.parent_path(), ec);
    // EEXIST is accepted because the folder may appear in the meantime; the last is_directory
    // check still rejects a plain file of that name.
    if (mkdir(folder.c_str(), 0700) == 0)
        chmod(folder.c_str(), 0700);  // whatever the umask
    else if (errno != EEXIST)
        throw std::runtime_error(folder.string() + " could not be made: " + std::strerror(errno));
    if (!fs::is_directory(folder, ec)) throw std::runtime_error(folder.string() + " is not a folder");
}

// Writes the new file under a temporary name beside the target, then puts it in place without ever
// replacing an existing file.
void MakeFile(const std::string& hostPath, const AnsiString& dbPassword, const std::function<void(const std::string&)>& fill) {
    namespace fs = std::filesystem;
    fs::path target(hostPath);
    std::error_code ec;
    if (fs::exists(target, ec)) throw std::runtime_error(hostPath + " exists already");
    if (target.has_parent_path()) MakeOwnerOnlyFolder(target.parent_path());
    std::random_device rd;
    fs::path tmp = target;
    // The temporary file stays in the target's folder so that link and rename work within one file
    // system.
    tmp += ".new-" + std::to_string(rd());
    // The file is owner-only from its first byte on (the engine's journal takes the same mode).
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error(tmp.string() + " could not be created: " + std::strerror(errno));
    fchmod(fd, 0600);  // whatever the umask
    // Only the empty file with its mode is needed; SQLite opens it again by name.
    close(fd);
    try {
        {
            // This scope closes the connection before fill opens the file again and before the
            // file is linked into place.
            Db db(tmp.string(), dbPassword, true);
            db.Exec("BEGIN");
            db.Exec(kSchema);
            db.Exec("COMMIT");
        }
        // The first account goes into the temporary file, so a rejected name or password leaves no
        // file at the target.
        if (fill) fill(tmp.string());
        // link fails with EEXIST when the target appeared in the meantime, so an existing file is
        // not replaced.
        if (link(tmp.c_str(), target.c_str()) != 0) {
            int err = errno;
            if (err == EEXIST) throw std::runtime_error(hostPath + " exists already");
            // a file system without hard links: rename, after a last look
            if (fs::exists(target, ec) || rename(tmp.c_str(), target.c_str()) != 0)
                throw std::runtime_error(hostPath + " could not be written: " + std::strerror(err));
        }
        // After a link both names refer to the file, and this drops the temporary one. After a
        // rename the name is already gone, and the error is swallowed in ec.
        fs::remove(tmp, ec);
    } catch (...) {
        fs::remove(tmp, ec);
        throw;
    }
}

}  // namespace

void CreateDiaryDatabase(const std::string& hostPath, const AnsiString& dbPassword) { MakeFile(hostPath, dbPassword, nullptr); }

void CreateDiaryDatabase(const std::string& hostPath, const AnsiString& dbPassword, const std::string& userName,
                         const std::string& password, unsigned long long opsLimit, size_t memLimit) {
    // The lambda captures by reference; this is sound because MakeFile calls it before it returns.
    MakeFile(hostPath, dbPassword,
             [&](const std::string& tmp) { AddDiaryAccount(tmp, dbPassword, userName, password, opsLimit, memLimit); });
}

void AddDiaryAccount(const std::string& hostPath, const AnsiString& dbPassword, const std::string& userName,
                     const std::string& password, unsigned long long opsLimit, size_t memLimit) {
    // The name goes through the same code page check as the password, and the column's UNIQUE
    // NOCASE rule catches duplicates.
    if (userName.empty()) throw std::runtime_error("the user name is empty");
    if (Cp936RoundTrip(userName) != userName) throw std::runtime_error("the user name holds characters the diary cannot type");
    CheckPassword(password);
    Db db(hostPath, dbPassword, false);
    db.Run("INSERT INTO Admin(UserName, PassWord) VALUES(?1, ?2)", {userName, Hash(password, opsLimit, memLimit)});
}

void SetDiaryPassword(const std::string& hostPath, const AnsiString& dbPassword, const std::string& userName,
                      const std::string& password, unsigned long long opsLimit, size_t memLimit) {
    CheckPassword(password);
    Db db(hostPath, dbPassword, false);
    // WHERE uses the column's NOCASE collation, so "ALICE" updates the account "alice". The
    // parameters are bound by number, not by the order they appear in the SQL.
    if (db.Run("UPDATE Admin SET PassWord=?2 WHERE UserName=?1", {userName, Hash(password, opsLimit, memLimit)}) == 0)
        throw std::runtime_error("there is no account '" + userName + "'");
}

std::string DbMakerHostPath(const std::string& argument) {
    // "C:\Program Files\Diary\DATA\Diary.mdb" counts as a drive path and is converted to code page
    // 936 for vfs::to_host. "/tmp/d.db" is returned unchanged. A failed mapping gives an empty
    // string, which main reports as a missing drive.
    bool windows = argument.size() >= 2 && std::isalpha(static_cast<unsigned char>(argument[0])) && argument[1] == ':';
    if (!windows) return argument;
    std::string host;
    if (!vfs::to_host(utf8_to_cp936(argument).c_str(), host)) return std::string();
    return host;
}
