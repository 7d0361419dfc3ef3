#include "platform/scene_io/expansion.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/scene_io/placement.h"
#include "platform/scene_io/template_library.h"

namespace railhop::scene_io {

// The path has to be complete, counted from the top file, such as "train/wheel"; kNoNode means
// there is no such node.
std::size_t Expansion::find(std::string_view path) const {
    const auto it = byPath_.find(path);
    return it == byPath_.end() ? kNoNode : it->second;
}

// Searches from the inside out: the first file that has an entry with the leading id decides, so a
// template's own id hides the same id in the file that uses it. With the prefix "yard/", the id
// "coins#3/star" is found by the entry "coins" and looked up as "yard/coins#3/star".
Resolved Expansion::resolve(const Scope& scope, std::string_view id) const {
    // A placed copy "coins#3" is found through its entry "coins".
    const std::string_view first = id.substr(0, id.find_first_of("/#"));
    for (const Scope* s = &scope; s; s = s->outer) {
        const ObjectEntry* entry = s->doc->find(first);
        if (!entry) continue;
        // The full path is built in the shared scratch_ buffer, so its earlier content is gone
        // after this line.
        scratch_.assign(s->prefix).append(id);
        const std::size_t node = find(scratch_);
        // The entry exists but the path leads nowhere. If the instance itself has no node (for a
        // placed one, its copy #0), the third value is true and the caller can stay quiet, as the
        // failed template is the real cause. If it has one, the path is wrong: "coins" without a
        // number, when "coins#0" exists, ends up here.
        if (node == kNoNode && entry->isInstance()) {
            scratch_.assign(s->prefix).append(entry->id);
            if (entry->place) scratch_.append("#0");
            return {kNoNode, false, find(scratch_) == kNoNode};
        }
        return {node, false};
    }
    // No file on the way out knows the leading id; this is the one return whose second value is
    // true.
    return {kNoNode, true};
}

std::string writeHead(const PartEdit& part, const FieldEdit& edit) {
    if (part.path.empty()) return "set " + inQuotes(edit.key);
    return "set " + inQuotes(part.path) + ": " + inQuotes(edit.key);
}

// Empty for the top file, whose entries can name themselves. Inside an instance the message names
// the top file and the instance's full path.
std::string Expansion::context(const Scope& scope) const {
    if (!scope.outer) return {};
    return top().doc->path + ": instance " + inQuotes(scope.instancePath) + ": ";
}

namespace {

// The keys `from` gives win over those `onto` has.
void overlay(ObjectKeys& onto, const ObjectKeys& from) {
    // Each key replaces the whole value: an instance's position takes the place of the root's and
    // is not added to it. Keys not given stay, so an instance without a name keeps that of the
    // template's root.
    if (from.name) onto.name = from.name;
    if (from.tag) onto.tag = from.tag;
    if (from.layer) onto.layer = from.layer;
    if (from.active) onto.active = from.active;
    if (from.position) onto.position = from.position;
    if (from.rotation) onto.rotation = from.rotation;
    if (from.scale) onto.scale = from.scale;
}

class Expander {
public:
    Expander(TemplateLibrary& templates, Expansion& out, std::vector<std::string>& errors)
        : templates_(templates),
          out_(out),
          errors_(errors),
          limit_(Scene::kMaxLiveObjects - std::min(out.alreadyLive, Scene::kMaxLiveObjects)) {}

    void run(const Document& doc) {
        const Scope& top = out_.scopes.emplace_back(Scope{&doc, "", "", nullptr, nullptr});
        if (doc.kind == Document::Kind::Template) stack_.push_back(doc.name);
        expandFile(top);
        if (out_.overLimit) return;
        resolveParents();
        checkParentLoops();
        if (!loops_) placeCopies(out_, errors_);
    }

    /// A problem of an entry of the top file; entries of templates report in their own check.
    void fail(const Scope& scope, const ObjectEntry& entry, const std::string& message) {
        if (!scope.outer) errors_.push_back(scope.doc->where(entry) + message);
    }

private:
    // Holds the node's index, as a reference would not survive the list growing, and the scope of
    // the file where the "parent" was written, which is where the id has to be looked up.
    struct PendingParent {
        std::size_t node;
        const Scope* scope;
        const ObjectEntry* entry;  // whose "parent" it is
    };

