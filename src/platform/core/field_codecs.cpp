/*
 * Translates between scene JSON and C++ field values, and parses the small reference syntaxes used
 * there. For each kind of field, check reports problems under the checker's current path, read
 * turns JSON into a value, copy redirects references through a remap, and write turns the value
 * back into JSON. Records and scene events are built from the simpler codecs. Reading tolerates
 * some bad input by skipping or defaulting, but several reads index or convert without testing, so
 * check must have accepted the value first. Parsed ids and type names are views into the JSON
 * strings and must not outlive them.
 */
#include "platform/core/field_codecs.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/core/types.h"

namespace railhop {

// Only adds the quotes; a quote inside s is not escaped, so the result is text for messages and
// not a JSON string.
std::string inQuotes(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    out += s;
    out += '"';
    return out;
}

// ---------------------------------------------------------------------------
// Numbers

std::optional<long long> ScalarCodecs::wholeNumber(const Json& v, long long lo, long long hi) {
    // Unsigned values come first because the library's is_number_integer is true for them as well.
    // Read as signed, a value above LLONG_MAX would turn negative and might land inside lo..hi.
    if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(LLONG_MAX)) return std::nullopt;
        const auto n = static_cast<long long>(u);
        return n >= lo && n <= hi ? std::optional<long long>(n) : std::nullopt;
    }
    if (v.is_number_integer()) {
        const auto n = v.get<long long>();
        return n >= lo && n <= hi ? std::optional<long long>(n) : std::nullopt;
    }
    if (!v.is_number_float()) return std::nullopt;
    const double d = v.get<double>();
    // Compared as doubles before any conversion: a double beyond the range has no long long.
    // 2^63 is the first double past LLONG_MAX.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    // Whole-valued floats count as whole numbers: 3.0 gives 3, while 3.5 was turned away by the
    // trunc test. The cast is defined only because the bounds were tested on the double first.
    const auto n = static_cast<long long>(d);
    return n >= lo && n <= hi ? std::optional<long long>(n) : std::nullopt;
}

bool ScalarCodecs::isFloat(const Json& v) {
    // Integers pass as well. NaN fails because every comparison with it is false, and infinity
    // fails the limit, so a value accepted here can be cast to float without leaving its range.
    return v.is_number() && std::fabs(v.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}

std::string ScalarCodecs::wholeNumberExpected(long long lo, long long hi, const Json& v) {
    return "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " + v.dump();
}

// ---------------------------------------------------------------------------
// Checker paths and reference syntax

std::string FieldChecker::path() const {
    // A dot goes between parts except before an index, so the parts "onHit", "[0]", "target" give
    // "onHit[0].target".
    std::string out;
    for (const std::string& part : path_) {
        if (!out.empty() && !part.empty() && part.front() != '[') out += '.';
        out += part;
    }
    return out;
}

bool parseReference(std::string_view text, std::string_view& id, std::string_view& type) {
    // "@pinA" gives id "pinA" and an empty type; "@pinA:Wagon" gives both. The outputs are written
    // only on success, and a lone "@" is too short to name anything.
    if (text.size() < 2 || text.front() != '@') return false;
    const std::string_view body = text.substr(1);
    const std::size_t colon = body.find(':');
    if (colon == std::string_view::npos) {
        id = body;
        type = {};
        return true;
    }
    // A colon promises a type, so both sides need text: "@:Wagon" and "@pinA:" fail, and so does a
    // second colon as in "@a:b:c".
    if (colon == 0 || colon + 1 == body.size()) return false;
    if (body.find(':', colon + 1) != std::string_view::npos) return false;
    id = body.substr(0, colon);
    type = body.substr(colon + 1);
    return true;
}

bool parseComponentPick(std::string_view written, std::string_view& typeName, ComponentPick& pick) {
    // The pick is cleared first so that a plain "Wagon" leaves no index or id from an earlier use.
    // "Wagon[2]" gives the type "Wagon" and index 2, "Wagon#w1" the same type and id "w1".
    // typeName is written even when the result is false.
    pick = {};
    const std::size_t mark = written.find_first_of("[#");
    typeName = written.substr(0, mark);
    if (typeName.empty()) return false;
    if (mark == std::string_view::npos) return true;
    const std::string_view rest = written.substr(mark + 1);
    if (written[mark] == '#') {
        pick.id = rest;
        return !rest.empty() && rest.find_first_of("[#") == std::string_view::npos;
    }
    // rest still holds the closing bracket, so two characters are the least that can carry an
    // index; "Wagon[]" leaves only "]" and fails.
    if (rest.size() < 2 || rest.back() != ']') return false;
    int index = 0;
    for (char ch : rest.substr(0, rest.size() - 1)) {
        // The limit is tested before the next digit is added, which keeps index far from int
        // overflow: 100000 may still grow to 1000009, and one more digit is then refused.
        if (ch < '0' || ch > '9' || index > 100000) return false;
        index = index * 10 + (ch - '0');
    }
    pick.index = index;
    return true;
}

Component* FieldReader::pickedComponent(std::string_view id, const ComponentType& type, const ComponentPick& pick) const {
    GameObject* owner = object(id);
    // This lookup knows positions only; a pick by id finds nothing here.
    if (!owner || !pick.id.empty()) return nullptr;
    // Counts matching components only, since seen++ runs after the type test has passed. For index
    // 1 the first match compares 0 and moves on, the second compares 1 and is returned. A negative
    // index is treated as 0, the first match.
    int seen = 0;
    for (Component* c : owner->components())
        if (c->type() && c->type()->isA(type.cppType) && seen++ == std::max(pick.index, 0)) return c;
    return nullptr;
}

bool parseTemplateName(std::string_view text, std::string_view& name) {
    constexpr std::string_view prefix = "template:";
    // The size test also refuses a bare "template:", so an accepted name is never empty.
    if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix) return false;
    name = text.substr(prefix.size());
    return true;
}

