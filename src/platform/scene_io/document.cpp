#include "platform/scene_io/document.h"

#include <filesystem>

#include "platform/textio/json_text.h"
#include "platform/textio/text_file.h"

namespace railhop::scene_io {

namespace {

bool isVector3(const Json& v) {
    if (!v.is_array() || v.size() != 3) return false;
    for (const Json& e : v)
        if (!ScalarCodecs::isFloat(e)) return false;
    return true;
}

Vec3 toVec3(const Json& v) {
    return {static_cast<float>(v[0].get<double>()), static_cast<float>(v[1].get<double>()),
            static_cast<float>(v[2].get<double>())};
}

// Reads the keys of one object entry; `where` prefixes every message.
class EntryReader {
public:
    EntryReader(const Document& doc, const ComponentTypes& types, std::vector<std::string>& errors)
        : doc_(doc), types_(types), errors_(errors) {}

    void read(const Json& json, ObjectEntry& entry) {
        // The id and name first: every later message names them.
        if (const auto id = json.find("id"); id == json.end()) {
            fail(entry, "missing \"id\"");
        } else if (!id->is_string() || id->get_ref<const std::string&>().empty()) {
            fail(entry, "\"id\" must be a non-empty string, got " + id->dump());
        } else {
            entry.id = id->get<std::string>();
            if (entry.id.find(':') != std::string::npos || entry.id.front() == '@')
                fail(entry, "\"id\" " + inQuotes(entry.id) + " may not contain ':' or start with '@'");
        }
        if (const auto name = json.find("name"); name != json.end()) {
            if (name->is_string())
                entry.name = name->get<std::string>();
            else
                fail(entry, "\"name\" must be a string, got " + name->dump());
        }
        if (const auto t = json.find("template"); t != json.end()) {
            if (t->is_string() && !t->get_ref<const std::string&>().empty())
                entry.templateName = t->get<std::string>();
            else
                fail(entry, "\"template\" must be a template name, got " + t->dump());
        }
        for (const auto& [key, value] : json.items()) readKey(key, value, entry);
        if (entry.isInstance() && json.contains("components"))
            fail(entry, "a template instance has no \"components\" (use \"set\" to change its values)");
        if (!entry.isInstance() && json.contains("set"))
            fail(entry, "\"set\" is only for template instances");
        if (entry.isInstance() && doc_.kind == Document::Kind::Template)
            fail(entry, "a template cannot hold template instances; reference the other template as \"template:" +
                            entry.templateName + "\" and create it from code");
    }

private:
    void fail(const ObjectEntry& entry, const std::string& message) {
        if (entry.id.empty())
            errors_.push_back(doc_.path + ": objects[" + std::to_string(entry.index) + "]: " + message);
        else
            errors_.push_back(doc_.where(entry) + message);
    }

    void readKey(const std::string& key, const Json& value, ObjectEntry& entry) {
        if (key == "id" || key == "name" || key == "template") return;
        if (key == "tag") {
            if (value.is_string())
                entry.tag = value.get<std::string>();
            else
                fail(entry, "\"tag\" must be a string, got " + value.dump());
        } else if (key == "layer") {
            if (const auto layer = ScalarCodecs::wholeNumber(value, 0, 31))
                entry.layer = static_cast<int>(*layer);
            else if (ScalarCodecs::isInt(value))
                fail(entry, "layer " + value.dump() + " is not in 0..31");
            else
                fail(entry, "\"layer\" must be a whole number in 0..31, got " + value.dump());
        } else if (key == "active") {
            if (value.is_boolean())
                entry.active = value.get<bool>();
            else
                fail(entry, "\"active\" must be true or false, got " + value.dump());
        } else if (key == "position" || key == "rotation" || key == "scale") {
            if (!isVector3(value)) {
                fail(entry, inQuotes(key) + " must be a list of 3 numbers (each at most 3.4e38 in size), got " +
                                value.dump());
                return;
            }
            (key == "position" ? entry.position : key == "rotation" ? entry.rotation : entry.scale) = toVec3(value);
        } else if (key == "parent") {
            std::string_view id, type;
            if (!value.is_string() || !parseReference(value.get_ref<const std::string&>(), id, type) || !type.empty())
                fail(entry, "\"parent\" must be an object reference \"@id\", got " + value.dump());
            else
                entry.parentId = std::string(id);
        } else if (key == "components") {
            readComponents(value, entry);
        } else if (key == "set") {
            readOverrides(value, entry);
        } else {
            fail(entry, "unknown key " + inQuotes(key));
        }
    }