    // The objects of one file, in file order; returns the node of its root (templates), or kNoNode.
    std::size_t expandFile(const Scope& scope) {
        std::size_t root = kNoNode;
        for (const ObjectEntry& entry : scope.doc->objects) {
            if (out_.overLimit) return kNoNode;
            std::size_t made = kNoNode;
            if (!entry.isInstance()) {
                made = addPlain(scope, entry);
            } else if (entry.place) {
                const std::size_t copies = placementCount(*entry.place);
                for (std::size_t k = 0; k < copies; ++k) {
                    const std::size_t copy = addInstance(scope, entry, entry.id + "#" + std::to_string(k));
                    if (copy == kNoNode) break;
                    // Posed once every object exists: the track may come later in the file.
                    out_.nodes[copy].placement = {&entry, &scope, k};
                }
            } else {
                made = addInstance(scope, entry, entry.id);
            }
            if (entry.parentId.empty() && made != kNoNode) root = made;
        }
        return root;
    }

    // The path an entry's object gets: a template's root is the instance itself.
    static std::string pathOf(const Scope& scope, const ObjectEntry& entry, const std::string& id) {
        // For an instance "train" whose template has the root "body" and a child "wheel", the
        // nodes get the paths "train" and "train/wheel".
        if (scope.outer && entry.parentId.empty()) return scope.instancePath;
        return scope.prefix + id;
    }

    std::size_t addPlain(const Scope& scope, const ObjectEntry& entry) {
        if (!roomFor(1, scope, entry, pathOf(scope, entry, entry.id), "")) return kNoNode;
        const std::size_t index = out_.nodes.size();
        Node& node = out_.nodes.emplace_back();
        static_cast<ObjectKeys&>(node) = entry;
        node.name = entry.displayName();
        node.path = pathOf(scope, entry, entry.id);
        node.entry = &entry;
        node.scope = &scope;
        node.components.reserve(entry.components.size());
        for (const ComponentEntry& c : entry.components) node.components.push_back({&c, &scope, &entry});
        out_.add(node.path, index);
        // Inside a copy the template's own root id names the copy's root too.
        if (scope.outer && entry.parentId.empty()) out_.add(scope.prefix + entry.id, index);
        if (!entry.parentId.empty()) parents_.push_back({index, &scope, &entry});
        return index;
    }

    std::size_t addInstance(const Scope& scope, const ObjectEntry& entry, const std::string& id) {
        std::vector<std::string> chain = nesting();
        if (chain.size() >= kMaxTemplateNesting) {
            // Asked before the template is read: reading it would read the ones it holds.
            std::string names;
            for (const std::string& name : chain) names += name + " -> ";
            fail(scope, entry, "templates nested more than " + std::to_string(kMaxTemplateNesting) +
                                   " deep: " + names + entry.templateName);
            return kNoNode;
        }
        const Document* doc = templates_.document(entry.templateName);
        if (!doc) {
            if (!templates_.has(entry.templateName))
                fail(scope, entry, "unknown template " + inQuotes(entry.templateName) + " (no file " +
                                       templates_.pathOf(entry.templateName) + ")");
            return kNoNode;  // a broken template file reports itself
        }
        if (const auto seen = std::find(stack_.begin(), stack_.end(), entry.templateName); seen != stack_.end()) {
            // A cycle through the top template is its problem, reported at its entry that
            // leads into it; one further in is that template's own.
            if (seen == stack_.begin() && out_.top().doc->kind == Document::Kind::Template) {
                std::string cycle;
                for (const std::string& name : stack_) cycle += name + " -> ";
                const ObjectEntry& start = topEntry_ ? *topEntry_ : entry;
                errors_.push_back(out_.top().doc->where(start) + "template cycle: " + cycle + entry.templateName);
            }
            return kNoNode;
        }
        if (!roomFor(templates_.objectCount(entry.templateName), scope, entry, pathOf(scope, entry, id),
                     entry.templateName))
            return kNoNode;
        const Scope& inner = out_.scopes.emplace_back(
            Scope{doc, scope.prefix + id + "/", pathOf(scope, entry, id), &scope, &entry});
        stack_.push_back(entry.templateName);
        if (!scope.outer) topEntry_ = &entry;
        const std::size_t root = expandFile(inner);
        if (!scope.outer) topEntry_ = nullptr;
        stack_.pop_back();
        if (root == kNoNode) return kNoNode;

        overlay(out_.nodes[root], entry);
        if (!entry.parentId.empty()) parents_.push_back({root, &scope, &entry});
        for (const PartEdit& edit : entry.edits) applyEdit(scope, inner, entry, root, edit);
        return root;
    }