namespace {


// A readable C++ type name for messages about records.
std::string readableTypeName(const char* mangled) {
    // __cxa_demangle allocates the buffer, so it is copied into out before being freed here; on
    // failure the mangled name is used instead and free receives null, which is allowed. Only a
    // leading namespace is cut, not one inside template arguments.
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    constexpr std::string_view ns = "railhop::";
    if (out.compare(0, ns.size(), ns) == 0) out.erase(0, ns.size());
    return out;
}

// The object's first component whose registered type is `cppType` or declares it as a base.
Component* componentOfCppType(GameObject& object, const std::type_index& cppType) {
    for (Component* c : object.components())
        if (c->type() && c->type()->isA(cppType)) return c;
    return nullptr;
}

// The object's first component that is of registered type `type` (or declares it as a base).
Component* componentOfType(GameObject& object, const ComponentType& type) {
    return componentOfCppType(object, type.cppType);
}

std::string objectRefText(const GameObject* object) {
    if (!object) return {};
    // Only the root of a template is written in template form; an object below it has a parent and
    // gets the "@" form.
    if (object->isTemplate() && !object->transform().parent()) return "template:" + object->name();
    return "@" + object->name();
}

// Checks an "@id" naming an object of the file (no component type).
void checkObjectId(const Json& v, FieldChecker& c, bool allowTemplates) {
    if (!v.is_string()) {
        c.error(std::string("expected an object reference \"@id\"") + (allowTemplates ? " or \"template:name\"" : "") +
                ", got " + v.dump());
        return;
    }
    const std::string& text = v.get_ref<const std::string&>();
    std::string_view id, type, name;
    // Tried before the "@" form, because parseReference would turn away any text that does not
    // begin with '@' and the template would be reported as malformed.
    if (allowTemplates && parseTemplateName(text, name)) {
        if (!c.hasTemplate(name)) c.error("unknown template " + inQuotes(name));
        return;
    }
    if (!parseReference(text, id, type)) {
        c.error(std::string("expected an object reference \"@id\"") + (allowTemplates ? " or \"template:name\"" : "") +
                ", got " + v.dump());
        return;
    }
    // "@pinA:Wagon" is well formed as a reference, so it gets a message of its own instead of the
    // general one about syntax.
    if (!type.empty()) {
        c.error("an object reference takes no component type, got " + v.dump());
        return;
    }
    if (!c.hasObject(id)) c.error("no object with id " + inQuotes(id));
}

// " [n]" / " with id "x"" for messages about a picked component.
std::string pickText(const ComponentPick& pick) {
    if (pick.index >= 0) return " [" + std::to_string(pick.index) + "]";
    if (!pick.id.empty()) return " with id " + inQuotes(pick.id);
    return {};
}

// Checks "@id:Type" (or "@id" with exactly one matching component) against the wanted C++ type.
void checkComponentRef(const Json& v, FieldChecker& c, const std::type_index& wanted) {
    if (!v.is_string()) {
        c.error("expected a component reference \"@id:Type\", got " + v.dump());
        return;
    }
    std::string_view id, typeName;
    if (!parseReference(v.get_ref<const std::string&>(), id, typeName)) {
        c.error("expected a component reference \"@id:Type\", got " + v.dump());
        return;
    }
    if (!c.hasObject(id)) {
        c.error("no object with id " + inQuotes(id));
        return;
    }
    // The wanted C++ type need not be registered; the message then falls back to the demangled C++
    // name.
    const ComponentType* wantedType = c.types().find(wanted);
    const std::string wantedName = wantedType ? wantedType->name : readableTypeName(wanted.name());
    // A bare "@id" must leave no choice: readComponentRef takes the first match for it, so with
    // two candidates the result would hang on the order of the components.
    if (typeName.empty()) {
        if (!c.hasComponent(id, wanted, ""))
            c.error("object " + inQuotes(id) + " has no single " + wantedName + " component; name it as \"@" +
                    std::string(id) + ":Type\"");
        return;
    }
    // parseComponentPick overwrites typeName with the bare type, so the full text is kept in a
    // view of its own to parse from.
    std::string_view written = typeName;
    ComponentPick pick;
    if (!parseComponentPick(written, typeName, pick)) {
        c.error("expected a component \"Type\", \"Type[n]\" or \"Type#id\" after the ':', got " + v.dump());
        return;
    }
    const ComponentType* named = c.types().find(typeName);
    if (!named) {
        c.error("unknown component type " + inQuotes(typeName));
        return;
    }
    if (!named->isA(wanted)) {
        c.error("component type " + named->name + " is not a " + wantedName);
        return;
    }
    // The pick is looked up by the type that was written, not by the wanted base: in "@a:Wagon[1]"
    // the index belongs to Wagon even if the field accepts any type derived from a broader one.
    if (!c.hasPickedComponent(id, named->cppType, named->name, pick))
        c.error("object " + inQuotes(id) + " has no " + named->name + " component" + pickText(pick));
}

// The component "Type", "Type[n]" or "Type#id" names on `object` (found as `id`), or null.
Component* readPickedComponent(const FieldReader& r, std::string_view id, GameObject& object, std::string_view written) {
    std::string_view typeName;
    ComponentPick pick;
    if (!parseComponentPick(written, typeName, pick)) return nullptr;
    const ComponentType* named = object.scene().types().find(typeName);
    if (!named) return nullptr;
    return pick.any() ? componentOfType(object, *named) : r.pickedComponent(id, *named, pick);
}

// Resolves "@id" / "@id:Type" to a live component, or null.
Component* readComponentRef(const Json& v, const FieldReader& r, const std::type_index& wanted) {
    if (!v.is_string()) return nullptr;
    std::string_view id, typeName;
    if (!parseReference(v.get_ref<const std::string&>(), id, typeName)) return nullptr;
    GameObject* object = r.object(id);
    if (!object) return nullptr;
    // With no type written, the field's own C++ type decides, and a component of a derived type
    // matches too.
    if (typeName.empty()) return componentOfCppType(*object, wanted);
    return readPickedComponent(r, id, *object, typeName);
}

}  // namespace

