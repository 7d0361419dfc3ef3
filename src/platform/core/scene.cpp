/*
 * Creates, copies, wakes, runs and destroys a scene's objects and components. New components join
 * the creation-order, per-type, update and pending-start lists, are woken, and are started once
 * they are awake, enabled and active. Destroy requests first set flags that hide their targets
 * from the passes, and flushDestroys later runs the hooks and releases the memory, so the raw
 * pointers in the lists stay valid while a frame walks them. step drives one frame in a fixed
 * order and leaves destroys, then a requested load, for its end. Template objects live in a list
 * of their own and only serve as sources for copyTree.
 */
#include "platform/core/scene.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "platform/core/loaded_scene.h"
#include "platform/core/types.h"

namespace railhop {

Scene::Scene(const ComponentTypes& types, std::uint64_t seed)
    : types_(types), seed_(seed), routines_(clock_), random_(seed), trace_(clock_), log_(trace_) {
    // One list per registered type. Types registered after this point get theirs in
    // addToTypeIndex.
    byType_.resize(types_.size());
}

Scene::~Scene() {
    // Components may reach services in onDestroy, so objects go before services. The lists
    // are cleared once at the end: per tree it would cost the square of the object count.
    for (GameObject* root : rootObjects()) destroyTreeNow(*root);
    objects_.clear();
    order_.clear();
    timers_.clear();
    routines_.clear();
    // Template components were never woken, so their trees are released without any onDestroy.
    templates_.clear();
    services_.clear();
}

// ---------------------------------------------------------------------------
// Objects

GameObject& Scene::newObject(std::string name, GameObject* parent, bool isTemplate) {
    // Templates do not count towards the limit. Objects whose destroy is still queued do, because
    // they stay in objects_ until the flush.
    if (!isTemplate && objects_.size() >= kMaxLiveObjects)
        throw std::length_error("cannot create object \"" + name + "\": the scene already holds " +
                                std::to_string(kMaxLiveObjects) + " live objects, the most it may");
    auto object = std::make_shared<GameObject>(*this, std::move(name));
    GameObject& ref = *object;
    ref.isTemplate_ = isTemplate;
    (isTemplate ? templates_ : objects_).push_back(std::move(object));
    // The new object keeps its local values under the parent, so it sits at the parent's origin
    // rather than at the world's.
    if (parent) ref.transform_.setParent(&parent->transform_, false);
    return ref;
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
    // This check and its mirror in createTemplateObject keep each tree wholly live or wholly
    // template. The code relies on it: isTemplate_ is tested on single objects, and a tree's root
    // decides for all of it.
    if (parent && parent->isTemplate_) throw std::logic_error("a live object cannot be a child of a template");
    return newObject(std::move(name), parent, false);
}

GameObject& Scene::createTemplateObject(std::string name, GameObject* parent) {
    if (parent && !parent->isTemplate_) throw std::logic_error("a template object must have a template parent");
    return newObject(std::move(name), parent, true);
}

void Scene::registerTemplate(std::string name, GameObject& root) {
    for (auto& [n, r] : templateRoots_)
        if (n == name) {
            // A name registered twice points to the newer root. The older tree stays in
            // templates_, so pointers to it remain valid, but findTemplate no longer returns it.
            r = &root;
            return;
        }
    templateRoots_.emplace_back(std::move(name), &root);
}

GameObject* Scene::findTemplate(std::string_view name) const {
    for (const auto& [n, r] : templateRoots_)
        if (n == name) return r;
    return nullptr;
}

const ComponentType* Scene::registeredType(const std::type_index& cppType) const { return types_.find(cppType); }

Component& Scene::attachComponent(GameObject& object, std::shared_ptr<Component> component, const ComponentType* type,
                                  bool wake) {
    Component& c = *component;
    // The id is the key under which the component's timers and routines are stored and cancelled,
    // so it must be unique and set before any hook can run.
    c.id_ = nextComponentId_++;
    object.attach(std::move(component), type);
    if (!object.isTemplate_) {
        order_.push_back(&c);
        addToTypeIndex(c);
        // Every component enters both update lists at first. runUpdates notices those whose flags
        // say they have no such method, and a later dropFromLists(false) takes them out.
        updaters_.push_back(&c);
        lateUpdaters_.push_back(&c);
        pendingStart_.push_back(&c);
        pendingQueued_ = true;
        if (wake) {
            Component* one = &c;  // not a view into order_, which awake() may grow
            this->wake(std::span<Component* const>(&one, 1));
        }
    }
    return c;
}

void Scene::addToTypeIndex(Component& c) {
    const ComponentType* type = c.type_;
    if (!type) {
        // An unregistered component could derive from any type without the registry knowing it, so
        // while even one is alive typeIndex gives no list and callers check every component.
        ++untypedCount_;
        return;
    }
    if (byType_.size() < types_.size()) byType_.resize(types_.size());
    byType_[type->index].push_back(&c);
    // Filing the component under its registered bases too lets a lookup of a base type find it.
    // With B listing A as a base, a B goes into the lists of both B and A.
    for (const std::type_index& base : type->bases)
        if (const ComponentType* b = types_.find(base)) byType_[b->index].push_back(&c);
}

const std::vector<Component*>* Scene::typeIndex(const std::type_index& type) const {
    if (untypedCount_ > 0) return nullptr;
    const ComponentType* t = types_.find(type);
    if (!t) return nullptr;
    // A type registered since the lists were last resized has no list yet; null sends the caller
    // to the full walk.
    return t->index < byType_.size() ? &byType_[t->index] : nullptr;
}

void Scene::wake(std::span<Component* const> components) {
    // A counter rather than a flag, because an awake() may add components and so nest another
    // wake. Only the outermost call brings it back to 0 and flushes the destroys held back
    // meanwhile.
    ++waking_;
    for (Component* c : components) {
        if (c->awoken_ || c->destroyRequested_ || c->object_->isTemplate_) continue;
        // Set before the call, so that a nested wake which reaches the same component does not run
        // awake() twice.
        c->awoken_ = true;
        pendingQueued_ = true;
        c->awake();
    }
    if (--waking_ == 0 && !inFrame_) flushDestroys();
}

namespace {
// Maps a copied tree's objects and components to the copies.
class TreeRemap final : public FieldRemap {
public:
    GameObject* map(GameObject* original) const override {
        auto it = objects.find(original);
        // A reference that leads out of the copied tree is kept as it is, so the copy shares that
        // target with the original.
        return it == objects.end() ? original : it->second;
    }
    Component* map(Component* original) const override {
        auto it = components.find(original);
        return it == components.end() ? original : it->second;
    }
    std::unordered_map<GameObject*, GameObject*> objects;
    std::unordered_map<Component*, Component*> components;
};

// The tree in depth-first order, parents before children, children in order. A loop, not
// recursion: hierarchies may be tens of thousands deep.
void collectTree(GameObject& root, std::vector<GameObject*>& out) {
    std::vector<GameObject*> pending{&root};
    while (!pending.empty()) {
        GameObject* o = pending.back();
        pending.pop_back();
        out.push_back(o);
        const auto& children = o->transform().children();
        // Children are pushed in reverse because the stack pops the last one first. For a root
        // with children A and B, where A has a child A1, the stack holds B, A, then B, A1, and the
        // output is root, A, A1, B.
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(&(*it)->gameObject());
    }
}
}  // namespace

GameObject& Scene::copyTree(GameObject& original, Transform* parent, std::vector<Component*>* unwoken) {
    std::vector<GameObject*> originals;
    collectTree(original, originals);
    // Refuse the whole tree before creating anything, so a failed copy leaves no part behind.
    for (GameObject* src : originals)
        for (Component* c : src->components_)
            if (!c->type_ || !c->type_->create)
                throw std::logic_error("cannot copy \"" + original.name_ + "\": a component of \"" + src->name_ +
                                       "\" has no registered type");

    // The size of the whole tree is tested up front. With 199,990 live objects, a tree of 20 would
    // reach 200,010 and is refused before its first object is made, though ten of them would still
    // fit.
    if (objects_.size() + originals.size() > kMaxLiveObjects) {
        std::string what = "\"" + original.name_ + "\"";
        for (const auto& [name, root] : templateRoots_)
            if (root == &original) what = "template \"" + name + "\"";
        throw std::length_error("copying " + what + " (" + std::to_string(originals.size()) +
                                " objects) would take the scene past " + std::to_string(kMaxLiveObjects) +
                                " live objects, the most it may hold; it has " + std::to_string(objects_.size()));
    }

    TreeRemap remap;
    std::vector<std::pair<Component*, Component*>> pairs;  // original, copy
    std::vector<Component*> created;
    for (GameObject* src : originals) {
        Transform* srcParent = src->transform().parent();
        // The lookup cannot fail for a child, since collectTree lists parents before their
        // children. The original's own parent lies outside the tree, so the top copy starts as a
        // root.
        GameObject* copyParent = src == &original || !srcParent ? nullptr : remap.objects.at(&srcParent->gameObject());
        GameObject& dst = newObject(src->name_, copyParent, false);
        dst.tag_ = src->tag_;
        dst.layer_ = src->layer_;
        dst.activeSelf_ = src->activeSelf_;
        dst.transform_.localPosition_ = src->transform_.localPosition_;
        dst.transform_.localRotation_ = src->transform_.localRotation_;
        dst.transform_.localScale_ = src->transform_.localScale_;
        remap.objects[src] = &dst;
        for (Component* c : src->components_) {
            const ComponentType* type = c->type_;
            // Not woken yet: its fields still hold their defaults, and awake() must see the copied
            // values.
            Component& copy = attachComponent(dst, type->create(), type, false);
            copy.enabled_ = c->enabled_;
            remap.components[c] = &copy;
            pairs.emplace_back(c, &copy);
            created.push_back(&copy);
        }
    }
    // Fields are copied in a second pass, when the remap knows every copy. A component on the
    // first object may refer to one on the last, and in a single pass that reference would still
    // point into the original tree.
    for (auto [from, to] : pairs) {
        const ComponentType* type = from->type_;
        void* dst = type->self(*to);
        const void* src = type->self(*from);
        for (const FieldInfo& f : type->fields) f.copy(src, dst, remap);
    }
    // Everything is in place; now the tree takes its real parent and active state.
    GameObject& top = *remap.objects.at(&original);
    top.activeInHierarchy_ = true;
    if (parent) top.transform_.setParent(parent, false);
    // The originals are in parent-first order, so each copy reads a parent flag that is already
    // final. Under an inactive parent a child becomes inactive in the hierarchy even though its
    // own activeSelf_ is true.
    for (GameObject* src : originals) {
        GameObject* dst = remap.objects.at(src);
        Transform* p = dst->transform_.parent();
        dst->activeInHierarchy_ = dst->activeSelf_ && (p ? p->gameObject().activeInHierarchy_ : true);
    }
    if (unwoken)
        unwoken->insert(unwoken->end(), created.begin(), created.end());
    else
        wake(created);
    return top;
}

GameObject& Scene::instantiate(GameObject& original, const Vec3& position, const Quat& rotation) {
    GameObject& root = copyTree(original, nullptr, nullptr);
    root.transform_.localPosition_ = position;
    root.transform_.localRotation_ = glm::normalize(rotation);
    root.transform_.changed();
    return root;
}

GameObject& Scene::instantiate(GameObject& original, Transform* parent, bool keepWorldPose) {
    // A template's pose in the world means nothing to the copy, so for templates the local values
    // are used whatever keepWorldPose says.
    if (!keepWorldPose || original.isTemplate_) return copyTree(original, parent, nullptr);
    const Vec3 p = original.transform_.position();
    const Quat r = original.transform_.rotation();
    // Collected instead of woken inside copyTree, so that each awake() already sees the final pose
    // and parent.
    std::vector<Component*> created;
    GameObject& root = copyTree(original, nullptr, &created);
    root.transform_.localPosition_ = p;
    root.transform_.localRotation_ = r;
    // The copy is a root at this moment, so its local values are its world values. Giving it the
    // original's world position, rotation and scale puts it in the same place, and setParent below
    // then converts them to the new parent.
    root.transform_.localScale_ = original.transform_.lossyScale();
    if (parent) root.transform_.setParent(parent, true);
    wake(created);
    return root;
}

GameObject& Scene::instantiateUnwoken(GameObject& original, Transform* parent, std::vector<Component*>& created) {
    return copyTree(original, parent, &created);
}

void Scene::destroy(GameObject& object, double delay) {
    if (object.isTemplate_ || object.destroyRequested_) return;
    if (delay > 0.0) {
        // Nothing is flagged yet, so the object runs on normally until it is due. The Ref reads
        // empty if something else destroys the object first, and step then drops the entry.
        delayedDestroys_.push_back({clock_.time() + delay, Ref<GameObject>(&object)});
        return;
    }
    noteStateChange();
    // Children are destroyed with their parent.
    std::vector<GameObject*> tree;
    collectTree(object, tree);
    for (GameObject* o : tree) {
        // The flags go up at once on the whole tree. From here on updates, starts and searches
        // skip it, and a second request for any part of it returns early, although the memory
        // lives until the flush.
        o->destroyRequested_ = true;
        for (Component* c : o->components_) c->destroyRequested_ = true;
    }
    destroyQueue_.push_back(Ref<GameObject>(&object));
    if (!deferDestroys()) flushDestroys();
}

void Scene::destroy(Component& component) {
    if (component.destroyRequested_ || component.object_->isTemplate_) return;
    component.destroyRequested_ = true;
    noteStateChange();
    componentDestroyQueue_.push_back(&component);
    if (!deferDestroys()) flushDestroys();
}

void Scene::restart(GameObject& root) {
    if (root.isTemplate_ || root.destroyRequested_) return;
    // Only started or held components are queued. One that is neither already waits in
    // pendingStart_, and adding it again would start it twice.
    for (Component* c : root.components_)
        if (c->started_ || c->startHeld_) {
            c->started_ = false;
            c->startHeld_ = false;
            pendingStart_.push_back(c);
            pendingQueued_ = true;
        }
    for (Transform* child : root.transform_.children_) restart(child->gameObject());
}

void Scene::holdStarts(GameObject& root) {
    if (root.isTemplate_) return;
    for (Component* c : root.components_)
        if (!c->started_ && !c->startHeld_) {
            c->startHeld_ = true;
            // Taken out of the list rather than skipped there, so waiting spares add nothing to
            // the walk in runPendingStarts. Only restart puts them back.
            std::erase(pendingStart_, c);
        }
    for (Transform* child : root.transform_.children_) holdStarts(child->gameObject());
}

void Scene::keepAcrossLoads(GameObject& object) {
    // The mark goes on the root of the object's tree, because performLoad looks at roots alone.
    // Passing a child therefore keeps its whole tree.
    object.transform_.root().gameObject().survivesLoads_ = true;
}

GameObject* Scene::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o->name_ == name && o->activeInHierarchy_ && !o->destroyRequested_) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::rootObjects() const {
    // A separate list, so callers can destroy the roots while walking it; objects_ itself shrinks
    // as they go.
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (!o->transform_.parent() && !o->destroyRequested_) out.push_back(o.get());
    return out;
}

