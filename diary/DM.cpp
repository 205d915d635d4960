#include "DM.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "cp936.h"
#include "windows.h"

#ifndef DIARY_DB_PASSWORD_DEFAULT
#error "DIARY_DB_PASSWORD_DEFAULT must be set by the build"
#endif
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
    DataSource0->DataSet = ADOQuery0;
    DataSource1->DataSet = ADOQuery1;
    DataSource2->DataSet = ADOQuery2;
    DataSource3->DataSet = ADOQuery3;
    DataSource4->DataSet = ADOQuery4;
    DataSource5->DataSet = ADOQuery5;
    OnCreate = [this](TObject* Sender) { DataModuleCreate(Sender); };
    OnDestroy = [this](TObject* Sender) { DataModuleDestroy(Sender); };
    AfterConstruction();
}

TDM1::~TDM1() { BeforeDestruction(); }

std::array<TADOQuery*, 6> TDM1::Queries() const { return {ADOQuery0, ADOQuery1, ADOQuery2, ADOQuery3, ADOQuery4, ADOQuery5}; }

// Sets the connection string of ADOQuery0 to ADOQuery5, in this order; nothing connects yet.
void TDM1::DataModuleCreate([[maybe_unused]] TObject* Sender) {
    AnsiString conn = DiaryConnectionString(DiaryProgramFolder(), DiaryDatabasePassword());
    for (TADOQuery* q : Queries()) q->ConnectionString = conn;
}

// Closes ADOQuery0 to ADOQuery5, in this order, dropping any unposted edit.
void TDM1::DataModuleDestroy([[maybe_unused]] TObject* Sender) {
    for (TADOQuery* q : Queries()) q->Close();
}

// ---- settings ----

namespace {

// The first line of an owner-only regular file; false when there is none or others may read it.
bool ReadOwnerOnlyFile(const std::string& path, std::string& out) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
    std::string text;
    if (ok) {
        char buf[512];
        ssize_t n;
        while (text.size() < 4096 && (n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
        if (n < 0) ok = false;
    }
    close(fd);
    if (!ok) return false;
    size_t end = text.find_first_of("\r\n");
    out = text.substr(0, end);
    return true;
}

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

AnsiString DiaryDatabasePassword() {
    if (const char* env = std::getenv("DIARY_DB_PASSWORD"); env && *env) return AnsiString(env);
    std::string path = PasswordFilePath(), text;
    if (!path.empty() && ReadOwnerOnlyFile(path, text) && !text.empty()) return AnsiString(text);
    return AnsiString(DIARY_DB_PASSWORD_DEFAULT);
}

AnsiString DiaryProgramFolder() {
    char path[MAX_PATH + 1] = {};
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
    if (storedHash.Length() >= static_cast<int>(crypto_pwhash_STRBYTES)) return false;
    std::string utf8 = cp936_to_utf8(typed.view());
    bool ok = crypto_pwhash_str_verify(storedHash.c_str(), utf8.data(), utf8.size()) == 0;
    sodium_memzero(utf8.data(), utf8.size());
    return ok;
}

bool LoginPasswordMatches(TDataSet* adminRows, const AnsiString& typed) {
    bool match = false;
    for (adminRows->First(); !adminRows->Eof; adminRows->Next())
        if (LoginPasswordMatches(adminRows->FieldByName("PassWord")->AsString, typed)) match = true;
    return match;
}

bool StoreLoginPassword(TDataSet* adminRows, const AnsiString& newPassword, unsigned long long opsLimit, size_t memLimit) {
    if (adminRows->IsEmpty()) return false;
    AnsiString hash = HashLoginPassword(newPassword, opsLimit, memLimit);
    adminRows->First();
    adminRows->Edit();
    adminRows->FieldByName("password")->AsString = hash;
    adminRows->Post();
    return true;
}