    // The templates that hold the one being written out, outermost first, from the file a
    // load or check started with.
    std::vector<std::string> nesting() const {
        std::vector<std::string> chain = templates_.reading();
        auto own = stack_.begin();
        // A template's own check runs while it is read: it is in both lists.
        if (own != stack_.end() && !chain.empty() && chain.back() == *own) ++own;
        chain.insert(chain.end(), own, stack_.end());
        return chain;
    }

    // Whether `count` more objects fit under the cap. The first time they do not, writing out
    // stops and the top file's entry being written out says where.
    bool roomFor(std::size_t count, const Scope& scope, const ObjectEntry& entry, const std::string& path,
                 const std::string& templateName) {
        if (out_.overLimit) return false;
        if (count <= limit_ - out_.nodes.size()) return true;
        out_.overLimit = true;
        // A template over the cap on its own has said so when it was read.
        if (count == std::numeric_limits<std::size_t>::max()) return false;
        const ObjectEntry& at = scope.outer && topEntry_ ? *topEntry_ : entry;
        std::string message = "writing out its templates would make more than " + std::to_string(limit_) + " objects";
        if (out_.alreadyLive > 0) message += " (the scene holds " + std::to_string(out_.alreadyLive) + " already)";
        message += ": stopped at " + inQuotes(path);
        if (!templateName.empty()) message += ", a copy of template " + inQuotes(templateName) + " (" +
                                              std::to_string(count) + " objects)";
        errors_.push_back(out_.top().doc->where(at) + message);
        return false;
    }

    void applyEdit(const Scope& scope, const Scope& inner, const ObjectEntry& entry, std::size_t root,
                   const PartEdit& edit) {
        const std::string at = edit.path.empty() ? std::string() : "set " + inQuotes(edit.path) + ": ";
        // The edit's path starts inside the instance, so the inner prefix goes in front:
        // "waiting/p3" in "stop" is looked up as "stop/waiting/p3".
        const std::size_t target = edit.path.empty() ? root : out_.find(inner.prefix + edit.path);
        if (target == kNoNode) {
            fail(scope, entry, at + "template " + inQuotes(entry.templateName) + " has no object " + inQuotes(edit.path));
            return;
        }
        Node& node = out_.nodes[target];
        overlay(node, edit);
        // Fields come before the added components, so "Type[1].field" counts the components
        // already there and not those this same edit brings.
        for (const FieldEdit& field : edit.fields) addWrite(scope, entry, node, edit, field);
        for (const ComponentEntry& c : edit.components) node.components.push_back({&c, &scope, &entry});
    }

    // Finds the component a "Type.field" key means and records the write; the value is not applied
    // here.
    void addWrite(const Scope& scope, const ObjectEntry& entry, Node& node, const PartEdit& part,
                  const FieldEdit& edit) {
        const std::string head = writeHead(part, edit) + ": ";
        const ComponentType* named = templates_.types().find(edit.typeName);
        if (!named) {
            fail(scope, entry, head + "unknown component type " + inQuotes(edit.typeName));
            return;
        }
        // Counts matches, with derived types included, so a base type's name picks its subclasses
        // too. Without an index (-1) the first match is taken; for [1] the first match sees 0 and
        // is passed over, the second sees 1 and is picked. An id, if given, decides instead of the
        // count.
        int seen = 0;
        for (std::size_t i = 0; i < node.components.size(); ++i) {
            const NodeComponent& c = node.components[i];
            if (!c.entry->type->isA(named->cppType)) continue;
            const bool picked = !edit.componentId.empty() ? c.entry->id == edit.componentId
                                                          : seen++ == std::max(edit.index, 0);
            if (!picked) continue;
            // Looked up on the component's real type and not on the named one, so a field of a
            // subclass can be set through the name of its base.
            const FieldInfo* field = c.entry->type->field(edit.fieldName);
            if (!field) {
                fail(scope, entry, head + "unknown field " + inQuotes(edit.fieldName) + " of " + c.entry->type->name);
                return;
            }
            // The component is kept by its index, which stays right because components are only
            // appended here. Writes of inner templates are recorded before those of the files
            // around them.
            node.writes.push_back({i, field, &edit, &part, &entry, &scope});
            return;
        }
        std::string which = named->name + " component";
        if (edit.index >= 0) which += " [" + std::to_string(edit.index) + "]";
        if (!edit.componentId.empty()) which += " with id " + inQuotes(edit.componentId);
        const std::string object = part.path.empty() ? "the root" : "object " + inQuotes(part.path);
        fail(scope, entry, head + object + " of template " + inQuotes(entry.templateName) + " has no " + which);
    }

