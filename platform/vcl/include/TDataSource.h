// TDataSource: joins a data set to the data-aware controls that show it and passes the data set's
// changes on to their links.
#pragma once
#include <vector>

#include "Property.h"
#include "TComponent.h"
#include "TDataSetState.h"

class TDataSet;
class TDataLink;
class TField;

class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* AOwner);
    ~TDataSource() override;

    TDataSet* GetDataSet() const { return ds_; }
    void SetDataSet(TDataSet* const& ds);
    TDataSetState GetState() const;

    Property<TDataSource, TDataSet*, &TDataSource::GetDataSet, &TDataSource::SetDataSet> DataSet{this};
    ReadProperty<TDataSource, TDataSetState, &TDataSource::GetState> State{this};
    // Typing into a bound control puts the data set into edit state.
    bool AutoEdit = true;

    // Puts the data set into edit state when AutoEdit is on and it is browsing.
    void Edit();

    // Run after the links were told.
    TNotifyEvent OnStateChange;
    TNotifyEvent OnDataChange;

    int LinkCount() const { return static_cast<int>(links_.size()); }

private:
    friend class TDataSet;
    friend class TDataLink;
    enum class Event { Active, DataSet, Record, Editing, UpdateData };
    void Notify(Event e, TField* field = nullptr);
    void AddLink(TDataLink* l);
    void RemoveLink(TDataLink* l);

    TDataSet* ds_ = nullptr;
    std::vector<TDataLink*> links_;
};
