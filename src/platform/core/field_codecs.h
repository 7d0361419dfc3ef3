#pragma once
// Field codecs: how each C++ field type is checked against a scene file's JSON, read into a
// new component, copied into a template's copy and written back (state dumps, the editor's
// view). TypeBuilder::field picks the codec of the member's type; every supported type has one:
// whole numbers, floats, bools, strings, enumerations (by name), Vec2/3/4, rotations (Euler
// degrees), colours, object, transform and component references, lists, described records
// and scene events.
#include <climits>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/enum_names.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/scene_event.h"

namespace railhop {

class Transform;

// ---------------------------------------------------------------------------
// Contexts the field codecs work in.

/// `text` in double quotes, for messages that name a field, an id or a type.
std::string inQuotes(std::string_view text);

/// Which of an object's components of one type a reference means, when it has several:
/// "@id:Type[1]" (the second of that type, in attach order) or "@id:Type#name" (the one whose
/// entry has "id": "name"). Neither: the first of that type.
struct ComponentPick {
    int index = -1;         // -1: not by index
    std::string_view id;    // empty: not by component id
    bool any() const { return index < 0 && id.empty(); }
};

/// Splits "Type", "Type[n]" or "Type#name" into the type name and the pick; false when malformed.
bool parseComponentPick(std::string_view written, std::string_view& typeName, ComponentPick& pick);

/// Collects what is wrong with field values before anything is created.
class FieldChecker {
public:
    virtual ~FieldChecker() = default;
    /// Reports a problem with the value at the current field path.
    virtual void error(const std::string& message) = 0;
    /// True when `id` names an object of the file being checked.
    virtual bool hasObject(std::string_view id) const = 0;
    /// True when object `id` carries a component registered as `typeName` (or derived from it).
    virtual bool hasComponent(std::string_view id, const std::type_index& type, std::string_view typeName) const = 0;
    /// The same for one picked component ("@id:Type[1]", "@id:Type#name"). Checkers that know
    /// nothing of component ids or counts refuse picks.
    virtual bool hasPickedComponent(std::string_view id, const std::type_index& type, std::string_view typeName,
                                    const ComponentPick& pick) const {
        return pick.any() && hasComponent(id, type, typeName);
    }
    virtual bool hasTemplate(std::string_view name) const = 0;
    virtual const ComponentTypes& types() const = 0;
    /// What is wrong with naming material `name` of the shared palette (assets/palette.json);
    /// empty when the palette has it. A checker without a palette knows no names.
    virtual std::string paletteMaterialProblem(std::string_view name) const {
        return "unknown palette material " + inQuotes(name) + " (no palette here)";
    }
    /// What is wrong with a file under the assets folder (the folder that holds templates/),
    /// given that folder and the file's path inside it; empty when the file is sound.
    using AssetFileCheck = std::function<std::string(const std::string& assetsDir, const std::string& relativePath)>;
    /// Runs `check` on the asset file `relativePath` once per `kind` and file in one load or
    /// validation (a level naming one model 200 times reads it once) and returns its answer.
    /// A checker that knows no assets folder checks nothing and returns empty.
    virtual std::string checkAssetFile(std::string_view kind, const std::string& relativePath,
                                       const AssetFileCheck& check) {
        (void)kind;
        (void)relativePath;
        (void)check;
        return {};
    }
    /// Nested paths, for messages such as "things[2].count".
    void push(std::string part) { path_.push_back(std::move(part)); }
    void pop() { path_.pop_back(); }
    std::string path() const;

private:
    std::vector<std::string> path_;
};

/// Resolves references while checked values are written into new components.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    virtual GameObject* object(std::string_view id) const = 0;
    /// The template's root object (a template tree, never run), or null.
    virtual GameObject* templateRoot(std::string_view name) const = 0;
    /// The component `pick` selects among those of `object` (by its id) whose type is `type`
    /// or derives from it, or null. By default a component id picks nothing: only the file's
    /// reader knows them.
    virtual Component* pickedComponent(std::string_view id, const ComponentType& type, const ComponentPick& pick) const;
    /// The palette's entry for material `name` ({"color": ..., "emissive": ...}), or null.
    virtual const Json* paletteMaterial(std::string_view name) const {
        (void)name;
        return nullptr;
    }
};

