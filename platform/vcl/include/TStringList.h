// TStringList: the plain in-memory list of lines.
#pragma once
#include <vector>

#include "TStrings.h"

// TStringList keeps its lines in lines_, in order, and Count reports that vector's size; the
// line-editing members are declared here and defined elsewhere.
class TStringList : public TStrings {
public:
    int Count() const override { return static_cast<int>(lines_.size()); }
    AnsiString Get(int index) const override;
    void Put(int index, const AnsiString& s) override;
    void Insert(int index, const AnsiString& s) override;
    void Delete(int index) override;
    void Clear() override;

private:
    void Check(int index, int limit) const;
    std::vector<AnsiString> lines_;
};
