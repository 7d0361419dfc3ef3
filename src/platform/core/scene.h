#pragma once
// The live scene: every scene object and component of the run, the engine services,
// and the scene manager that replaces the level's content at a load.
//
// One frame (`step`):
//   1. pending starts; services' beforeUpdate (input, then physics in fixed steps);
//   2. update() of every started, enabled component of an active object, in creation order;
//   3. routines resume; due delayed and repeating calls run;
//   4. services' afterTimers (tweens);
//   5. services' beforeLateUpdate (cameras); lateUpdate(); services' afterLateUpdate;
//   6. deferred destroys; a requested scene load happens last.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/describe.h"
#include "platform/core/game_object.h"
#include "platform/core/service.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/time/clock.h"
#include "platform/time/routine.h"
#include "platform/time/timers.h"

namespace railhop {

struct LoadedScene;  // platform/core/loaded_scene.h
/// Fills the scene with the content of build index `index`; throws on a broken file.
using SceneLoader = std::function<LoadedScene(Scene& scene, int index)>;

class Scene {
public:
    Scene(const ComponentTypes& types, std::uint64_t seed = 1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Engine services.
    GameClock& time() { return clock_; }
    const GameClock& time() const { return clock_; }
    Timers& timers() { return timers_; }
    Routines& routines() { return routines_; }
    Random& random() { return random_; }
    /// The seed the run was started with (services with generators of their own derive from it).
    std::uint64_t seed() const { return seed_; }
    Log& log() { return log_; }
    Trace& trace() { return trace_; }
    const ComponentTypes& types() const { return types_; }
    /// Adds a service; the scene owns it. Services are called in the order they were added.
    template <class S>
    S& addService(std::unique_ptr<S> service);
    /// The service of type S, or null.
    template <class S>
    S* findService() const;
    /// The service of type S; it must exist.
    template <class S>
    S& service() const;

    // Objects.
    /// Most live (non-template) objects a scene holds. Creating or copying beyond it throws
    /// std::length_error naming what was being created: a template that copies itself without
    /// end stops there instead of eating the memory.
    static constexpr std::size_t kMaxLiveObjects = 200000;
    /// Live objects now, destroyed ones included until the end of the frame.
    std::size_t objectCount() const { return objects_.size(); }
    /// A new active root object at the origin (or a child of `parent`, at its origin).
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    /// A new object of a template tree: kept, never run, copied by instantiate.
    GameObject& createTemplateObject(std::string name, GameObject* parent = nullptr);
    /// Names a template tree's root so that scene files and code can find it. Templates live
    /// as long as the scene object does (across loads), so each is read from disk once.
    void registerTemplate(std::string name, GameObject& root);
    /// The root of the template named `name`, or null.
    GameObject* findTemplate(std::string_view name) const;
    /// Deep copy of `original`'s tree at a world position and rotation. References inside the
    /// tree point to the copy's own objects. Its components wake at once; they start before their first frame.
    GameObject& instantiate(GameObject& original, const Vec3& position, const Quat& rotation);
    /// Deep copy under `parent`; with `keepWorldPose` the copy keeps the original's world pose,
    /// otherwise its local values are taken relative to `parent`.
    GameObject& instantiate(GameObject& original, Transform* parent = nullptr, bool keepWorldPose = false);
    /// Like instantiate(original, parent), but the copy's components are not woken: they are
    /// appended to `created` for a later `wake` (scene loading wakes a whole file at once).
    GameObject& instantiateUnwoken(GameObject& original, Transform* parent, std::vector<Component*>& created);
    /// Destroys `object` and its children at the end of the frame, or after `delay` seconds of game time.
    /// Outside a frame it happens at once, except while components wake (a copy destroying itself
    /// in its awake): then it waits until every wake of that batch has returned.
    void destroy(GameObject& object, double delay = 0.0);
    /// Destroys one component at the end of the frame.
    void destroy(Component& component);
    /// Every started component of `root`'s tree starts over: its start() runs again before its
    /// next frame, in tree order, as for a new copy. For pools that hand out a parked copy again
    /// instead of copying a template anew. A held one (holdStarts) starts then for the first time.
    void restart(GameObject& root);
    /// The components of `root`'s tree that have not started wait for restart to start: for
    /// pools that make spare copies ahead, which then start as a new copy would when handed
    /// out, and cost the frames nothing while they wait.
    void holdStarts(GameObject& root);
    /// Keeps a root object (and its tree) across scene loads.
    void keepAcrossLoads(GameObject& object);
    /// First active object named `name`, or null.
    GameObject* find(std::string_view name) const;
    /// Every live (non-template) root object, in creation order.
    std::vector<GameObject*> rootObjects() const;
    /// A name for `object` that no other object of the scene has: the names from its root down,
    /// joined by "/", each followed by "#k" when siblings share it (k counts them from 0, in
    /// creation order for roots, child order below). "/", "#" and "\" inside a name are written
    /// with a "\" before them. Ten coins named "Coin" read "Coin#0" ... "Coin#9";
    /// "Platform B/Passengers/p2". Walks the scene: for reports, not for every frame.
    std::string pathOf(const GameObject& object) const;
    /// Every live component (non-template), in creation order; destroyed ones are gone after the frame.
    std::size_t componentCount() const { return order_.size(); }
    /// First live component that is a T (the registry's is-a test), in creation order, or null.
    template <class T>
    T* findComponent() const;
    /// Every live component that is a T, in creation order, appended to `out`. For a registered T
    /// this reads a per-type list kept by the scene: no walk over every component.
    template <class T>
    void findComponents(std::vector<T*>& out) const;

    // Scene manager.
    void setBuildList(std::vector<std::string> scenePaths) { buildList_ = std::move(scenePaths); }
    const std::vector<std::string>& buildList() const { return buildList_; }
    void setSceneLoader(SceneLoader loader) { loader_ = std::move(loader); }
    /// Build index of the current scene (-1 before the first load).
    int buildIndex() const { return buildIndex_; }
    const std::string& sceneName() const { return sceneName_; }
    /// Requests a load of build index `index` at the end of the current frame (or at once outside a frame).
    void loadScene(int index);
    bool loadPending() const { return pendingLoad_ >= 0; }
    /// Asks the runner to stop after this frame.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // The frame loop.
    /// Runs one frame that lasted `frameSeconds` of real time.
    void step(double frameSeconds);
    /// The application pause: every component gets onApplicationPause(paused).
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    bool inFrame() const { return inFrame_; }
    /// Runs pending starts now (a runner calls it before the first frame; tests may too).
    void runPendingStarts();

    /// Counts changes that services mirroring the scene (physics) must look at: a component's
    /// enabled flag, an object's active state or layer, a destroy request. They look again only
    /// when it has moved, instead of polling every object each step.
    std::uint64_t stateChanges() const { return stateChanges_; }
    void noteStateChange() { ++stateChanges_; }

    /// The registered type of C++ type `cppType`, or null (GameObject::addComponent's lookup,
    /// here so that this header needs no more of the registry than its name).
    const ComponentType* registeredType(const std::type_index& cppType) const;
    /// Used by GameObject::addComponent and the scene loader: attaches and wakes a new component.
    Component& attachComponent(GameObject& object, std::shared_ptr<Component> component, const ComponentType* type,
                               bool wake = true);
    /// Wakes components attached with wake = false, in attach order (scene loading).
    void wake(std::span<Component* const> components);

private:
    friend class GameObject;
    struct DelayedDestroy {
        double due;
        Ref<GameObject> object;
    };
    GameObject& newObject(std::string name, GameObject* parent, bool isTemplate);
    GameObject& copyTree(GameObject& original, Transform* parent, std::vector<Component*>* unwoken);
    bool deferDestroys() const { return inFrame_ || waking_ > 0; }
    std::uint64_t stateChanges_ = 0;
    // The pending starts are walked again only when something may have become startable: a
    // component queued or woken, or a state change since the last walk began.
    std::uint64_t pendingWalkedAt_ = ~std::uint64_t{0};
    bool pendingQueued_ = false;
    void onHierarchyDeactivated(GameObject& object);
    void flushDestroys();
    void destroyNow(GameObject& object);
    void destroyTreeNow(GameObject& object);  // destroyNow without the list clean-up
    void destroyComponentNow(Component& c);
    void performLoad(int index);
    void stopOwned(Component& c);
    void runUpdates(std::vector<Component*>& list, bool late);
    void dropFromLists(bool onlyDestroyed);
    void addToTypeIndex(Component& c);
    /// The live components that are of registered type `type` (or declare it), or null when
    /// every component would have to be checked (T unregistered, or unregistered components live).
    const std::vector<Component*>* typeIndex(const std::type_index& type) const;

    const ComponentTypes& types_;
    std::uint64_t seed_;
    GameClock clock_;
    Timers timers_;
    Routines routines_;
    Random random_;
    Trace trace_;
    Log log_;
    std::vector<std::unique_ptr<Service>> services_;
    std::vector<std::pair<std::type_index, Service*>> serviceIndex_;

    std::vector<std::shared_ptr<GameObject>> objects_;    // live objects, creation order
    std::vector<std::shared_ptr<GameObject>> templates_;  // objects of template trees
    std::vector<std::pair<std::string, GameObject*>> templateRoots_;
    std::vector<Component*> order_;                       // live components, creation order
    std::vector<Component*> updaters_;                    // the subset that has an update()
    std::vector<Component*> lateUpdaters_;                // the subset that has a lateUpdate()
    std::vector<std::vector<Component*>> byType_;         // by ComponentType::index: that type and its subtypes
    std::size_t untypedCount_ = 0;                        // live components of no registered type
    std::vector<Component*> pendingStart_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::string> buildList_;
    SceneLoader loader_;
    std::string sceneName_;
    int buildIndex_ = -1;
    int pendingLoad_ = -1;
    OwnerId nextComponentId_ = 1;
    bool inFrame_ = false;
    int waking_ = 0;  // > 0 while a batch of components wakes
    bool paused_ = false;
    bool quitRequested_ = false;
    bool orderDirty_ = false;
};

// ---- template definitions ----

template <class S>
S& Scene::addService(std::unique_ptr<S> service) {
    S& ref = *service;
    serviceIndex_.emplace_back(typeid(S), service.get());
    services_.push_back(std::move(service));
    return ref;
}

template <class S>
S* Scene::findService() const {
    for (const auto& [type, s] : serviceIndex_)
        if (type == typeid(S)) return static_cast<S*>(s);
    return nullptr;
}

template <class S>
S& Scene::service() const {
    S* s = findService<S>();
    if (!s) throw std::logic_error(std::string("scene has no service ") + typeid(S).name());
    return *s;
}

template <class T>
T* Scene::findComponent() const {
    if (const std::vector<Component*>* list = typeIndex(typeid(T))) {
        for (Component* c : *list)
            if (!c->destroyRequested()) return static_cast<T*>(c);
        return nullptr;
    }
    for (Component* c : order_)
        if (!c->destroyRequested())
            if (auto* t = c->template as<T>()) return t;
    return nullptr;
}

template <class T>
void Scene::findComponents(std::vector<T*>& out) const {
    if (const std::vector<Component*>* list = typeIndex(typeid(T))) {
        for (Component* c : *list)
            if (!c->destroyRequested()) out.push_back(static_cast<T*>(c));
        return;
    }
    for (Component* c : order_)
        if (!c->destroyRequested())
            if (auto* t = c->template as<T>()) out.push_back(t);
}

template <class T, class... Args>
T& GameObject::addComponent(Args&&... args) {
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *component;
    scene_.attachComponent(*this, std::move(component), scene_.registeredType(typeid(T)));
    return ref;
}

}  // namespace railhop
