/*
 * Keeps an object's layer, active state and component list, and tells the scene when the layer or
 * hierarchy state changes. An object counts as active only if its own flag and its parent's
 * combined state are both true, so setActive passes the change down the tree. Adding a component
 * by name looks up its type and hands the new instance to the scene to attach.
 */
#include "platform/core/game_object.h"

#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace railhop {

GameObject::GameObject(Scene& scene, std::string name) : scene_(scene), transform_(*this), name_(std::move(name)) {}

// Members are destroyed in reverse order, so owned_ releases its components while transform_ and
// name_ still exist.
GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) throw std::out_of_range("layer " + std::to_string(layer) + " of \"" + name_ + "\" is not in 0..31");
    if (layer == layer_) return;
    layer_ = layer;
    scene_.noteStateChange();
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* parent = transform_.parent();
    // Under an inactive parent the result stays false, so only activeSelf_ changes.
    refreshActiveInHierarchy(parent ? parent->gameObject().activeInHierarchy() : true);
}

void GameObject::refreshActiveInHierarchy(bool parentActive) {
    const bool active = activeSelf_ && parentActive;
    if (active == activeInHierarchy_) return;
    scene_.noteStateChange();
    if (transform_.children().empty()) {  // the common case, without the walk's list
        activeInHierarchy_ = active;
        scene_.noteStateChange();
        if (!active && !isTemplate_) scene_.onHierarchyDeactivated(*this);
        return;
    }
    // Parents before children, children in order; a loop, as hierarchies may be very deep. A
    // small tree (a pop-up shown or parked, a panel) walks on the stack: only big ones take the heap.
    using Entry = std::pair<GameObject*, bool>;
    constexpr std::size_t kInline = 32;
    std::array<Entry, kInline> inlinePending;
    std::vector<Entry> deepPending;  // used only once the inline part is full
    std::size_t inlineCount = 0;
    const auto push = [&](GameObject* object, bool parentNow) {
        if (inlineCount < kInline)
            inlinePending[inlineCount++] = {object, parentNow};
        else
            deepPending.emplace_back(object, parentNow);
    };
    push(this, parentActive);
    // Testing the inline count is enough: deepPending fills only when the inline part is full and
    // is drained first.
    while (inlineCount > 0) {
        Entry next;
        if (!deepPending.empty()) {
            next = deepPending.back();
            deepPending.pop_back();
        } else {
            next = inlinePending[--inlineCount];
        }
        auto [object, parentNow] = next;
        const bool now = object->activeSelf_ && parentNow;
        // An unchanged object leaves its descendants' states unchanged too, so its whole subtree
        // is skipped.
        if (now == object->activeInHierarchy_) continue;
        object->activeInHierarchy_ = now;
        scene_.noteStateChange();
        if (!now && !object->isTemplate_) scene_.onHierarchyDeactivated(*object);
        const auto& children = object->transform_.children();
        // Pushed in reverse because the last entry is popped first: children A, B, C go in as C,
        // B, A.
        for (auto it = children.rbegin(); it != children.rend(); ++it) push(&(*it)->gameObject(), now);
    }
}

void GameObject::attach(std::shared_ptr<Component> component, const ComponentType* type) {
    component->object_ = this;
    component->type_ = type;
    // The raw pointer must be taken before the move below empties component.
    components_.push_back(component.get());
    owned_.push_back(std::move(component));
}

Component* GameObject::addComponent(std::string_view typeName) {
    const ComponentType* type = scene_.types().find(typeName);
    if (!type || !type->create) return nullptr;
    return &scene_.attachComponent(*this, type->create(), type);
}

}  // namespace railhop
