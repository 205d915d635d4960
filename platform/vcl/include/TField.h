// TField: one column of a data set, read and written in the data set's current record.
#pragma once
#include "AnsiString.h"
#include "Property.h"
#include "TDateTime.h"
#include "TObject.h"
#include "Variant.h"

class TDataSet;

enum TFieldType { ftUnknown, ftString, ftInteger, ftAutoInc, ftFloat, ftDateTime, ftBlob };

class TField : public TObject {
public:
    TField(TDataSet* dataSet, int index, const AnsiString& name, TFieldType type);

    TDataSet* DataSet() const { return ds_; }
    const AnsiString FieldName;
    const TFieldType DataType;
    const int Index;
    // False for a column the data set cannot write back (an expression, or a read-only result).
    bool ReadOnly = false;

    Variant GetValue() const;
    void SetValue(const Variant& v);
    AnsiString GetAsString() const;
    void SetAsString(const AnsiString& s);
    TDateTime GetAsDateTime() const;
    void SetAsDateTime(const TDateTime& d);
    int GetAsInteger() const;
    void SetAsInteger(const int& v);
    bool GetIsNull() const;
    void Clear();  // sets the value to null

    // Setting a field needs the data set in edit or insert state (EDatabaseError otherwise).
    Property<TField, Variant, &TField::GetValue, &TField::SetValue> Value{this};
    Property<TField, AnsiString, &TField::GetAsString, &TField::SetAsString> AsString{this};
    Property<TField, TDateTime, &TField::GetAsDateTime, &TField::SetAsDateTime> AsDateTime{this};
    Property<TField, int, &TField::GetAsInteger, &TField::SetAsInteger> AsInteger{this};
    ReadProperty<TField, bool, &TField::GetIsNull> IsNull{this};

private:
    TDataSet* ds_;
};
