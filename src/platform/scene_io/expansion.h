#pragma once
// A file with every template instance in it written out, to any depth: one node per object
// that a load creates, each knowing which file its entry and each of its values came from, so
// that references resolve where they were written and messages name the right file.
// Internal to scene_io.
//
// Paths: an object inside an instance is named by the ids on the way to it, "platform1/waiting/p3";
// copies placed along a track are "coins#0", "coins#1", ... An id written in a file resolves in
// that file first, then in the file holding its instance, and so on outwards ("@stations" in a
// template names the scene's object when the template has none of that id).
#include <cstddef>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene_io/document.h"

namespace railhop::scene_io {

class TemplateLibrary;

constexpr std::size_t kNoNode = std::numeric_limits<std::size_t>::max();

/// How many templates may hold one another, counted from the file being loaded: deeper
/// chains are refused, so a chain of a few thousand small files costs neither stack nor memory.
constexpr std::size_t kMaxTemplateNesting = 32;

/// One file as it is expanded at one place: the top file, or a template inside an instance.
struct Scope {
    const Document* doc = nullptr;
    std::string prefix;        // prepended to the file's ids: "platform1/" inside instance platform1; "" at the top
    std::string instancePath;  // the instance this copy is ("platform1"); empty at the top
    const Scope* outer = nullptr;           // the file holding the instance; null at the top
    const ObjectEntry* instance = nullptr;  // that instance's entry in outer->doc
};

/// A component of an expanded object and the file its entry was written in.
struct NodeComponent {
    const ComponentEntry* entry = nullptr;
    const Scope* scope = nullptr;            // its values' references resolve here
    const ObjectEntry* writtenAt = nullptr;  // the entry holding it (the object's own, or the instance that added it)
};

/// A field value that an instance writes over a component inside it.
struct NodeWrite {
    std::size_t component = 0;  // into Node::components
    const FieldInfo* field = nullptr;
    const FieldEdit* edit = nullptr;
    const PartEdit* part = nullptr;
    const ObjectEntry* writtenAt = nullptr;  // the instance entry
    const Scope* scope = nullptr;            // the writing file
};

/// One object a load creates.
struct Node : ObjectKeys {
    std::string path;                  // "platform1/waiting/p3"; a top-level object: its id
    const ObjectEntry* entry = nullptr;  // its plain entry, in its own file
    const Scope* scope = nullptr;        // the scope of that file
    std::size_t parent = kNoNode;
    struct Placed {
        const ObjectEntry* entry = nullptr;  // the placing instance entry; null: not placed
        const Scope* scope = nullptr;        // its file
        std::size_t index = 0;               // which copy
    } placement;
    std::optional<Quat> placedRotation;  // the pose along the track (with `position`), once placed
    std::vector<NodeComponent> components;
    std::vector<NodeWrite> writes;  // in the order they apply: inner instances first, so outer files win
};

/// "set "Type.field"" or "set "path": "Type.field"", for messages about a write.
std::string writeHead(const PartEdit& part, const FieldEdit& edit);

/// Where an id written in some scope leads.
struct Resolved {
    std::size_t node = kNoNode;  // kNoNode: names nothing
    bool outward = false;        // its first id is in no file up to the top: it points outside the top file
    bool intoBroken = false;     // it points into an instance that could not be written out (already an error)
};

class Expansion {
public:
    std::vector<Node> nodes;  // creation order: file order, an instance's objects at its place
    std::deque<Scope> scopes;  // scopes.front() is the top file
    /// Objects the scene already holds: the expansion stops before the live-object cap.
    std::size_t alreadyLive = 0;
    /// Set when writing out stopped at the cap: `nodes` is then only the first part.
    bool overLimit = false;

    const Scope& top() const { return scopes.front(); }
    /// The node with this full path, or kNoNode.
    std::size_t find(std::string_view path) const;
    /// `id` ("stop", "platform1/stop", "coins#3") as written in `scope`.
    Resolved resolve(const Scope& scope, std::string_view id) const;
    /// "file: " or "file: instance "p1/w": " in front of a message about an entry of `scope`'s file.
    std::string context(const Scope& scope) const;

    void add(std::string path, std::size_t node) { byPath_.emplace(std::move(path), node); }

private:
    IdMap<std::size_t> byPath_;
    mutable std::string scratch_;
};

/// Expands `doc` with every template instance in it, up to kMaxTemplateNesting deep. Problems
/// of `doc`'s own entries (an unknown template, a cycle of templates, templates nested too
/// deep, a part or component that an edit names but the template lacks, a parent that is
/// missing or loops) go to `errors`; those of the templates' own entries are their files'
/// problems, reported when each is read. Objects are counted as they are written out and the
/// expansion stops, with an error naming where, before it would pass the scene's live-object cap.
void expand(const Document& doc, TemplateLibrary& templates, Expansion& out, std::vector<std::string>& errors);

}  // namespace railhop::scene_io
