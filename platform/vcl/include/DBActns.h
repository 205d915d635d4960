// Data-set actions. With no DataSource of their own they act on the data source of the focused
// data-aware control, else of the first data-aware control shown on the active form. Enabled also
// needs the data set open.
#pragma once
#include "ActnList.h"
#include "TDataSet.h"
#include "TDataSource.h"

class TDataSetAction : public TAction {
public:
    explicit TDataSetAction(TComponent* AOwner) : TAction(AOwner) {}
    TDataSource* DataSource = nullptr;
    // Target: a TDataSource (given by the data-aware control that offers it).
    bool HandlesTarget(TObject* Target) override;
    TDataSet* GetDataSet(TObject* Target) const;
};

class TDataSetFirst : public TDataSetAction {  // enabled while Bof is clear
public:
    explicit TDataSetFirst(TComponent* AOwner) : TDataSetAction(AOwner) {}
    void UpdateTarget(TObject* Target) override;
    void ExecuteTarget(TObject* Target) override;
};
class TDataSetPrior : public TDataSetAction {  // enabled while Bof is clear
public:
    explicit TDataSetPrior(TComponent* AOwner) : TDataSetAction(AOwner) {}
    void UpdateTarget(TObject* Target) override;
    void ExecuteTarget(TObject* Target) override;
};
class TDataSetNext : public TDataSetAction {  // enabled while Eof is clear
public:
    explicit TDataSetNext(TComponent* AOwner) : TDataSetAction(AOwner) {}
    void UpdateTarget(TObject* Target) override;
    void ExecuteTarget(TObject* Target) override;
};
class TDataSetLast : public TDataSetAction {  // enabled while Eof is clear
public:
    explicit TDataSetLast(TComponent* AOwner) : TDataSetAction(AOwner) {}
    void UpdateTarget(TObject* Target) override;
    void ExecuteTarget(TObject* Target) override;
};
class TDataSetInsert : public TDataSetAction {  // enabled when the data set can be changed
public:
    explicit TDataSetInsert(TComponent* AOwner) : TDataSetAction(AOwner) {}
    void UpdateTarget(TObject* Target) override;
    void ExecuteTarget(TObject* Target) override;
};
class TDataSetDelete : public TDataSetAction {  // enabled when it can be changed and is not empty
public:
    explicit TDataSetDelete(TComponent* AOwner) : TDataSetAction(AOwner) {}
    void UpdateTarget(TObject* Target) override;
    void ExecuteTarget(TObject* Target) override;
};
class TDataSetEdit : public TDataSetAction {  // enabled when it can be changed and is browsing
public:
    explicit TDataSetEdit(TComponent* AOwner) : TDataSetAction(AOwner) {}
    void UpdateTarget(TObject* Target) override;
    void ExecuteTarget(TObject* Target) override;
};
class TDataSetPost : public TDataSetAction {  // enabled while an edit or a new record is under way
public:
    explicit TDataSetPost(TComponent* AOwner) : TDataSetAction(AOwner) {}
    void UpdateTarget(TObject* Target) override;
    void ExecuteTarget(TObject* Target) override;
};
class TDataSetCancel : public TDataSetAction {  // enabled while an edit or a new record is under way
public:
    explicit TDataSetCancel(TComponent* AOwner) : TDataSetAction(AOwner) {}
    void UpdateTarget(TObject* Target) override;
    void ExecuteTarget(TObject* Target) override;
};
class TDataSetRefresh : public TDataSetAction {  // enabled while open; closes and opens again
public:
    explicit TDataSetRefresh(TComponent* AOwner) : TDataSetAction(AOwner) {}
    void UpdateTarget(TObject* Target) override;
    void ExecuteTarget(TObject* Target) override;
};
