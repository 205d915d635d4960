/*
 * Supplies the current date and time and turns TDateTime values into text. The whole part of a
 * value counts days and the fraction is the time of day. Now() reads either the host's local clock
 * or a pinned clock that then moves forward with user_testing::ClockNow(). The pinned clock is set
 * by vcl_testing::SetNow, or once from the WIN_NOW environment variable. Date(), Time() and
 * DayOfWeek() are derived from Now() or from a given value. FormatDateTime rounds to whole
 * milliseconds and passes the pattern to a recursive formatter, which reads the shared
 * FormatSettings() for separators, am/pm strings and the named date and time formats.
 */
#include "DateTimeFormat.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "user_testing.h"

// A function-local static, built on first use, so every caller reads and changes the same
// settings.
TFormatSettings& FormatSettings() {
    static TFormatSettings s;
    return s;
}

namespace {
// A pinned clock: Now() returns at plus the timer milliseconds that have passed since ticks.
struct SetClock {
    double at = 0;          // the wall clock at the moment it was set (days)
    uint64_t ticks = 0;     // the timer clock then (ms)
};
std::optional<SetClock> g_set;
// Set by the first Now() and by SetNow/UseHostClock, so the environment is read at most once and
// never overrides a clock chosen in code.
bool g_envRead = false;

double HostNow() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm t {};
    localtime_r(&ts.tv_sec, &t);
    // Built from the local calendar fields; the milliseconds are cut from the nanoseconds, so
    // 999999999 ns gives 999 ms.
    TDateTime d = EncodeDate(static_cast<unsigned short>(t.tm_year + 1900), static_cast<unsigned short>(t.tm_mon + 1),
                             static_cast<unsigned short>(t.tm_mday));
    TDateTime tm = EncodeTime(static_cast<unsigned short>(t.tm_hour), static_cast<unsigned short>(t.tm_min),
                              static_cast<unsigned short>(t.tm_sec), static_cast<unsigned short>(ts.tv_nsec / 1000000));
    return d.Val() + tm.Val();
}

void ReadEnv() {
    if (g_envRead) return;
    g_envRead = true;
    const char* e = getenv("WIN_NOW");
    if (!e || !*e) return;
    try {
        AnsiString s(e);
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
        // Year, month and day must all be read; time fields that do not match stay zero, so a
        // setting with only a date gives midnight of that day.
        if (sscanf(e, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &se) >= 3) {
            TDateTime v = EncodeDate(static_cast<unsigned short>(y), static_cast<unsigned short>(mo), static_cast<unsigned short>(d)).Val() +
                          EncodeTime(static_cast<unsigned short>(h), static_cast<unsigned short>(mi), static_cast<unsigned short>(se), 0).Val();
            vcl_testing::SetNow(v);
        }
    } catch (...) {
        // a malformed setting leaves the host clock
    }
}

// Rounded to whole milliseconds, so that 23:59:59 plus one second is exactly midnight.
double Round(double days) { return std::floor(days * 86400000.0 + 0.5) / 86400000.0; }
}  // namespace

namespace vcl_testing {
void SetNow(const TDateTime& now) {
    g_envRead = true;
    // Records the value together with the current timer reading, so later Now() calls advance from
    // it in real time instead of staying frozen.
    g_set = SetClock{now.Val(), user_testing::ClockNow()};
}
void UseHostClock() {
    g_envRead = true;
    g_set.reset();
}
}  // namespace vcl_testing

TDateTime Now() {
    ReadEnv();
    if (!g_set) return TDateTime(HostNow());
    // Example: pinned at 0.5 (noon) and read 1500 ms later, this gives 0.5 + 1500/86400000, which
    // decodes as 12:00:01.500.
    uint64_t ms = user_testing::ClockNow() - g_set->ticks;
    return TDateTime(Round(g_set->at + double(ms) / 86400000.0));
}
TDateTime Date() { return TDateTime(std::floor(Now().Val())); }
TDateTime Time() {
    double v = Now().Val();
    return TDateTime(v - std::floor(v));
}

void DecodeDate(const TDateTime& d, unsigned short& y, unsigned short& m, unsigned short& dd) { d.DecodeDate(&y, &m, &dd); }
void DecodeTime(const TDateTime& t, unsigned short& h, unsigned short& mi, unsigned short& s, unsigned short& ms) {
    t.DecodeTime(&h, &mi, &s, &ms);
}
int DayOfWeek(const TDateTime& d) {
    long long days = (long long)std::floor(d.Val());
    // 30 December 1899 was a Saturday (7)
    long long w = ((days % 7) + 7 + 6) % 7;
    return int(w) + 1;
}