    void readComponents(const Json& value, ObjectEntry& entry) {
        if (!value.is_array()) {
            fail(entry, "\"components\" must be a list of {\"type\": \"Name\", ...}, got " + value.dump());
            return;
        }
        for (std::size_t i = 0; i < value.size(); ++i) {
            const Json& c = value[i];
            const std::string at = "components[" + std::to_string(i) + "]: ";
            const auto type = c.is_object() ? c.find("type") : c.end();
            if (!c.is_object() || type == c.end() || !type->is_string()) {
                fail(entry, at + "expected {\"type\": \"Name\", field: value, ...}, got " + c.dump());
                continue;
            }
            const std::string& typeName = type->get_ref<const std::string&>();
            const ComponentType* registered = types_.find(typeName);
            if (!registered) {
                fail(entry, at + "unknown component type " + inQuotes(typeName));
                continue;
            }
            if (!registered->create) {
                fail(entry, at + "component type " + typeName + " cannot be created from a file (it is abstract)");
                continue;
            }
            entry.components.push_back(ComponentEntry{registered, &c});
        }
    }

    void readOverrides(const Json& value, ObjectEntry& entry) {
        if (!value.is_object()) {
            fail(entry, "\"set\" must be an object {\"Type.field\": value, ...}, got " + value.dump());
            return;
        }
        for (const auto& [key, v] : value.items()) {
            const std::size_t dot = key.find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == key.size()) {
                fail(entry, "set " + inQuotes(key) + ": expected a key \"Type.field\"");
                continue;
            }
            entry.overrides.push_back(OverrideEntry{key, key.substr(0, dot), key.substr(dot + 1), &v});
        }
    }

    const Document& doc_;
    const ComponentTypes& types_;
    std::vector<std::string>& errors_;
};

}  // namespace

std::string Document::where(const ObjectEntry& object) const {
    return path + ": object " + inQuotes(object.id) + " (" + object.displayName() + "): ";
}

bool readJsonFile(const std::string& path, Json& out, std::vector<std::string>& errors) {
    std::string text, why;
    if (!readTextFile(path, text, why)) {
        errors.push_back(path + ": cannot read the file: " + why);
        return false;
    }
    const JsonTextResult parsed = parseJsonText(text, out);
    if (!parsed.ok) {
        errors.push_back(path + ": " + parsed.describeError());
        return false;
    }
    // An author who wrote a key twice meant one of them: say so.
    for (const std::string& d : parsed.duplicateKeys) errors.push_back(path + ": " + d);
    return true;
}

std::unique_ptr<Document> parseDocument(const std::string& path, Document::Kind kind, const ComponentTypes& types,
                                        std::vector<std::string>& errors) {
    auto doc = std::make_unique<Document>();
    doc->kind = kind;
    doc->path = path;
    doc->name = std::filesystem::path(path).stem().string();
    doc->root = std::make_unique<Json>();

    if (!readJsonFile(path, *doc->root, errors)) return nullptr;
    const Json& root = *doc->root;
    if (!root.is_object()) {
        errors.push_back(path + ": expected an object {\"name\": ..., \"objects\": [...]}, got " +
                         std::string(root.type_name()));
        return nullptr;
    }

    const std::size_t errorsBefore = errors.size();
    for (const auto& [key, value] : root.items()) {
        if (key == "name") {
            if (value.is_string())
                doc->name = value.get<std::string>();
            else
                errors.push_back(path + ": \"name\" must be a string, got " + value.dump());
        } else if (key == "settings" && kind == Document::Kind::Scene) {
            if (value.is_object())
                doc->settings = value;
            else
                errors.push_back(path + ": \"settings\" must be an object, got " + value.dump());
        } else if (key != "objects") {
            errors.push_back(path + ": unknown key " + inQuotes(key));
        }
    }
    const auto objects = root.find("objects");
    if (objects == root.end() || !objects->is_array()) {
        errors.push_back(path + ": expected \"objects\": [...]");
        return doc;
    }

    EntryReader reader(*doc, types, errors);
    doc->objects.reserve(objects->size());
    doc->byId.reserve(objects->size());
    for (std::size_t i = 0; i < objects->size(); ++i) {
        const Json& json = (*objects)[i];
        ObjectEntry entry;
        entry.index = i;
        if (!json.is_object()) {
            errors.push_back(path + ": objects[" + std::to_string(i) + "]: expected an object {\"id\": ...}, got " +
                             json.dump());
            continue;
        }
        reader.read(json, entry);
        if (entry.id.empty()) continue;
        if (const ObjectEntry* first = doc->find(entry.id)) {
            errors.push_back(doc->where(entry) + "duplicate id " + inQuotes(entry.id) + " (first used by objects[" +
                             std::to_string(first->index) + "])");
            continue;
        }
        doc->byId.emplace(entry.id, doc->objects.size());
        doc->objects.push_back(std::move(entry));
    }
    if (kind == Document::Kind::Template && errors.size() == errorsBefore) {
        std::size_t roots = 0;
        for (const ObjectEntry& o : doc->objects) roots += o.parentId.empty() ? 1 : 0;
        if (roots != 1)
            errors.push_back(path + ": a template has exactly one root object (one without \"parent\"), found " +
                             std::to_string(roots));
    }
    return doc;
}

}  // namespace railhop::scene_io
