/*
 * Holds an in-memory result that InternalOpen fills, with a cursor cur_, an edit buffer plus
 * per-field modified flags, and a state of inactive, browse, edit or insert. Each change is
 * broadcast to the attached TDataSource objects through the Notify methods, and the sources pass
 * it on to their links. Navigation and new records first call CheckBrowseMode, which posts or
 * cancels a pending edit. InternalPost and InternalDelete run before the local rows change, so if
 * they throw, the rows are left as they were.
 */
#include "TDataSet.h"

#include <algorithm>

#include "EDatabaseError.h"
#include "TDataSource.h"

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

TDataSet::~TDataSet() {
    ClearResult();
    state_ = dsInactive;
    // The loop runs over a copy, because SetDataSet(nullptr) calls DetachSource, which erases from
    // sources_.
    for (TDataSource* s : std::vector<TDataSource*>(sources_)) s->SetDataSet(nullptr);
}

// The dataset name is prefixed to error messages only when the dataset has a name.
AnsiString TDataSet::Prefix() const { return Name.IsEmpty() ? AnsiString() : Name + ": "; }

void TDataSet::ClearResult() {
    fields_.clear();
    rows_.clear();
    buffer_.clear();
    modified_.clear();
    cur_ = 0;
    bof_ = eof_ = true;
}

void TDataSet::Open() {
    if (state_ != dsInactive) return;
    std::vector<FieldDef> defs;
    std::vector<TRecordBuffer> rows;
    try {
        // If InternalOpen throws, InternalClose runs and the error propagates while the state is
        // still inactive. The old result has not been cleared at that point.
        InternalOpen(defs, rows);
    } catch (...) {
        InternalClose();
        throw;
    }
    ClearResult();
    for (size_t i = 0; i < defs.size(); ++i) {
        fields_.push_back(std::make_unique<TField>(this, static_cast<int>(i), defs[i].name, defs[i].type));
        fields_.back()->ReadOnly = defs[i].readOnly;
    }
    // Each row is resized to the number of field definitions. Short rows gain Null cells and long
    // rows lose their extra cells, so FieldValue can index any field without checks.
    for (auto& r : rows) r.resize(defs.size());
    rows_ = std::move(rows);
    cur_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    state_ = dsBrowse;
    NotifyActive();
    if (AfterOpen) AfterOpen(this);
}

void TDataSet::Close() {
    if (state_ == dsInactive) return;
    InternalClose();
    ClearResult();
    // SetState sends Editing and then NotifyActive sends Active, so sources see both events when
    // the dataset closes.
    SetState(dsInactive);
    NotifyActive();
}

void TDataSet::CheckActive() const {
    if (state_ == dsInactive) throw EDatabaseError(Prefix() + "Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckCanModify() const {
    CheckActive();
    if (!InternalCanModify()) throw EDatabaseError(Prefix() + "Cannot modify a read-only dataset");
}

bool TDataSet::GetModified() const {
    // Any flag set means modified; an empty modified_ while browsing gives false.
    return std::find(modified_.begin(), modified_.end(), true) != modified_.end();
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert) {
        // UpdateData goes out first so linked controls write their contents into buffer_ before
        // the modified flags are read.
        NotifyUpdateData();
        // An insert with no field changed is cancelled, not posted, so a blank new row is
        // discarded.
        if (GetModified())
            WriteRecord();
        else
            Cancel();
    }
}

void TDataSet::MoveTo(size_t index) {
    // MoveTo does no bounds check; callers pass a valid index, or 0 when the result is empty.
    cur_ = index;
    NotifyDataSet();
    if (AfterScroll) AfterScroll(this);
}

void TDataSet::First() {
    CheckBrowseMode();
    bof_ = true;
    // On an empty result, First sets both bof_ and eof_ true, as Last does.
    eof_ = rows_.empty();
    MoveTo(0);
}

void TDataSet::Last() {
    CheckBrowseMode();
    eof_ = true;
    bof_ = rows_.empty();
    MoveTo(rows_.empty() ? 0 : rows_.size() - 1);
}

