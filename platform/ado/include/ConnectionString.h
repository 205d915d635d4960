// Connection strings: "Key=Value" pairs separated by ";". A value may be enclosed in double or single
// quotes (the enclosing quote doubled inside stands for itself), so it can hold ";" and blanks.
#pragma once
#include <vector>

#include "AnsiString.h"

struct TConnectionSettings {
    AnsiString Provider;
    AnsiString DataSource;        // the database file, a Windows path
    AnsiString DatabasePassword;  // "Jet OLEDB:Database Password"
};

// The pairs in order; keys are trimmed, values unquoted. EDatabaseError on an unterminated quote.
std::vector<std::pair<AnsiString, AnsiString>> ParseConnectionString(const AnsiString& text);
// The settings this provider reads (keys matched without regard to letter case; the last one wins).
TConnectionSettings ReadConnectionSettings(const AnsiString& text);
// A value as it must stand in a connection string: unchanged when it can, otherwise quoted.
AnsiString QuoteConnectionValue(const AnsiString& value);
