#include "platform/core/scene_event.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace railhop {

const char* argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "none";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::Bool: return "bool";
        case ArgKind::String: return "string";
        case ArgKind::Object: return "object";
        case ArgKind::Transform: return "transform";
        case ArgKind::Component: return "component";
    }
    return "unknown";
}

namespace {
bool ownsOp(const ComponentType& type, const OpInfo* op) {
    const std::less<const OpInfo*> before;  // a total order even across unrelated arrays
    return !type.ops.empty() && !before(op, type.ops.data()) && before(op, type.ops.data() + type.ops.size());
}

// The component as the type that declared `op` (a binding through a base type calls the
// base's operation, which expects a pointer to the base).
void* selfForOp(Component& c, const OpInfo* op) {
    const ComponentType* own = c.type();
    if (own && ownsOp(*own, op)) return own->self(c);
    for (const ComponentType* t : c.scene().types().all())
        if (ownsOp(*t, op) && t->is && t->is(c)) return t->self(c);
    return nullptr;
}
}  // namespace

void SceneEvent::invoke() const {
    // Index loops: a call may add bindings or listeners; those run from the next invoke on.
    const std::size_t bindingCount = bindings.size();
    for (std::size_t i = 0; i < bindingCount && i < bindings.size(); ++i) {
        const EventBinding b = bindings[i];
        if (!b.op || !b.op->call) continue;
        if (b.component.unset()) {
            if (GameObject* object = b.object.get()) b.op->call(object, b.arg);
            continue;
        }
        Component* c = b.component.get();
        if (!c || c->destroyRequested()) continue;
        if (void* self = selfForOp(*c, b.op)) b.op->call(self, b.arg);
    }
    const auto ownerGone = [](const Listener& l) {
        if (l.owner.unset()) return false;
        const Component* owner = l.owner.get();
        return !owner || owner->destroyed();
    };
    ++invoking_;
    bool anyGone = false;
    const std::size_t listenerCount = listeners_.size();
    for (std::size_t i = 0; i < listenerCount && i < listeners_.size(); ++i) {
        if (ownerGone(listeners_[i])) {
            anyGone = true;
            continue;
        }
        // A copy: the call may add listeners and move the list.
        const std::function<void()> listener = listeners_[i].fn;
        listener();
    }
    if (--invoking_ == 0 && anyGone) std::erase_if(listeners_, ownerGone);
}

}  // namespace railhop