void TDataSet::Next() {
    CheckBrowseMode();
    // At the last row, Next only sets eof_; the cursor does not move, and neither NotifyDataSet
    // nor AfterScroll fires.
    if (!rows_.empty() && cur_ + 1 < rows_.size()) {
        bof_ = eof_ = false;
        MoveTo(cur_ + 1);
    } else {
        eof_ = true;
        if (!rows_.empty()) bof_ = false;
    }
}

void TDataSet::Prior() {
    CheckBrowseMode();
    // At the first row, Prior only sets bof_ and leaves the cursor and listeners alone.
    if (!rows_.empty() && cur_ > 0) {
        bof_ = eof_ = false;
        MoveTo(cur_ - 1);
    } else {
        bof_ = true;
        if (!rows_.empty()) eof_ = false;
    }
}

// A dataset with no rows counts as not empty while a new record is being inserted.
bool TDataSet::IsEmpty() const { return rows_.empty() && state_ != dsInsert; }

int TDataSet::GetRecordCount() const {
    CheckActive();
    return static_cast<int>(rows_.size());
}

int TDataSet::GetRecNo() const {
    // The result is 1-based, for example cur_ 2 gives 3; it is 0 while inactive, inserting or
    // empty.
    if (state_ == dsInactive || state_ == dsInsert || rows_.empty()) return 0;
    return static_cast<int>(cur_ + 1);
}

void TDataSet::Edit() {
    if (state_ == dsEdit || state_ == dsInsert) return;
    CheckCanModify();
    // Editing an empty result starts an insert at position 0 instead, because there is no row to
    // copy.
    if (rows_.empty()) {
        StartNew(0);
        return;
    }
    buffer_ = rows_[cur_];
    modified_.assign(fields_.size(), false);
    SetState(dsEdit);
}

void TDataSet::StartNew(size_t position) {
    // savedCur_ lets Cancel return the cursor to where it was before the insert began.
    savedCur_ = cur_;
    insertPos_ = position;
    buffer_.assign(fields_.size(), Variant::Null());
    modified_.assign(fields_.size(), false);
    bof_ = eof_ = false;
    SetState(dsInsert);
    NotifyDataSet();
}

void TDataSet::Insert() {
    CheckBrowseMode();
    CheckCanModify();
    // Insert places the new row before the current one, at cur_, while Append places it after all
    // rows.
    StartNew(rows_.empty() ? 0 : cur_);
}

void TDataSet::Append() {
    CheckBrowseMode();
    CheckCanModify();
    StartNew(rows_.size());
}

void TDataSet::Post() {
    CheckActive();
    // Post does nothing while browsing.
    if (state_ != dsEdit && state_ != dsInsert) return;
    NotifyUpdateData();
    WriteRecord();
}

void TDataSet::WriteRecord() {
    if (state_ == dsEdit) {
        // An edit with no changed field skips InternalPost but still returns to browse and fires
        // AfterPost.
        if (GetModified()) {
            TRecordBuffer row = buffer_;
            // InternalPost receives a copy plus the old row. If it throws, rows_, buffer_ and the
            // edit state stay as they were, so the user can retry or cancel.
            InternalPost(row, modified_, &rows_[cur_]);
            rows_[cur_] = std::move(row);
        }
    } else {
        TRecordBuffer row = buffer_;
        InternalPost(row, modified_, nullptr);
        // With 4 rows and insertPos_ 2, the new row becomes index 2, the old index 2 moves to 3,
        // and the cursor lands on the new row.
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(insertPos_), std::move(row));
        cur_ = insertPos_;
    }
    buffer_.clear();
    modified_.clear();
    bof_ = eof_ = false;
    SetState(dsBrowse);
    NotifyDataSet();
    if (AfterPost) AfterPost(this);
}

void TDataSet::Cancel() {
    if (state_ != dsEdit && state_ != dsInsert) return;
    bool wasInsert = state_ == dsInsert;
    buffer_.clear();
    modified_.clear();
    if (wasInsert) {
        // Cancelling an insert restores the saved cursor, clamped to the last row; cancelling an
        // edit leaves the cursor where it was.
        cur_ = rows_.empty() ? 0 : std::min(savedCur_, rows_.size() - 1);
        bof_ = eof_ = rows_.empty();
    }
    SetState(dsBrowse);
    NotifyDataSet();
}

