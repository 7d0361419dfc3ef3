#include "platform/scene_io/template_library.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <utility>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/scene_io/object_builder.h"

namespace railhop::scene_io {

namespace {

// A template name that is a plain file name in the templates folder.
bool isPlainName(std::string_view name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos;
}

// Field checks of one document over its expansion. Each message reads
//   "<file>: object "<id>" (<name>): <head><nested path>: <problem>",
// with "<top file>: instance "<path>": " in front when the value belongs to a template
// inside an instance and is checked again here (it pointed outside its own file).
class DocumentChecker final : public FieldChecker {
public:
    DocumentChecker(const Document& doc, const Expansion& expansion, const ComponentTypes& types,
                    TemplateLibrary& templates, std::vector<std::string>& errors)
        : doc_(doc), exp_(expansion), types_(types), templates_(templates), errors_(errors) {}

    void error(const std::string& message) override {
        const std::string nested = path().substr(pathHead_.size());
        errors_.push_back(context_ + head_ + nested + ": " + message);
    }
    bool hasObject(std::string_view id) const override {
        const Resolved found = exp_.resolve(*scope_, id);
        if (found.outward && acceptsOutward()) return true;
        return found.node != kNoNode || found.intoBroken;  // a broken instance says so itself
    }
    bool hasComponent(std::string_view id, const std::type_index& type, std::string_view typeName) const override {
        return hasPickedComponent(id, type, typeName, {});
    }
    bool hasPickedComponent(std::string_view id, const std::type_index& type, std::string_view typeName,
                            const ComponentPick& pick) const override {
        const Resolved found = exp_.resolve(*scope_, id);
        if (found.outward && acceptsOutward()) return true;
        if (found.intoBroken) return true;
        if (found.node == kNoNode) return false;
        std::size_t matches = 0;
        bool picked = false;
        for (const NodeComponent& c : exp_.nodes[found.node].components) {
            if (!c.entry->type->isA(type)) continue;
            if (!pick.id.empty()) picked = picked || c.entry->id == pick.id;
            ++matches;
        }
        if (!pick.id.empty()) return picked;
        if (pick.index >= 0) return matches > static_cast<std::size_t>(pick.index);
        // A bare "@id" must pick one component unambiguously.
        return typeName.empty() ? matches == 1 : matches > 0;
    }
    bool hasTemplate(std::string_view name) const override { return templates_.has(name); }
    std::string paletteMaterialProblem(std::string_view name) const override {
        return templates_.palette().problem(name);
    }
    const ComponentTypes& types() const override { return types_; }
    std::string checkAssetFile(std::string_view kind, const std::string& relativePath,
                               const AssetFileCheck& check) override {
        return templates_.checkAssetFile(kind, relativePath, check);
    }

    void run() {
        std::vector<bool> sound(exp_.nodes.size(), true);
        for (std::size_t i = 0; i < exp_.nodes.size(); ++i) {
            const Node& node = exp_.nodes[i];
            const std::size_t errorsBefore = errors_.size();
            for (const NodeComponent& c : node.components) checkComponent(node, c);
            for (const NodeWrite& w : node.writes) checkWrite(node, w);
            const bool fieldsSound = errors_.size() == errorsBefore;
            if (fieldsSound) checkAssets(node);
            sound[i] = fieldsSound;
            for (const NodeComponent& c : node.components) sound[i] = sound[i] && c.scope->doc->clean;
        }
        // The types' own rules judge what the level ends up with: every object, inside instances
        // too, with the instances' writes applied. A template alone is not judged: its
        // references out are only known where it is used.
        if (doc_.kind != Document::Kind::Scene) return;
        for (std::size_t i = 0; i < exp_.nodes.size(); ++i)
            if (sound[i]) checkRules(i);
    }

private:
    // A template may name objects it does not have: the scene using it must have them.
    bool acceptsOutward() const {
        if (doc_.kind != Document::Kind::Template) return false;
        outwardSeen_ = true;
        return true;
    }

    void objectError(const ObjectEntry& entry, const std::string& message) {
        errors_.push_back(doc_.where(entry) + message);
    }