std::string Scene::pathOf(const GameObject& object) const {
    std::vector<const GameObject*> chain;
    for (const Transform* t = &object.transform(); t; t = t->parent()) chain.push_back(&t->gameObject());
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const GameObject& step = **it;
        std::size_t same = 0, index = 0;
        const auto count = [&](const GameObject& sibling) {
            if (sibling.name() != step.name()) return;
            // The siblings seen so far with this name give the index, and the final total decides
            // whether it is written. The second of two siblings named "a/b" has index 0 + 1 = 1
            // and reads "a\/b#1", while a lone one reads "a\/b".
            if (&sibling == &step) index = same;
            ++same;
        };
        if (const Transform* parent = step.transform().parent()) {
            for (const Transform* child : parent->children()) count(child->gameObject());
        } else {
            for (const auto& root : step.isTemplate() ? templates_ : objects_)
                if (!root->transform().parent()) count(*root);
        }
        if (!path.empty()) path += '/';
        for (const char ch : step.name()) {
            if (ch == '/' || ch == '#' || ch == '\\') path += '\\';
            path += ch;
        }
        if (same > 1) path += '#' + std::to_string(index);
    }
    return path;
}

void Scene::stopOwned(Component& c) {
    timers_.cancelAll(c.id_);
    routines_.stopAll(c.id_);
}

