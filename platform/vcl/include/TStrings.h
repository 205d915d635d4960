// TStrings: a list of text lines. Text joins the lines, each followed by CR LF; assigning Text splits it
// at CR LF, LF or CR. OnChange runs after every change.
#pragma once
#include <vector>

#include "AnsiString.h"
#include "TObject.h"

class TStrings : public TObject {
public:
    virtual int Count() const = 0;
    virtual AnsiString Get(int index) const = 0;
    virtual void Put(int index, const AnsiString& s) = 0;
    virtual void Insert(int index, const AnsiString& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    // Appends a line; returns its index.
    int Add(const AnsiString& s) { int i = Count(); Insert(i, s); return i; }
    AnsiString operator[](int index) const { return Get(index); }
    AnsiString Strings(int index) const { return Get(index); }
    int IndexOf(const AnsiString& s) const;

    AnsiString Text() const;
    void SetText(const AnsiString& text);
    void Assign(const TStrings& other) { SetText(other.Text()); }

    // Group many changes into one OnChange.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

    TNotifyEvent OnChange;

protected:
    void Changed();

private:
    int updating_ = 0;
    bool pending_ = false;
};