// ---------------------------------------------------------------------------
// Vectors, rotations, colours

template <int N>
void VectorCodec<N>::check(const Json& v, FieldChecker& c) {
    // The size must match exactly; a longer list is refused as well, although read would ignore
    // the surplus.
    bool ok = v.is_array() && v.size() == static_cast<std::size_t>(N);
    if (ok)
        for (const Json& e : v) ok = ok && ScalarCodecs::isFloat(e);
    if (!ok) c.error("expected a list of " + std::to_string(N) + " numbers (each at most 3.4e38 in size), got " + v.dump());
}

template <int N>
void VectorCodec<N>::read(const Json& v, float* out) {
    // Needs a list of at least N elements, because indexing a const JSON array past its end is
    // undefined. An element that is not a usable number leaves the old value of out[i] in place.
    for (int i = 0; i < N; ++i) {
        const Json& e = v[static_cast<std::size_t>(i)];
        if (ScalarCodecs::isFloat(e)) out[i] = static_cast<float>(e.get<double>());
    }
}

template <int N>
Json VectorCodec<N>::write(const float* v) {
    Json out = Json::array();
    for (int i = 0; i < N; ++i) out.push_back(v[i]);
    return out;
}

// The member definitions are in this source file, so other files can link only against the sizes
// instantiated here. A codec for another size needs its own line.
template struct VectorCodec<2>;
template struct VectorCodec<3>;
template struct VectorCodec<4>;