void Scene::onHierarchyDeactivated(GameObject& object) {
    // Only routines stop when an object is deactivated; its delayed and repeating calls stay
    // scheduled.
    for (Component* c : object.components_) routines_.stopAll(c->id_);
}

void Scene::destroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    c.destroyed_ = true;
    stopOwned(c);
    // A component that was never woken gets no onDestroy, so the two hooks come in pairs.
    if (c.awoken_) c.onDestroy();
    stopOwned(c);  // onDestroy may have scheduled something
    orderDirty_ = true;
}

void Scene::destroyNow(GameObject& object) {
    destroyTreeNow(object);
    // The lists hold raw pointers and must let go of the components before the erase below
    // releases the objects that own them.
    dropFromLists(true);
    std::erase_if(objects_, [](const std::shared_ptr<GameObject>& o) { return o->destroyed_; });
}

void Scene::destroyTreeNow(GameObject& object) {
    std::vector<GameObject*> tree;
    collectTree(object, tree);
    for (GameObject* o : tree) {
        o->destroyRequested_ = true;
        for (Component* c : o->components_) {
            c->destroyRequested_ = true;
            destroyComponentNow(*c);
        }
    }
    // Services hear of the objects only after every component's onDestroy has run, while the
    // objects and their parent links are still intact.
    for (GameObject* o : tree)
        for (auto& s : services_) s->onObjectDestroyed(*o);
    if (Transform* parent = object.transform_.parent()) {
        std::erase(parent->children_, &object.transform_);
        object.transform_.parent_ = nullptr;
    }
    // Drop ownership last: refs to these objects and components expire here.
    for (GameObject* o : tree) o->destroyed_ = true;
}

