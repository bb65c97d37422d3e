// Components and ownership: an owner frees what it owns; a component freed early leaves its
// owner's list first, so nothing is freed twice.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class TComponent;
using TObject = TComponent;
using TNotifyEvent = std::function<void(TObject* sender)>;

class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // Frees the component the way its owner would: BeforeDestruction first (a form's
    // OnDestroy runs while the whole form still exists), then delete. Prefer it to delete.
    void Free();
    virtual void BeforeDestruction() {}

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;
    // The owned component of that name (case-insensitive, as the class library compares), or null.
    TComponent* FindComponent(const std::string& name) const;

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees every owned component, last first.
    void DestroyComponents();

    // True once the destructor has begun (owned components are being freed).
    bool Destroying() const { return destroying_; }
    // Expires when the component is freed: event code that calls out to handlers checks it
    // before touching the component again.
    std::weak_ptr<void> AliveToken() const { return alive_; }

private:
    TComponent* owner_ = nullptr;
    std::string name_;
    int tag_ = 0;
    bool destroying_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::vector<TComponent*> components_;
};

}  // namespace ui
