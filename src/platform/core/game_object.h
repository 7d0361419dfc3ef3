#pragma once
// A scene object: name, tag, layer, active flag, transform and components.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace railhop {

class Scene;

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Scene& scene() const { return scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    /// Physics layer, 0 to 31.
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every parent active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Deactivating stops the routines of every component that leaves the active hierarchy.
    void setActive(bool active);

    /// True for the object trees that templates are kept as; they never run.
    bool isTemplate() const { return isTemplate_; }
    /// True once a destroy of this object (or a parent) was requested.
    bool destroyRequested() const { return destroyRequested_; }

    // Components.
    std::span<Component* const> components() const { return components_; }
    /// Adds a component of type T; it is created (awake) at once and started before its first frame.
    template <class T, class... Args>
    T& addComponent(Args&&... args);
    /// Adds a registered component by type name; null when the name is unknown.
    Component* addComponent(std::string_view typeName);
    /// First component that is a T by the registry's is-a test (see Component::as), or null.
    template <class T>
    T* getComponent() const;
    /// Every component that is a T, in attach order, appended to `out`.
    template <class T>
    void getComponents(std::vector<T*>& out) const;
    /// First T on this object or its descendants (depth first); inactive ones only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    /// Every T on this object and its descendants, depth first, appended to `out`.
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    /// First T on this object or a parent.
    template <class T>
    T* getComponentInParent() const;

private:
    friend class Scene;
    friend class Transform;
    void attach(std::shared_ptr<Component> component, const ComponentType* type);
    void refreshActiveInHierarchy(bool parentActive);

    Scene& scene_;
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool isTemplate_ = false;
    bool destroyRequested_ = false;
    bool destroyed_ = false;
    bool survivesLoads_ = false;
    std::vector<std::shared_ptr<Component>> owned_;
    std::vector<Component*> components_;
};

// ---- template definitions ----

template <class T>
T* GameObject::getComponent() const {
    for (Component* c : components_)
        if (auto* t = c->template as<T>()) return t;
    return nullptr;
}

template <class T>
void GameObject::getComponents(std::vector<T*>& out) const {
    for (Component* c : components_)
        if (auto* t = c->template as<T>()) out.push_back(t);
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (Transform* child : transform_.children())
        if (T* t = child->gameObject().template getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return;
    getComponents<T>(out);
    for (Transform* child : transform_.children())
        child->gameObject().template getComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (T* c = t->gameObject().template getComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::getComponent() const {
    return object_->template getComponent<T>();
}

}  // namespace railhop
