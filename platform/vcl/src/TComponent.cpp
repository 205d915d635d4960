/*
 * Keeps an owner tree in which each component sits in its owner's components_ list and is deleted
 * with it. SetOwner is the only place that keeps owner_ and the owner's list in step.
 */
#include "TComponent.h"

#include <algorithm>

#include "ERangeError.h"

TComponent::TComponent(TComponent* AOwner) { SetOwner(AOwner); }

TComponent::~TComponent() {
    // Children are removed from the back one at a time, so each child leaves the list before it is
    // deleted.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        // Clearing owner_ first makes the child's own destructor call SetOwner(nullptr) do
        // nothing, so it never searches this owner's vector while that vector is being emptied.
        c->owner_ = nullptr;
        delete c;
    }
    SetOwner(nullptr);
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) throw ERangeError(AnsiString("List index out of bounds (") + IntToStr(index) + ")");
    return components_[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
    AnsiString want = name.UpperCase();
    for (TComponent* c : components_)
        if (c->Name.UpperCase() == want) return c;
    return nullptr;
}

void TComponent::SetOwner(TComponent* AOwner) {
    // Moving a component to a new owner first erases it from the old owner's list, so it is never
    // listed twice.
    if (owner_ == AOwner) return;
    if (owner_) {
        auto& v = owner_->components_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    owner_ = AOwner;
    if (owner_) owner_->components_.push_back(this);
}
