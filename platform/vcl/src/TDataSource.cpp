/*
 * Sits between one TDataSet and many TDataLink objects. The dataset calls Notify, which fans the
 * event out to every link and then fires OnStateChange or OnDataChange. Registration is two-sided:
 * SetDataSet attaches this source to the dataset, and links call AddLink and RemoveLink.
 */
#include "TDataSource.h"

#include <algorithm>

#include "TDataLink.h"
#include "TDataSet.h"

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
    SetDataSet(nullptr);
    // Each link's source_ is cleared directly, so a link destroyed later does not call RemoveLink
    // on this freed source.
    for (TDataLink* l : std::vector<TDataLink*>(links_)) l->source_ = nullptr;
    links_.clear();
}

void TDataSource::SetDataSet(TDataSet* const& ds) {
    if (ds_ == ds) return;
    if (ds_) ds_->DetachSource(this);
    ds_ = ds;
    if (ds_) ds_->AttachSource(this);
    // Links hear Active even when the dataset is set to null, so they can drop their display.
    Notify(Event::Active);
}

TDataSetState TDataSource::GetState() const { return ds_ ? ds_->GetState() : dsInactive; }

void TDataSource::Edit() {
    // The edit starts only when AutoEdit is on and the dataset is browsing, so it never restarts
    // an insert or an edit.
    if (AutoEdit && ds_ && ds_->GetState() == dsBrowse) ds_->Edit();
}

void TDataSource::Notify(Event e, TField* field) {
    for (TDataLink* l : std::vector<TDataLink*>(links_)) {
        // The loop runs over a copy, and a link removed by an earlier handler in the same pass is
        // skipped.
        if (std::find(links_.begin(), links_.end(), l) == links_.end()) continue;  // removed meanwhile
        switch (e) {
            case Event::Active: l->ActiveChanged(); break;
            case Event::DataSet: l->DataSetChanged(); break;
            case Event::Record: l->RecordChanged(field); break;
            case Event::Editing: l->EditingChanged(); break;
            case Event::UpdateData: l->UpdateData(); break;
        }
    }
    // Editing and Active fire OnStateChange; DataSet, Record and Active fire OnDataChange;
    // UpdateData fires neither.
    if ((e == Event::Editing || e == Event::Active) && OnStateChange) OnStateChange(this);
    if ((e == Event::DataSet || e == Event::Record || e == Event::Active) && OnDataChange) OnDataChange(this);
}

void TDataSource::AddLink(TDataLink* l) {
    if (std::find(links_.begin(), links_.end(), l) == links_.end()) links_.push_back(l);
}
void TDataSource::RemoveLink(TDataLink* l) { links_.erase(std::remove(links_.begin(), links_.end(), l), links_.end()); }
