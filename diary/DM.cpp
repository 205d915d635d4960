/*
 * Builds the data module's six queries and their sources in code, gives every query one connection
 * string when the module is created and closes them all when it is destroyed. The database
 * password comes from ReadDiaryKeySetting, which tries the environment, then a key file checked by
 * ReadKeyFile, then the build default. Log-in passwords are hashed and verified with libsodium's
 * password-hash string functions on a UTF-8 copy of the code page 936 text, and that copy is
 * zeroed after use.
 */
#include "DM.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "cp936.h"
#include "windows.h"

#ifndef DIARY_DB_PASSWORD_DEFAULT
#error "DIARY_DB_PASSWORD_DEFAULT must be set by the build"
#endif
// sizeof counts the literal's terminating NUL, so it is above 1 only when at least one character
// comes before it.
static_assert(sizeof(DIARY_DB_PASSWORD_DEFAULT) > 1, "the database password's default must not be empty");

TDM1* DM1 = nullptr;

TDM1::TDM1(TComponent* Owner) : TDataModule(Owner) {
    Name = "DM1";
    auto source = [this](const char* name) {
        auto* s = new TDataSource(this);
        s->Name = name;
        return s;
    };
    auto query = [this](const char* name) {
        auto* q = new TADOQuery(this);
        q->Name = name;
        return q;
    };
    DataSource0 = source("DataSource0");
    DataSource1 = source("DataSource1");
    DataSource2 = source("DataSource2");
    DataSource3 = source("DataSource3");
    DataSource4 = source("DataSource4");
    ADOQuery0 = query("ADOQuery0");
    ADOQuery1 = query("ADOQuery1");
    ADOQuery2 = query("ADOQuery2");
    ADOQuery3 = query("ADOQuery3");
    ADOQuery4 = query("ADOQuery4");
    DataSource5 = source("DataSource5");
    ADOQuery5 = query("ADOQuery5");
    // Each source is bound to the query of its own number, even though DataSource5 and ADOQuery5
    // are created last.
    DataSource0->DataSet = ADOQuery0;
    DataSource1->DataSet = ADOQuery1;
    DataSource2->DataSet = ADOQuery2;
    DataSource3->DataSet = ADOQuery3;
    DataSource4->DataSet = ADOQuery4;
    DataSource5->DataSet = ADOQuery5;
    OnCreate = [this](TObject* Sender) { DataModuleCreate(Sender); };
    OnDestroy = [this](TObject* Sender) { DataModuleDestroy(Sender); };
    try {
        AfterConstruction();
    } catch (...) {
        // A module whose creation failed (an unusable database password setting) is never destroyed as
        // a module: the base class frees its components without calling back into this one.
        OnDestroy = nullptr;
        throw;
    }
}

TDM1::~TDM1() { BeforeDestruction(); }

std::array<TADOQuery*, 6> TDM1::Queries() const { return {ADOQuery0, ADOQuery1, ADOQuery2, ADOQuery3, ADOQuery4, ADOQuery5}; }

// Sets the connection string of ADOQuery0 to ADOQuery5, in this order; nothing connects yet.
void TDM1::DataModuleCreate([[maybe_unused]] TObject* Sender) {
    // The setting is read and the string built once, then the same value goes to every query.
    AnsiString conn = DiaryConnectionString(DiaryProgramFolder(), DiaryDatabasePassword());
    for (TADOQuery* q : Queries()) q->ConnectionString = conn;
}

// Closes ADOQuery0 to ADOQuery5, in this order, dropping any unposted edit.
void TDM1::DataModuleDestroy([[maybe_unused]] TObject* Sender) {
    for (TADOQuery* q : Queries()) q->Close();
}

// ---- settings ----

namespace {

// Always throws, so each failed check below ends ReadKeyFile. The path and reason are converted
// from UTF-8 to code page 936 for the message.
[[noreturn]] void UnusableKeyFile(const std::string& path, const std::string& why) {
    throw EDatabaseError(AnsiString("The database password file '") + AnsiString(utf8_to_cp936(path)) + "' cannot be used: " +
                         AnsiString(utf8_to_cp936(why)));
}

// The first line of the key file. False when there is no file at that path; EDatabaseError naming the
// file and the check it failed when there is one that must not be used: a symbolic link, not a regular
// file, someone else's, open to others, unreadable, or with an empty first line.
bool ReadKeyFile(const std::string& path, std::string& out) {
    // O_NONBLOCK: a FIFO put there must not stop the program; it is refused below.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    // Only ENOENT counts as no file. O_NOFOLLOW makes a symbolic link fail with ELOOP, and every
    // other open error is refused with its system message.
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT) return false;
        if (err == ELOOP) UnusableKeyFile(path, "it is a symbolic link");
        UnusableKeyFile(path, std::string("it cannot be opened (") + std::strerror(err) + ")");
    }
    // Closes the descriptor on every exit after a successful open, including the throws below.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0) UnusableKeyFile(path, std::string("its status cannot be read (") + std::strerror(errno) + ")");
    if (!S_ISREG(st.st_mode)) UnusableKeyFile(path, "it is not a regular file");
    if (st.st_uid != geteuid()) UnusableKeyFile(path, "it belongs to another user");
    // Any group or other permission bit fails: mode 0640 gives 0640 & 077 = 040 and is refused,
    // while 0600 and 0400 give 0 and pass.
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        UnusableKeyFile(path, std::string("others may read or change it (mode ") + mode + "; it must be owner-only, 0600 or 0400)");
    }
    std::string text;
    char buf[512];
    ssize_t n;
    // Stops at end of file or once 4096 bytes are held; the last read can carry the total up to
    // 511 bytes past that. An EINTR read is retried.
    while (text.size() < 4096 && (n = read(fd, buf, sizeof buf)) != 0) {
        if (n < 0) {
            if (errno == EINTR) continue;
            UnusableKeyFile(path, std::string("it cannot be read (") + std::strerror(errno) + ")");
        }
        text.append(buf, static_cast<size_t>(n));
    }
    // Keeps the text before the first CR or LF; an empty file or one starting with a line break
    // gives an empty line and is refused.
    out = text.substr(0, text.find_first_of("\r\n"));
    if (out.empty()) UnusableKeyFile(path, "its first line is empty");
    return true;
}

