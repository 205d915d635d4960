// TDataModule: a container of non-visual components. OnCreate runs once the module and everything it
// owns exist (AfterConstruction), OnDestroy before any of it is destroyed (BeforeDestruction). A derived
// module calls AfterConstruction() at the end of its constructor and BeforeDestruction() at the start of
// its destructor; each runs its event only once, so a creator that calls them again does no harm.
#pragma once
#include "TComponent.h"

class TDataModule : public TComponent {
public:
    explicit TDataModule(TComponent* AOwner) : TComponent(AOwner) {}
    ~TDataModule() override { BeforeDestruction(); }

    void AfterConstruction() override;
    void BeforeDestruction() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

private:
    bool created_ = false;
    bool destroyed_ = false;
};
