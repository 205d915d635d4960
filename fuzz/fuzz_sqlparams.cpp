// The query's ":Name" parameter reader over arbitrary SQL text. Every name it finds is a real name
// found again by ParamByName, no name comes twice, and the rewritten text holds no parameter any more.
#include <cstddef>
#include <cstdint>
#include <string>

#include "TParameters.h"

namespace {

bool NameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool NameChar(char c) { return NameStart(c) || (c >= '0' && c <= '9'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const AnsiString sql(std::string(reinterpret_cast<const char*>(data), size));
    TParameters params;
    params.ParseSQL(sql);
    for (int i = 0; i < params.Count(); ++i) {
        TParameter* p = params.Items(i);
        const std::string& name = p->Name.str();
        if (name.empty() || !NameStart(name[0])) __builtin_trap();
        for (char c : name)
            if (!NameChar(c)) __builtin_trap();
        // The first of its name (ASCII letter case ignored): so no name is listed twice.
        if (params.ParamByName(p->Name.LowerCase()) != p) __builtin_trap();
        if (sql.str().find(":" + name) == std::string::npos) __builtin_trap();
    }
    TParameters again;
    again.ParseSQL(params.BoundSQL());
    if (again.Count() != 0) __builtin_trap();
    // Parsing is the same each time the text is set.
    TParameters twice;
    twice.ParseSQL(sql);
    if (twice.Count() != params.Count() || !(twice.BoundSQL() == params.BoundSQL())) __builtin_trap();
    return 0;
}
