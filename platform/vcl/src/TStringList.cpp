/*
 * Keeps lines in a vector with range-checked access. Every change ends in Changed, so TStrings can
 * hold back OnChange during an update.
 */
#include "TStringList.h"

#include "ERangeError.h"

void TStringList::Check(int index, int limit) const {
    // Negative indexes and indexes at or past the limit raise ERangeError with the index in the
    // message.
    if (index < 0 || index >= limit) throw ERangeError(AnsiString("List index out of bounds (") + IntToStr(index) + ")");
}

AnsiString TStringList::Get(int index) const {
    Check(index, Count());
    return lines_[static_cast<size_t>(index)];
}

void TStringList::Put(int index, const AnsiString& s) {
    Check(index, Count());
    lines_[static_cast<size_t>(index)] = s;
    Changed();
}

void TStringList::Insert(int index, const AnsiString& s) {
    // The limit is Count()+1, so index Count() is allowed and appends at the end.
    Check(index, Count() + 1);
    lines_.insert(lines_.begin() + index, s);
    Changed();
}

void TStringList::Delete(int index) {
    Check(index, Count());
    lines_.erase(lines_.begin() + index);
    Changed();
}

void TStringList::Clear() {
    lines_.clear();
    Changed();
}
