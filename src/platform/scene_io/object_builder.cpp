/*
 * Builds scene objects from an expansion in two passes and answers the lookups that field codecs
 * make while values are read. createObjects must run before readValues: it fills made_ and
 * components_, which readValues and the lookups index by node. A node's components sit in one
 * unbroken run of components_, so a component is found by adding its place in the node to
 * firstComponent. During readValues, scope_ tells the lookups which file wrote the value at hand,
 * so the same id can lead to different objects in different files.
 */
#include "platform/scene_io/object_builder.h"

#include <algorithm>

#include "platform/core/scene.h"

namespace railhop::scene_io {

// made_ gets its size here, so the expansion must be complete before the builder is constructed
// and its nodes must stay as they are while the builder is in use.
DocumentBuilder::DocumentBuilder(Scene& scene, const Expansion& expansion, bool asTemplate, const Palette* palette)
    : scene_(scene), exp_(expansion), asTemplate_(asTemplate), palette_(palette), made_(expansion.nodes.size()) {}

void DocumentBuilder::createObjects() {
    std::size_t total = 0;
    for (const Node& node : exp_.nodes) total += node.components.size();
    components_.reserve(total);
    for (std::size_t i = 0; i < exp_.nodes.size(); ++i) {
        const Node& node = exp_.nodes[i];
        GameObject* object = asTemplate_ ? &scene_.createTemplateObject(node.name.value_or(node.path))
                                         : &scene_.createObject(node.name.value_or(node.path));
        // Taken before this node's components are appended, so it is the index of the first one:
        // after two nodes with 2 and 3 components, the third node gets 5.
        made_[i] = {object, components_.size()};
        for (const NodeComponent& c : node.components)
            components_.push_back(&scene_.attachComponent(*object, c.entry->type->create(), c.entry->type, false));
        if (node.tag) object->setTag(*node.tag);
        if (node.layer) object->setLayer(*node.layer);
        Transform& t = object->transform();
        if (node.position) t.setLocalPosition(*node.position);
        // A pose along a track replaces the entry's own rotation; the matching position is already
        // in node.position.
        if (node.placedRotation)
            t.setLocalRotation(*node.placedRotation);
        else if (node.rotation)
            t.setLocalEulerAngles(*node.rotation);
        if (node.scale) t.setLocalScale(*node.scale);
    }
}

void DocumentBuilder::readValues() {
    for (std::size_t i = 0; i < exp_.nodes.size(); ++i) {
        const std::size_t parent = exp_.nodes[i].parent;
        if (parent != kNoNode) made_[i].object->transform().setParent(&made_[parent].object->transform(), false);
    }
    for (std::size_t i = 0; i < exp_.nodes.size(); ++i) {
        const Node& node = exp_.nodes[i];
        for (std::size_t j = 0; j < node.components.size(); ++j) {
            const NodeComponent& c = node.components[j];
            Component& component = *components_[made_[i].firstComponent + j];
            const ComponentType& type = *c.entry->type;
            void* self = type.self(component);
            scope_ = c.scope;
            for (const auto& [key, value] : c.entry->json->items()) {
                if (key == "type" || key == "id") continue;
                if (key == "enabled")
                    component.setEnabled(value.get<bool>());
                else if (const FieldInfo* field = type.field(key))
                    field->read(self, value, *this);
            }
        }
        // Writes go on after the component's own values, so they override them, and the last write
        // to a field wins. Each is read in the scope of the file that wrote it, not the
        // component's file.
        for (const NodeWrite& w : node.writes) {
            Component& component = *components_[made_[i].firstComponent + w.component];
            scope_ = w.scope;
            w.field->read(component.type()->self(component), *w.edit->value, *this);
        }
    }
    // With no scope set, later lookups take an id as a full path from the top.
    scope_ = nullptr;
    // Active flags last, once the whole tree stands.
    for (std::size_t i = 0; i < exp_.nodes.size(); ++i)
        if (exp_.nodes[i].active) made_[i].object->setActive(*exp_.nodes[i].active);
}

GameObject* DocumentBuilder::root() const {
    for (std::size_t i = 0; i < exp_.nodes.size(); ++i)
        if (exp_.nodes[i].parent == kNoNode) return made_[i].object;
    return nullptr;
}

GameObject* DocumentBuilder::objectAt(std::string_view path) const {
    const std::size_t node = exp_.find(path);
    return node == kNoNode ? nullptr : made_[node].object;
}

GameObject* DocumentBuilder::object(std::string_view id) const {
    if (!scope_) return objectAt(id);
    const Resolved found = exp_.resolve(*scope_, id);
    return found.node == kNoNode ? nullptr : made_[found.node].object;
}

GameObject* DocumentBuilder::templateRoot(std::string_view name) const {
    return scene_.findTemplate(name);
}

Component* DocumentBuilder::pickedComponent(std::string_view id, const ComponentType& type,
                                            const ComponentPick& pick) const {
    const Resolved found = scope_ ? exp_.resolve(*scope_, id) : Resolved{exp_.find(id), false};
    if (found.node == kNoNode) return nullptr;
    const Node& node = exp_.nodes[found.node];
    int seen = 0;
    for (std::size_t j = 0; j < node.components.size(); ++j) {
        const ComponentEntry& entry = *node.components[j].entry;
        if (!entry.type->isA(type.cppType)) continue;
        // An id beats an index. Without one, seen counts just the components of a fitting type:
        // for index 1 among A, B, A, asking for A skips B and picks the third. A negative index
        // counts as 0.
        const bool picked = !pick.id.empty() ? entry.id == pick.id : seen++ == std::max(pick.index, 0);
        if (picked) return components_[made_[found.node].firstComponent + j];
    }
    return nullptr;
}

}  // namespace railhop::scene_io
