#pragma once
// The only reflection we have: each component type registers, once, its type name,
// its scene fields and its bindable operations. Scene files, template copies, scene
// events and state dumps all go through this list.
//
//   struct Wagon : Component {
//       float offset = 0;
//       Ref<GameObject> body;
//       std::vector<Ref<Transform>> pivots;
//       void setOffset(float v);
//       static void describe(TypeBuilder<Wagon>& t) {
//           t.field("offset", &Wagon::offset);
//           t.field("body", &Wagon::body);
//           t.op("setOffset", &Wagon::setOffset);
//       }
//   };
//   types.add<Wagon>("Wagon");
//
// A subclass declares its base first, and inherits the base's fields and operations:
//   struct Caboose : Wagon {
//       bool lamp = true;
//       static void describe(TypeBuilder<Caboose>& t) {
//           t.base<Wagon>();
//           t.field("lamp", &Caboose::lamp);
//       }
//   };
// It is then a Wagon for getComponent<Wagon>, findComponents, "@id:Wagon" and the UI.
//
// Field values in scene files: numbers, bools, strings, vectors [x,y,z], colours
// [r,g,b,a] (0..1) or "#rrggbb[aa]", lists [...], records {...}, object references
// "@id", component references "@id:Type", template references "template:name".
// Bindable operations take no argument or one of: int, float, bool, string, object,
// transform, component.
#include <climits>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/component.h"
#include "platform/core/enum_names.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace railhop {

class GameObject;
class Transform;
class ComponentTypes;
struct ComponentType;

using Json = nlohmann::json;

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

template <class T, class Enable = void>
struct FieldCodec;  // specialised below for every supported field type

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
// Field and operation descriptions.

/// One scene field of a component or record type. `owner` points at the component or record.
struct FieldInfo {
    std::string name;
    std::string kind;
    std::function<void(const Json&, FieldChecker&)> check;
    std::function<void(void* owner, const Json&, const FieldReader&)> read;
    std::function<void(const void* from, void* to, const FieldRemap&)> copy;
    std::function<Json(const void* owner)> write;
};

template <class Owner>
class TypeBuilder;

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

/// What a bindable operation takes.
enum class ArgKind { None, Int, Float, Bool, String, Object, Transform, Component };
const char* argKindName(ArgKind kind);

/// A bound argument value. Object, Transform and Component arguments are held as checked refs.
using ArgValue = std::variant<std::monostate, int, float, bool, std::string, Ref<GameObject>, Ref<Component>>;

/// One bindable operation: called with the component (or, for object operations, with the object).
struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::type_index argComponent = typeid(void);  // for ArgKind::Component
    std::function<void(void* target, const ArgValue&)> call;
};

/// What a component type's own rules see of one component entry of a scene file. Rules run on
/// every object the scene's load creates, inside template instances too, and see entries as
/// the load applies them: the template's values with the instances' "set" writes over them,
/// every reference ("@id", "@id:Type") naming its object by its full path ("@platform1/stop").
struct ComponentEntryCheck {
    /// The component's entry: "type" and the fields set on it.
    const Json& entry;
    /// The entry of the first component of the same object whose type is `type` or derives from
    /// it, or null.
    std::function<const Json*(const std::type_index& type)> sibling;
    /// Reports one problem; the message gets the file, object and component in front.
    std::function<void(const std::string& message)> error;
    /// True when the object at full path `objectId` carries a component whose type is `type`
    /// or derives from it.
    std::function<bool(std::string_view objectId, const std::type_index& type)> objectHas;
    /// The entry of the first such component on the object at full path `objectId` (the id of
    /// a reference, "platform1/stop"), or null when there is no such object or component.
    std::function<const Json*(std::string_view objectId, const std::type_index& type)> componentOf;

    /// One component entry found in the scene, with the full path of its object.
    struct Found {
        std::string_view objectId;
        const Json* entry;
    };
    /// Every entry of a component whose type is `type` or derives from it, on every object the
    /// load creates, in creation order. For rules that span the level: a count that must match
    /// another, a binding every trigger must carry.
    std::function<std::vector<Found>(const std::type_index& type)> componentsOfType;
};

/// What a component type's asset rules see of one component entry of a scene or template file.
struct ComponentAssetCheck {
    /// The component's entry as written: "type" and the fields the file sets.
    const Json& entry;
    /// The assets folder (the one holding templates/), where asset files such as clip sets are.
    const std::string& assetsDir;
    /// True when the object has a descendant at `path`: object names joined by "/" ("Hips/Arm L"),
    /// the objects of template instances included.
    std::function<bool(std::string_view path)> hasDescendant;
    /// Reports one problem; the message gets the file, object and component in front.
    std::function<void(const std::string& message)> error;
};

