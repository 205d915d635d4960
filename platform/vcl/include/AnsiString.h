// AnsiString: a byte string of code page 936 text, with the string operations the diary's code uses.
// Positions are 1-based, as in the rest of this class library; lengths count bytes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

class AnsiString {
public:
    AnsiString() = default;
    AnsiString(const char* s) : s_(s ? s : "") {}
    AnsiString(const char* s, int len) : s_(s ? std::string(s, len < 0 ? 0 : static_cast<size_t>(len)) : std::string()) {}
    AnsiString(std::string s) : s_(std::move(s)) {}
    AnsiString(std::string_view s) : s_(s) {}
    explicit AnsiString(char c) : s_(1, c) {}
    explicit AnsiString(int v);
    explicit AnsiString(long long v);

    // Never null: an empty string gives "".
    const char* c_str() const { return s_.c_str(); }
    const char* data() const { return s_.data(); }
    int Length() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    const std::string& str() const { return s_; }
    std::string_view view() const { return s_; }

    // Byte at 1-based position (out of range: 0 when read).
    char operator[](int index) const;
    char& operator[](int index);

    // Count bytes from 1-based Index; clipped to the string.
    AnsiString SubString(int index, int count) const;
    // 1-based position of the first occurrence, 0 when absent. Double-byte aware: a match never
    // starts on the second byte of a character.
    int Pos(const AnsiString& sub) const;
    AnsiString Trim() const;       // removes control characters and blanks at both ends
    AnsiString TrimLeft() const;
    AnsiString TrimRight() const;
    AnsiString UpperCase() const;  // ASCII letters only; double-byte characters stay as they are
    AnsiString LowerCase() const;
    int ToInt() const;             // EConvertError "'%s' is not a valid integer value"
    int ToIntDef(int def) const;
    AnsiString& Insert(const AnsiString& s, int index);
    AnsiString& Delete(int index, int count);
    AnsiString& SetLength(int len);
    // printf-style formatting into this string.
    AnsiString& sprintf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    static AnsiString Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static AnsiString StringOfChar(char c, int count);

    AnsiString& operator+=(const AnsiString& o) { s_ += o.s_; return *this; }
    AnsiString& operator+=(const char* o) { s_ += o ? o : ""; return *this; }
    AnsiString& operator+=(char c) { s_ += c; return *this; }
    friend AnsiString operator+(const AnsiString& a, const AnsiString& b) { return AnsiString(a.s_ + b.s_); }
    friend AnsiString operator+(const AnsiString& a, const char* b) { return AnsiString(a.s_ + (b ? b : "")); }
    friend AnsiString operator+(const char* a, const AnsiString& b) { return AnsiString((a ? a : "") + b.s_); }
    friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.s_ == b.s_; }
    friend bool operator==(const AnsiString& a, const char* b) { return a.s_ == (b ? b : ""); }
    friend auto operator<=>(const AnsiString& a, const AnsiString& b) { return a.s_ <=> b.s_; }

private:
    std::string s_;
};

// The number in decimal.
AnsiString IntToStr(int v);
AnsiString IntToStr(long long v);