void FieldCodec<Quat>::read(const Json& v, Quat& out, const FieldReader&) {
    // Rotations are written in scenes as three Euler angles in degrees. Passing the address of x
    // relies on Vec3 holding its three floats side by side.
    Vec3 degrees;
    VectorCodec<3>::read(v, &degrees.x);
    out = quatFromEuler(degrees);
}

Json FieldCodec<Quat>::write(const Quat& v) {
    // Several sets of angles describe the same rotation, so the written angles may differ from
    // those once read while still meaning the same turn.
    const Vec3 degrees = eulerFromQuat(v);
    return VectorCodec<3>::write(&degrees.x);
}

namespace {
int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Parses "#rrggbb" or "#rrggbbaa"; false when malformed.
bool parseHexColor(std::string_view text, Color& out) {
    // Seven characters are '#' and three channels, nine add alpha. "#ff8000" gives 255/255 = 1,
    // 128/255 = about 0.502 and 0, with alpha left at its initial 1.
    if ((text.size() != 7 && text.size() != 9) || text.front() != '#') return false;
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int hi = hexDigit(text[1 + i * 2]);
        const int lo = hexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    // Assigned only after every digit has been accepted, so malformed text leaves the caller's
    // colour as it was.
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}
}  // namespace

void FieldCodec<Color>::check(const Json& v, FieldChecker& c) {
    if (v.is_string()) {
        Color ignored;
        if (!parseHexColor(v.get_ref<const std::string&>(), ignored))
            c.error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + v.dump());
        return;
    }
    bool ok = v.is_array() && (v.size() == 3 || v.size() == 4);
    // The order inside the condition matters: get<double> throws on a value that is not a number,
    // and is_number stops the evaluation before that.
    if (ok)
        for (const Json& e : v) ok = ok && e.is_number() && e.get<double>() >= 0.0 && e.get<double>() <= 1.0;
    if (!ok) c.error("expected a colour [r, g, b] or [r, g, b, a] with channels in 0..1, got " + v.dump());
}

void FieldCodec<Color>::read(const Json& v, Color& out, const FieldReader&) {
    if (v.is_string()) {
        parseHexColor(v.get_ref<const std::string&>(), out);
        return;
    }
    if (!v.is_array() || v.size() < 3) return;
    // Alpha stays 1 when only three channels are given, as does any channel that is not a usable
    // number. The 0..1 range is enforced by check alone; values are not clamped here.
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < v.size() && i < 4; ++i)
        if (ScalarCodecs::isFloat(v[i])) channels[i] = static_cast<float>(v[i].get<double>());
    out = {channels[0], channels[1], channels[2], channels[3]};
}

Json FieldCodec<Color>::write(const Color& v) {
    return Json::array({v.r, v.g, v.b, v.a});
}

// ---------------------------------------------------------------------------
// Object, transform and component references