void Scene::flushDestroys() {
    bool any = false;
    // Loops until both queues are empty, since an onDestroy may request further destroys.
    // Components go first because their queue holds raw pointers, which would dangle if the owning
    // object were released before them.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        any = true;
        if (!componentDestroyQueue_.empty()) {
            Component* c = componentDestroyQueue_.back();
            componentDestroyQueue_.pop_back();
            destroyComponentNow(*c);
            GameObject& o = *c->object_;
            std::erase(o.components_, c);
            dropFromLists(true);
            // The shared pointer goes last: the lists and components_ above no longer mention the
            // component when its memory is released.
            std::erase_if(o.owned_, [c](const std::shared_ptr<Component>& p) { return p.get() == c; });
            continue;
        }
        // A queued object may already be gone with a parent destroyed before it.
        Ref<GameObject> o = destroyQueue_.back();
        destroyQueue_.pop_back();
        if (o) destroyNow(*o);
    }
    if (any || orderDirty_) {
        orderDirty_ = false;
        // Nothing is being walked now, so components without an update or late update can leave
        // those lists as well.
        dropFromLists(false);
    }
}

// ---------------------------------------------------------------------------
// Scene manager

void Scene::loadScene(int index) {
    // Without a build list there is no upper bound to test, and any index from 0 up is passed on
    // to the loader.
    if (index < 0 || (!buildList_.empty() && index >= static_cast<int>(buildList_.size())))
        throw std::out_of_range("no scene with build index " + std::to_string(index));
    if (inFrame_) {
        // Only one request is kept: a later call in the same frame replaces an earlier one.
        pendingLoad_ = index;
        return;
    }
    performLoad(index);
}

