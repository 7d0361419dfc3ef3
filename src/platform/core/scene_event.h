#pragma once
// Scene events: lists of {target, operation, argument} set in the scene files (a button's
// "onClick"), and the listeners code adds to them. How they are written in a file is their
// field codec's business (platform/core/field_codecs.h).
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace railhop {

class GameObject;
struct OpInfo;

/// What a bindable operation takes.
enum class ArgKind { None, Int, Float, Bool, String, Object, Transform, Component };
const char* argKindName(ArgKind kind);

/// A bound argument value. Object, Transform and Component arguments are held as checked refs.
using ArgValue = std::variant<std::monostate, int, float, bool, std::string, Ref<GameObject>, Ref<Component>>;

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

}  // namespace railhop