/// Maps objects and components of a copied tree to their copies.
class FieldRemap {
public:
    virtual ~FieldRemap() = default;
    virtual GameObject* map(GameObject* original) const = 0;
    virtual Component* map(Component* original) const = 0;
};

// ---------------------------------------------------------------------------
// Field codecs: how one C++ field type is checked, read, copied and written.

/// Parses "@id" / "@id:Type"; returns false when `text` is not a reference.
bool parseReference(std::string_view text, std::string_view& id, std::string_view& type);
/// Parses "template:name".
bool parseTemplateName(std::string_view text, std::string_view& name);

/// Number checks shared by the codecs. JSON numbers are doubles or 64-bit integers; a value a
/// field's C++ type cannot hold is refused at the check, never converted.
struct ScalarCodecs {
    /// `v` as a whole number (3 or 3.0) when it is one within [lo, hi].
    static std::optional<long long> wholeNumber(const Json& v, long long lo, long long hi);
    /// True when `v` is any whole number a long long holds.
    static bool isInt(const Json& v) { return wholeNumber(v, LLONG_MIN, LLONG_MAX).has_value(); }
    /// True when `v` is a number a float holds (magnitude at most about 3.4e38).
    static bool isFloat(const Json& v);
    /// "expected a whole number from LO to HI, got V".
    static std::string wholeNumberExpected(long long lo, long long hi, const Json& v);
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    // Unsigned 64-bit fields take values up to LLONG_MAX only.
    static constexpr long long lo = static_cast<long long>(std::numeric_limits<T>::min());
    static constexpr long long hi = std::numeric_limits<T>::max() > static_cast<unsigned long long>(LLONG_MAX)
                                        ? LLONG_MAX
                                        : static_cast<long long>(std::numeric_limits<T>::max());
    static const char* kind() { return "int"; }
    static void check(const Json& v, FieldChecker& c) {
        if (!ScalarCodecs::wholeNumber(v, lo, hi)) c.error(ScalarCodecs::wholeNumberExpected(lo, hi, v));
    }
    static void read(const Json& v, T& out, const FieldReader&) {
        out = static_cast<T>(ScalarCodecs::wholeNumber(v, lo, hi).value_or(0));
    }
    static void copy(const T& from, T& to, const FieldRemap&) { to = from; }
    static Json write(const T& v) { return v; }
};

/// Enumerations are written by name (see enum_names.h); the error lists the names.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static_assert(NamedEnum<T>, "an enumeration field needs EnumNames<E> (its names in scene files)");
    static const char* kind() { return "name"; }
    static void check(const Json& v, FieldChecker& c) {
        if (!v.is_string() || !EnumText<T>::find(v.get_ref<const std::string&>()))
            c.error("expected one of " + EnumText<T>::allowed() + ", got " + v.dump());
    }
    static void read(const Json& v, T& out, const FieldReader&) {
        if (!v.is_string()) return;
        if (const T* value = EnumText<T>::find(v.get_ref<const std::string&>())) out = *value;
    }
    static void copy(const T& from, T& to, const FieldRemap&) { to = from; }
    static Json write(const T& v) {
        const std::string_view name = EnumText<T>::nameOf(v);
        return name.empty() ? Json(static_cast<long long>(v)) : Json(std::string(name));
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static const char* kind() { return "float"; }
    static void check(const Json& v, FieldChecker& c) {
        if (!v.is_number())
            c.error("expected a number, got " + v.dump());
        else if (std::is_same_v<T, float> && !ScalarCodecs::isFloat(v))
            c.error("expected a number of at most 3.4e38 in size, got " + v.dump());
    }
    static void read(const Json& v, T& out, const FieldReader&) {
        if (std::is_same_v<T, double> || ScalarCodecs::isFloat(v)) out = static_cast<T>(v.get<double>());
    }
    static void copy(const T& from, T& to, const FieldRemap&) { to = from; }
    static Json write(const T& v) { return v; }
};

