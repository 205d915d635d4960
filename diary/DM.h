// The diary's data module: the six queries and their data sources, and the settings and checks of the
// database and its log-in passwords.
#pragma once
#include <array>
#include <string>

#include "ADODB.h"
#include "vcl.h"

class TDM1 : public TDataModule {
public:
    TDataSource* DataSource0;
    TDataSource* DataSource1;
    TDataSource* DataSource2;
    TDataSource* DataSource3;
    TDataSource* DataSource4;
    TADOQuery* ADOQuery0;
    TADOQuery* ADOQuery1;
    TADOQuery* ADOQuery2;
    TADOQuery* ADOQuery3;
    TADOQuery* ADOQuery4;
    TDataSource* DataSource5;
    TADOQuery* ADOQuery5;

    void DataModuleCreate(TObject* Sender);
    void DataModuleDestroy(TObject* Sender);

    explicit TDM1(TComponent* Owner);
    ~TDM1() override;

private:
    // ADOQuery0 to ADOQuery5, in order.
    std::array<TADOQuery*, 6> Queries() const;
};

extern TDM1* DM1;

// The database password. Its default is the build setting DIARY_DB_PASSWORD; the environment variable
// DIARY_DB_PASSWORD overrides it, or else the first line of the key file: the file named by
// DIARY_DB_PASSWORD_FILE, or $XDG_CONFIG_HOME/diary/db-password (~/.config/diary/db-password). A key
// file that is there must be a regular file (not a symbolic link) of the user's own, readable and
// writable by its owner only, with a first line that is not empty; one that fails a check is an
// EDatabaseError naming the file and the check, never a silent fall-back to the default. Never logged
// or shown.
enum class DiaryKeySource { Environment, File, BuildDefault };
struct DiaryKeySetting {
    AnsiString password;
    DiaryKeySource source = DiaryKeySource::BuildDefault;
    std::string file;  // the key file's host path, when the password came from one
};
DiaryKeySetting ReadDiaryKeySetting();
AnsiString DiaryDatabasePassword();

// The program's folder: the running program file's path cut after its last backslash.
AnsiString DiaryProgramFolder();
// The connection string of the six queries for a program folder (ending in "\") and a database password.
// The data source and the password are quoted when they hold ";", quotes or outer blanks.
AnsiString DiaryConnectionString(const AnsiString& programFolder, const AnsiString& password);

// Log-in passwords are kept as salted slow hashes (Argon2id, in the libsodium "$argon2id$..." text form)
// in the column PassWord of Admin.
//
// The hash of a typed password (code page 936 text; hashed as UTF-8 like every text of the database).
// opsLimit and memLimit set the cost; 0 takes the interactive default.
AnsiString HashLoginPassword(const AnsiString& password, unsigned long long opsLimit = 0, size_t memLimit = 0);
// True when the stored hash is that of the typed password (constant-time check). A stored value that
// is not a hash never matches.
bool LoginPasswordMatches(const AnsiString& storedHash, const AnsiString& typed);
// The log-in's second step on an open result of "select * from Admin where UserName=:UserName": true
// when the typed password matches the PassWord of one of its rows.
bool LoginPasswordMatches(TDataSet* adminRows, const AnsiString& typed);
// The password change's writing step on an open result of the accepted user name's Admin rows: puts
// the first row into edit state, sets its field "password" to the hash of the new password and posts
// it. An empty result (the account is gone) writes nothing and gives false.
bool StoreLoginPassword(TDataSet* adminRows, const AnsiString& newPassword, unsigned long long opsLimit = 0,
                        size_t memLimit = 0);