void TDataSet::Delete() {
    CheckActive();
    // Deleting during an insert only discards the new record; no row is removed.
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    CheckCanModify();
    if (rows_.empty()) throw EDatabaseError(Prefix() + "Cannot perform this operation on an empty dataset");
    // Pending edits are discarded before the current row is deleted.
    if (state_ == dsEdit) Cancel();
    InternalDelete(rows_[cur_]);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(cur_));
    if (rows_.empty()) {
        cur_ = 0;
        bof_ = eof_ = true;
    } else {
        // The cursor keeps its index, so the next row becomes current. With 3 rows and cur_ 2
        // deleted, cur_ becomes 1.
        if (cur_ >= rows_.size()) cur_ = rows_.size() - 1;
        bof_ = eof_ = false;
    }
    NotifyDataSet();
    if (AfterScroll) AfterScroll(this);
}

TField* TDataSet::FindField(const AnsiString& name) const {
    // Field names are matched case-insensitively by upper-casing both sides.
    AnsiString want = name.UpperCase();
    for (const auto& f : fields_)
        if (f->FieldName.UpperCase() == want) return f.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const AnsiString& name) const {
    TField* f = FindField(name);
    if (!f) throw EDatabaseError(Prefix() + "Field '" + name + "' not found");
    return f;
}

TField* TDataSet::Fields(int index) const {
    if (index < 0 || index >= GetFieldCount()) throw EDatabaseError(Prefix() + "Field index out of range");
    return fields_[static_cast<size_t>(index)].get();
}

Variant TDataSet::FieldValue(int index) const {
    CheckActive();
    size_t i = static_cast<size_t>(index);
    // FieldValue does no index check; TField passes its own Index. While editing or inserting, the
    // value comes from buffer_, not the stored row.
    if (state_ == dsEdit || state_ == dsInsert) return buffer_[i];
    if (rows_.empty()) return Variant::Null();
    return rows_[cur_][i];
}

void TDataSet::SetFieldValue(int index, const Variant& v) {
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert) throw EDatabaseError(Prefix() + "Dataset not in edit or insert mode");
    TField* f = fields_[static_cast<size_t>(index)].get();
    if (f->ReadOnly) throw EDatabaseError(Prefix() + "Field '" + f->FieldName + "' cannot be modified");
    buffer_[static_cast<size_t>(index)] = v;
    // Setting the modified flag is what makes CheckBrowseMode and WriteRecord post the record
    // rather than cancel it.
    modified_[static_cast<size_t>(index)] = true;
    NotifyRecord(f);
}

void TDataSet::SetState(TDataSetState s) {
    // Listeners hear about a state change only when the state actually differs.
    if (state_ == s) return;
    state_ = s;
    // Each loop runs over a copy of sources_, because a handler may attach or detach a source
    // during the broadcast.
    for (TDataSource* src : std::vector<TDataSource*>(sources_)) src->Notify(TDataSource::Event::Editing);
}

void TDataSet::NotifyActive() {
    for (TDataSource* src : std::vector<TDataSource*>(sources_)) src->Notify(TDataSource::Event::Active);
}
void TDataSet::NotifyDataSet() {
    for (TDataSource* src : std::vector<TDataSource*>(sources_)) src->Notify(TDataSource::Event::DataSet);
}
void TDataSet::NotifyRecord(TField* f) {
    for (TDataSource* src : std::vector<TDataSource*>(sources_)) src->Notify(TDataSource::Event::Record, f);
}
void TDataSet::NotifyUpdateData() {
    for (TDataSource* src : std::vector<TDataSource*>(sources_)) src->Notify(TDataSource::Event::UpdateData);
}

void TDataSet::AttachSource(TDataSource* s) {
    // A source is attached at most once, so each event reaches it only once.
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}
void TDataSet::DetachSource(TDataSource* s) { sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end()); }
