#include "platform/scene_io/object_builder.h"

#include <stdexcept>
#include <unordered_map>

#include "platform/core/scene.h"

namespace railhop::scene_io {

namespace {

class CopyRemap final : public FieldRemap {
public:
    GameObject* map(GameObject* original) const override {
        auto it = objects.find(original);
        return it == objects.end() ? original : it->second;
    }
    Component* map(Component* original) const override {
        auto it = components.find(original);
        return it == components.end() ? original : it->second;
    }
    std::unordered_map<GameObject*, GameObject*> objects;
    std::unordered_map<Component*, Component*> components;
};

void collectTree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform().children()) collectTree(child->gameObject(), out);
}

Component* componentNamed(GameObject& object, std::string_view typeName) {
    for (Component* c : object.components())
        if (c->type() && c->type()->name == typeName) return c;
    return nullptr;
}

}  // namespace

GameObject& copyTemplateTree(Scene& scene, GameObject& templateRoot, std::vector<Component*>& created) {
    std::vector<GameObject*> originals;
    collectTree(templateRoot, originals);

    CopyRemap remap;
    std::vector<std::pair<Component*, Component*>> pairs;  // original, copy
    for (GameObject* src : originals) {
        GameObject* parent = src == &templateRoot ? nullptr : remap.objects.at(&src->transform().parent()->gameObject());
        GameObject& dst = scene.createObject(src->name(), parent);
        dst.setTag(src->tag());
        dst.setLayer(src->layer());
        dst.transform().setLocalPosition(src->transform().localPosition());
        dst.transform().setLocalRotation(src->transform().localRotation());
        dst.transform().setLocalScale(src->transform().localScale());
        remap.objects[src] = &dst;
        for (Component* c : src->components()) {
            const ComponentType* type = c->type();
            if (!type || !type->create)
                throw std::logic_error("cannot copy \"" + src->name() + "\": its component type is not registered");
            Component& copy = scene.attachComponent(dst, type->create(), type, false);
            copy.setEnabled(c->enabled());
            remap.components[c] = &copy;
            pairs.emplace_back(c, &copy);
            created.push_back(&copy);
        }
    }
    for (auto [from, to] : pairs) {
        const ComponentType* type = from->type();
        const void* src = type->self(*from);
        void* dst = type->self(*to);
        for (const FieldInfo& f : type->fields) f.copy(src, dst, remap);
    }
    for (GameObject* src : originals)
        if (!src->activeSelf()) remap.objects.at(src)->setActive(false);
    return *remap.objects.at(&templateRoot);
}

// ---------------------------------------------------------------------------

DocumentBuilder::DocumentBuilder(Scene& scene, const Document& doc, bool asTemplate)
    : scene_(scene), doc_(doc), asTemplate_(asTemplate), made_(doc.objects.size()) {}

void DocumentBuilder::createObjects() {
    for (std::size_t i = 0; i < doc_.objects.size(); ++i) {
        const ObjectEntry& entry = doc_.objects[i];
        GameObject* object = nullptr;
        if (entry.isInstance()) {
            GameObject* original = scene_.findTemplate(entry.templateName);
            if (!original) throw std::logic_error("template \"" + entry.templateName + "\" vanished after its check");
            object = &copyTemplateTree(scene_, *original, components_);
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
            for (const auto& [key, value] : entry.components[j].json->items())
                if (key != "type")
                    if (const FieldInfo* field = type.field(key)) field->read(self, value, *this);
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
