/*
 * Holds one value of one of six kinds (empty, null, integer, double, date, string) and converts it
 * on request. Integers live in i_, doubles and dates share d_, strings live in s_, and type_ says
 * which one is current; each accessor switches on type_ and reads only that member. A kind with no
 * meaningful conversion throws EConvertError naming both types, and a string that does not parse
 * throws with its text quoted.
 */
#include "Variant.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "EConvertError.h"

namespace {
const char* TypeName(TVarType t) {
    switch (t) {
        case varEmpty: return "Empty";
        case varNull: return "Null";
        case varInteger: return "Integer";
        case varDouble: return "Double";
        case varDate: return "Date";
        case varString: return "String";
    }
    return "Unknown";
}

// Being noreturn lets each accessor's switch end in this call without a return after it.
[[noreturn]] void CannotConvert(TVarType from, const char* to) {
    throw EConvertError(AnsiString("Could not convert variant of type (") + TypeName(from) + ") into type (" + to + ")");
}
}  // namespace

AnsiString Variant::AsString() const {
    switch (type_) {
        case varEmpty:
        case varNull: return AnsiString();
        case varInteger: return IntToStr(i_);
        case varDouble: {
            char buf[32];
            // %.15g keeps up to 15 significant digits and drops trailing zeros, so 2.5 reads "2.5"
            // and 1e20 reads "1e+20".
            std::snprintf(buf, sizeof buf, "%.15g", d_);
            return AnsiString(buf);
        }
        case varDate: return TDateTime(d_).IsoText();
        case varString: return s_;
    }
    return AnsiString();
}

TDateTime Variant::AsDateTime() const {
    switch (type_) {
        case varInteger: return TDateTime(static_cast<double>(i_));
        case varDouble:
        case varDate: return TDateTime(d_);
        case varString: return StrToDateTime(s_);
        default: CannotConvert(type_, "Date");
    }
}

long long Variant::AsInteger() const {
    switch (type_) {
        case varInteger: return i_;
        case varDouble:
        // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
        case varDate: return static_cast<long long>(d_);
        case varString: {
            AnsiString t = s_.Trim();
            // errno is cleared so that only an ERANGE from this call is seen. The trimmed text
            // must be non-empty and fully consumed: " 12 " gives 12, but "12abc" stops at 'a' and
            // throws.
            errno = 0;
            char* end = nullptr;
            long long v = std::strtoll(t.c_str(), &end, 10);
            if (t.IsEmpty() || errno != 0 || *end != '\0')
                throw EConvertError(AnsiString("'") + s_ + "' is not a valid integer value");
            return v;
        }
        default: CannotConvert(type_, "Integer");
    }
}

double Variant::AsDouble() const {
    switch (type_) {
        case varInteger: return static_cast<double>(i_);
        case varDouble:
        case varDate: return d_;
        case varString: {
            AnsiString t = s_.Trim();
            char* end = nullptr;
            double v = std::strtod(t.c_str(), &end);
            if (t.IsEmpty() || *end != '\0') throw EConvertError(AnsiString("'") + s_ + "' is not a valid floating point value");
            return v;
        }
        default: CannotConvert(type_, "Double");
    }
}

bool operator==(const Variant& a, const Variant& b) {
    // Kinds must match, so an integer 1 and a double 1.0 compare unequal.
    if (a.type_ != b.type_) return false;
    switch (a.type_) {
        case varEmpty:
        case varNull: return true;
        case varInteger: return a.i_ == b.i_;
        case varDouble:
        case varDate: return a.d_ == b.d_;
        case varString: return a.s_ == b.s_;
    }
    return false;
}
