#pragma once
// One scene or template file, parsed into its objects (not yet checked against the
// component registry's fields, not yet created). Internal to scene_io.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/types.h"

namespace railhop::scene_io {

/// A component entry: {"type": "Name", "id": "name"?, field: value, ...}.
struct ComponentEntry {
    const ComponentType* type = nullptr;
    const Json* json = nullptr;  // the whole entry, "type" (and "id") included
    std::string id;              // the entry's own "id", for "@obj:Type#id"; empty: none
};

/// Hashes strings and string views alike, so id maps are searched without a copy.
struct IdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
};
/// Id -> value, searched by string_view (hashed: big scenes look ids up often).
template <class V>
using IdMap = std::unordered_map<std::string, V, IdHash, std::equal_to<>>;

/// One "Type.field": value written over a component of an instance's part.
struct FieldEdit {
    std::string key;        // "Type.field", "Type[1].field" or "Type#id.field", as written
    std::string typeName;   // "Type"
    int index = -1;         // "[n]": the n-th component of that type on the object
    std::string componentId;  // "#id"
    std::string fieldName;  // "field"
    const Json* value = nullptr;
};

/// The keys an object entry (or an edit of a part of an instance) may set on its object.
struct ObjectKeys {
    std::optional<std::string> name;  // default: the id (plain) or the template root's name (instance)
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position;
    std::optional<Vec3> rotation;  // Euler degrees
    std::optional<Vec3> scale;
};

/// What an instance changes on one object inside it: its keys, fields of its components,
/// components added to it.
struct PartEdit : ObjectKeys {
    std::string path;  // object ids inside the instance, "waiting/p3"; empty: the instance's root
    std::vector<FieldEdit> fields;
    std::vector<ComponentEntry> components;
};

/// Most copies one placement makes.
constexpr std::size_t kMaxPlacedCopies = 10000;

/// Copies of a template along a spline: "place": {...} of an instance entry.
struct Placement {
    std::string spline;          // "@id" or "@id:Spline" of the spline, as written
    std::vector<double> at;      // distances along it, world units
    double from = 0, to = 0, every = 0;  // or: every `every` units from `from` to `to` (both included)
    double side = 0;             // offset to the right of the track, world units
    double height = 0;           // offset up
    double turn = 0;             // extra turn about the up axis, degrees
};

/// One object of the file: a plain object or a template instance.
struct ObjectEntry : ObjectKeys {
    std::size_t index = 0;  // position in "objects"
    std::string id;
    std::string parentId;          // empty: a root
    std::string templateName;      // non-empty: an instance of that template
    std::vector<ComponentEntry> components;
    std::vector<PartEdit> edits;   // an instance's changes to its parts (its root: an empty path)
    std::optional<Placement> place;  // an instance placed along a spline, once per distance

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

    /// The object of this file with `id` (a plain id, no path), or null.
    const ObjectEntry* find(std::string_view id) const {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : &objects[it->second];
    }
    /// "path: object "id" (name): " for messages about one object.
    std::string where(const ObjectEntry& object) const;

    /// Field values of this file that name objects outside it (a template pointing at the
    /// scene's managers): checked again where the template is used.
    mutable std::unordered_set<const Json*> outward;
    /// False when the file's own check found problems (its objects are not judged by rules again).
    bool clean = true;
    bool isOutward(const Json* value) const { return !outward.empty() && outward.count(value) > 0; }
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
