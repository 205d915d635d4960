/*
 * Connects a control-side link to a TDataSource; the dataset is always reached through that
 * source. Registration is two-sided: SetDataSet keeps the source's link list in step with source_.
 */
#include "TDataLink.h"

#include "TDataSet.h"
#include "TDataSource.h"

TDataLink::~TDataLink() { SetDataSource(nullptr); }

void TDataLink::SetDataSource(TDataSource* source) {
    if (source_ == source) return;
    if (source_) source_->RemoveLink(this);
    source_ = source;
    if (source_) source_->AddLink(this);
    // ActiveChanged runs even when the new source is null, so the link can react to losing its
    // data.
    ActiveChanged();
}

TDataSet* TDataLink::DataSet() const { return source_ ? source_->GetDataSet() : nullptr; }

bool TDataLink::Active() const {
    TDataSet* ds = DataSet();
    return ds && ds->GetActive();
}

bool TDataLink::Editing() const {
    TDataSet* ds = DataSet();
    return ds && (ds->GetState() == dsEdit || ds->GetState() == dsInsert);
}

bool TDataLink::Edit() {
    // A result that cannot be changed starts no edit: the control drops the key.
    TDataSet* ds = DataSet();
    // The edit starts only when a source and dataset exist, no edit is already running, and the
    // dataset can be modified. The source's Edit may still do nothing when AutoEdit is off, so the
    // result is re-read from the dataset state.
    if (source_ && ds && !Editing() && ds->GetCanModify()) source_->Edit();
    return Editing();
}
