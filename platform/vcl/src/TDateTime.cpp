/*
 * Converts between calendar dates, times of day and TDateTime values, which count days from a
 * fixed day 0 and hold the time of day as the fraction. Encoding goes through DaysFromCivil and
 * subtracts kEpoch; decoding adds kEpoch back to the floor of the value and walks CivilFromDays.
 * Text parsing reads numbers with ReadNumber and ParseDate, then TryEncodeDate checks the ranges.
 * The throwing variants raise EConvertError through NotADate. Both directions use the proleptic
 * Gregorian rules of IsLeapYear and DaysInAMonth.
 */
#include "TDateTime.h"

#include <cmath>
#include <cstdio>

#include "EConvertError.h"

namespace {

// Days from 0001-01-01 (day 1) to the given date, proleptic Gregorian.
long DaysFromCivil(int y, int m, int d) {
    long days = 0;
    int py = y - 1;
    // Whole prior years add 365 days each plus their leap days: every fourth year, minus
    // centuries, plus every 400th year. For year 1, month 1, day 1, py is 0, so the result is day
    // 1.
    days = py * 365L + py / 4 - py / 100 + py / 400;
    static const int cum[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // cum holds the days before each month in a common year; the leap day is added separately
    // below.
    days += cum[m - 1] + d;
    // The leap day counts only for months after February.
    if (m > 2 && IsLeapYear(static_cast<unsigned short>(y))) days += 1;
    return days;
}

// 1899-12-30 is day 0 of TDateTime.
const long kEpoch = DaysFromCivil(1899, 12, 30);

void CivilFromDays(long n, int& y, int& m, int& d) {
    // n: days since 0001-01-01 as day 1.
    long z = n - 1;  // 0-based
    // The day count is peeled off in 400-year cycles of 146097 days, then centuries of 36524,
    // four-year blocks of 1461 and years of 365, with each count added to the year.
    int year = static_cast<int>(z / 146097) * 400 + 1;
    z %= 146097;
    int c = static_cast<int>(z / 36524);
    // The last day of a 400-year cycle gives a quotient of 4. Clamping it to 3 keeps that day in
    // the fourth century, which is one day longer.
    if (c == 4) c = 3;
    year += c * 100;
    z -= c * 36524L;
    int q = static_cast<int>(z / 1461);
    year += q * 4;
    z -= q * 1461L;
    int r = static_cast<int>(z / 365);
    // Likewise, the 1461st day of a four-year block gives 4. Clamped to 3, it becomes day 366 of
    // that block's leap year.
    if (r == 4) r = 3;
    year += r;
    z -= r * 365L;
    // What remains is the 0-based day of the year. Subtracting month lengths finds the month, and
    // the remainder plus 1 is the day.
    int month = 1;
    while (true) {
        int dim = DaysInAMonth(static_cast<unsigned short>(year), static_cast<unsigned short>(month));
        if (z < dim) break;
        z -= dim;
        ++month;
    }
    y = year;
    m = month;
    d = static_cast<int>(z) + 1;
}

[[noreturn]] void NotADate(const AnsiString& text) {
    throw EConvertError(AnsiString("'") + text + "' is not a valid date");
}

// Reads a decimal number at s[i..]: leading zeros, then at most maxDigits further digits; false when
// there is no digit or the number is too large.
bool ReadNumber(const std::string& s, size_t& i, int maxDigits, int& out) {
    size_t start = i;
    while (i < s.size() && s[i] == '0') ++i;
    size_t significant = i;
    long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        ++i;
        // Only digits after the leading zeros count toward maxDigits. With maxDigits 4, "00012"
        // reads 12, but "12345" fails on its fifth digit, which also keeps v well inside int
        // range.
        if (static_cast<int>(i - significant) > maxDigits) return false;
    }
    // A run of zeros alone is a valid 0, because i has moved past start.
    if (i == start) return false;
    out = static_cast<int>(v);
    return true;
}

bool ParseDate(const std::string& s, size_t& i, TDateTime& out) {
    int y, m, d;
    if (!ReadNumber(s, i, 4, y)) return false;
    // Only year-month-day separated by hyphens is accepted. Digit counts are checked here, and
    // value ranges by TryEncodeDate.
    if (i >= s.size() || s[i] != '-') return false;
    ++i;
    if (!ReadNumber(s, i, 2, m)) return false;
    if (i >= s.size() || s[i] != '-') return false;
    ++i;
    if (!ReadNumber(s, i, 2, d)) return false;
    return TryEncodeDate(static_cast<unsigned short>(y), static_cast<unsigned short>(m),
                         static_cast<unsigned short>(d), out);
}

}  // namespace

