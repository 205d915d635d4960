/*
 * Turns SQL with named ":name" parameters into text with numbered "?N" placeholders, and keeps one
 * TParameter for each distinct name. ParseSQL rebuilds the parameter list and the bound text on
 * every call. It copies quoted text, bracketed names, comments and double-byte characters
 * unchanged, so a colon inside them never starts a parameter. Items, FindParam and ParamByName
 * then look parameters up by position or by name, ignoring case.
 */
#include "TParameters.h"

#include "EDatabaseError.h"
#include "cp936.h"

namespace {
// Names are ASCII only: a letter or underscore, then letters, digits or underscores. So ":1" is
// not a parameter, and a byte at or above 0x80 ends a name.
bool NameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool NameChar(unsigned char c) { return NameStart(c) || (c >= '0' && c <= '9'); }
}  // namespace

// Any variant type other than these four, null included, maps to ftUnknown.
TFieldType TParameter::GetDataType() const {
    switch (value_.Type()) {
        case varDate: return ftDateTime;
        case varString: return ftString;
        case varInteger: return ftInteger;
        case varDouble: return ftFloat;
        default: return ftUnknown;
    }
}

// Throws rather than returning null, so callers must keep index within 0..Count()-1.
TParameter* TParameters::Items(int index) const {
    if (index < 0 || index >= Count()) throw EDatabaseError(AnsiString("Parameter index out of range"));
    return items_[static_cast<size_t>(index)].get();
}

// Compares upper-cased names and returns the first match, or nullptr when none matches.
TParameter* TParameters::FindParam(const AnsiString& name) const {
    AnsiString want = name.UpperCase();
    for (const auto& p : items_)
        if (p->Name.UpperCase() == want) return p.get();
    return nullptr;
}

TParameter* TParameters::ParamByName(const AnsiString& name) const {
    TParameter* p = FindParam(name);
    if (!p) throw EDatabaseError(AnsiString("Parameter '") + name + "' not found");
    return p;
}

// Each distinct name gets the 1-based position of its first appearance, and repeats reuse it.
// "SELECT :a, :B, :A" becomes "SELECT ?1, ?2, ?1" with two parameters, named a and B.
void TParameters::ParseSQL(const AnsiString& sql) {
    items_.clear();
    const std::string& s = sql.str();
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    // Copies a double-byte character whole: its second byte may look like "[", "]", "`" or a letter.
    auto copyDoubleByte = [&] {
        // A lead byte in the last position falls through and is copied as a single byte.
        if (!IsCp936Lead(static_cast<unsigned char>(s[i])) || i + 1 >= s.size()) return false;
        out.append(s, i, 2);
        i += 2;
        return true;
    };
    // Copies from the opening character through the matching close; an unterminated quote runs to
    // the end of the text. A doubled close such as 'it''s' stays inside the quote, but for
    // brackets the first ']' always ends it.
    auto copyQuoted = [&](char close) {
        out += s[i++];
        while (i < s.size()) {
            if (copyDoubleByte()) continue;
            char c = s[i];
            out += c;
            ++i;
            if (c == close) {
                if (i < s.size() && s[i] == close && close != ']') {  // doubled quote inside
                    out += s[i++];
                    continue;
                }
                return;
            }
        }
    };
    while (i < s.size()) {
        if (copyDoubleByte()) continue;
        char c = s[i];
        if (c == '\'' || c == '"' || c == '`') {
            copyQuoted(c);
        } else if (c == '[') {
            copyQuoted(']');
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n') out += s[i++];
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            // An unterminated block comment is copied through to the end of the text.
            size_t end = s.find("*/", i + 2);
            end = end == std::string::npos ? s.size() : end + 2;
            out.append(s, i, end - i);
            i = end;
        } else if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            // Copied whole so that the second colon cannot start a parameter.
            out += "::";
            i += 2;
        } else if (c == ':' && i + 1 < s.size() && NameStart(static_cast<unsigned char>(s[i + 1]))) {
            size_t j = i + 1;
            while (j < s.size() && NameChar(static_cast<unsigned char>(s[j]))) ++j;
            AnsiString name(s.substr(i + 1, j - i - 1));
            int index = -1;
            // Finds an existing parameter whose name matches, ignoring case, so ":Id" and ":ID"
            // share one number.
            for (size_t k = 0; k < items_.size(); ++k)
                if (items_[k]->Name.UpperCase() == name.UpperCase()) index = static_cast<int>(k);
            if (index < 0) {
                items_.push_back(std::make_unique<TParameter>(name));
                index = static_cast<int>(items_.size()) - 1;
            }
            out += "?" + std::to_string(index + 1);
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    // Holds the rewritten text whose "?N" numbers index items_ plus one.
    bound_ = AnsiString(std::move(out));
}
