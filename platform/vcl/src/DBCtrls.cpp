/*
 * Binds a memo to a data set field through a data link. The link reloads the text when the data
 * set opens, changes, leaves edit mode or changes the bound field, and writes the text to the
 * field on UpdateData. Typing is allowed only after the link enters edit mode, and the text is
 * written back when the memo loses focus.
 */
#include "DBCtrls.h"

#include "TDataSet.h"

class TDBMemo::Link : public TDataLink {
public:
    explicit Link(TDBMemo* m) : m_(m) {}
    void ActiveChanged() override { m_->LoadFromField(); }
    void DataSetChanged() override { m_->LoadFromField(); }
    // A null field means the whole record changed.
    void RecordChanged(TField* f) override {
        if (!f || f == m_->Field()) m_->LoadFromField();
    }
    void EditingChanged() override {
        if (!Editing()) m_->LoadFromField();
    }
    void UpdateData() override {
        TField* f = m_->Field();
        if (f && Editing()) f->SetAsString(m_->GetText());
    }

private:
    TDBMemo* m_;
};

TDBMemo::TDBMemo(TComponent* AOwner) : TCustomMemo(AOwner), link_(new Link(this)) {}

TDBMemo::~TDBMemo() {
    link_->SetDataSource(nullptr);
    delete link_;
}

TDataSource* TDBMemo::GetDataSource() const { return link_->DataSource(); }
void TDBMemo::SetDataSource(TDataSource* const& s) { link_->SetDataSource(s); }
void TDBMemo::SetDataField(const AnsiString& f) {
    field_ = f;
    LoadFromField();
}

TField* TDBMemo::Field() const {
    TDataSet* ds = link_->DataSet();
    if (!ds || !ds->GetActive() || field_.IsEmpty()) return nullptr;
    return ds->FindField(field_);
}

// loading_ blocks re-entry while the text is set, and it makes CanChange accept that change.
void TDBMemo::LoadFromField() {
    if (loading_) return;
    loading_ = true;
    TField* f = Field();
    AnsiString t = f ? f->GetAsString() : AnsiString();
    if (GetText() != t) TCustomEdit::SetText(t);
    loading_ = false;
}

// Edits are refused without a field; otherwise the link's Edit result decides.
bool TDBMemo::CanChange() {
    if (loading_) return true;
    if (!Field()) return false;
    return link_->Edit();
}

void TDBMemo::WndProc(TMessage& m) {
    if (m.Msg == WM_KILLFOCUS && link_->Editing()) {
        // The native control handles the focus loss first, then the text goes to the field.
        TCustomMemo::WndProc(m);
        link_->UpdateData();
        return;
    }
    TCustomMemo::WndProc(m);
}
