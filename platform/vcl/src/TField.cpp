/*
 * Every read and write goes through the owning dataset by the field's Index. Values therefore come
 * from the edit buffer while editing and from the current row otherwise. The typed getters convert
 * the Variant, and Null reads as 0 for integers and as TDateTime 0.0 for dates. Writes reach
 * TDataSet::SetFieldValue, which checks edit mode and ReadOnly.
 */
#include "TField.h"

#include <climits>

#include "EDatabaseError.h"
#include "EConvertError.h"
#include "TDataSet.h"

TField::TField(TDataSet* dataSet, int index, const AnsiString& name, TFieldType type)
    : FieldName(name), DataType(type), Index(index), ds_(dataSet) {}

Variant TField::GetValue() const { return ds_->FieldValue(Index); }
void TField::SetValue(const Variant& v) { ds_->SetFieldValue(Index, v); }
AnsiString TField::GetAsString() const { return GetValue().AsString(); }
void TField::SetAsString(const AnsiString& s) { SetValue(Variant(s)); }
TDateTime TField::GetAsDateTime() const {
    Variant v = GetValue();
    return v.IsNull() ? TDateTime(0.0) : v.AsDateTime();
}
void TField::SetAsDateTime(const TDateTime& d) { SetValue(Variant(d)); }
int TField::GetAsInteger() const {
    Variant v = GetValue();
    if (v.IsNull()) return 0;
    long long i = v.AsInteger();
    // AsInteger yields a 64-bit value; anything outside int range raises EConvertError instead of
    // being cut down.
    if (i < INT_MIN || i > INT_MAX) throw EConvertError(v.AsString() + " is not a valid integer value");
    return static_cast<int>(i);
}
void TField::SetAsInteger(const int& v) { SetValue(Variant(v)); }
bool TField::GetIsNull() const { return GetValue().IsNull(); }
// Clear writes Null through the normal setter, so it needs edit mode and marks the field modified.
void TField::Clear() { SetValue(Variant::Null()); }
