// TParameter: one named parameter of a query and its value.
#pragma once
#include "AnsiString.h"
#include "Property.h"
#include "TField.h"
#include "TObject.h"
#include "Variant.h"

class TParameter : public TObject {
public:
    explicit TParameter(const AnsiString& name) : Name(name) {}
    const AnsiString Name;

    Variant GetValue() const { return value_; }
    void SetValue(const Variant& v) { value_ = v; }
    // A text or a date value (TDateTime); Variant::Null() for no value.
    Property<TParameter, Variant, &TParameter::GetValue, &TParameter::SetValue> Value{this};

    // The type the value carries: ftDateTime for a date (bound as its "YYYY-MM-DD" date text, the form
    // the database keeps dates in), ftString, ftInteger, ftFloat; ftUnknown while unset or null.
    TFieldType GetDataType() const;
    ReadProperty<TParameter, TFieldType, &TParameter::GetDataType> DataType{this};

private:
    Variant value_;
};
