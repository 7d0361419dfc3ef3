/*
 * Parses a scene or template file into a Document, collecting problems in an error list instead of
 * stopping at the first. parseDocument loads the JSON through readJsonFile, checks the top-level
 * keys and hands each object to one EntryReader, which fills an ObjectEntry; entries without an id
 * or with a repeated one are left out. Components and field edits keep pointers into the
 * document's JSON tree, so that tree must stay alive and unchanged while they are used.
 * References, field names and field values are stored here without being looked up.
 */
#include "platform/scene_io/document.h"

#include <filesystem>

#include "platform/core/types.h"
#include "platform/textio/json_text.h"
#include "platform/textio/text_file.h"

namespace railhop::scene_io {

namespace {

// Must pass before toVec3 is called, which indexes the three elements and converts them without
// any check of its own.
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

    // Carries on after each problem, so one run reports as much as possible about an object. The
    // template name has to be known before the loop over the keys, because readKey stores
    // "components" in a different place for an instance, whatever order the keys come in.
    void read(const Json& json, ObjectEntry& entry) {
        // The id and name first: every later message names them.
        if (const auto id = json.find("id"); id == json.end()) {
            fail(entry, "missing \"id\"");
        } else if (!id->is_string() || id->get_ref<const std::string&>().empty()) {
            fail(entry, "\"id\" must be a non-empty string, got " + id->dump());
        } else {
            // The id is stored before its characters are checked, so a bad one such as "a/b" still
            // names the object in messages, and the entry still enters the document.
            entry.id = id->get<std::string>();
            // '/' and '#' build paths, '.' ends a part's path in "set".
            if (entry.id.find_first_of(":/#.") != std::string::npos || entry.id.front() == '@')
                fail(entry, "\"id\" " + inQuotes(entry.id) + " may not contain ':', '/', '#' or '.' or start with '@'");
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
        // "set" and "place" are parsed here even on a plain object, so mistakes inside them are
        // reported along with the message that they do not belong.
        for (const auto& [key, value] : json.items()) readKey(key, value, entry);
        if (!entry.isInstance() && json.contains("set")) fail(entry, "\"set\" is only for template instances");
        if (!entry.isInstance() && json.contains("place")) fail(entry, "\"place\" is only for template instances");
        // place is set only when the whole placement was valid, so a broken one gets its own
        // messages and not this one as well.
        if (entry.place && (entry.position || entry.rotation))
            fail(entry, "a placed instance takes its position and rotation from the track; leave out "
                        "\"position\" and \"rotation\" (use \"side\", \"height\" and \"turn\")");
    }

private:
    // Until an id is known, the object is named by its position in the file, as in objects[3].
    void fail(const ObjectEntry& entry, const std::string& message) {
        if (entry.id.empty())
            errors_.push_back(doc_.path + ": objects[" + std::to_string(entry.index) + "]: " + message);
        else
            errors_.push_back(doc_.where(entry) + message);
    }

    // The keys an entry and a part edit share; false when `key` is none of them.
    bool readObjectKey(const ObjectEntry& entry, const std::string& at, const std::string& key, const Json& value,
                       ObjectKeys& out) {
        // The result tells whether the key belongs here, not whether its value was good: a bad
        // value is reported, leaves its field in out as it was, and still returns true. Otherwise
        // the caller would go on to call the key unknown.
        if (key == "name") {
            if (value.is_string())
                out.name = value.get<std::string>();
            else
                fail(entry, at + "\"name\" must be a string, got " + value.dump());
        } else if (key == "tag") {
            if (value.is_string())
                out.tag = value.get<std::string>();
            else
                fail(entry, at + "\"tag\" must be a string, got " + value.dump());
        } else if (key == "layer") {
            // A whole number out of range, such as 40, gets a shorter message than a value of the
            // wrong sort, such as "3".
            if (const auto layer = ScalarCodecs::wholeNumber(value, 0, 31))
                out.layer = static_cast<int>(*layer);
            else if (ScalarCodecs::isInt(value))
                fail(entry, at + "layer " + value.dump() + " is not in 0..31");
            else
                fail(entry, at + "\"layer\" must be a whole number in 0..31, got " + value.dump());
        } else if (key == "active") {
            if (value.is_boolean())
                out.active = value.get<bool>();
            else
                fail(entry, at + "\"active\" must be true or false, got " + value.dump());
        } else if (key == "position" || key == "rotation" || key == "scale") {
            if (!isVector3(value)) {
                fail(entry, at + inQuotes(key) + " must be a list of 3 numbers (each at most 3.4e38 in size), got " +
                                value.dump());
                return true;
            }
            (key == "position" ? out.position : key == "rotation" ? out.rotation : out.scale) = toVec3(value);
        } else {
            return false;
        }
        return true;
    }

    void readKey(const std::string& key, const Json& value, ObjectEntry& entry) {
        // read has already taken these three and reported their faults; going on would report a
        // bad name twice.
        if (key == "id" || key == "name" || key == "template") return;
        // The entry is passed twice: once to name it in messages, once as the target of the
        // values.
        if (readObjectKey(entry, "", key, value, entry)) return;
        if (key == "parent") {
            // A reference with a type, such as "@cart:Spline", is refused, since a parent is an
            // object and not a component. Whether the parent exists is not checked here.
            std::string_view id, type;
            if (!value.is_string() || !parseReference(value.get_ref<const std::string&>(), id, type) || !type.empty())
                fail(entry, "\"parent\" must be an object reference \"@id\", got " + value.dump());
            else
                entry.parentId = std::string(id);
        } else if (key == "components") {
            // Components listed on an instance are kept as an edit of the template's root, next to
            // the root's field edits from "set", rather than as the entry's own list.
            readComponents(value, entry, "", entry.isInstance() ? rootEdit(entry).components : entry.components);
        } else if (key == "set") {
            readEdits(value, entry);
        } else if (key == "place") {
            readPlacement(value, entry);
        } else {
            fail(entry, "unknown key " + inQuotes(key));
        }
    }

    // The edit with an empty path stands for the instance's root and is made on first use. The
    // reference is valid only until edits grows, so callers fetch it anew instead of holding it
    // across a push_back.
    static PartEdit& rootEdit(ObjectEntry& entry) {
        for (PartEdit& e : entry.edits)
            if (e.path.empty()) return e;
        return entry.edits.emplace_back();
    }

    void readComponents(const Json& value, const ObjectEntry& entry, const std::string& at,
                        std::vector<ComponentEntry>& out) {
        if (!value.is_array()) {
            fail(entry, at + "\"components\" must be a list of {\"type\": \"Name\", ...}, got " + value.dump());
            return;
        }
        // A component that cannot be used is reported and skipped, and the rest of the list is
        // still read. The number in messages counts positions in the file, skipped ones included.
        for (std::size_t i = 0; i < value.size(); ++i) {
            const Json& c = value[i];
            const std::string here = at + "components[" + std::to_string(i) + "]: ";
            const auto type = c.is_object() ? c.find("type") : c.end();
            if (!c.is_object() || type == c.end() || !type->is_string()) {
                fail(entry, here + "expected {\"type\": \"Name\", field: value, ...}, got " + c.dump());
                continue;
            }
            const std::string& typeName = type->get_ref<const std::string&>();
            const ComponentType* registered = types_.find(typeName);
            if (!registered) {
                fail(entry, here + "unknown component type " + inQuotes(typeName));
                continue;
            }
            if (!registered->create) {
                fail(entry, here + "component type " + typeName + " cannot be created from a file (it is abstract)");
                continue;
            }
            // Only the type and a pointer to the JSON are kept; the component's fields are not
            // examined here.
            ComponentEntry component{registered, &c, {}};
            if (const auto id = c.find("id"); id != c.end()) {
                // These characters have a meaning in keys and references: in "Type#id.field", for
                // instance, '#' starts the id and '.' ends it.
                if (!id->is_string() || id->get_ref<const std::string&>().empty() ||
                    id->get_ref<const std::string&>().find_first_of(":/#[].@") != std::string::npos) {
                    fail(entry, here + "a component's \"id\" must be a non-empty name without ':/#[].@', got " +
                                    id->dump());
                    continue;
                }
                component.id = id->get<std::string>();
                bool taken = false;
                // Compares with the components read so far in this list; one without an id cannot
                // match, as component.id is not empty here. A repeat is reported but still added.
                // On an instance, the template's own components are not in this list.
                for (const ComponentEntry& other : out) taken = taken || other.id == component.id;
                if (taken) fail(entry, here + "component id " + inQuotes(component.id) + " is used twice on the object");
            }
            out.push_back(std::move(component));
        }
    }

    // "Type.field", "Type[1].field" or "Type#id.field".
    bool readFieldEdit(const ObjectEntry& entry, const std::string& at, const std::string& key, const Json& value,
                       std::vector<FieldEdit>& out) {
        // The first dot splits the key, so "Light#sun.color.r" picks component "Light#sun" and
        // field "color.r". A key with nothing after the dot is refused.
        const std::size_t dot = key.find('.');
        std::string_view typeName;
        ComponentPick pick;
        if (dot == std::string::npos || dot + 1 == key.size() ||
            !parseComponentPick(std::string_view(key).substr(0, dot), typeName, pick)) {
            fail(entry, at + "set " + inQuotes(key) + ": expected a key \"Type.field\" (or \"Type[n].field\", "
                                                     "\"Type#id.field\"), or an object path");
            return false;
        }
        // The type name and id are views into the key, hence the copies. The value is kept as a
        // pointer into the document's tree.
        out.push_back(FieldEdit{key, std::string(typeName), pick.index, std::string(pick.id), key.substr(dot + 1), &value});
        return true;
    }

    void readEdits(const Json& value, ObjectEntry& entry) {
        if (!value.is_object()) {
            fail(entry, "\"set\" must be an object {\"Type.field\": value, \"path/to/object\": {...}, ...}, got " +
                            value.dump());
            return;
        }
        for (const auto& [key, v] : value.items()) {
            // Object ids may not contain a dot, so a dot means a field of the instance's root and
            // its absence a path to a part. In {"Light.range": 5, "arm/hand": {"active": false}}
            // the first edits the root, the second the object hand under arm.
            if (key.find('.') != std::string::npos) {
                readFieldEdit(entry, "", key, v, rootEdit(entry).fields);
                continue;
            }
            const std::string at = "set " + inQuotes(key) + ": ";
            // Each step of the path needs an id, so "/a", "a/" and "a//b" are refused. The empty
            // test must stay first, because front and back need at least one character.
            if (key.empty() || key.front() == '/' || key.back() == '/' || key.find("//") != std::string::npos ||
                key.find_first_of(":@") != std::string::npos) {
                fail(entry, at + "expected an object path \"id/id\" or a key \"Type.field\"");
                continue;
            }
            if (!v.is_object()) {
                fail(entry, at + "expected {\"Type.field\": value, \"active\": false, ...}, got " + v.dump());
                continue;
            }
            // Built apart and appended once filled. Faulty keys are left out, but the edit is
            // still added with whatever could be read.
            PartEdit edit;
            edit.path = key;
            for (const auto& [partKey, partValue] : v.items()) {
                if (readObjectKey(entry, at, partKey, partValue, edit)) continue;
                if (partKey == "components")
                    readComponents(partValue, entry, at, edit.components);
                else if (partKey.find('.') != std::string::npos)
                    readFieldEdit(entry, at, partKey, partValue, edit.fields);
                else
                    fail(entry, at + "unknown key " + inQuotes(partKey) +
                                    " (a part takes \"Type.field\", \"components\" and the object keys)");
            }
            entry.edits.push_back(std::move(edit));
        }
    }

    void readPlacement(const Json& value, ObjectEntry& entry) {
        const std::string at = "place: ";
        if (!value.is_object()) {
            fail(entry, at + "expected {\"spline\": \"@id\", \"at\": [d, ...]} or {\"spline\", \"from\", \"to\", "
                             "\"every\"}, got " + value.dump());
            return;
        }
        // Filled on the side and handed to the entry only if ok survives to the end, so
        // entry.place is either complete or unset. Checking goes on after a fault so that further
        // ones are reported too.
        Placement place;
        bool ok = true;
        // False has two meanings: the key is absent, which is silent and leaves ok alone, or its
        // value is no number, which is reported and clears ok. The range check below relies on
        // that difference.
        const auto number = [&](const std::string& key, double& out) {
            const auto it = value.find(key);
            if (it == value.end()) return false;
            if (!ScalarCodecs::isFloat(*it)) {
                fail(entry, at + inQuotes(key) + " must be a number, got " + it->dump());
                ok = false;
                return false;
            }
            out = it->get<double>();
            return true;
        };
        for (const auto& [key, v] : value.items())
            if (key != "spline" && key != "at" && key != "from" && key != "to" && key != "every" && key != "side" &&
                key != "height" && key != "turn") {
                fail(entry, at + "unknown key " + inQuotes(key));
                ok = false;
            }
        const auto spline = value.find("spline");
        std::string_view id, type;
        if (spline == value.end() || !spline->is_string() ||
            !parseReference(spline->get_ref<const std::string&>(), id, type)) {
            fail(entry, at + "\"spline\" must be a reference \"@id\" or \"@id:Spline\" to the track, got " +
                            (spline == value.end() ? std::string("nothing") : spline->dump()));
            ok = false;
        } else {
            // The reference is kept as written, with its '@' and type; the track is not looked up
            // here.
            place.spline = spline->get<std::string>();
        }
        const bool hasRange = value.contains("from") || value.contains("to") || value.contains("every");
        if (const auto list = value.find("at"); list != value.end()) {
            if (hasRange) {
                fail(entry, at + "give either \"at\" or \"from\", \"to\" and \"every\", not both");
                ok = false;
            } else if (!list->is_array() || list->empty()) {
                fail(entry, at + "\"at\" must be a list of distances along the track, got " + list->dump());
                ok = false;
            } else {
                for (const Json& d : *list) {
                    // The type is tested first because get<double> throws on a string. The first
                    // bad distance ends the loop, so a long faulty list gives one message.
                    if (!ScalarCodecs::isFloat(d) || d.get<double>() < 0) {
                        fail(entry, at + "\"at\" must hold distances of 0 or more, got " + d.dump());
                        ok = false;
                        break;
                    }
                    place.at.push_back(d.get<double>());
                }
            }
        } else if (const bool read[] = {number("from", place.from), number("to", place.to),
                                        number("every", place.every)};  // all read: each reports its own problem
                   !(read[0] && read[1] && read[2])) {
            // Speaks up only if nothing was reported before: with "from" misspelt as "form", the
            // unknown key has already been named, and a second message about the missing number
            // would add nothing.
            if (ok) fail(entry, at + "needs \"at\": [d, ...], or \"from\", \"to\" and \"every\"");
            ok = false;
        } else if (place.every <= 0 || place.from < 0 || place.to < place.from) {
            fail(entry, at + "needs 0 <= from <= to and every > 0, got from " + Json(place.from).dump() + ", to " +
                            Json(place.to).dump() + ", every " + Json(place.every).dump());
            ok = false;
        } else if ((place.to - place.from) / place.every >= static_cast<double>(kMaxPlacedCopies)) {
            // Both ends of the range count, so the quotient is one less than the number of copies:
            // 0 to 8 every 2 gives 4, but copies at 0, 2, 4, 6 and 8. A quotient equal to the
            // limit is therefore already one too many. Comparing as double keeps a tiny "every"
            // from overflowing an integer.
            fail(entry, at + "would place more than " + std::to_string(kMaxPlacedCopies) + " copies");
            ok = false;
        }
        // These three are optional, so the results are ignored: an absent one keeps its default. A
        // wrong type still clears ok, which is why they are read before the placement is stored.
        number("side", place.side);
        number("height", place.height);
        number("turn", place.turn);
        if (ok) entry.place = std::move(place);
    }

    const Document& doc_;
    const ComponentTypes& types_;
    std::vector<std::string>& errors_;
};

}  // namespace

// The prefix ends in a colon and a space, so callers append their message directly.
std::string Document::where(const ObjectEntry& object) const {
    return path + ": object " + inQuotes(object.id) + " (" + object.displayName() + "): ";
}

// False means there is no usable JSON. True does not mean that errors is unchanged, since repeated
// keys are reported there and reading goes on.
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

// Returns null when the file cannot be read or parsed or its root is not an object. In other cases
// a document comes back even if it has faults, so a caller must look at errors as well as at the
// result.
std::unique_ptr<Document> parseDocument(const std::string& path, Document::Kind kind, const ComponentTypes& types,
                                        std::vector<std::string>& errors) {
    auto doc = std::make_unique<Document>();
    doc->kind = kind;
    doc->path = path;
    // The default name, "intro" for levels/intro.json; a "name" string in the file replaces it.
    doc->name = std::filesystem::path(path).stem().string();
    // The tree has its own allocation, so the pointers into it stay valid when ownership of the
    // document is passed on.
    doc->root = std::make_unique<Json>();

    if (!readJsonFile(path, *doc->root, errors)) return nullptr;
    const Json& root = *doc->root;
    if (!root.is_object()) {
        errors.push_back(path + ": expected an object {\"name\": ..., \"objects\": [...]}, got " +
                         std::string(root.type_name()));
        return nullptr;
    }

    // Taken after the file was read, so repeated keys reported by readJsonFile do not switch off
    // the template check at the end.
    const std::size_t errorsBefore = errors.size();
    for (const auto& [key, value] : root.items()) {
        if (key == "name") {
            if (value.is_string())
                doc->name = value.get<std::string>();
            else
                errors.push_back(path + ": \"name\" must be a string, got " + value.dump());
        } else if (key == "settings" && kind == Document::Kind::Scene) {
            // Copied out of the tree. In a template this key falls through to the unknown ones.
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
        // The position in the file, which can differ from the position in doc->objects once an
        // entry has been skipped.
        entry.index = i;
        if (!json.is_object()) {
            errors.push_back(path + ": objects[" + std::to_string(i) + "]: expected an object {\"id\": ...}, got " +
                             json.dump());
            continue;
        }
        reader.read(json, entry);
        // read has already reported the missing or unusable id; without one the entry cannot be
        // indexed.
        if (entry.id.empty()) continue;
        // The first object with an id wins and later ones are dropped.
        if (const ObjectEntry* first = doc->find(entry.id)) {
            errors.push_back(doc->where(entry) + "duplicate id " + inQuotes(entry.id) + " (first used by objects[" +
                             std::to_string(first->index) + "])");
            continue;
        }
        // byId holds positions, which stay right if the vector moves its storage. This must come
        // before the push_back: the current size is the new entry's position, and its id is still
        // there to copy before the move.
        doc->byId.emplace(entry.id, doc->objects.size());
        doc->objects.push_back(std::move(entry));
    }
    // Counted only if the steps above found no fault, because faults distort the count: an object
    // with a bad "parent" keeps an empty parentId and would pass for a second root, and a root
    // skipped for its id would be missing.
    if (kind == Document::Kind::Template && errors.size() == errorsBefore) {
        std::size_t roots = 0;
        for (const ObjectEntry& o : doc->objects) roots += o.parentId.empty() ? 1 : 0;
        if (roots != 1)
            errors.push_back(path + ": a template has exactly one root object (one without \"parent\"), found " +
                             std::to_string(roots));
        for (const ObjectEntry& o : doc->objects)
            if (o.parentId.empty() && o.place)
                errors.push_back(doc->where(o) + "a template's root is one object: it cannot be placed along a track "
                                                 "(give the copies a parent)");
    }
    return doc;
}

}  // namespace railhop::scene_io
