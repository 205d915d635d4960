// The named parameters of a query: ":Name" in the SQL text. The list is parsed afresh from the text
// each time it changes, and every value starts out unset.
#pragma once
#include <memory>
#include <vector>

#include "AnsiString.h"
#include "TObject.h"
#include "TParameter.h"

class TParameters : public TObject {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TParameter* Items(int index) const;
    // Case-insensitive (ASCII). ParamByName fails with EDatabaseError when there is no such parameter.
    TParameter* ParamByName(const AnsiString& name) const;
    TParameter* FindParam(const AnsiString& name) const;

    // Reads the parameter names of an SQL text (skipping quoted texts, quoted names and comments) and
    // keeps the text rewritten with numbered placeholders ?1, ?2 ... in their place.
    void ParseSQL(const AnsiString& sql);
    const AnsiString& BoundSQL() const { return bound_; }

private:
    std::vector<std::unique_ptr<TParameter>> items_;
    AnsiString bound_;
};
