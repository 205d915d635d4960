// Variant: one value of a field or a parameter: empty (never set), null, integer, floating point,
// date or text (code page 936).
#pragma once
#include <cstdint>

#include "AnsiString.h"
#include "TDateTime.h"

enum TVarType { varEmpty, varNull, varInteger, varDouble, varDate, varString };

class Variant {
public:
    Variant() = default;
    Variant(const AnsiString& s) : type_(varString), s_(s) {}
    Variant(const char* s) : type_(varString), s_(s) {}
    Variant(int v) : type_(varInteger), i_(v) {}
    Variant(long long v) : type_(varInteger), i_(v) {}
    Variant(double v) : type_(varDouble), d_(v) {}
    Variant(const TDateTime& v) : type_(varDate), d_(v.Val()) {}
    static Variant Null() { Variant v; v.type_ = varNull; return v; }

    TVarType Type() const { return type_; }
    bool IsEmpty() const { return type_ == varEmpty; }
    bool IsNull() const { return type_ == varNull || type_ == varEmpty; }

    // Conversions. Null and empty give "" as text; other conversions of null fail with EConvertError,
    // as does a text that is not a number or a date.
    AnsiString AsString() const;
    TDateTime AsDateTime() const;
    long long AsInteger() const;
    double AsDouble() const;
    const AnsiString& Text() const { return s_; }  // the text of a varString

    friend bool operator==(const Variant& a, const Variant& b);

private:
    TVarType type_ = varEmpty;
    long long i_ = 0;
    double d_ = 0;
    AnsiString s_;
};