namespace {
const char* kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* kLongMonths[] = {"January", "February", "March", "April", "May", "June",
                             "July", "August", "September", "October", "November", "December"};

// Matches the lowercase word w at position i, ignoring case; returns false if f ends first. Only
// f's characters are folded, so w must already be lowercase.
bool StartsWithI(const std::string& f, size_t i, const char* w) {
    for (size_t k = 0; w[k]; ++k)
        if (i + k >= f.size() || std::tolower(static_cast<unsigned char>(f[i + k])) != w[k]) return false;
    return true;
}

// Appends dt, written with pattern f, to out. Letters are read in runs of the same letter,
// ignoring case, and the length of the run picks the form. depth counts nested named formats
// (ddddd, c, t) and stops expanding them past two levels, so a settings format that names itself
// cannot recurse without end.
void Format(std::string& out, const std::string& f, const TDateTime& dt, int depth) {
    const TFormatSettings& fs = FormatSettings();
    unsigned short y, mo, d, h, mi, s, ms;
    dt.DecodeDate(&y, &mo, &d);
    dt.DecodeTime(&h, &mi, &s, &ms);
    // 12-hour clock when an am/pm marker appears anywhere in the format
    bool twelve = false;
    for (size_t i = 0; i < f.size(); ++i)
        if (StartsWithI(f, i, "am/pm") || StartsWithI(f, i, "a/p") || StartsWithI(f, i, "ampm")) twelve = true;
    bool lastWasHour = false;
    size_t i = 0;
    auto num = [&](int v, int width) {
        char b[16];
        snprintf(b, sizeof b, "%0*d", width, v);
        out += b;
    };
    while (i < f.size()) {
        char c = f[i];
        char lc = char(std::tolower(static_cast<unsigned char>(c)));
        // Quoted text is copied without its quotes; an unclosed quote copies the rest of the
        // pattern and ends the loop.
        if (c == '\'' || c == '"') {
            size_t j = f.find(c, i + 1);
            if (j == std::string::npos) j = f.size();
            out += f.substr(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        size_t run = 1;
        while (i + run < f.size() && std::tolower(static_cast<unsigned char>(f[i + run])) == lc) ++run;
        switch (lc) {
        case 'y':
            // y or yy gives the year modulo 100 in two digits; three or more letters give four
            // digits.
            if (run <= 2) num(y % 100, 2);
            else num(y, 4);
            break;
        case 'm':
            // m or mm that follows an hour, with only spaces or colons between, means minutes, so
            // h:mm shows minutes while mmm in the same place still shows a month name.
            if (lastWasHour && run <= 2) num(mi, run == 2 ? 2 : 1);
            else if (run == 1) num(mo, 1);
            else if (run == 2) num(mo, 2);
            else if (run == 3) out += kShortMonths[mo - 1];
            else out += kLongMonths[mo - 1];
            break;
        case 'd':
            if (run == 1) num(d, 1);
            else if (run == 2) num(d, 2);
            else if (run == 3) out += kShortDays[DayOfWeek(dt) - 1];
            else if (run == 4) out += kLongDays[DayOfWeek(dt) - 1];
            else if (depth < 2) Format(out, fs.ShortDateFormat.str(), dt, depth + 1);
            break;
        case 'h': {
            int hh = h;
            if (twelve) {
                // Maps to a 12-hour clock: 0 becomes 12 and 13 becomes 1.
                hh = h % 12;
                if (hh == 0) hh = 12;
            }
            num(hh, run >= 2 ? 2 : 1);
            break;
        }
        case 'n': num(mi, run >= 2 ? 2 : 1); break;
        case 's': num(s, run >= 2 ? 2 : 1); break;
        // z gives milliseconds unpadded; zzz or longer pads them to three digits.
        case 'z': num(ms, run >= 3 ? 3 : 1); break;
        case 'c':
            if (depth < 2) {
                Format(out, fs.ShortDateFormat.str(), dt, depth + 1);
                // The time is added only when hours, minutes or seconds are nonzero; milliseconds
                // alone do not count.
                if (h || mi || s) {
                    out += ' ';
                    Format(out, fs.LongTimeFormat.str(), dt, depth + 1);
                }
            }
            break;
        case 't':
            // t gives the short time format and tt the long one.
            if (depth < 2) Format(out, run >= 2 ? fs.LongTimeFormat.str() : fs.ShortTimeFormat.str(), dt, depth + 1);
            break;
        case '/': out += std::string(run, fs.DateSeparator); break;
        case ':': out += std::string(run, fs.TimeSeparator); break;
        case 'a':
            if (StartsWithI(f, i, "am/pm")) {
                // Only the case of the first letter decides between upper and lower case, so Am/pm
                // gives AM/PM.
                bool upper = f[i] == 'A';
                out += h < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
                // run is replaced by the length of the marker, because the counted run covered
                // only the leading a.
                run = 5;
            } else if (StartsWithI(f, i, "a/p")) {
                bool upper = f[i] == 'A';
                out += h < 12 ? (upper ? "A" : "a") : (upper ? "P" : "p");
                run = 3;
            } else if (StartsWithI(f, i, "ampm")) {
                out += h < 12 ? fs.TimeAMString.str() : fs.TimePMString.str();
                run = 4;
            } else {
                // Any other run of a's is copied unchanged.
                out += std::string(run, c);
            }
            break;
        default: out += f.substr(i, run);
        }
        // Taken with the next two lines, the result is that an h run sets the flag, colons and
        // spaces keep it, and anything else clears it.
        lastWasHour = lc == 'h' || (lastWasHour && (lc == ' ' || lc == ':'));
        if (lc == 'h') lastWasHour = true;
        else if (lc != ':' && lc != ' ') lastWasHour = false;
        i += run;
    }
}
}  // namespace

AnsiString FormatDateTime(const AnsiString& format, const TDateTime& dt) {
    std::string out;
    // Rounding first means a value a fraction of a millisecond short of a second decodes to that
    // whole second instead of ending in .999.
    Format(out, format.str(), TDateTime(Round(dt.Val())), 0);
    return AnsiString(out);
}

AnsiString TimeToStr(const TDateTime& t) { return FormatDateTime(FormatSettings().LongTimeFormat, t); }
AnsiString DateToLocaleStr(const TDateTime& d) { return FormatDateTime(FormatSettings().ShortDateFormat, d); }
AnsiString DateTimeToStr(const TDateTime& dt) {
    double frac = dt.Val() - std::floor(dt.Val());
    // A value with no time fraction is written as the date alone.
    if (frac == 0) return DateToLocaleStr(dt);
    return DateToLocaleStr(dt) + " " + TimeToStr(dt);
}