/// One asset file as a check of its kind sees it.
struct AssetFile {
    std::string path;       ///< as the user gave it (every message names the file by it)
    std::string assetsDir;  ///< the assets folder it lies in (its own folder when in none)
    std::string relative;   ///< its path inside `assetsDir` ("models/coin.gltf")
};

/// A kind of asset file that is neither a scene nor a template: clip sets, models, pictures,
/// input scripts. The module that reads the kind registers it, so a validation checks each file
/// exactly as the game would read it.
struct AssetKind {
    std::string name;  ///< "clip set", "model": for messages
    /// Files directly in this subfolder of the assets folder ("animations"); empty: anywhere.
    std::string folder;
    /// File name endings, with the dot (".gltf", ".glb").
    std::vector<std::string> extensions;
    /// Checks one file; every problem goes to `errors`, each naming the file.
    std::function<void(const AssetFile& file, std::vector<std::string>& errors)> check;
};

/// A registered component type.
struct ComponentType {
    std::string name;
    std::type_index cppType = typeid(void);
    std::function<std::shared_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::function<void*(Component&)> self;  // the component as its own type, for fields and ops

    const FieldInfo* field(std::string_view fieldName) const;
    const OpInfo* op(std::string_view opName) const;
    /// The registry's is-a test: this type, a base it declared (t.base<B>(), transitively), or Component.
    bool isA(const std::type_index& type) const;
    std::function<bool(const Component&)> is;  // C++ check: is this component of this type (or derived)?
    std::vector<std::type_index> bases;        // declared bases, nearest first, their own bases after them
    std::size_t index = 0;                     // registration order in its registry, from 0
    /// Rules of this type beyond its fields' own (a value that must be set, a component it needs
    /// beside it), run on every object a scene file creates (inside template instances too)
    /// whose field values passed their checks. Empty: no extra rules. A template file alone is
    /// not checked: its references out are known only where it is used.
    std::function<void(const ComponentEntryCheck&)> checkEntry;
    /// Rules about files and child objects a component names (an animator's clips and the objects
    /// they move), run on every plain object of scene and template files whose field values
    /// passed their checks. Empty: none.
    std::function<void(const ComponentAssetCheck&)> checkAssets;
};

// ---------------------------------------------------------------------------

template <class Owner>
class TypeBuilder {
public:
    explicit TypeBuilder(std::vector<FieldInfo>& fields, std::vector<OpInfo>* ops,
                         std::vector<std::type_index>* bases = nullptr)
        : fields_(fields), ops_(ops), bases_(bases) {}

    /// Declares `Base` as a base of this type (call it first in describe): the base's fields and
    /// operations (and its own declared bases) come in, and the registry's is-a test, getComponent,
    /// findComponents, component references in scene files and the UI's routing all see this
    /// type as a `Base`. A field or operation declared afterwards under the same name replaces the base's.
    template <class Base>
    TypeBuilder& base() {
        static_assert(std::is_base_of_v<Base, Owner> && !std::is_same_v<Base, Owner>,
                      "base<B>() needs a class B that this type derives from");
        if (bases_) bases_->push_back(typeid(Base));
        if constexpr (requires(TypeBuilder<Base>& b) { Base::describe(b); }) {
            std::vector<FieldInfo> fields;
            std::vector<OpInfo> ops;
            TypeBuilder<Base> b(fields, ops_ ? &ops : nullptr, bases_);
            Base::describe(b);
            for (FieldInfo& f : fields) put(fields_, asOwnerField<Base>(std::move(f)));
            if (ops_)
                for (OpInfo& o : ops) put(*ops_, asOwnerOp<Base>(std::move(o)));
        }
        return *this;
    }

    /// A scene field backed by a data member (of this type or of a base).
    template <class F, class C>
        requires std::is_base_of_v<C, Owner>
    TypeBuilder& field(std::string name, F C::*member) {
        FieldInfo info;
        info.name = std::move(name);
        info.kind = FieldCodec<F>::kind();
        info.check = [](const Json& v, FieldChecker& c) { FieldCodec<F>::check(v, c); };
        info.read = [member](void* o, const Json& v, const FieldReader& r) {
            FieldCodec<F>::read(v, static_cast<Owner*>(o)->*member, r);
        };
        info.copy = [member](const void* from, void* to, const FieldRemap& m) {
            FieldCodec<F>::copy(static_cast<const Owner*>(from)->*member, static_cast<Owner*>(to)->*member, m);
        };
        info.write = [member](const void* o) { return FieldCodec<F>::write(static_cast<const Owner*>(o)->*member); };
        put(fields_, std::move(info));
        return *this;
    }

