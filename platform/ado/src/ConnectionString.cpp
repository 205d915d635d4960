/*
 * Splits connection strings into key/value pairs, reads the provider's settings from them and
 * writes a string back without one key. ReadConnectionSettings and ConnectionStringWithout both go
 * through ParseConnectionString, and ConnectionStringWithout re-quotes each value with
 * QuoteConnectionValue so that its result parses back to the same pairs.
 */
#include "ConnectionString.h"

#include "EDatabaseError.h"
#include "SysUtils.h"

std::vector<std::pair<AnsiString, AnsiString>> ParseConnectionString(const AnsiString& text) {
    std::vector<std::pair<AnsiString, AnsiString>> out;
    const std::string& s = text.str();
    size_t i = 0;
    while (i < s.size()) {
        // The key runs to the first "=" or ";"; a ";" found first means the part has no value.
        size_t eq = i;
        while (eq < s.size() && s[eq] != '=' && s[eq] != ';') ++eq;
        AnsiString key = AnsiString(s.substr(i, eq - i)).Trim();
        if (eq >= s.size() || s[eq] == ';') {  // a part without "=": ignored, like an empty one
            i = eq + 1;
            continue;
        }
        i = eq + 1;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        std::string value;
        // A quoted value keeps ";" and blanks, and a doubled quote inside stands for one, so
        // 'it''s' reads as it's.
        if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
            char q = s[i++];
            bool closed = false;
            while (i < s.size()) {
                if (s[i] == q) {
                    if (i + 1 < s.size() && s[i + 1] == q) {
                        value += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += s[i++];
            }
            if (!closed) throw EDatabaseError(AnsiString("The connection string has an unterminated quoted value for '") + key + "'");
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
            // After the closing quote only blanks may come before the next ";" or the end of the
            // text.
            if (i < s.size() && s[i] != ';')
                throw EDatabaseError(AnsiString("The connection string has text after the quoted value of '") + key + "'");
            ++i;
        } else {
            // A bare value runs to the next ";" and is trimmed, so it can never hold a ";".
            size_t end = s.find(';', i);
            if (end == std::string::npos) end = s.size();
            value = AnsiString(s.substr(i, end - i)).Trim().str();
            i = end + 1;
        }
        // An empty key, as in "=x", drops its pair; repeated keys are all kept, in order.
        if (!key.IsEmpty()) out.emplace_back(key, AnsiString(value));
    }
    return out;
}

TConnectionSettings ReadConnectionSettings(const AnsiString& text) {
    TConnectionSettings cs;
    for (const auto& [key, value] : ParseConnectionString(text)) {
        // Each later pair overwrites an earlier one; Persist Security Info is true only for True
        // or Yes, so any other later value turns it off again.
        if (SameText(key, "Provider"))
            cs.Provider = value;
        else if (SameText(key, "Data Source"))
            cs.DataSource = value;
        else if (SameText(key, kDatabasePasswordKey))
            cs.DatabasePassword = value;
        else if (SameText(key, "Persist Security Info"))
            cs.PersistSecurityInfo = SameText(value, "True") || SameText(value, "Yes");
    }
    return cs;
}

AnsiString ConnectionStringWithout(const AnsiString& text, const AnsiString& key) {
    AnsiString out;
    for (const auto& [k, v] : ParseConnectionString(text)) {
        if (SameText(k, key)) continue;
        if (!out.IsEmpty()) out += ";";
        // Every pair is written anew, so blanks around keys and values and the text's own quoting
        // are not kept.
        out += k + "=" + QuoteConnectionValue(v);
    }
    return out;
}

AnsiString QuoteConnectionValue(const AnsiString& value) {
    const std::string& s = value.str();
    bool needs = s.find_first_of(";\"'") != std::string::npos;
    // The reader trims blanks and control characters around a bare value, so a value that starts or
    // ends with one keeps it only inside quotes.
    auto trimmed = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    if (!s.empty() && (trimmed(s.front()) || trimmed(s.back()))) needs = true;
    if (!needs) return value;
    bool hasDouble = s.find('"') != std::string::npos;
    bool hasSingle = s.find('\'') != std::string::npos;
    // A value with one kind of quote is wrapped in the other; a"b'c has both, so it is written
    // "a""b'c" with the double quote doubled.
    if (!hasDouble) return AnsiString("\"" + s + "\"");
    if (!hasSingle) return AnsiString("'" + s + "'");
    std::string r = "\"";
    for (char c : s) {
        if (c == '"') r += '"';
        r += c;
    }
    r += '"';
    return AnsiString(r);
}