    void resolveParents() {
        for (const PendingParent& p : parents_) {
            const Resolved found = out_.resolve(*p.scope, p.entry->parentId);
            // The node is left without a parent. Nothing is said if the id leads into an instance
            // that failed to expand, as that has its own message.
            if (found.node == kNoNode) {
                if (!found.intoBroken)
                    fail(*p.scope, *p.entry, "parent: no object with id " + inQuotes(p.entry->parentId));
                continue;
            }
            out_.nodes[p.node].parent = found.node;
        }
    }

    // No chain of parents loops. One walk in all, each node visited once; a loop is reported
    // once, by its first node in creation order.
    void checkParentLoops() {
        enum class Mark : unsigned char { Unvisited, OnWalk, Done };
        std::vector<Mark> marks(out_.nodes.size(), Mark::Unvisited);
        std::vector<std::size_t> walk;
        for (std::size_t start = 0; start < out_.nodes.size(); ++start) {
            walk.clear();
            std::size_t at = start;
            // The walk ends at a root, at a node finished by an earlier walk, or at one of its
            // own. Only the last is a loop: with 0 -> 1 -> 2 -> 1 it stops at 1 again, and node 0
            // merely hangs on the loop.
            while (at != kNoNode && marks[at] == Mark::Unvisited) {
                marks[at] = Mark::OnWalk;
                walk.push_back(at);
                at = out_.nodes[at].parent;
            }
            if (at != kNoNode && marks[at] == Mark::OnWalk) reportLoop(at);
            // Marks the whole walk, loop or not, so a later start that runs into it stops without
            // reporting the loop again.
            for (std::size_t i : walk) marks[i] = Mark::Done;
        }
        if (loops_) {
            // A load must never build a loop: cut them so that what is built stays a tree.
            for (Node& node : out_.nodes) node.parent = kNoNode;
        }
    }

    void reportLoop(std::size_t first) {
        loops_ = true;
        std::vector<std::size_t> loop{first};
        // `first` has to lie on the loop itself, or this would not come back to it; the caller
        // passes the node where the walk met itself.
        for (std::size_t at = out_.nodes[first].parent; at != first; at = out_.nodes[at].parent) loop.push_back(at);
        const auto lowest = std::min_element(loop.begin(), loop.end());
        // Puts the node created first in front and keeps the order of the links: 4, 2, 7 becomes
        // 2, 7, 4. The text then doesn't depend on where the walk entered the loop.
        std::rotate(loop.begin(), lowest, loop.end());
        constexpr std::size_t kShown = 12;
        std::string chain;
        // A loop of 13 objects shows 12 paths and then the total; in both cases the first path is
        // repeated at the end to close the chain.
        for (std::size_t i = 0; i < loop.size() && i < kShown; ++i) chain += out_.nodes[loop[i]].path + " -> ";
        if (loop.size() > kShown) chain += "... (" + std::to_string(loop.size()) + " objects) -> ";
        chain += out_.nodes[loop.front()].path;
        // Reported by the top file's entry that set one of the loop's parents, if any: a loop
        // wholly inside a template is that template's problem.
        for (std::size_t i : loop) {
            const Node& node = out_.nodes[i];
            // The root of an instance got its parent from the instance entry, one file further
            // out, so that entry and its scope are the ones to name.
            const bool isCopyRoot = node.scope->outer && node.entry->parentId.empty();
            const Scope& scope = isCopyRoot ? *node.scope->outer : *node.scope;
            const ObjectEntry& entry = isCopyRoot ? *node.scope->instance : *node.entry;
            if (!scope.outer) {
                errors_.push_back(scope.doc->where(entry) + "parent cycle: " + chain);
                return;
            }
        }
    }

    TemplateLibrary& templates_;
    Expansion& out_;
    std::vector<std::string>& errors_;
    std::vector<std::string> stack_;  // templates being expanded, outermost first
    std::vector<PendingParent> parents_;
    const ObjectEntry* topEntry_ = nullptr;  // the top file's instance being expanded
    bool loops_ = false;
    const std::size_t limit_;  // objects this expansion may write out
};

}  // namespace

// Adds to `out` and `errors` in place. The nodes point into `doc` and the documents `templates`
// hands out, so these have to outlive `out`.
void expand(const Document& doc, TemplateLibrary& templates, Expansion& out, std::vector<std::string>& errors) {
    Expander(templates, out, errors).run(doc);
}

}  // namespace railhop::scene_io
