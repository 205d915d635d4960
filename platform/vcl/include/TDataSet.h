// TDataSet: a result held in memory on the client, with a current record, the browse, edit and insert
// states, and navigation. A derived class fetches the rows (InternalOpen) and writes posted and deleted
// rows back (InternalPost, InternalDelete); everything else happens here.
//
// Flags: Bof is set on opening, by First and by a Prior that finds no earlier record; Eof by Last, by a
// Next that finds no later record, and on opening an empty result. Moving while an edit is under way
// posts the edit first. Edit on an empty result starts a new record. Close drops an unposted edit.
// The fields are made anew by every Open: keep no TField pointer across a Close.
#pragma once
#include <memory>
#include <vector>

#include "Property.h"
#include "TComponent.h"
#include "TDataSetState.h"
#include "TField.h"
#include "Variant.h"

class TDataSource;

using TRecordBuffer = std::vector<Variant>;

class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* AOwner);
    ~TDataSet() override;

    void Open();
    // A derived class closes its result in its own destructor: the hooks are gone in ~TDataSet.
    void Close();
    void First();
    void Prior();
    void Next();
    void Last();
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending edit (or drops it when nothing was changed).
    void CheckBrowseMode();
    bool IsEmpty() const;

    // Case-insensitive (ASCII) lookup; FieldByName fails with EDatabaseError when there is no such field.
    TField* FieldByName(const AnsiString& name) const;
    TField* FindField(const AnsiString& name) const;
    TField* Fields(int index) const;

    bool GetActive() const { return state_ != dsInactive; }
    void SetActive(const bool& on) { on ? Open() : Close(); }
    TDataSetState GetState() const { return state_; }
    bool GetBof() const { return bof_; }
    bool GetEof() const { return eof_; }
    int GetRecordCount() const;
    int GetRecNo() const;
    int GetFieldCount() const { return static_cast<int>(fields_.size()); }
    bool GetCanModify() const { return GetActive() && InternalCanModify(); }
    bool GetModified() const;

    Property<TDataSet, bool, &TDataSet::GetActive, &TDataSet::SetActive> Active{this};
    ReadProperty<TDataSet, TDataSetState, &TDataSet::GetState> State{this};
    ReadProperty<TDataSet, bool, &TDataSet::GetBof> Bof{this};
    ReadProperty<TDataSet, bool, &TDataSet::GetEof> Eof{this};
    ReadProperty<TDataSet, int, &TDataSet::GetRecordCount> RecordCount{this};
    ReadProperty<TDataSet, int, &TDataSet::GetRecNo> RecNo{this};  // 1-based; 0 when there is no record
    ReadProperty<TDataSet, int, &TDataSet::GetFieldCount> FieldCount{this};
    ReadProperty<TDataSet, bool, &TDataSet::GetCanModify> CanModify{this};
    ReadProperty<TDataSet, bool, &TDataSet::GetModified> Modified{this};

    TNotifyEvent AfterOpen;
    TNotifyEvent AfterScroll;
    TNotifyEvent AfterPost;

protected:
    struct FieldDef {
        AnsiString name;
        TFieldType type = ftString;
        bool readOnly = false;
    };
    // Fetch the whole result: the column definitions and every row.
    virtual void InternalOpen(std::vector<FieldDef>& defs, std::vector<TRecordBuffer>& rows) = 0;
    virtual void InternalClose() {}
    // Write a row: original is the stored row for an update, nullptr for a new one. The derived class
    // may fill values in row (a new key). Fails with an exception; the edit then stays under way.
    virtual void InternalPost(TRecordBuffer& row, const std::vector<bool>& modified, const TRecordBuffer* original) = 0;
    virtual void InternalDelete(const TRecordBuffer& row) = 0;
    virtual bool InternalCanModify() const { return true; }
    // "Name: " when the component has a name, for messages.
    AnsiString Prefix() const;

private:
    friend class TField;
    friend class TDataSource;
    Variant FieldValue(int index) const;
    void SetFieldValue(int index, const Variant& v);
    void CheckActive() const;
    void CheckCanModify() const;
    void StartNew(size_t position);
    void WriteRecord();
    void MoveTo(size_t index);
    void SetState(TDataSetState s);
    void NotifyActive();
    void NotifyDataSet();
    void NotifyRecord(TField* f);
    void NotifyUpdateData();
    void ClearResult();
    void AttachSource(TDataSource* s);
    void DetachSource(TDataSource* s);

    TDataSetState state_ = dsInactive;
    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<TRecordBuffer> rows_;
    size_t cur_ = 0;          // index of the current row (when rows_ is not empty)
    size_t insertPos_ = 0;    // where a new record goes
    size_t savedCur_ = 0;     // current row before an insert
    TRecordBuffer buffer_;    // the record being edited or inserted
    std::vector<bool> modified_;
    bool bof_ = true;
    bool eof_ = true;
    std::vector<TDataSource*> sources_;
};