template <>
struct FieldCodec<bool> {
    static const char* kind() { return "bool"; }
    static void check(const Json& v, FieldChecker& c) {
        if (!v.is_boolean()) c.error("expected true or false, got " + v.dump());
    }
    static void read(const Json& v, bool& out, const FieldReader&) { out = v.get<bool>(); }
    static void copy(const bool& from, bool& to, const FieldRemap&) { to = from; }
    static Json write(const bool& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static const char* kind() { return "string"; }
    static void check(const Json& v, FieldChecker& c) {
        if (!v.is_string()) c.error("expected a string, got " + v.dump());
    }
    static void read(const Json& v, std::string& out, const FieldReader&) { out = v.get<std::string>(); }
    static void copy(const std::string& from, std::string& to, const FieldRemap&) { to = from; }
    static Json write(const std::string& v) { return v; }
};

/// Fixed-size float vectors: Vec2, Vec3, Vec4.
template <int N>
struct VectorCodec {
    static void check(const Json& v, FieldChecker& c);
    static void read(const Json& v, float* out);
    static Json write(const float* v);
};

template <>
struct FieldCodec<Vec2> {
    static const char* kind() { return "vector2"; }
    static void check(const Json& v, FieldChecker& c) { VectorCodec<2>::check(v, c); }
    static void read(const Json& v, Vec2& out, const FieldReader&) { VectorCodec<2>::read(v, &out.x); }
    static void copy(const Vec2& from, Vec2& to, const FieldRemap&) { to = from; }
    static Json write(const Vec2& v) { return VectorCodec<2>::write(&v.x); }
};
template <>
struct FieldCodec<Vec3> {
    static const char* kind() { return "vector3"; }
    static void check(const Json& v, FieldChecker& c) { VectorCodec<3>::check(v, c); }
    static void read(const Json& v, Vec3& out, const FieldReader&) { VectorCodec<3>::read(v, &out.x); }
    static void copy(const Vec3& from, Vec3& to, const FieldRemap&) { to = from; }
    static Json write(const Vec3& v) { return VectorCodec<3>::write(&v.x); }
};
template <>
struct FieldCodec<Vec4> {
    static const char* kind() { return "vector4"; }
    static void check(const Json& v, FieldChecker& c) { VectorCodec<4>::check(v, c); }
    static void read(const Json& v, Vec4& out, const FieldReader&) { VectorCodec<4>::read(v, &out.x); }
    static void copy(const Vec4& from, Vec4& to, const FieldRemap&) { to = from; }
    static Json write(const Vec4& v) { return VectorCodec<4>::write(&v.x); }
};

/// Rotations are written as Euler angles in degrees, [x, y, z].
template <>
struct FieldCodec<Quat> {
    static const char* kind() { return "rotation"; }
    static void check(const Json& v, FieldChecker& c) { VectorCodec<3>::check(v, c); }
    static void read(const Json& v, Quat& out, const FieldReader&);
    static void copy(const Quat& from, Quat& to, const FieldRemap&) { to = from; }
    static Json write(const Quat& v);
};

template <>
struct FieldCodec<Color> {
    static const char* kind() { return "colour"; }
    static void check(const Json& v, FieldChecker& c);
    static void read(const Json& v, Color& out, const FieldReader&);
    static void copy(const Color& from, Color& to, const FieldRemap&) { to = from; }
    static Json write(const Color& v);
};

/// References to scene objects: "@id", or a template's root: "template:name".
template <>
struct FieldCodec<Ref<GameObject>> {
    static const char* kind() { return "object"; }
    static void check(const Json& v, FieldChecker& c);
    static void read(const Json& v, Ref<GameObject>& out, const FieldReader& r);
    static void copy(const Ref<GameObject>& from, Ref<GameObject>& to, const FieldRemap& m);
    static Json write(const Ref<GameObject>& v);
};

/// References to transforms: written like object references.
template <>
struct FieldCodec<Ref<Transform>> {
    static const char* kind() { return "transform"; }
    static void check(const Json& v, FieldChecker& c) { FieldCodec<Ref<GameObject>>::check(v, c); }
    static void read(const Json& v, Ref<Transform>& out, const FieldReader& r);
    static void copy(const Ref<Transform>& from, Ref<Transform>& to, const FieldRemap& m);
    static Json write(const Ref<Transform>& v);
};

/// Component references: "@id:Type" (or "@id" when the object has exactly one component of the field's type).
struct ComponentRefCodec {
    static void check(const Json& v, FieldChecker& c, const std::type_index& type);
    static Component* read(const Json& v, const FieldReader& r, const std::type_index& type);
    static Json write(const Component* v);
};

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static const char* kind() { return "component"; }
    static void check(const Json& v, FieldChecker& c) { ComponentRefCodec::check(v, c, typeid(T)); }
    static void read(const Json& v, Ref<T>& out, const FieldReader& r) {
        out = Ref<T>(dynamic_cast<T*>(ComponentRefCodec::read(v, r, typeid(T))));
    }
    static void copy(const Ref<T>& from, Ref<T>& to, const FieldRemap& m) {
        to = Ref<T>(dynamic_cast<T*>(m.map(static_cast<Component*>(from.get()))));
        if (!to && from) to = from;
    }
    static Json write(const Ref<T>& v) { return ComponentRefCodec::write(v.get()); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static const char* kind() { return "list"; }
    static void check(const Json& v, FieldChecker& c) {
        if (!v.is_array()) {
            c.error(std::string("expected a list, got ") + v.dump());
            return;
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
            std::string part = "[";  // built up rather than with +: g++ 12 warns falsely on that here
            part += std::to_string(i);
            part += ']';
            c.push(std::move(part));
            FieldCodec<T>::check(v[i], c);
            c.pop();
        }
    }
    static void read(const Json& v, std::vector<T>& out, const FieldReader& r) {
        out.clear();
        out.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) FieldCodec<T>::read(v[i], out[i], r);
    }
    static void copy(const std::vector<T>& from, std::vector<T>& to, const FieldRemap& m) {
        to.clear();
        to.resize(from.size());
        for (std::size_t i = 0; i < from.size(); ++i) FieldCodec<T>::copy(from[i], to[i], m);
    }
    static Json write(const std::vector<T>& v) {
        Json out = Json::array();
        for (const auto& e : v) out.push_back(FieldCodec<T>::write(e));
        return out;
    }
};

