// The dash date text conversions over arbitrary text. They fail only with EConvertError "'<text>' is
// not a valid date"; StrToDate and TryStrToDate agree; a date read gives texts that read back as it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "EConvertError.h"
#include "TDateTime.h"

namespace {

bool IsNotADate(const EConvertError& e, const AnsiString& text) {
    return e.Message == AnsiString("'") + text + "' is not a valid date";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256) return 0;
    const AnsiString text(std::string(reinterpret_cast<const char*>(data), size));
    TDateTime tried;
    const bool ok = TryStrToDate(text, tried);
    try {
        const TDateTime d = StrToDate(text);
        if (!ok || !(d == tried)) __builtin_trap();
        if (d.Val() != static_cast<double>(static_cast<long>(d.Val()))) __builtin_trap();  // no time part
        if (!(StrToDate(d.DateString()) == d) || !(StrToDate(d.IsoText()) == d)) __builtin_trap();
        if (!(StrToDateTime(text) == d)) __builtin_trap();
        unsigned short y = 0, m = 0, day = 0;
        d.DecodeDate(&y, &m, &day);
        if (!(EncodeDate(y, m, day) == d)) __builtin_trap();
    } catch (const EConvertError& e) {
        if (ok || !IsNotADate(e, text)) __builtin_trap();
    }
    try {
        const TDateTime t = StrToDateTime(text);
        // The stored form: a date and a time of day inside it.
        TDateTime date;
        const std::string head = text.str().substr(0, text.str().find_first_of(" T"));
        if (!TryStrToDate(AnsiString(head), date) || t.Val() < date.Val() || t.Val() >= date.Val() + 1) __builtin_trap();
        if (!(StrToDateTime(t.IsoText()) == t)) __builtin_trap();  // the form the database holds
    } catch (const EConvertError& e) {
        if (!IsNotADate(e, text)) __builtin_trap();
    }
    return 0;
}
