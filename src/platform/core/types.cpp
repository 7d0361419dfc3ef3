/*
 * Keeps the component type registry and answers its lookups. The template add<T>() builds a
 * ComponentType and passes it to insert, which either throws or files it in two maps, by name and
 * by C++ type. Lookups hand out borrowed pointers, or null when nothing matches.
 */
#include "platform/core/types.h"

#include <stdexcept>

#include "platform/core/game_object.h"

namespace railhop {

// ---------------------------------------------------------------------------
// Types and the registry

const FieldInfo* ComponentType::field(std::string_view fieldName) const {
    return findField(fields, fieldName);
}

const OpInfo* ComponentType::op(std::string_view opName) const {
    for (const OpInfo& o : ops)
        if (o.name == opName) return &o;
    return nullptr;
}

bool ComponentType::isA(const std::type_index& type) const {
    // Component matches without being declared; bases holds only what t.base<B>() added.
    if (type == cppType || type == std::type_index(typeid(Component))) return true;
    for (const std::type_index& base : bases)
        if (base == type) return true;
    return false;
}

ComponentTypes::ComponentTypes() {
    objectOps_.push_back(OpInfo{"SetActive", ArgKind::Bool, typeid(void), [](void* target, const ArgValue& arg) {
                                    // The target must really be a GameObject, since the cast is
                                    // unchecked.
                                    static_cast<GameObject*>(target)->setActive(std::get<bool>(arg));
                                }});
}

ComponentType& ComponentTypes::insert(std::unique_ptr<ComponentType> type) {
    // All three checks run before either map changes, so a rejected type leaves the registry as it
    // was.
    if (type->name.empty()) throw std::logic_error("a component type needs a name");
    if (byName_.count(type->name)) throw std::logic_error("component type \"" + type->name + "\" is registered twice");
    if (byType_.count(type->cppType))
        throw std::logic_error("component type \"" + type->name + "\" is already registered as \"" +
                               byType_.at(type->cppType)->name + "\"");
    ComponentType& ref = *type;
    // Taken before the insertion, so the third type gets index 2.
    ref.index = byName_.size();
    // This map only borrows; byName_ owns the type, and moving the unique_ptr leaves its address
    // unchanged.
    byType_.emplace(ref.cppType, &ref);
    byName_.emplace(ref.name, std::move(type));
    return ref;
}

void ComponentTypes::addAssetKind(AssetKind kind) { assetKinds_.push_back(std::move(kind)); }

const ComponentType* ComponentTypes::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentTypes::find(const std::type_index& type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const OpInfo* ComponentTypes::objectOp(std::string_view name) const {
    for (const OpInfo& o : objectOps_)
        if (o.name == name) return &o;
    return nullptr;
}

std::vector<const ComponentType*> ComponentTypes::all() const {
    std::vector<const ComponentType*> out;
    out.reserve(byName_.size());
    // The map yields name order, not the registration order held in index.
    for (const auto& [name, type] : byName_) out.push_back(type.get());
    return out;
}

}  // namespace railhop