    void checkComponent(const Node& node, const NodeComponent& c) {
        const bool own = c.scope->doc == &doc_;
        if (!own && c.scope->doc->outward.empty()) return;  // checked with its own file
        std::string at = "component " + c.entry->type->name;
        if (c.writtenAt != node.entry) at += " (added to " + inQuotes(node.path.substr(c.scope->prefix.size())) + ")";
        at += ": ";
        for (const auto& [key, value] : c.entry->json->items()) {
            if (key == "type" || key == "id") continue;
            if (key == "enabled") {  // every component's own flag, not a declared field
                if (own && !value.is_boolean())
                    objectError(*c.writtenAt, at + "\"enabled\" must be true or false, got " + value.dump());
                continue;
            }
            const FieldInfo* field = c.entry->type->field(key);
            if (!field) {
                if (own) objectError(*c.writtenAt, at + "unknown field " + inQuotes(key));
                continue;
            }
            if (own || c.scope->doc->isOutward(&value))
                checkValue(*c.scope, *c.writtenAt, at + "field " + inQuotes(key), key, *field, value);
        }
    }

    void checkWrite(const Node&, const NodeWrite& w) {
        const Json& value = *w.edit->value;
        if (w.scope->doc != &doc_ && !w.scope->doc->isOutward(&value)) return;
        checkValue(*w.scope, *w.writtenAt, writeHead(*w.part, *w.edit), w.edit->fieldName, *w.field, value);
    }

    // The types' own rules, once the fields of the object are sound. They run on every object
    // the load creates, inside instances too, and see the level as the load will build it:
    // each entry with the instances' writes over it and its references as full object paths.
    void checkRules(std::size_t nodeIndex) {
        const Node& node = exp_.nodes[nodeIndex];
        scope_ = &exp_.top();
        for (std::size_t i = 0; i < node.components.size(); ++i) {
            const ComponentType* type = node.components[i].entry->type;
            if (!type->checkEntry) continue;
            const std::string at = exp_.context(*node.scope) + node.scope->doc->where(*node.entry) + "component " +
                                   type->name + ": ";
            ComponentEntryCheck check{
                ruleEntry(nodeIndex, i),
                [this, nodeIndex](const std::type_index& wanted) { return componentOfNode(nodeIndex, wanted); },
                [this, &at](const std::string& message) { errors_.push_back(at + message); },
                [this](std::string_view id, const std::type_index& wanted) { return hasComponent(id, wanted, "Component"); },
                [this](std::string_view path, const std::type_index& wanted) -> const Json* {
                    const std::size_t other = exp_.find(path);
                    return other == kNoNode ? nullptr : componentOfNode(other, wanted);
                },
                [this](const std::type_index& wanted) {
                    std::vector<ComponentEntryCheck::Found> found;
                    for (std::size_t n = 0; n < exp_.nodes.size(); ++n)
                        for (std::size_t c = 0; c < exp_.nodes[n].components.size(); ++c)
                            if (exp_.nodes[n].components[c].entry->type->isA(wanted))
                                found.push_back({exp_.nodes[n].path, &ruleEntry(n, c)});
                    return found;
                }};
            type->checkEntry(check);
        }
    }

    const Json* componentOfNode(std::size_t nodeIndex, const std::type_index& wanted) {
        const Node& node = exp_.nodes[nodeIndex];
        for (std::size_t c = 0; c < node.components.size(); ++c)
            if (node.components[c].entry->type->isA(wanted)) return &ruleEntry(nodeIndex, c);
        return nullptr;
    }

    // Component `c` of node `n` as the rules see it; made on first use and kept for the check.
    const Json& ruleEntry(std::size_t n, std::size_t c) {
        const auto key = std::make_pair(n, c);
        if (const auto it = ruleEntries_.find(key); it != ruleEntries_.end()) return it->second;
        const Node& node = exp_.nodes[n];
        const NodeComponent& component = node.components[c];
        Json entry = withFullPaths(*component.entry->json, *component.scope);
        for (const NodeWrite& w : node.writes)
            if (w.component == c) entry[w.edit->fieldName] = withFullPaths(*w.edit->value, *w.scope);
        return ruleEntries_.emplace(key, std::move(entry)).first->second;
    }

