// TComponent: a named object with an owner. The owner destroys what it owns, the most recently created
// first, when it is itself destroyed.
#pragma once
#include <vector>

#include "AnsiString.h"
#include "TObject.h"

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    AnsiString Name;

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;
    // The owned component with this name, ignoring ASCII letter case; nullptr when there is none.
    TComponent* FindComponent(const AnsiString& name) const;

    // Hand this component to another owner (nullptr: no owner).
    void SetOwner(TComponent* AOwner);

    // Hooks run after the whole object (with its derived parts) is built and before it is torn down.
    virtual void AfterConstruction() {}
    virtual void BeforeDestruction() {}

private:
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
};