// The first non-empty variable wins; with none set the path is empty and ReadDiaryKeySetting skips
// the file step.
std::string PasswordFilePath() {
    if (const char* f = std::getenv("DIARY_DB_PASSWORD_FILE"); f && *f) return f;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/diary/db-password";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/diary/db-password";
    return std::string();
}

void InitSodium() {
    if (sodium_init() < 0) throw Exception(AnsiString("The password library could not be initialised"));
}

}  // namespace

DiaryKeySetting ReadDiaryKeySetting() {
    DiaryKeySetting k;
    if (const char* env = std::getenv("DIARY_DB_PASSWORD"); env && *env) {
        k.password = AnsiString(env);
        k.source = DiaryKeySource::Environment;
        return k;
    }
    std::string path = PasswordFilePath(), text;
    // ReadKeyFile throws for a file that is there but fails a check, so only an absent file falls
    // through to the build default.
    if (!path.empty() && ReadKeyFile(path, text)) {
        k.password = AnsiString(text);
        k.source = DiaryKeySource::File;
        k.file = path;
        return k;
    }
    k.password = AnsiString(DIARY_DB_PASSWORD_DEFAULT);
    k.source = DiaryKeySource::BuildDefault;
    return k;
}

AnsiString DiaryDatabasePassword() { return ReadDiaryKeySetting().password; }

AnsiString DiaryProgramFolder() {
    char path[MAX_PATH + 1] = {};
    // n is the number of characters written, so the string is cut to n; the extra zeroed byte
    // keeps the buffer terminated.
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return ExtractFilePath(AnsiString(path, static_cast<int>(n)));
}

AnsiString DiaryConnectionString(const AnsiString& programFolder, const AnsiString& password) {
    return AnsiString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + QuoteConnectionValue(programFolder + "DATA\\Diary.mdb") +
           ";Jet OLEDB:Database Password=" + QuoteConnectionValue(password) + ";Persist Security Info=False";
}

// ---- log-in passwords ----

AnsiString HashLoginPassword(const AnsiString& password, unsigned long long opsLimit, size_t memLimit) {
    InitSodium();
    std::string utf8 = cp936_to_utf8(password.view());
    char out[crypto_pwhash_STRBYTES];
    // Zero limits select the interactive defaults. A failed call is reported as lack of memory,
    // and the UTF-8 copy is wiped on both paths.
    if (crypto_pwhash_str(out, utf8.data(), utf8.size(), opsLimit ? opsLimit : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          memLimit ? memLimit : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        sodium_memzero(utf8.data(), utf8.size());
        throw Exception(AnsiString("Not enough memory to hash the password"));
    }
    sodium_memzero(utf8.data(), utf8.size());
    return AnsiString(out);
}

bool LoginPasswordMatches(const AnsiString& storedHash, const AnsiString& typed) {
    InitSodium();
    // A value of crypto_pwhash_STRBYTES characters or more cannot be a hash string with its
    // terminator within that size, so it is rejected before verifying.
    if (storedHash.Length() >= static_cast<int>(crypto_pwhash_STRBYTES)) return false;
    std::string utf8 = cp936_to_utf8(typed.view());
    bool ok = crypto_pwhash_str_verify(storedHash.c_str(), utf8.data(), utf8.size()) == 0;
    sodium_memzero(utf8.data(), utf8.size());
    return ok;
}

bool LoginPasswordMatches(TDataSet* adminRows, const AnsiString& typed) {
    bool match = false;
    // Every row is checked even after a match, and the cursor ends past the last row; an empty
    // result gives false.
    for (adminRows->First(); !adminRows->Eof; adminRows->Next())
        if (LoginPasswordMatches(adminRows->FieldByName("PassWord")->AsString, typed)) match = true;
    return match;
}

bool StoreLoginPassword(TDataSet* adminRows, const AnsiString& newPassword, unsigned long long opsLimit, size_t memLimit) {
    // Checked before hashing, so a vanished account costs no hash and writes nothing.
    if (adminRows->IsEmpty()) return false;
    AnsiString hash = HashLoginPassword(newPassword, opsLimit, memLimit);
    // Only the first row is edited and posted, however many rows the result holds.
    adminRows->First();
    adminRows->Edit();
    adminRows->FieldByName("password")->AsString = hash;
    adminRows->Post();
    return true;
}
