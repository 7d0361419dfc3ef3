#include "platform/scene_io/template_library.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/scene.h"
#include "platform/scene_io/object_builder.h"

namespace railhop::scene_io {

namespace {

// A template name that is a plain file name in the templates folder.
bool isPlainName(std::string_view name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos;
}

// Field checks of one document. Each message reads
//   "<file>: object "<id>" (<name>): <head><nested path>: <problem>".
class DocumentChecker final : public FieldChecker {
public:
    DocumentChecker(const Document& doc, const ComponentTypes& types, TemplateLibrary& templates,
                    std::vector<std::string>& errors)
        : doc_(doc), types_(types), templates_(templates), errors_(errors) {}

    void error(const std::string& message) override {
        const std::string nested = path().substr(pathHead_.size());
        errors_.push_back(context_ + head_ + nested + ": " + message);
    }
    bool hasObject(std::string_view id) const override { return doc_.find(id) != nullptr; }
    bool hasComponent(std::string_view id, const std::type_index& type, std::string_view typeName) const override {
        const ObjectEntry* entry = doc_.find(id);
        if (!entry) return false;
        std::size_t matches = 0;
        for (const ComponentType* t : typesOn(*entry)) matches += t && t->isA(type) ? 1 : 0;
        // A bare "@id" must pick one component unambiguously.
        return typeName.empty() ? matches == 1 : matches > 0;
    }
    bool hasTemplate(std::string_view name) const override { return templates_.has(name); }
    const ComponentTypes& types() const override { return types_; }
    std::string checkAssetFile(std::string_view kind, const std::string& relativePath,
                               const AssetFileCheck& check) override {
        return templates_.checkAssetFile(kind, relativePath, check);
    }

    void run() {
        checkParents();
        for (const ObjectEntry& entry : doc_.objects) {
            if (entry.isInstance())
                checkInstance(entry);
            else
                checkComponents(entry);
        }
    }

private:
    std::vector<const ComponentType*> typesOn(const ObjectEntry& entry) const {
        if (entry.isInstance()) return templates_.rootTypes(entry.templateName);
        std::vector<const ComponentType*> out;
        for (const ComponentEntry& c : entry.components) out.push_back(c.type);
        return out;
    }

    void objectError(const ObjectEntry& entry, const std::string& message) {
        errors_.push_back(doc_.where(entry) + message);
    }

    // Every parent exists and no chain of parents loops. One walk in all: each object is
    // visited once, so deep hierarchies check in linear time. A loop is reported once, by its
    // first object in file order.
    void checkParents() {
        enum class Mark : unsigned char { Unvisited, OnWalk, Done };
        std::vector<Mark> marks(doc_.objects.size(), Mark::Unvisited);
        std::vector<std::size_t> walk;
        const auto parentOf = [&](std::size_t i) -> const ObjectEntry* {
            const ObjectEntry& o = doc_.objects[i];
            return o.parentId.empty() ? nullptr : doc_.find(o.parentId);
        };
        for (std::size_t start = 0; start < doc_.objects.size(); ++start) {
            const ObjectEntry& entry = doc_.objects[start];
            if (!entry.parentId.empty() && !doc_.find(entry.parentId))
                objectError(entry, "parent: no object with id " + inQuotes(entry.parentId));
            walk.clear();
            std::size_t at = start;
            while (marks[at] == Mark::Unvisited) {
                marks[at] = Mark::OnWalk;
                walk.push_back(at);
                const ObjectEntry* parent = parentOf(at);
                if (!parent) break;
                at = static_cast<std::size_t>(parent - doc_.objects.data());
            }
            if (marks[at] == Mark::OnWalk && parentOf(at)) reportCycle(at);
            for (std::size_t i : walk) marks[i] = Mark::Done;
        }
    }