// ---------------------------------------------------------------------------
// Field descriptions and records.

/// One scene field of a component or record type. `owner` points at the component or record.
struct FieldInfo {
    std::string name;
    std::string kind;
    std::function<void(const Json&, FieldChecker&)> check;
    std::function<void(void* owner, const Json&, const FieldReader&)> read;
    std::function<void(const void* from, void* to, const FieldRemap&)> copy;
    std::function<Json(const void* owner)> write;
};

/// The field named `name` among `fields`, or null.
const FieldInfo* findField(const std::vector<FieldInfo>& fields, std::string_view name);

/// Records (plain structs held in fields or lists) describe themselves like components:
///   struct Root { int index; Ref<GameObject> node; static void describe(TypeBuilder<Root>& t); };
template <class R>
concept DescribedRecord = !std::is_base_of_v<Component, R> && requires(TypeBuilder<R>& b) { R::describe(b); };

template <class R>
const std::vector<FieldInfo>& recordFields();

struct RecordCodec {
    static void check(const Json& v, FieldChecker& c, const std::vector<FieldInfo>& fields, const char* recordName);
    static void read(const Json& v, void* out, const FieldReader& r, const std::vector<FieldInfo>& fields);
    static void copy(const void* from, void* to, const FieldRemap& m, const std::vector<FieldInfo>& fields);
    static Json write(const void* v, const std::vector<FieldInfo>& fields);
};

template <DescribedRecord R>
struct FieldCodec<R> {
    static const char* kind() { return "record"; }
    static void check(const Json& v, FieldChecker& c) { RecordCodec::check(v, c, recordFields<R>(), typeid(R).name()); }
    static void read(const Json& v, R& out, const FieldReader& r) { RecordCodec::read(v, &out, r, recordFields<R>()); }
    static void copy(const R& from, R& to, const FieldRemap& m) { RecordCodec::copy(&from, &to, m, recordFields<R>()); }
    static Json write(const R& v) { return RecordCodec::write(&v, recordFields<R>()); }
};

/// Scene events are lists of bindings, each checked against the operations of its target's type.
template <>
struct FieldCodec<SceneEvent> {
    static const char* kind() { return "event"; }
    static void check(const Json& v, FieldChecker& c);
    static void read(const Json& v, SceneEvent& out, const FieldReader& r);
    static void copy(const SceneEvent& from, SceneEvent& to, const FieldRemap& m);
    static Json write(const SceneEvent& v);
};

}  // namespace railhop
