// Connection strings: "Key=Value" pairs separated by ";". A value may be enclosed in double or single
// quotes (the enclosing quote doubled inside stands for itself), so it can hold ";" and blanks.
#pragma once
#include <vector>

#include "AnsiString.h"

struct TConnectionSettings {
    AnsiString Provider;
    AnsiString DataSource;        // the database file, a Windows path
    AnsiString DatabasePassword;  // "Jet OLEDB:Database Password"
    // "Persist Security Info": true when the password may be read back from an opened query's
    // connection string; false (the default) keeps it out.
    bool PersistSecurityInfo = false;
};

// The key of the database password in a connection string.
inline constexpr const char* kDatabasePasswordKey = "Jet OLEDB:Database Password";

// The pairs in order; keys are trimmed, values unquoted. EDatabaseError on an unterminated quote.
std::vector<std::pair<AnsiString, AnsiString>> ParseConnectionString(const AnsiString& text);
// The settings this provider reads (keys matched without regard to letter case; the last one wins).
TConnectionSettings ReadConnectionSettings(const AnsiString& text);
// The connection string without the pairs of one key (matched without regard to letter case); the
// other pairs keep their order, each written as key=value with the value quoted where needed.
AnsiString ConnectionStringWithout(const AnsiString& text, const AnsiString& key);
// A value as it must stand in a connection string: unchanged when it can, otherwise quoted.
AnsiString QuoteConnectionValue(const AnsiString& value);
