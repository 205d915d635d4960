// Making the diary's database file: the tables Diary and Admin in a new encrypted file, and accounts.
#pragma once
#include <string>

#include "AnsiString.h"

// Creates the database at a host path with the given database password; the folders above it are made
// when missing. Fails (std::runtime_error) when the file exists already; a failed run leaves no file.
void CreateDiaryDatabase(const std::string& hostPath, const AnsiString& dbPassword);
// The same with a first account, which is in the file before the file is in place.
void CreateDiaryDatabase(const std::string& hostPath, const AnsiString& dbPassword, const std::string& userName,
                         const std::string& password, unsigned long long opsLimit = 0, size_t memLimit = 0);

// Adds an account (user name and password as UTF-8 text); the password is stored as its salted hash.
// Fails when the user name (compared without regard to letter case) exists already. opsLimit and
// memLimit set the hash's cost (0: the interactive default).
void AddDiaryAccount(const std::string& hostPath, const AnsiString& dbPassword, const std::string& userName,
                     const std::string& password, unsigned long long opsLimit = 0, size_t memLimit = 0);

// Sets a new password of an existing account; fails when there is no such account.
void SetDiaryPassword(const std::string& hostPath, const AnsiString& dbPassword, const std::string& userName,
                      const std::string& password, unsigned long long opsLimit = 0, size_t memLimit = 0);

// The host path of a path given to the tool: a Windows path (drive letter and colon) goes through the
// machine's path layer, anything else is a host path. Empty when the drive is absent.
std::string DbMakerHostPath(const std::string& argument);