    // `value` with each reference ("@id", "@part/id:Type") naming its object by its full path,
    // resolved in the file that wrote it; what names nothing stays as written.
    Json withFullPaths(const Json& value, const Scope& scope) const {
        if (value.is_array() || value.is_object()) {
            Json out = value;
            for (auto it = out.begin(); it != out.end(); ++it) *it = withFullPaths(*it, scope);
            return out;
        }
        if (!value.is_string()) return value;
        const std::string& text = value.get_ref<const std::string&>();
        if (text.size() < 2 || text.front() != '@') return value;
        const std::size_t end = text.find(':');
        const std::string_view id = std::string_view(text).substr(1, end == std::string::npos ? std::string::npos : end - 1);
        const Resolved found = exp_.resolve(scope, id);
        if (found.node == kNoNode) return value;
        return "@" + exp_.nodes[found.node].path + (end == std::string::npos ? std::string() : text.substr(end));
    }

    // Rules about the files and child objects a component of this file names.
    void checkAssets(const Node& node) {
        for (const NodeComponent& c : node.components) {
            if (!c.entry->type->checkAssets || c.scope->doc != &doc_) continue;
            const std::string at = "component " + c.entry->type->name + ": ";
            const ObjectEntry& entry = *c.writtenAt;
            ComponentAssetCheck check{*c.entry->json, templates_.assetsDir(),
                                      [this, &node](std::string_view path) { return hasDescendant(node, path); },
                                      [this, &entry, &at](const std::string& message) { objectError(entry, at + message); }};
            c.entry->type->checkAssets(check);
        }
    }

    // Whether `path` (object names joined by "/") leads from `from` to an object, instances' own included.
    bool hasDescendant(const Node& from, std::string_view path) const {
        std::size_t at = static_cast<std::size_t>(&from - exp_.nodes.data());
        while (!path.empty()) {
            const std::size_t slash = std::min(path.find('/'), path.size());
            const std::string_view name = path.substr(0, slash);
            std::size_t next = kNoNode;
            for (std::size_t i = 0; i < exp_.nodes.size() && next == kNoNode; ++i)
                if (exp_.nodes[i].parent == at && exp_.nodes[i].name.value_or(exp_.nodes[i].path) == name) next = i;
            if (next == kNoNode) return false;
            at = next;
            path = slash < path.size() ? path.substr(slash + 1) : std::string_view();
        }
        return true;
    }

    void checkValue(const Scope& scope, const ObjectEntry& entry, std::string head, const std::string& fieldName,
                    const FieldInfo& field, const Json& value) {
        scope_ = &scope;
        const bool own = scope.doc == &doc_;
        context_ = own ? doc_.where(entry) : exp_.context(scope) + scope.doc->where(entry);
        head_ = std::move(head);
        pathHead_ = fieldName;
        outwardSeen_ = false;
        const std::size_t errorsBefore = errors_.size();
        push(fieldName);
        field.check(value, *this);
        pop();
        if (own && outwardSeen_ && errors_.size() == errorsBefore) doc_.outward.insert(&value);
    }

