#include "platform/core/game_object.h"

#include <stdexcept>

#include "platform/core/scene.h"

namespace railhop {

GameObject::GameObject(Scene& scene, std::string name) : scene_(scene), transform_(*this), name_(std::move(name)) {}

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
    refreshActiveInHierarchy(parent ? parent->gameObject().activeInHierarchy() : true);
}

void GameObject::refreshActiveInHierarchy(bool parentActive) {
    const bool now = activeSelf_ && parentActive;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    scene_.noteStateChange();
    if (!now && !isTemplate_) scene_.onHierarchyDeactivated(*this);
    for (Transform* child : transform_.children()) child->gameObject().refreshActiveInHierarchy(now);
}

void GameObject::attach(std::shared_ptr<Component> component, const ComponentType* type) {
    component->object_ = this;
    component->type_ = type;
    components_.push_back(component.get());
    owned_.push_back(std::move(component));
}

Component* GameObject::addComponent(std::string_view typeName) {
    const ComponentType* type = scene_.types().find(typeName);
    if (!type || !type->create) return nullptr;
    return &scene_.attachComponent(*this, type->create(), type);
}

}  // namespace railhop