void FieldCodec<Ref<GameObject>>::check(const Json& v, FieldChecker& c) {
    // Null is a legal way to write an empty reference.
    if (v.is_null()) return;
    checkObjectId(v, c, true);
}

void FieldCodec<Ref<GameObject>>::read(const Json& v, Ref<GameObject>& out, const FieldReader& r) {
    // Cleared first, so null or an id that resolves to nothing ends as an empty reference and does
    // not keep the field's former target.
    out.reset();
    if (!v.is_string()) return;
    const std::string& text = v.get_ref<const std::string&>();
    std::string_view id, type, name;
    if (parseTemplateName(text, name))
        out = Ref<GameObject>(r.templateRoot(name));
    else if (parseReference(text, id, type))
        out = Ref<GameObject>(r.object(id));
}

void FieldCodec<Ref<GameObject>>::copy(const Ref<GameObject>& from, Ref<GameObject>& to, const FieldRemap& m) {
    // The reference is sent through the remap and not copied as it is, so the remap decides which
    // object the copy points to. An empty reference stays empty without asking it.
    GameObject* original = from.get();
    to = Ref<GameObject>(original ? m.map(original) : nullptr);
}

Json FieldCodec<Ref<GameObject>>::write(const Ref<GameObject>& v) {
    GameObject* object = v.get();
    return object ? Json(objectRefText(object)) : Json(nullptr);
}

void FieldCodec<Ref<Transform>>::read(const Json& v, Ref<Transform>& out, const FieldReader& r) {
    // A transform is written as a reference to its object, so the object codec resolves the text
    // and the transform is taken from the result. The same detour through the object serves copy
    // and write.
    Ref<GameObject> object;
    FieldCodec<Ref<GameObject>>::read(v, object, r);
    out = Ref<Transform>(object ? &object->transform() : nullptr);
}

void FieldCodec<Ref<Transform>>::copy(const Ref<Transform>& from, Ref<Transform>& to, const FieldRemap& m) {
    Transform* original = from.get();
    GameObject* mapped = original ? m.map(&original->gameObject()) : nullptr;
    to = Ref<Transform>(mapped ? &mapped->transform() : nullptr);
}

Json FieldCodec<Ref<Transform>>::write(const Ref<Transform>& v) {
    Transform* t = v.get();
    return t ? Json(objectRefText(&t->gameObject())) : Json(nullptr);
}

void ComponentRefCodec::check(const Json& v, FieldChecker& c, const std::type_index& type) {
    if (v.is_null()) return;
    checkComponentRef(v, c, type);
}

Component* ComponentRefCodec::read(const Json& v, const FieldReader& r, const std::type_index& type) {
    return readComponentRef(v, r, type);
}

Json ComponentRefCodec::write(const Component* v) {
    if (!v) return nullptr;
    return objectRefText(&v->gameObject()) + ":" + std::string(v->typeName());
}

// ---------------------------------------------------------------------------
// Records