    const Document& doc_;
    const Expansion& exp_;
    const ComponentTypes& types_;
    TemplateLibrary& templates_;
    std::vector<std::string>& errors_;
    const Scope* scope_ = nullptr;  // where the value being checked was written
    std::map<std::pair<std::size_t, std::size_t>, Json> ruleEntries_;  // (node, component) as the rules see it
    mutable bool outwardSeen_ = false;
    std::string context_;   // "file: object "id" (name): "
    std::string head_;      // "component T: field "f"" or "set "T.f""
    std::string pathHead_;  // the first pushed path part, which head_ already names
};

}  // namespace

void checkDocument(const Document& doc, const ComponentTypes& types, TemplateLibrary& templates, Expansion& out,
                   std::vector<std::string>& errors) {
    expand(doc, templates, out, errors);
    if (out.overLimit) return;  // refused already; its values are not worth a look
    DocumentChecker checker(doc, out, types, templates, errors);
    checker.run();
}

// ---------------------------------------------------------------------------

// The assets folder of a templates folder: its parent ("." for a bare name, empty for none).
static std::string assetsDirOf(const std::string& templatesDir) {
    if (templatesDir.empty()) return {};
    std::filesystem::path dir(templatesDir);
    if (!dir.has_filename()) dir = dir.parent_path();  // "assets/templates/"
    const std::filesystem::path parent = dir.parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

TemplateLibrary::TemplateLibrary(const ComponentTypes& types, std::string templatesDir, const Scene* scene)
    : types_(types), dir_(std::move(templatesDir)), assetsDir_(assetsDirOf(dir_)), scene_(scene) {
    palette_.read(Palette::pathFor(dir_), errors_);
}

std::string TemplateLibrary::checkAssetFile(std::string_view kind, const std::string& relativePath,
                                            const FieldChecker::AssetFileCheck& check) {
    auto key = std::make_pair(std::string(kind), relativePath);
    if (auto it = assetChecks_.find(key); it != assetChecks_.end()) return it->second;
    std::string problem = check(assetsDir_, relativePath);
    return assetChecks_.emplace(std::move(key), std::move(problem)).first->second;
}

std::string TemplateLibrary::pathOf(std::string_view name) const {
    return dir_ + "/" + std::string(name) + ".json";
}

TemplateLibrary::Entry& TemplateLibrary::load(std::string_view name) {
    if (auto it = entries_.find(name); it != entries_.end()) return it->second;
    Entry& entry = entries_[std::string(name)];
    if (scene_ && scene_->findTemplate(name))
        if (const auto* kept = scene_->findService<KeptTemplateFiles>())
            if (const auto it = kept->files.find(name); it != kept->files.end()) {
                // Checked when it was read; its outward references are noted in it.
                entry.doc = it->second;
                return entry;
            }
    const std::string path = pathOf(name);
    // Something there that is no regular file (a folder, a FIFO, a device) is read all the
    // same, so that the safe reader says what it is instead of "no file".
    std::error_code ec;
    if (!isPlainName(name) || !std::filesystem::exists(path, ec)) {
        entry.missing = !(scene_ && scene_->findTemplate(name));
        return entry;
    }
    const std::size_t errorsBefore = errors_.size();
    std::shared_ptr<Document> doc = parseDocument(path, Document::Kind::Template, types_, errors_);
    if (!doc) {
        // Unreadable or not JSON: its own message says why; uses of it are not reported again.
        return entry;
    }
    order_.push_back(std::string(name));
    // The entry is in place before the check, so templates that hold each other terminate.
    entry.doc = doc;
    if (doc->name != name)
        errors_.push_back(doc->path + ": the template's \"name\" is " + inQuotes(doc->name) + ", not " + inQuotes(name) +
                          " as its file name says");
    reading_.push_back(std::string(name));
    checkDocument(*doc, types_, *this, entry.expansion, errors_);
    reading_.pop_back();
    doc->clean = errors_.size() == errorsBefore;
    if (entry.expansion.overLimit) {
        entry.overLimit = true;
        entry.expansion = Expansion();  // never created: no need to hold a cap's worth of nodes
    }
    return entry;
}

bool TemplateLibrary::has(std::string_view name) {
    return !load(name).missing;
}

std::size_t TemplateLibrary::objectCount(std::string_view name) const {
    const auto it = entries_.find(name);
    if (it == entries_.end()) return 0;
    return it->second.overLimit ? std::numeric_limits<std::size_t>::max() : it->second.expansion.nodes.size();
}

const Document* TemplateLibrary::document(std::string_view name) {
    return load(name).doc.get();
}

void TemplateLibrary::createAll(Scene& scene) {
    auto* kept = scene.findService<KeptTemplateFiles>();
    if (!kept) kept = &scene.addService(std::make_unique<KeptTemplateFiles>());
    std::vector<std::unique_ptr<DocumentBuilder>> builders;
    for (const std::string& name : order_) {
        Entry& entry = entries_.at(name);
        kept->files[name] = entry.doc;
        if (scene.findTemplate(name)) continue;  // made by code: that one stays
        auto builder = std::make_unique<DocumentBuilder>(scene, entry.expansion, true, &palette_);
        builder->createObjects();
        scene.registerTemplate(name, *builder->root());
        builders.push_back(std::move(builder));
    }
    // Values last: templates may reference each other's roots.
    for (auto& builder : builders) builder->readValues();
}

}  // namespace railhop::scene_io