    void reportCycle(std::size_t first) {
        // The loop from its first object in file order, at most a dozen ids written out.
        std::vector<std::size_t> loop{first};
        for (std::size_t at = first;;) {
            at = static_cast<std::size_t>(doc_.find(doc_.objects[at].parentId) - doc_.objects.data());
            if (at == first) break;
            loop.push_back(at);
        }
        const auto lowest = std::min_element(loop.begin(), loop.end());
        std::rotate(loop.begin(), lowest, loop.end());
        constexpr std::size_t kShown = 12;
        std::string chain;
        for (std::size_t i = 0; i < loop.size() && i < kShown; ++i) chain += doc_.objects[loop[i]].id + " -> ";
        if (loop.size() > kShown) chain += "... (" + std::to_string(loop.size()) + " objects) -> ";
        chain += doc_.objects[loop.front()].id;
        objectError(doc_.objects[loop.front()], "parent cycle: " + chain);
    }

    void checkComponents(const ObjectEntry& entry) {
        const std::size_t errorsBefore = errors_.size();
        for (const ComponentEntry& c : entry.components) {
            for (const auto& [key, value] : c.json->items()) {
                if (key == "type") continue;
                const std::string at = "component " + c.type->name + ": ";
                if (key == "enabled") {  // every component's own flag, not a declared field
                    if (!value.is_boolean()) objectError(entry, at + "\"enabled\" must be true or false, got " + value.dump());
                    continue;
                }
                const FieldInfo* field = c.type->field(key);
                if (!field) {
                    objectError(entry, at + "unknown field " + inQuotes(key));
                    continue;
                }
                checkValue(entry, at + "field " + inQuotes(key), key, *field, value);
            }
        }
        if (doc_.kind == Document::Kind::Scene && errors_.size() == errorsBefore) checkRules(entry);
    }

    // The types' own rules, once the fields of the object are sound.
    void checkRules(const ObjectEntry& entry) {
        for (const ComponentEntry& c : entry.components) {
            if (!c.type->checkEntry) continue;
            const std::string at = "component " + c.type->name + ": ";
            ComponentEntryCheck check{
                *c.json,
                [&entry](const std::type_index& type) -> const Json* {
                    for (const ComponentEntry& other : entry.components)
                        if (other.type && other.type->isA(type)) return other.json;
                    return nullptr;
                },
                [this, &entry, &at](const std::string& message) { objectError(entry, at + message); },
                [this](std::string_view id, const std::type_index& type) { return hasComponent(id, type, "Component"); },
                [this](std::string_view id, const std::type_index& type) -> const Json* {
                    const ObjectEntry* other = doc_.find(id);
                    if (!other || other->isInstance()) return nullptr;
                    for (const ComponentEntry& candidate : other->components)
                        if (candidate.type && candidate.type->isA(type)) return candidate.json;
                    return nullptr;
                }};
            c.type->checkEntry(check);
        }
    }

    void checkInstance(const ObjectEntry& entry) {
        if (!templates_.has(entry.templateName)) {
            objectError(entry, "unknown template " + inQuotes(entry.templateName) + " (no file " +
                                   templates_.pathOf(entry.templateName) + ")");
            return;
        }
        const std::vector<const ComponentType*> rootTypes = templates_.rootTypes(entry.templateName);
        for (const OverrideEntry& o : entry.overrides) {
            const std::string at = "set " + inQuotes(o.key);
            const ComponentType* target = nullptr;
            for (const ComponentType* t : rootTypes)
                if (t && t->name == o.typeName) {
                    target = t;
                    break;
                }
            if (!target) {
                objectError(entry, at + ": the root of template " + inQuotes(entry.templateName) + " has no " +
                                       o.typeName + " component");
                continue;
            }
            const FieldInfo* field = target->field(o.fieldName);
            if (!field) {
                objectError(entry, at + ": unknown field " + inQuotes(o.fieldName) + " of " + target->name);
                continue;
            }
            checkValue(entry, at, o.fieldName, *field, *o.value);
        }
    }

    void checkValue(const ObjectEntry& entry, std::string head, const std::string& fieldName, const FieldInfo& field,
                    const Json& value) {
        context_ = doc_.where(entry);
        head_ = std::move(head);
        pathHead_ = fieldName;
        push(fieldName);
        field.check(value, *this);
        pop();
    }

