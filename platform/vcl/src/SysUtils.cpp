/*
 * Splits paths into folder and file name, and wraps AnsiString methods as free functions. The
 * split uses FolderEnd, which scans bytes for the last '\\' or ':'. Text comparison is
 * case-insensitive because both sides are upper-cased first.
 */
#include "SysUtils.h"

#include "cp936.h"

namespace {
// 0-based index just after the last separator, 0 when there is none.
size_t FolderEnd(const std::string& s) {
    size_t end = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // When IsCp936Lead accepts a byte and another byte follows, the pair is skipped together,
        // so the second byte is never taken as a separator.
        if (IsCp936Lead(c) && i + 1 < s.size()) {
            ++i;
            continue;
        }
        // A colon also ends the folder part, so "c:f" splits into "c:" and "f", and "x:\\d\\f.txt"
        // splits into "x:\\d\\" and "f.txt".
        if (c == '\\' || c == ':') end = i + 1;
    }
    return end;
}
}  // namespace

// With no separator, FolderEnd is 0, so the path is empty and the file name is the whole string.
AnsiString ExtractFilePath(const AnsiString& path) { return AnsiString(path.str().substr(0, FolderEnd(path.str()))); }
AnsiString ExtractFileName(const AnsiString& path) { return AnsiString(path.str().substr(FolderEnd(path.str()))); }
AnsiString Trim(const AnsiString& s) { return s.Trim(); }
AnsiString UpperCase(const AnsiString& s) { return s.UpperCase(); }
AnsiString LowerCase(const AnsiString& s) { return s.LowerCase(); }
int StrToInt(const AnsiString& s) { return s.ToInt(); }
int StrToIntDef(const AnsiString& s, int def) { return s.ToIntDef(def); }
int CompareText(const AnsiString& a, const AnsiString& b) {
    // Upper-casing both sides makes the comparison case-insensitive; the result is only -1, 0 or
    // 1.
    AnsiString x = a.UpperCase(), y = b.UpperCase();
    return x < y ? -1 : (y < x ? 1 : 0);
}
bool SameText(const AnsiString& a, const AnsiString& b) { return CompareText(a, b) == 0; }
