// TDateTime: a date and time of day as a count of days since 30 December 1899 (the fraction is the
// time of day), with the conversions of the dash date text.
#pragma once
#include "AnsiString.h"

class TDateTime {
public:
    TDateTime() = default;
    TDateTime(double days) : val_(days) {}
    // A date with time part 0. EConvertError when the numbers are not a real date.
    TDateTime(unsigned short year, unsigned short month, unsigned short day);

    operator double() const { return val_; }
    double Val() const { return val_; }

    void DecodeDate(unsigned short* year, unsigned short* month, unsigned short* day) const;
    void DecodeTime(unsigned short* hour, unsigned short* min, unsigned short* sec, unsigned short* msec) const;
    // "YYYY-MM-DD", with " HH:MM:SS" added when the time part is not 0.
    AnsiString IsoText() const;
    // The date as a dash date text: year, month and day without leading zeros, joined by "-".
    AnsiString DateString() const;

    friend bool operator==(const TDateTime& a, const TDateTime& b) { return a.val_ == b.val_; }

private:
    double val_ = 0;
};

bool IsLeapYear(unsigned short year);
// Days of the month, 0 for a month outside 1..12.
int DaysInAMonth(unsigned short year, unsigned short month);
// False when the numbers are not a real date (years 1..9999).
bool TryEncodeDate(unsigned short year, unsigned short month, unsigned short day, TDateTime& out);
TDateTime EncodeDate(unsigned short year, unsigned short month, unsigned short day);
TDateTime EncodeTime(unsigned short hour, unsigned short min, unsigned short sec, unsigned short msec);

// The dash date text: exactly three decimal numbers (year, month, day) joined by "-", read from the text
// itself whatever the user's locale; blanks, signs, other separators and dates the calendar does not
// have are refused. Fails with EConvertError "'<text>' is not a valid date".
TDateTime StrToDate(const AnsiString& text);
bool TryStrToDate(const AnsiString& text, TDateTime& out);
// The date of a stored value: a dash date text, optionally followed by " HH:MM[:SS]" (ISO 8601 with a
// blank or "T"). EConvertError as above.
TDateTime StrToDateTime(const AnsiString& text);
AnsiString DateToStr(const TDateTime& d);
