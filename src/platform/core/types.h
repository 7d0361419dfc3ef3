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
//
// Component headers declare describe and their scene rules with platform/core/describe.h
// alone; the source files that define them include this header.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/scene_event.h"

namespace railhop {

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

}  // namespace railhop
