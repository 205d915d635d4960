/*
 * Builds the text and search helpers on the virtual Get, Count, Add and Clear. BeginUpdate and
 * EndUpdate batch changes so OnChange fires once when the outermost update ends and something
 * changed.
 */
#include "TStrings.h"

int TStrings::IndexOf(const AnsiString& s) const {
    for (int i = 0; i < Count(); ++i)
        if (Get(i) == s) return i;
    return -1;
}

AnsiString TStrings::Text() const {
    AnsiString r;
    for (int i = 0; i < Count(); ++i) {
        r += Get(i);
        // Every line, the last included, ends with CR LF.
        r += "\r\n";
    }
    return r;
}

void TStrings::SetText(const AnsiString& text) {
    // The update bracket turns Clear plus many Adds into a single OnChange.
    BeginUpdate();
    Clear();
    const std::string& s = text.str();
    size_t i = 0;
    while (i < s.size()) {
        size_t j = i;
        while (j < s.size() && s[j] != '\r' && s[j] != '\n') ++j;
        Add(AnsiString(s.substr(i, j - i)));
        // CR LF, a lone CR and a lone LF each end one line. A trailing line break adds no empty
        // last line, so "a\r\n" yields one line.
        if (j < s.size() && s[j] == '\r') {
            ++j;
            if (j < s.size() && s[j] == '\n') ++j;
        } else if (j < s.size()) {
            ++j;  // a lone LF
        }
        i = j;
    }
    EndUpdate();
}

void TStrings::EndUpdate() {
    // Only the outermost EndUpdate fires OnChange, and only if a change was held back; unmatched
    // calls at zero do nothing.
    if (updating_ > 0 && --updating_ == 0 && pending_) {
        pending_ = false;
        if (OnChange) OnChange(this);
    }
}

void TStrings::Changed() {
    if (updating_ > 0) {
        pending_ = true;
        return;
    }
    if (OnChange) OnChange(this);
}
