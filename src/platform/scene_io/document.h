#pragma once
// One scene or template file, parsed into its objects (not yet checked against the
// component registry's fields, not yet created). Internal to scene_io.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/types.h"

namespace railhop::scene_io {

/// A component entry: {"type": "Name", field: value, ...}.
struct ComponentEntry {
    const ComponentType* type = nullptr;
    const Json* json = nullptr;  // the whole entry, "type" included
};

/// Hashes strings and string views alike, so id maps are searched without a copy.
struct IdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
};
/// Id -> value, searched by string_view (hashed: big scenes look ids up often).
template <class V>
using IdMap = std::unordered_map<std::string, V, IdHash, std::equal_to<>>;

/// One "Type.field": value of a template instance's "set".
struct OverrideEntry {
    std::string key;       // "Type.field"
    std::string typeName;  // "Type"
    std::string fieldName; // "field"
    const Json* value = nullptr;
};

/// One object of the file: a plain object or a template instance.
struct ObjectEntry {
    std::size_t index = 0;  // position in "objects"
    std::string id;
    std::optional<std::string> name;  // default: the id (plain) or the template root's name (instance)
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position;
    std::optional<Vec3> rotation;  // Euler degrees
    std::optional<Vec3> scale;
    std::string parentId;          // empty: a root
    std::string templateName;      // non-empty: an instance of that template
    std::vector<ComponentEntry> components;
    std::vector<OverrideEntry> overrides;

    bool isInstance() const { return !templateName.empty(); }
    /// The name the object gets, where the file decides it.
    std::string displayName() const { return name ? *name : id; }
};

/// A parsed file. Not copyable: entries point into `root`.
struct Document {
    enum class Kind { Scene, Template };

    Kind kind = Kind::Scene;
    std::string path;        // as given, used in every message
    std::string name;        // "name", or the file's stem
    Json settings;           // scenes only; null when absent
    std::unique_ptr<Json> root;
    std::vector<ObjectEntry> objects;
    IdMap<std::size_t> byId;  // id -> index into objects

    const ObjectEntry* find(std::string_view id) const {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : &objects[it->second];
    }
    /// "path: object "id" (name): " for messages about one object.
    std::string where(const ObjectEntry& object) const;
};

/// Reads and parses `path`; every problem with the file's shape goes to `errors`
/// (JSON syntax with line and column, unknown keys, wrong value types, missing or
/// duplicate ids, unknown component types, bad layers). Field values are checked later.
std::unique_ptr<Document> parseDocument(const std::string& path, Document::Kind kind, const ComponentTypes& types,
                                        std::vector<std::string>& errors);

/// Reads and parses a JSON file: an unreadable file (with the reason), a syntax error (with line
/// and column) or nesting too deep adds one message and returns false. A key written twice in
/// one object adds a message too, but the file still counts as parsed (the later value holds).
bool readJsonFile(const std::string& path, Json& out, std::vector<std::string>& errors);

}  // namespace railhop::scene_io