void Scene::performLoad(int index) {
    pendingLoad_ = -1;
    if (!loader_) throw std::logic_error("scene has no loader");
    for (GameObject* root : rootObjects())
        if (!root->survivesLoads_) destroy(*root);
    const bool wasInFrame = inFrame_;
    // Cleared so that the loader runs as if outside a frame. Objects that destroy themselves while
    // it wakes them are then flushed when the batch ends, instead of staying queued.
    inFrame_ = false;
    flushDestroys();
    // After the destroys, so that what their onDestroy hooks started goes with the old scene too.
    for (auto& s : services_) s->onSceneUnloading(*this);
    // Drops the timed destroys of objects that went with the old scene; those of surviving objects
    // stay due.
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.object; });
    LoadedScene loaded = loader_(*this, index);
    buildIndex_ = index;
    sceneName_ = loaded.name;
    inFrame_ = wasInFrame;
    trace_.record("scene", {{"index", index}, {"name", sceneName_}});
    for (auto& s : services_) s->onSceneLoaded(*this, loaded.settings);
}

// ---------------------------------------------------------------------------
// The frame loop

void Scene::runPendingStarts() {
    // Skips the walk when nothing was queued or woken and no state changed since the last one, so
    // components that wait disabled or inactive cost nothing in a quiet frame.
    if (!pendingQueued_ && pendingWalkedAt_ == stateChanges_) return;  // none can start yet
    pendingQueued_ = false;
    pendingWalkedAt_ = stateChanges_;  // what starts do below is seen by the next walk
    std::size_t i = 0;
    while (i < pendingStart_.size()) {
        Component* c = pendingStart_[i];
        if (c->destroyRequested_) {
            pendingStart_.erase(pendingStart_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (c->awoken_ && c->enabled_ && c->object_->activeInHierarchy_) {
            // Removed before start() runs, because start() may add components and so move the
            // list's storage. The index stays put, and anything appended is reached later in this
            // same walk.
            pendingStart_.erase(pendingStart_.begin() + static_cast<std::ptrdiff_t>(i));
            c->started_ = true;
            c->start();
            continue;
        }
        ++i;
    }
}

void Scene::step(double frameSeconds) {
    // While this is set, destroy and loadScene only queue their work, which keeps the pointers
    // held by the passes below valid.
    inFrame_ = true;
    clock_.beginFrame(frameSeconds);

    runPendingStarts();
    for (auto& s : services_) s->beforeUpdate(*this);
    // A second round, so that components which beforeUpdate created or made startable are started
    // before this frame's updates.
    runPendingStarts();

    runUpdates(updaters_, false);

    routines_.resumeDue();
    timers_.runDue(clock_.time());
    for (auto& s : services_) s->afterTimers(*this);

    for (auto& s : services_) s->beforeLateUpdate(*this);
    runUpdates(lateUpdaters_, true);
    for (auto& s : services_) s->afterLateUpdate(*this);

    if (!delayedDestroys_.empty()) {
        const double now = clock_.time();
        for (std::size_t i = 0; i < delayedDestroys_.size();) {
            DelayedDestroy& d = delayedDestroys_[i];
            if (!d.object) {
                delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
            } else if (d.due <= now + kTimeEpsilon) {
                // An object destroyed at time 10 with a delay of 0.5 is due at 10.5 and goes in
                // the first frame whose clock reaches that, with kTimeEpsilon absorbing rounding.
                // The pointer is taken out before the erase, which invalidates d.
                GameObject* o = d.object.get();
                delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
                destroy(*o);
            } else {
                ++i;
            }
        }
    }
    // Also covers the timed destroys above, which destroy() only queued because the frame is still
    // open.
    flushDestroys();
    if (pendingLoad_ >= 0) performLoad(pendingLoad_);
    inFrame_ = false;
}

void Scene::runUpdates(std::vector<Component*>& list, bool late) {
    // Components created during the pass wait for their start and the next frame.
    const std::size_t count = list.size();
    bool dropped = false;
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        // Checked for each component right before its call, so one that an earlier update
        // disabled, deactivated or destroyed is skipped in this same pass.
        if (!c->started_ || !c->enabled_ || c->destroyRequested_ || !c->object_->activeInHierarchy_) continue;
        if (late) {
            c->lateUpdate();
            dropped |= !c->hasLateUpdate_;
        } else {
            c->update();
            dropped |= !c->hasUpdate_;
        }
    }
    if (dropped) orderDirty_ = true;
}

void Scene::dropFromLists(bool onlyDestroyed) {
    // Counted before the erase below, while the destroyed components are still in order_. A later
    // call no longer finds them there, so none is subtracted twice.
    for (Component* c : order_)
        if (c->destroyed_ && !c->type_) --untypedCount_;
    std::erase_if(order_, [](Component* c) { return c->destroyed_; });
    for (std::vector<Component*>& list : byType_) std::erase_if(list, [](Component* c) { return c->destroyed_; });
    std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
    if (onlyDestroyed) {
        std::erase_if(updaters_, [](Component* c) { return c->destroyed_; });
        std::erase_if(lateUpdaters_, [](Component* c) { return c->destroyed_; });
    } else {
        std::erase_if(updaters_, [](Component* c) { return c->destroyed_ || !c->hasUpdate_; });
        std::erase_if(lateUpdaters_, [](Component* c) { return c->destroyed_ || !c->hasLateUpdate_; });
    }
}

void Scene::setPaused(bool paused) {
    // Hooks run only on a real change; setting the same state again does nothing.
    if (paused == paused_) return;
    paused_ = paused;
    const std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = order_[i];
        if (c->awoken_ && !c->destroyRequested_) c->onApplicationPause(paused);
    }
    // Services are told after the components.
    for (auto& s : services_) s->onPause(*this, paused);
}

}  // namespace railhop
