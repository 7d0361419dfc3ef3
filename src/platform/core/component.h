#pragma once
// The base of every behaviour attached to a scene object.
//
// Lifecycle, as the scene drives it:
//   awake()        once, when the component is created (for a scene: every awake of the
//                  scene runs, in file order, before any start);
//   start()        once, before the component's first frame call, in the first frame in
//                  which it is enabled and its object is active in the hierarchy;
//   update()       every frame while enabled and active; lateUpdate() after all updates;
//   onDestroy()    once, when the component or its object is destroyed (also at a scene
//                  load), if it was awake;
//   onApplicationPause(true/false) when the window loses or regains the player.
// Physics calls the trigger and collision hooks after each fixed step.
//
// Delayed calls, repeating calls and routines belong to the component: destroying it
// drops them without running them.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "platform/core/ref.h"
#include "platform/time/routine.h"
#include "platform/time/timers.h"

namespace railhop {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;
struct ComponentType;

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    Scene& scene() const;
    /// Unique id of this component in the run; owner id of its calls and routines.
    OwnerId id() const { return id_; }
    /// The registered type, or null for a type that was never registered.
    const ComponentType* type() const { return type_; }
    std::string_view typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    /// Enabled, its object active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }
    bool destroyRequested() const { return destroyRequested_; }
    /// True from the moment its onDestroy begins: nothing it owns runs after that.
    bool destroyed() const { return destroyed_; }

    /// The registry's is-a test: its registered type is `type` or declares it as a base
    /// (an unregistered component is only a Component).
    bool isA(const std::type_index& type) const;
    /// This component as a T, or null. Registered components answer by their declared bases;
    /// unregistered ones (and interfaces that are not components) by the C++ type.
    template <class T>
    T* as();
    template <class T>
    const T* as() const {
        return const_cast<Component*>(this)->as<T>();
    }

    // Lifecycle hooks.
    virtual void awake() {}
    virtual void start() {}
    /// Not overriding update() or lateUpdate() costs nothing per frame: the scene stops calling the empty default.
    virtual void update() { hasUpdate_ = false; }
    virtual void lateUpdate() { hasLateUpdate_ = false; }
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}

    // Delayed and repeating calls, named by the operation they stand for.
    /// Calls `call` after `delay` seconds of game time.
    void invoke(std::string_view name, double delay, std::function<void()> call);
    /// Calls `call` after `delay` seconds, then every `period` seconds, until cancelled.
    void invokeRepeating(std::string_view name, double delay, double period, std::function<void()> call);
    /// Cancels all of this component's pending calls at once.
    void cancelInvoke();
    /// Cancels this component's pending calls named `name`.
    void cancelInvoke(std::string_view name);
    bool isInvoking(std::string_view name) const;
    bool isInvoking() const;

    // Routines.
    /// Starts a routine owned by this component; it runs at once up to its first wait.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();
    bool isRoutineRunning(RoutineId id) const;

    /// Component of type T on the same object, or null.
    template <class T>
    T* getComponent() const;

private:
    friend class GameObject;
    friend class Scene;
    GameObject* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    OwnerId id_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startHeld_ = false;  // out of the pending starts until Scene::restart (a pool's spare copy)
    bool destroyRequested_ = false;
    bool destroyed_ = false;
    bool hasUpdate_ = true;      // cleared by the default update()
    bool hasLateUpdate_ = true;  // cleared by the default lateUpdate()
};

template <class T>
T* Component::as() {
    if constexpr (std::is_same_v<T, Component>) {
        return this;
    } else if constexpr (!std::is_base_of_v<Component, T>) {
        return dynamic_cast<T*>(this);
    } else {
        if (type_) return isA(typeid(T)) ? static_cast<T*>(this) : nullptr;
        return dynamic_cast<T*>(this);
    }
}

}  // namespace railhop
