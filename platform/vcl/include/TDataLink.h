// TDataLink: what a data-aware control implements to follow a data source. The data source calls the
// virtual functions when its data set opens or closes, moves to another record, changes a field, changes
// state, or is about to post (UpdateData: write the control's value into its field now).
#pragma once

class TDataSource;
class TDataSet;
class TField;

class TDataLink {
public:
    TDataLink() = default;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;
    virtual ~TDataLink();

    TDataSource* DataSource() const { return source_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    // The data set is open.
    bool Active() const;
    // The data set is in edit or insert state.
    bool Editing() const;
    // Asks the data source to start an edit (when it edits automatically and the data set can be
    // changed); true when the data set is then in edit or insert state. An empty result starts a new
    // record instead.
    bool Edit();

    virtual void ActiveChanged() {}
    virtual void DataSetChanged() {}
    virtual void RecordChanged(TField* /*field*/) {}
    virtual void EditingChanged() {}
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    TDataSource* source_ = nullptr;
};
