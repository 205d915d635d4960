// The clock and the user locale's date and time formats, settable at run time.
//
// The clock is the local wall clock; a test (or WIN_NOW="YYYY-MM-DD HH:MM:SS" in the environment)
// sets it to a fixed moment, from which it runs on with the window system's timer clock (on the
// virtual clock it moves only when that clock moves, so timers and the time of day agree).
#pragma once
#include "AnsiString.h"
#include "TDateTime.h"

// The locale record. Defaults: year first with "-", long time "H:mm:ss".
struct TFormatSettings {
    AnsiString ShortDateFormat = "yyyy-M-d";
    AnsiString LongDateFormat = "yyyy'年'M'月'd'日'";
    char DateSeparator = '-';
    AnsiString ShortTimeFormat = "H:mm";
    AnsiString LongTimeFormat = "H:mm:ss";
    char TimeSeparator = ':';
    AnsiString TimeAMString = "AM";
    AnsiString TimePMString = "PM";
};
// The settings the functions below use (change them in place).
TFormatSettings& FormatSettings();

// Now: date and time; Date: today with time 0; Time: the time of day (date part 0).
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Format specifiers: d dd ddd? no; m mm (month, or minutes after h), yy yyyy, h hh, H HH (24 h), n nn
// (minutes), s ss, z zzz, am/pm, a/p, ampm, "/" (date separator), ":" (time separator), 'text' and
// "text" literally, c (short date + long time), t (short time), tt (long time), ddddd (short date).
// h and hh give 12-hour time when an am/pm specifier follows, else 24-hour time.
AnsiString FormatDateTime(const AnsiString& format, const TDateTime& dt);
// The time in the long time format.
AnsiString TimeToStr(const TDateTime& t);
// The date in the short date format, then the time in the long time format (when not midnight).
AnsiString DateTimeToStr(const TDateTime& dt);
// The date in the locale's short date format (DateToStr of TDateTime.h gives the dash date text).
AnsiString DateToLocaleStr(const TDateTime& d);
void DecodeDate(const TDateTime& d, unsigned short& year, unsigned short& month, unsigned short& day);
void DecodeTime(const TDateTime& t, unsigned short& hour, unsigned short& min, unsigned short& sec, unsigned short& msec);
int DayOfWeek(const TDateTime& d);  // 1 = Sunday

namespace vcl_testing {
// The wall clock stands at this moment now and runs on with the timer clock.
void SetNow(const TDateTime& now);
// Back to the host's own clock.
void UseHostClock();
}  // namespace vcl_testing
