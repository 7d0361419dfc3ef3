#include "platform/scene_io/object_builder.h"

#include <stdexcept>
#include <unordered_map>

#include "platform/core/scene.h"

namespace railhop::scene_io {

namespace {

Component* componentNamed(GameObject& object, std::string_view typeName) {
    for (Component* c : object.components())
        if (c->type() && c->type()->name == typeName) return c;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------

DocumentBuilder::DocumentBuilder(Scene& scene, const Document& doc, bool asTemplate)
    : scene_(scene), doc_(doc), asTemplate_(asTemplate), made_(doc.objects.size()) {}

void DocumentBuilder::createObjects() {
    byId_.reserve(doc_.objects.size());
    for (std::size_t i = 0; i < doc_.objects.size(); ++i) {
        const ObjectEntry& entry = doc_.objects[i];
        GameObject* object = nullptr;
        if (entry.isInstance()) {
            GameObject* original = scene_.findTemplate(entry.templateName);
            if (!original) throw std::logic_error("template \"" + entry.templateName + "\" vanished after its check");
            object = &scene_.instantiateUnwoken(*original, nullptr, components_);
            if (entry.name) object->setName(*entry.name);
        } else {
            object = asTemplate_ ? &scene_.createTemplateObject(entry.displayName())
                                 : &scene_.createObject(entry.displayName());
            for (const ComponentEntry& c : entry.components) {
                Component& component = scene_.attachComponent(*object, c.type->create(), c.type, false);
                made_[i].components.push_back(&component);
                components_.push_back(&component);
            }
        }
        if (entry.tag) object->setTag(*entry.tag);
        if (entry.layer) object->setLayer(*entry.layer);
        Transform& t = object->transform();
        if (entry.position) t.setLocalPosition(*entry.position);
        if (entry.rotation) t.setLocalEulerAngles(*entry.rotation);
        if (entry.scale) t.setLocalScale(*entry.scale);
        made_[i].object = object;
        byId_.emplace(entry.id, object);
    }
}

void DocumentBuilder::readValues() {
    for (std::size_t i = 0; i < doc_.objects.size(); ++i) {
        const ObjectEntry& entry = doc_.objects[i];
        if (!entry.parentId.empty()) made_[i].object->transform().setParent(&object(entry.parentId)->transform(), false);
    }
    for (std::size_t i = 0; i < doc_.objects.size(); ++i) {
        const ObjectEntry& entry = doc_.objects[i];
        for (std::size_t j = 0; j < entry.components.size(); ++j) {
            const ComponentType& type = *entry.components[j].type;
            void* self = type.self(*made_[i].components[j]);
            for (const auto& [key, value] : entry.components[j].json->items()) {
                if (key == "type") continue;
                if (key == "enabled")
                    made_[i].components[j]->setEnabled(value.get<bool>());
                else if (const FieldInfo* field = type.field(key))
                    field->read(self, value, *this);
            }
        }
        for (const OverrideEntry& o : entry.overrides) {
            Component* c = componentNamed(*made_[i].object, o.typeName);
            if (!c) continue;
            if (const FieldInfo* field = c->type()->field(o.fieldName)) field->read(c->type()->self(*c), *o.value, *this);
        }
    }
    // Active flags last, once the whole tree stands.
    for (std::size_t i = 0; i < doc_.objects.size(); ++i)
        if (doc_.objects[i].active) made_[i].object->setActive(*doc_.objects[i].active);
}

GameObject* DocumentBuilder::root() const {
    for (std::size_t i = 0; i < doc_.objects.size(); ++i)
        if (doc_.objects[i].parentId.empty()) return made_[i].object;
    return nullptr;
}

GameObject* DocumentBuilder::object(std::string_view id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

GameObject* DocumentBuilder::templateRoot(std::string_view name) const {
    return scene_.findTemplate(name);
}

}  // namespace railhop::scene_io