    const Document& doc_;
    const ComponentTypes& types_;
    TemplateLibrary& templates_;
    std::vector<std::string>& errors_;
    std::string context_;   // "file: object "id" (name): "
    std::string head_;      // "component T: field "f"" or "set "T.f""
    std::string pathHead_;  // the first pushed path part, which head_ already names
};

}  // namespace

void checkDocument(const Document& doc, const ComponentTypes& types, TemplateLibrary& templates,
                   std::vector<std::string>& errors) {
    DocumentChecker checker(doc, types, templates, errors);
    checker.run();
}

// ---------------------------------------------------------------------------

TemplateLibrary::TemplateLibrary(const ComponentTypes& types, std::string templatesDir, const Scene* scene)
    : types_(types), dir_(std::move(templatesDir)), scene_(scene) {}

std::string TemplateLibrary::checkAssetFile(std::string_view kind, const std::string& relativePath,
                                            const FieldChecker::AssetFileCheck& check) {
    auto key = std::make_pair(std::string(kind), relativePath);
    if (auto it = assetChecks_.find(key); it != assetChecks_.end()) return it->second;
    // The assets folder is the one that holds templates/.
    std::filesystem::path dir(dir_);
    if (!dir.has_filename()) dir = dir.parent_path();  // "assets/templates/"
    std::string problem = check(dir.parent_path().string(), relativePath);
    return assetChecks_.emplace(std::move(key), std::move(problem)).first->second;
}

std::string TemplateLibrary::pathOf(std::string_view name) const {
    return dir_ + "/" + std::string(name) + ".json";
}

TemplateLibrary::Entry& TemplateLibrary::load(std::string_view name) {
    if (auto it = entries_.find(name); it != entries_.end()) return it->second;
    Entry& entry = entries_[std::string(name)];
    if (scene_)
        if (const GameObject* live = scene_->findTemplate(name)) {
            entry.live = live;
            return entry;
        }
    const std::string path = pathOf(name);
    if (!isPlainName(name) || !std::filesystem::is_regular_file(path)) {
        entry.missing = true;
        return entry;
    }
    entry.doc = parseDocument(path, Document::Kind::Template, types_, errors_);
    if (!entry.doc) {
        // Unreadable or not JSON: its own message says why; uses of it are not reported again.
        return entry;
    }
    order_.push_back(std::string(name));
    // The entry is in place before the check, so templates that name each other terminate.
    Document& doc = *entry.doc;
    if (doc.name != name)
        errors_.push_back(doc.path + ": the template's \"name\" is " + inQuotes(doc.name) + ", not " + inQuotes(name) +
                          " as its file name says");
    checkDocument(doc, types_, *this, errors_);
    return entry;
}

bool TemplateLibrary::has(std::string_view name) {
    const Entry& entry = load(name);
    return !entry.missing;
}

std::vector<const ComponentType*> TemplateLibrary::rootTypes(std::string_view name) {
    const Entry& entry = load(name);
    std::vector<const ComponentType*> out;
    if (entry.live) {
        for (const Component* c : entry.live->components()) out.push_back(c->type());
    } else if (entry.doc) {
        for (const ObjectEntry& o : entry.doc->objects)
            if (o.parentId.empty()) {
                for (const ComponentEntry& c : o.components) out.push_back(c.type);
                break;
            }
    }
    return out;
}

std::size_t TemplateLibrary::objectCount(std::string_view name) {
    const Entry& entry = load(name);
    if (entry.doc) return entry.doc->objects.size();
    if (!entry.live) return 0;
    std::size_t count = 0;
    std::vector<const GameObject*> pending{entry.live};
    while (!pending.empty()) {
        const GameObject* o = pending.back();
        pending.pop_back();
        ++count;
        for (const Transform* child : o->transform().children()) pending.push_back(&child->gameObject());
    }
    return count;
}

void TemplateLibrary::createAll(Scene& scene) {
    std::vector<std::unique_ptr<DocumentBuilder>> builders;
    for (const std::string& name : order_) {
        auto builder = std::make_unique<DocumentBuilder>(scene, *entries_.at(name).doc, true);
        builder->createObjects();
        scene.registerTemplate(name, *builder->root());
        builders.push_back(std::move(builder));
    }
    // Values last: templates may reference each other's roots.
    for (auto& builder : builders) builder->readValues();
}

}  // namespace railhop::scene_io