// Leap years are those divisible by 4, except centuries not divisible by 400: 2000 is leap, 1900
// is not.
bool IsLeapYear(unsigned short year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInAMonth(unsigned short year, unsigned short month) {
    static const int dim[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1 to 12 gives 0, so any day fails the check in TryEncodeDate.
    if (month < 1 || month > 12) return 0;
    return dim[month - 1] + ((month == 2 && IsLeapYear(year)) ? 1 : 0);
}

bool TryEncodeDate(unsigned short year, unsigned short month, unsigned short day, TDateTime& out) {
    // Years must be 1 to 9999, the range DaysFromCivil and the four-digit parse handle.
    if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
    if (day < 1 || day > DaysInAMonth(year, month)) return false;
    // Subtracting kEpoch makes the epoch day 0, later days positive and earlier days negative.
    out = TDateTime(static_cast<double>(DaysFromCivil(year, month, day) - kEpoch));
    return true;
}

TDateTime EncodeDate(unsigned short year, unsigned short month, unsigned short day) {
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r)) throw EConvertError(AnsiString("Invalid argument to date encode"));
    return r;
}

TDateTime EncodeTime(unsigned short hour, unsigned short min, unsigned short sec, unsigned short msec) {
    if (hour > 23 || min > 59 || sec > 59 || msec > 999) throw EConvertError(AnsiString("Invalid argument to time encode"));
    // The time is a fraction of the 86400000 milliseconds in a day: 12:00:00.000 gives 43200000 /
    // 86400000 = 0.5.
    return TDateTime((hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / 86400000.0);
}

TDateTime::TDateTime(unsigned short year, unsigned short month, unsigned short day) : val_(EncodeDate(year, month, day).Val()) {}

void TDateTime::DecodeDate(unsigned short* year, unsigned short* month, unsigned short* day) const {
    int y, m, d;
    // Flooring rather than truncating keeps negative values on the right day: -0.25 floors to -1,
    // the day before the epoch, and leaves fraction 0.75 for DecodeTime.
    CivilFromDays(static_cast<long>(std::floor(val_)) + kEpoch, y, m, d);
    if (year) *year = static_cast<unsigned short>(y);
    if (month) *month = static_cast<unsigned short>(m);
    if (day) *day = static_cast<unsigned short>(d);
}

void TDateTime::DecodeTime(unsigned short* hour, unsigned short* min, unsigned short* sec, unsigned short* msec) const {
    double frac = val_ - std::floor(val_);
    // Rounding a fraction just below 1 can give a full day; the clamp turns that into 23:59:59.999
    // rather than hour 24.
    long ms = std::lround(frac * 86400000.0);
    if (ms >= 86400000L) ms = 86400000L - 1;
    if (hour) *hour = static_cast<unsigned short>(ms / 3600000L);
    if (min) *min = static_cast<unsigned short>(ms / 60000L % 60);
    if (sec) *sec = static_cast<unsigned short>(ms / 1000 % 60);
    if (msec) *msec = static_cast<unsigned short>(ms % 1000);
}

AnsiString TDateTime::IsoText() const {
    unsigned short y, m, d, hh, mm, ss, ms;
    DecodeDate(&y, &m, &d);
    DecodeTime(&hh, &mm, &ss, &ms);
    char buf[40];
    // Milliseconds are ignored here, so a value whose only time part is under a second prints as a
    // date alone.
    if (hh == 0 && mm == 0 && ss == 0)
        std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", y, m, d);
    else
        std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", y, m, d, hh, mm, ss);
    return AnsiString(buf);
}

AnsiString TDateTime::DateString() const {
    unsigned short y, m, d;
    DecodeDate(&y, &m, &d);
    // The fields are not zero-padded, unlike IsoText, so month 3 prints as 3, not 03.
    return AnsiString::Format("%u-%u-%u", y, m, d);
}

bool TryStrToDate(const AnsiString& text, TDateTime& out) {
    const std::string& s = text.str();
    size_t i = 0;
    TDateTime d;
    // Any text after the day makes the whole string invalid.
    if (!ParseDate(s, i, d) || i != s.size()) return false;
    out = d;
    return true;
}

TDateTime StrToDate(const AnsiString& text) {
    TDateTime d;
    if (!TryStrToDate(text, d)) NotADate(text);
    return d;
}

TDateTime StrToDateTime(const AnsiString& text) {
    const std::string& s = text.str();
    size_t i = 0;
    TDateTime d;
    if (!ParseDate(s, i, d)) NotADate(text);
    if (i == s.size()) return d;
    // The date and time may be separated by a space or 'T'; the seconds that follow the minutes
    // are optional.
    if (s[i] != ' ' && s[i] != 'T') NotADate(text);
    ++i;
    int hh = 0, mm = 0, ss = 0;
    // The hour must be followed by a colon; a bare hour is rejected.
    if (!ReadNumber(s, i, 2, hh) || i >= s.size() || s[i] != ':') NotADate(text);
    ++i;
    if (!ReadNumber(s, i, 2, mm)) NotADate(text);
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!ReadNumber(s, i, 2, ss)) NotADate(text);
    }
    // The ranges are checked here so that a bad hour or minute raises the "not a valid date" error
    // before EncodeTime is reached.
    if (i != s.size() || hh > 23 || mm > 59 || ss > 59) NotADate(text);
    return TDateTime(d.Val() + EncodeTime(static_cast<unsigned short>(hh), static_cast<unsigned short>(mm),
                                          static_cast<unsigned short>(ss), 0).Val());
}

AnsiString DateToStr(const TDateTime& d) { return d.DateString(); }
