/*
 * Implements an ownership tree: a component holds raw pointers to what it owns and one pointer
 * back to its owner, and InsertComponent and RemoveComponent change both sides together.
 * Destruction runs downwards: the destructor frees the owned components first, then takes itself
 * off its owner's list.
 */
#include "platform/ui/component.h"

#include <algorithm>
#include <strings.h>

namespace ui {

TComponent::TComponent(TComponent* owner) {
    if (owner != nullptr) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    destroying_ = true;
    DestroyComponents();
    if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void TComponent::Free() {
    // This must come before delete: once the base destructor runs, a derived override can no
    // longer be reached.
    BeforeDestruction();
    delete this;
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) return nullptr;
    return components_[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (TComponent* c : components_) {
        if (strcasecmp(c->Name().c_str(), name.c_str()) == 0) return c;
    }
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (component == nullptr || component->owner_ == this) return;
    if (component->owner_ != nullptr) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it == components_.end()) return;
    components_.erase(it);
    component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
    // Each delete unregisters itself, so the list shrinks as we go.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        last->Free();
        // An entry still last here did not unregister itself; dropping it keeps the loop from
        // running forever.
        if (!components_.empty() && components_.back() == last) components_.pop_back();
    }
}

}  // namespace ui