    /// The same, with a further check of the value as written in a file: a limit the field's
    /// type does not know (the longest track segment, say). `extraCheck` must accept any JSON.
    template <class F, class C>
        requires std::is_base_of_v<C, Owner>
    TypeBuilder& field(std::string name, F C::*member, void (*extraCheck)(const Json&, FieldChecker&)) {
        const std::string key = name;
        field(std::move(name), member);
        for (FieldInfo& f : fields_)
            if (f.name == key)
                f.check = [typeCheck = std::move(f.check), extraCheck](const Json& v, FieldChecker& c) {
                    typeCheck(v, c);
                    extraCheck(v, c);
                };
        return *this;
    }

    /// A bindable operation with no argument (a member of this type or of a base).
    template <class C>
        requires std::is_base_of_v<C, Owner>
    TypeBuilder& op(std::string name, void (C::*fn)()) {
        return addOp(std::move(name), ArgKind::None, typeid(void),
                     [fn](void* t, const ArgValue&) { (static_cast<Owner*>(t)->*fn)(); });
    }
    template <class C>
        requires std::is_base_of_v<C, Owner>
    TypeBuilder& op(std::string name, void (C::*fn)(int)) {
        return addOp(std::move(name), ArgKind::Int, typeid(void),
                     [fn](void* t, const ArgValue& a) { (static_cast<Owner*>(t)->*fn)(std::get<int>(a)); });
    }
    template <class C>
        requires std::is_base_of_v<C, Owner>
    TypeBuilder& op(std::string name, void (C::*fn)(float)) {
        return addOp(std::move(name), ArgKind::Float, typeid(void),
                     [fn](void* t, const ArgValue& a) { (static_cast<Owner*>(t)->*fn)(std::get<float>(a)); });
    }
    template <class C>
        requires std::is_base_of_v<C, Owner>
    TypeBuilder& op(std::string name, void (C::*fn)(bool)) {
        return addOp(std::move(name), ArgKind::Bool, typeid(void),
                     [fn](void* t, const ArgValue& a) { (static_cast<Owner*>(t)->*fn)(std::get<bool>(a)); });
    }
    template <class C>
        requires std::is_base_of_v<C, Owner>
    TypeBuilder& op(std::string name, void (C::*fn)(const std::string&)) {
        return addOp(std::move(name), ArgKind::String, typeid(void),
                     [fn](void* t, const ArgValue& a) { (static_cast<Owner*>(t)->*fn)(std::get<std::string>(a)); });
    }
    template <class C>
        requires std::is_base_of_v<C, Owner>
    TypeBuilder& op(std::string name, void (C::*fn)(GameObject*)) {
        return addOp(std::move(name), ArgKind::Object, typeid(void), [fn](void* t, const ArgValue& a) {
            (static_cast<Owner*>(t)->*fn)(std::get<Ref<GameObject>>(a).get());
        });
    }
    template <class C>
        requires std::is_base_of_v<C, Owner>
    TypeBuilder& op(std::string name, void (C::*fn)(Transform*)) {
        return addOp(std::move(name), ArgKind::Transform, typeid(void), [fn](void* t, const ArgValue& a) {
            GameObject* o = std::get<Ref<GameObject>>(a).get();
            (static_cast<Owner*>(t)->*fn)(o ? &o->transform() : nullptr);
        });
    }
    template <class C, class Arg>
        requires std::is_base_of_v<C, Owner> && std::is_base_of_v<Component, Arg>
    TypeBuilder& op(std::string name, void (C::*fn)(Arg*)) {
        return addOp(std::move(name), ArgKind::Component, typeid(Arg), [fn](void* t, const ArgValue& a) {
            (static_cast<Owner*>(t)->*fn)(dynamic_cast<Arg*>(std::get<Ref<Component>>(a).get()));
        });
    }

private:
    template <class>
    friend class TypeBuilder;

    // Adds `entry`, or replaces one of the same name (a derived type redeclaring a base's).
    template <class Entry>
    static void put(std::vector<Entry>& list, Entry entry) {
        for (Entry& e : list)
            if (e.name == entry.name) {
                e = std::move(entry);
                return;
            }
        list.push_back(std::move(entry));
    }
    // The codecs of a base's field and operation take the base's address; ours hand over the owner's.
    template <class Base>
    static FieldInfo asOwnerField(FieldInfo f) {
        auto toBase = [](void* o) -> void* { return static_cast<Base*>(static_cast<Owner*>(o)); };
        auto toConstBase = [](const void* o) -> const void* {
            return static_cast<const Base*>(static_cast<const Owner*>(o));
        };
        f.read = [read = std::move(f.read), toBase](void* o, const Json& v, const FieldReader& r) {
            read(toBase(o), v, r);
        };
        f.copy = [copy = std::move(f.copy), toBase, toConstBase](const void* from, void* to, const FieldRemap& m) {
            copy(toConstBase(from), toBase(to), m);
        };
        f.write = [write = std::move(f.write), toConstBase](const void* o) { return write(toConstBase(o)); };
        return f;
    }
    template <class Base>
    static OpInfo asOwnerOp(OpInfo o) {
        o.call = [call = std::move(o.call)](void* t, const ArgValue& a) {
            call(static_cast<Base*>(static_cast<Owner*>(t)), a);
        };
        return o;
    }
    TypeBuilder& addOp(std::string name, ArgKind kind, std::type_index argType,
                       std::function<void(void*, const ArgValue&)> call) {
        if (ops_) put(*ops_, OpInfo{std::move(name), kind, argType, std::move(call)});
        return *this;
    }
    std::vector<FieldInfo>& fields_;
    std::vector<OpInfo>* ops_;
    std::vector<std::type_index>* bases_;
};