const FieldInfo* findField(const std::vector<FieldInfo>& fields, std::string_view name) {
    for (const FieldInfo& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

void RecordCodec::check(const Json& v, FieldChecker& c, const std::vector<FieldInfo>& fields, const char* recordName) {
    if (!v.is_object()) {
        c.error("expected a record {...} of " + readableTypeName(recordName) + ", got " + v.dump());
        return;
    }
    // Walks the keys that were written, not the declared fields, so a misspelt name is reported
    // while an omitted field is not. Each push needs its pop, or later messages would carry a
    // wrong path.
    for (const auto& [key, value] : v.items()) {
        c.push(key);
        if (const FieldInfo* f = findField(fields, key))
            f->check(value, c);
        else
            c.error("unknown field " + inQuotes(key) + " of record " + readableTypeName(recordName));
        c.pop();
    }
}

void RecordCodec::read(const Json& v, void* out, const FieldReader& r, const std::vector<FieldInfo>& fields) {
    if (!v.is_object()) return;
    // Fields absent from the JSON keep the value already in out, which is how a record's defaults
    // survive. Unknown keys are skipped silently.
    for (const auto& [key, value] : v.items())
        if (const FieldInfo* f = findField(fields, key)) f->read(out, value, r);
}

void RecordCodec::copy(const void* from, void* to, const FieldRemap& m, const std::vector<FieldInfo>& fields) {
    // Each field copies itself, so references nested in a record also pass through the remap.
    for (const FieldInfo& f : fields) f.copy(from, to, m);
}

Json RecordCodec::write(const void* v, const std::vector<FieldInfo>& fields) {
    Json out = Json::object();
    for (const FieldInfo& f : fields) out[f.name] = f.write(v);
    return out;
}

// ---------------------------------------------------------------------------
// Scene events

namespace {

// A binding's target as written: "@id" or "@id:Type".
struct BindingTarget {
    std::string_view id;
    std::string_view typeName;
};

void checkArg(const Json* arg, const OpInfo& op, FieldChecker& c) {
    const std::string opName = inQuotes(op.name);
    // An explicit null counts as no argument, both here and in the test below for operations that
    // need one.
    if (op.arg == ArgKind::None) {
        if (arg && !arg->is_null()) {
            c.push("arg");
            c.error("operation " + opName + " takes no argument, got " + arg->dump());
            c.pop();
        }
        return;
    }
    // Reported before "arg" is pushed, so the message points at the binding itself: there is no
    // argument to point at.
    if (!arg || arg->is_null()) {
        c.error("operation " + opName + " needs an argument of kind " + argKindName(op.arg));
        return;
    }
    c.push("arg");
    const auto wrongKind = [&] {
        c.error("operation " + opName + " takes an argument of kind " + argKindName(op.arg) + ", got " + arg->dump());
    };
    switch (op.arg) {
        case ArgKind::None: break;
        case ArgKind::Int:
            if (!ScalarCodecs::wholeNumber(*arg, INT_MIN, INT_MAX)) wrongKind();
            break;
        case ArgKind::Float:
            if (!ScalarCodecs::isFloat(*arg)) wrongKind();
            break;
        case ArgKind::Bool:
            if (!arg->is_boolean()) wrongKind();
            break;
        case ArgKind::String:
            if (!arg->is_string()) wrongKind();
            break;
        case ArgKind::Object:
        case ArgKind::Transform: {
            std::string_view id, type;
            // Templates are not accepted as arguments: "template:x" has no '@' and fails
            // parseReference, which makes it a wrong kind. Once the syntax has passed,
            // checkObjectId can only object to an unknown id.
            if (!arg->is_string() || !parseReference(arg->get_ref<const std::string&>(), id, type) || !type.empty())
                wrongKind();
            else
                checkObjectId(*arg, c, false);
            break;
        }
        case ArgKind::Component:
            checkComponentRef(*arg, c, op.argComponent);
            break;
    }
    c.pop();
}

// The operation a binding names on its target, or null.
const OpInfo* findOp(const ComponentTypes& types, std::string_view typeName, std::string_view opName) {
    // The component type's own operation wins. If the type has none of that name, or no type was
    // written, the operations common to all objects are searched, so "@pinA:Wagon" may still name
    // an object operation.
    if (!typeName.empty())
        if (const ComponentType* t = types.find(typeName))
            if (const OpInfo* op = t->op(opName)) return op;
    return types.objectOp(opName);
}

}  // namespace

void FieldCodec<SceneEvent>::check(const Json& v, FieldChecker& c) {
    if (v.is_null()) return;
    if (!v.is_array()) {
        c.error("expected a list of bindings [{\"target\", \"op\", \"arg\"}, ...], got " + v.dump());
        return;
    }
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Json& entry = v[i];
        c.push("[" + std::to_string(i) + "]");
        if (!entry.is_object()) {
            c.error("expected a binding {\"target\": \"@id[:Type]\", \"op\": \"Name\", \"arg\": value}, got " +
                    entry.dump());
            c.pop();
            continue;
        }
        // Cleared by any fault in the target, so the operation is not looked up on something
        // unknown and one mistake does not bring a second message. An unknown key does not clear
        // it.
        bool shapeOk = true;
        for (const auto& [key, value] : entry.items()) {
            if (key == "target" || key == "op" || key == "arg") continue;
            c.push(key);
            c.error("unknown binding key " + inQuotes(key) + " (a binding has target, op and arg)");
            c.pop();
        }
        // Target.
        BindingTarget target;
        const auto t = entry.find("target");
        c.push("target");
        if (t == entry.end() || !t->is_string()) {
            c.error("expected a target \"@id\" or \"@id:Type\", got " + (t == entry.end() ? "nothing" : t->dump()));
            shapeOk = false;
        } else if (!parseReference(t->get_ref<const std::string&>(), target.id, target.typeName)) {
            c.error("expected a target \"@id\" or \"@id:Type\", got " + t->dump());
            shapeOk = false;
        } else if (!c.hasObject(target.id)) {
            c.error("no object with id " + inQuotes(target.id));
            shapeOk = false;
        } else if (!target.typeName.empty()) {
            ComponentPick pick;
            // target.typeName is narrowed to the bare type by the parse below, and the operation
            // lookup further down relies on that: findOp needs "Wagon", not "Wagon[1]".
            const std::string_view written = target.typeName;
            const ComponentType* type = nullptr;
            if (!parseComponentPick(written, target.typeName, pick)) {
                c.error("expected a target \"@id:Type\", \"@id:Type[n]\" or \"@id:Type#id\", got " + t->dump());
                shapeOk = false;
            } else if (!(type = c.types().find(target.typeName))) {
                c.error("unknown component type " + inQuotes(target.typeName));
                shapeOk = false;
            } else if (!c.hasPickedComponent(target.id, type->cppType, type->name, pick)) {
                c.error("object " + inQuotes(target.id) + " has no " + type->name + " component" + pickText(pick));
                shapeOk = false;
            }
        }
        c.pop();
        // Operation.
        const auto o = entry.find("op");
        c.push("op");
        const OpInfo* op = nullptr;
        // A missing or non-text operation is reported even when the target is bad; only the lookup
        // by name waits for a good target.
        if (o == entry.end() || !o->is_string()) {
            c.error("expected an operation name, got " + (o == entry.end() ? "nothing" : o->dump()));
        } else if (shapeOk) {
            const std::string& opName = o->get_ref<const std::string&>();
            op = findOp(c.types(), target.typeName, opName);
            if (!op)
                c.error("unknown operation " + inQuotes(opName) + " on " +
                        (target.typeName.empty() ? "object " + inQuotes(target.id) : std::string(target.typeName)));
        }
        c.pop();
        // Without a known operation there is no expected kind to hold the argument against, so it
        // goes unchecked.
        if (op) {
            const auto a = entry.find("arg");
            checkArg(a == entry.end() ? nullptr : &*a, *op, c);
        }
        c.pop();
    }
}

void FieldCodec<SceneEvent>::read(const Json& v, SceneEvent& out, const FieldReader& r) {
    // Reading replaces the whole list; bindings from before are not merged with the new ones.
    out.bindings.clear();
    if (!v.is_array()) return;
    for (const Json& entry : v) {
        std::string_view id, typeName;
        // Both keys must be present before they are indexed, since operator[] on a const JSON
        // object is undefined for an absent key. Their values must be strings, as get_ref throws
        // on any other JSON type.
        if (!entry.is_object() || !entry.contains("target") || !entry.contains("op")) continue;
        if (!parseReference(entry["target"].get_ref<const std::string&>(), id, typeName)) continue;
        GameObject* object = r.object(id);
        if (!object) continue;
        const ComponentTypes& types = object->scene().types();
        const std::string& opName = entry["op"].get_ref<const std::string&>();
        EventBinding binding;
        binding.object = Ref<GameObject>(object);
        std::string_view bareType;
        ComponentPick pick;
        const ComponentType* type =
            typeName.empty() || !parseComponentPick(typeName, bareType, pick) ? nullptr : types.find(bareType);
        // Follows the same precedence as findOp, so what check accepted is what gets bound. In the
        // fallback to an object operation binding.component stays empty, even though a component
        // type was written.
        if (type && type->op(opName)) {
            binding.op = type->op(opName);
            binding.component = Ref<Component>(readPickedComponent(r, id, *object, typeName));
        } else {
            binding.op = types.objectOp(opName);
        }
        // A binding whose operation is unknown is dropped and the rest of the list is still read.
        if (!binding.op) continue;
        const auto a = entry.find("arg");
        if (a != entry.end() && !a->is_null()) {
            switch (binding.op->arg) {
                case ArgKind::None: break;
                case ArgKind::Int:
                    // A number outside int or with a fraction becomes 0.
                    binding.arg = static_cast<int>(ScalarCodecs::wholeNumber(*a, INT_MIN, INT_MAX).value_or(0));
                    break;
                case ArgKind::Float:
                    binding.arg = ScalarCodecs::isFloat(*a) ? static_cast<float>(a->get<double>()) : 0.0f;
                    break;
                case ArgKind::Bool: binding.arg = a->get<bool>(); break;
                case ArgKind::String: binding.arg = a->get<std::string>(); break;
                case ArgKind::Object:
                case ArgKind::Transform: {
                    Ref<GameObject> target;
                    FieldCodec<Ref<GameObject>>::read(*a, target, r);
                    // A Transform argument is stored as a reference to its object, just like an
                    // Object argument, which is why copy and write have no case of their own for
                    // transforms.
                    binding.arg = target;
                    break;
                }
                case ArgKind::Component:
                    binding.arg = Ref<Component>(readComponentRef(*a, r, binding.op->argComponent));
                    break;
            }
        }
        out.bindings.push_back(std::move(binding));
    }
}

void FieldCodec<SceneEvent>::copy(const SceneEvent& from, SceneEvent& to, const FieldRemap& m) {
    to.bindings.clear();
    to.bindings.reserve(from.bindings.size());
    for (const EventBinding& b : from.bindings) {
        EventBinding copy;
        // The operation describes the type, not one object, so original and copy share the same
        // pointer. The target object and component below belong to an instance and have to be
        // mapped.
        copy.op = b.op;
        if (GameObject* object = b.object.get()) copy.object = Ref<GameObject>(m.map(object));
        if (Component* c = b.component.get()) copy.component = Ref<Component>(m.map(c));
        // Of the argument kinds, object and component references need the remap; numbers, flags,
        // text and the empty state are copied unchanged in the last branch.
        if (const auto* object = std::get_if<Ref<GameObject>>(&b.arg)) {
            GameObject* original = object->get();
            copy.arg = Ref<GameObject>(original ? m.map(original) : nullptr);
        } else if (const auto* component = std::get_if<Ref<Component>>(&b.arg)) {
            Component* original = component->get();
            copy.arg = Ref<Component>(original ? m.map(original) : nullptr);
        } else {
            copy.arg = b.arg;
        }
        to.bindings.push_back(std::move(copy));
    }
}

Json FieldCodec<SceneEvent>::write(const SceneEvent& v) {
    Json out = Json::array();
    for (const EventBinding& b : v.bindings) {
        Json entry = Json::object();
        // A binding that holds a component is written with its type, "@id:Type". One bound to an
        // object operation has no component and is written as the plain object.
        if (Component* c = b.component.get())
            entry["target"] = ComponentRefCodec::write(c);
        else
            entry["target"] = objectRefText(b.object.get());
        entry["op"] = b.op ? b.op->name : std::string();
        std::visit(
            [&entry](const auto& value) {
                using V = std::decay_t<decltype(value)>;
                // Left empty on purpose: a binding with no argument gets no "arg" key at all,
                // which check and read treat the same as null.
                if constexpr (std::is_same_v<V, std::monostate>) {
                } else if constexpr (std::is_same_v<V, Ref<GameObject>>) {
                    entry["arg"] = objectRefText(value.get());
                } else if constexpr (std::is_same_v<V, Ref<Component>>) {
                    entry["arg"] = ComponentRefCodec::write(value.get());
                } else {
                    entry["arg"] = value;
                }
            },
            b.arg);
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace railhop
