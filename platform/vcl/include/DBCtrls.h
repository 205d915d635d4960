// Data-aware controls: TDBMemo shows one text field of its data source's current record.
#pragma once
#include "StdCtrls.h"
#include "TDataLink.h"
#include "TDataSource.h"
#include "TField.h"

// Shows DataField of the current record, refreshed when the record changes (move, cancel, delete,
// open) and emptied when the data set closes. The first key that changes the text asks the data
// source to edit (AutoEdit; an empty result starts a new record); when the edit cannot start the key
// is dropped, so a closed result takes no typing. Before a post (and when the memo loses the focus
// while editing) the text goes into the field.
class TDBMemo : public TCustomMemo {
public:
    explicit TDBMemo(TComponent* AOwner);
    ~TDBMemo() override;
    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* const& s);
    AnsiString GetDataField() const { return field_; }
    void SetDataField(const AnsiString& f);
    Property<TDBMemo, TDataSource*, &TDBMemo::GetDataSource, &TDBMemo::SetDataSource> DataSource{this};
    Property<TDBMemo, AnsiString, &TDBMemo::GetDataField, &TDBMemo::SetDataField> DataField{this};
    // The bound field of the current record (nullptr when closed or missing).
    TField* Field() const;
    void WndProc(TMessage& Message) override;

protected:
    bool CanChange() override;
    void LoadFromField();

private:
    class Link;
    friend class Link;
    Link* link_;
    AnsiString field_;
    bool loading_ = false;
};