template <class R>
const std::vector<FieldInfo>& recordFields() {
    // Built once from R::describe; read-only afterwards.
    static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> f;
        TypeBuilder<R> b(f, nullptr);
        R::describe(b);
        return f;
    }();
    return fields;
}

// ---------------------------------------------------------------------------

/// The registry of component types of a run; built once at start-up.
class ComponentTypes {
public:
    ComponentTypes();

    /// Registers T under `name` (the scene files' type name). T::describe(TypeBuilder<T>&), when present,
    /// lists its fields and operations and declares its bases (t.base<B>()).
    template <class T>
    ComponentType& add(std::string name);

    const ComponentType* find(std::string_view name) const;
    const ComponentType* find(const std::type_index& type) const;
    /// Operations that target a scene object itself ("SetActive").
    const std::vector<OpInfo>& objectOps() const { return objectOps_; }
    const OpInfo* objectOp(std::string_view name) const;
    std::vector<const ComponentType*> all() const;
    /// Number of registered types; ComponentType::index is below it.
    std::size_t size() const { return byName_.size(); }

    /// Files of `kind` are checked as what they are, not as scenes, when a validation reaches
    /// them (scene_io/asset_files.h tells the kinds apart).
    void addAssetKind(AssetKind kind);
    /// Every registered kind, in the order added.
    const std::vector<AssetKind>& assetKinds() const { return assetKinds_; }

private:
    ComponentType& insert(std::unique_ptr<ComponentType> type);
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
    std::map<std::type_index, ComponentType*> byType_;
    std::vector<OpInfo> objectOps_;
    std::vector<AssetKind> assetKinds_;
};

template <class T>
ComponentType& ComponentTypes::add(std::string name) {
    auto type = std::make_unique<ComponentType>();
    type->name = std::move(name);
    type->cppType = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        type->create = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
    type->self = [](Component& c) -> void* { return static_cast<void*>(static_cast<T*>(&c)); };
    type->is = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    if constexpr (requires(TypeBuilder<T>& b) { T::describe(b); }) {
        TypeBuilder<T> b(type->fields, &type->ops, &type->bases);
        T::describe(b);
    }
    return insert(std::move(type));
}

// ---------------------------------------------------------------------------
// Scene events: lists of {target, operation, argument} set in the scene files.

struct EventBinding {
    Ref<GameObject> object;     // target object (for object operations, or the component's object)
    Ref<Component> component;   // target component; empty for object operations
    const OpInfo* op = nullptr;
    ArgValue arg;
};

/// A scene-bound event (a button's click, the hold control's press). Scene bindings run
/// first, in file order, then listeners added by code, in the order added. A binding whose
/// target is gone is skipped; a listener whose owner was destroyed is dropped.
class SceneEvent {
public:
    void invoke() const;
    /// Adds a listener owned by `owner`: it is never called once the owner's onDestroy has begun.
    void addListener(Component& owner, std::function<void()> listener) {
        listeners_.push_back({Ref<Component>(&owner), std::move(listener)});
    }
    /// Adds a listener that nothing owns (code outside components).
    void addListener(std::function<void()> listener) { listeners_.push_back({Ref<Component>(), std::move(listener)}); }
    void removeAllListeners() { listeners_.clear(); }
    std::vector<EventBinding> bindings;

private:
    struct Listener {
        Ref<Component> owner;  // unset for unowned listeners
        std::function<void()> fn;
    };
    // Dead owners' listeners are swept after an invoke (not a nested one), so the list stays short.
    mutable std::vector<Listener> listeners_;
    mutable int invoking_ = 0;
};

template <>
struct FieldCodec<SceneEvent> {
    static const char* kind() { return "event"; }
    static void check(const Json& v, FieldChecker& c);
    static void read(const Json& v, SceneEvent& out, const FieldReader& r);
    static void copy(const SceneEvent& from, SceneEvent& to, const FieldRemap& m);
    static Json write(const SceneEvent& v);
};

}  // namespace railhop
