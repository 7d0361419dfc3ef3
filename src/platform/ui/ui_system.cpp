/*
 * Turns touches and scripted clicks into calls on buttons and hold controls, and flattens the UI
 * trees into a draw list. Both paths start from the same sorted root canvases and walk each tree
 * depth first, so scanning the hit targets backwards meets the object drawn last first. A press
 * stores a capture under its finger id, and the end of that finger's touch consumes it. The target
 * list is cached behind targetsFresh_; it holds raw pointers, so the flag is cleared each frame
 * and after handlers that may have changed the UI.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/ui_cast.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_rect.h"

namespace railhop {

namespace {
constexpr std::int64_t kScriptPointer = -1;  // the pointer of clicks by name; no finger uses it

using ui_detail::as;

// Disabled components don't count, so an object whose Button is off still catches touches through
// an enabled raycast Image; receiverOf then searches its parents for a control.
bool catchesTouches(const GameObject& object) {
    for (Component* c : object.components()) {
        if (!c->enabled()) continue;
        if (auto* image = as<Image>(c); image && image->raycastTarget) return true;
        if (auto* text = as<Text>(c); text && text->raycastTarget) return true;
        if (as<Button>(c) || as<HoldControl>(c)) return true;
    }
    return false;
}

// The climb starts at the parent, otherwise every canvas would find itself and none would be a
// root.
bool hasCanvasAbove(const Canvas& canvas) {
    for (const Transform* t = canvas.transform().parent(); t; t = t->parent())
        if (ui_detail::find<Canvas>(t->gameObject())) return true;
    return false;
}
}  // namespace

// Starting capacities, not limits: both vectors grow when more is needed.
UiSystem::UiSystem() {
    targets_.reserve(64);
    captures_.reserve(10);
}

UiSystem::~UiSystem() = default;

// Duplicates are ignored, since the first-frame scan can find a canvas that already registered on
// waking. The order of known_ also decides ties between equal sortOrders.
void UiSystem::addCanvas(Canvas& canvas) {
    for (const Ref<Canvas>& k : known_)
        if (k.get() == &canvas) return;
    known_.emplace_back(&canvas);
}

void UiSystem::collectCanvases(Scene& scene) {
    if (!scanned_) {
        std::vector<Canvas*> existing;
        scene.findComponents<Canvas>(existing);
        for (Canvas* c : existing) addCanvas(*c);
        scanned_ = true;
    }
    // Dead references must go first, because the loop below dereferences each one without a null
    // check.
    std::erase_if(known_, [](const Ref<Canvas>& c) { return !c; });
    canvases_.clear();
    for (const Ref<Canvas>& ref : known_) {
        Canvas* c = ref.get();
        // Only root canvases start a tree; a canvas inside another one is part of its tree.
        if (!c->isActiveAndEnabled() || c->gameObject().isTemplate() || hasCanvasAbove(*c)) continue;
        // Insertion by sortOrder, keeping wake order among equals (a handful of canvases at most).
        auto at = canvases_.end();
        while (at != canvases_.begin() && (*(at - 1))->sortOrder > c->sortOrder) --at;
        // With orders 0 and 5 listed, a 3 lands between them and another 5 goes after the first 5.
        canvases_.insert(at, c);
    }
}

// The flag is passed by value: a blocking group shuts out its own object and everything below it,
// but not its siblings, and no deeper group can turn it back on. Parents are pushed before their
// children, which hitTest relies on.
void UiSystem::collectTargets(GameObject& object, bool raycastsAllowed) {
    if (!object.activeInHierarchy() || object.destroyRequested()) return;
    for (Component* c : object.components())
        if (auto* g = as<CanvasGroup>(c); g && g->enabled() && !g->blocksRaycasts) raycastsAllowed = false;
    // An object without a UiRect is no target itself, but its children are still visited.
    if (raycastsAllowed)
        if (auto* rect = ui_detail::find<UiRect>(object); rect && catchesTouches(object)) targets_.push_back({&object, rect});
    for (Transform* child : object.transform().children()) collectTargets(child->gameObject(), raycastsAllowed);
}

// Hit tests within a frame share one list until a handler clears the flag.
void UiSystem::refreshTargets(Scene& scene) {
    if (targetsFresh_) return;
    collectCanvases(scene);
    targets_.clear();
    for (Canvas* c : canvases_) collectTargets(c->gameObject(), true);
    targetsFresh_ = true;
}

GameObject* UiSystem::hitTest(Scene& scene, Vec2 canvasPoint) {
    refreshTargets(scene);
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it)
        if (it->rect->containsCanvasPoint(canvasPoint)) return it->object;
    return nullptr;
}

Component* UiSystem::controlAt(Scene& scene, Vec2 canvasPoint) {
    GameObject* hit = hitTest(scene, canvasPoint);
    return hit ? receiverOf(*hit) : nullptr;
}

Component* UiSystem::receiverOf(GameObject& hit) const {
    for (Transform* t = &hit.transform(); t; t = t->parent()) {
        GameObject& o = t->gameObject();
        for (Component* c : o.components()) {
            if (!c->enabled()) continue;
            if (as<Button>(c) || as<HoldControl>(c)) return c;
        }
        // Checked after the object's own components, so a control on the canvas object still
        // receives the touch, while nothing above the canvas does.
        if (ui_detail::find<Canvas>(o)) break;
    }
    return nullptr;
}

void UiSystem::touchBegan(Scene& scene, const Touch& touch) {
    GameObject* hit = hitTest(scene, touch.position);
    if (!hit) return;
    Component* receiver = receiverOf(*hit);
    if (!receiver) return;
    if (auto* button = as<Button>(receiver)) {
        // Pressing a button only records the capture; touchOver decides on the click. Without a
        // capture, the end of the touch is ignored.
        if (button->isInteractable()) captures_.push_back({touch.fingerId, Ref<Button>(button), {}});
    } else if (auto* hold = as<HoldControl>(receiver)) {
        if (groupsAllowInteraction(hold->gameObject())) {
            // Stored before the call, so capturedTouchCount() already includes this touch while
            // the press is handled.
            captures_.push_back({touch.fingerId, {}, Ref<HoldControl>(hold)});
            hold->pointerDown(touch.fingerId);
            targetsFresh_ = false;  // the press may have changed the UI
        }
    }
}

void UiSystem::touchOver(Scene& scene, const Touch& touch, bool cancelled) {
    auto it = std::find_if(captures_.begin(), captures_.end(),
                           [&](const Capture& c) { return c.fingerId == touch.fingerId; });
    if (it == captures_.end()) return;
    // Copied and erased before any handler runs, because a handler that changes captures_ would
    // invalidate the iterator.
    const Capture capture = *it;
    captures_.erase(it);
    if (HoldControl* hold = capture.hold.get()) {
        hold->pointerUp(touch.fingerId);
        targetsFresh_ = false;
    } else if (Button* button = capture.button.get(); button && !cancelled) {
        GameObject* hit = hitTest(scene, touch.position);
        // Compares receivers, not hit objects: pressing a button's background and letting go over
        // its label still clicks.
        if (hit && receiverOf(*hit) == button && button->click()) {
            if (scene.trace().enabled()) scene.trace().record("ui", {{"click", button->gameObject().name()}});
            targetsFresh_ = false;
        }
    }
}

std::optional<Vec2> UiSystem::elementCentre(const Scene& scene, std::string_view objectName) const {
    const GameObject* object = scene.find(objectName);
    const UiRect* rect = object ? ui_detail::find<UiRect>(*object) : nullptr;
    if (!rect) return std::nullopt;
    return rect->canvasCentre();
}

bool UiSystem::clickNamed(Scene& scene, std::string_view objectName) {
    // An owned copy, so the trace record after the click doesn't depend on the storage behind
    // objectName.
    const std::string name(objectName);
    auto missed = [&](const char* why) {
        scene.trace().record("ui", {{"click", name}, {"missed", why}});
        return false;
    };
    GameObject* object = scene.find(objectName);
    if (!object) return missed("no active object of that name");
    targetsFresh_ = false;
    if (auto* button = ui_detail::find<Button>(*object)) {
        if (!button->click()) return missed("the button is not interactable");
    } else if (auto* hold = ui_detail::find<HoldControl>(*object)) {
        if (!hold->isActiveAndEnabled() || !groupsAllowInteraction(*object)) return missed("the hold control is off");
        // Press and release share one id that matches no finger, and no capture is made, so real
        // touches in progress are unaffected.
        hold->pointerDown(kScriptPointer);
        hold->pointerUp(kScriptPointer);
    } else {
        return missed("it has no Button or HoldControl");
    }
    scene.trace().record("ui", {{"click", name}});
    return true;
}

void UiSystem::beforeUpdate(Scene& scene) {
    // Only marks the list as stale; a frame without a hit test never pays for rebuilding it.
    targetsFresh_ = false;
    Input* input = scene.findService<Input>();
    if (!input) return;
    for (int i = 0; i < input->touchCount(); ++i) {
        const Touch& touch = input->getTouch(i);
        switch (touch.phase) {
            case TouchPhase::Began: touchBegan(scene, touch); break;
            case TouchPhase::Ended: touchOver(scene, touch, false); break;
            case TouchPhase::Canceled: touchOver(scene, touch, true); break;
            // Other phases need no work: the capture stays tied to the finger id, and only the
            // position at the end matters for a click.
            default: break;
        }
    }
    for (const std::string& name : input->namedClicks()) clickNamed(scene, name);
}

void UiSystem::onPause(Scene&, bool paused) {
    // After a pause, the end of an old touch finds no capture and so cannot click.
    if (paused) captures_.clear();
}

void UiSystem::onSceneUnloading(Scene&) {
    captures_.clear();
    targetsFresh_ = false;
}

namespace {
// Builds translation * rotation * scale. Scaling the rotation's columns applies the scale first:
// with x scale 2 and a quarter turn about z, (1, 0) becomes (2, 0), then (0, 2).
Mat4 localMatrix(const Transform& t) {
    Mat4 m = glm::mat4_cast(t.localRotation());
    const Vec3& s = t.localScale();
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(t.localPosition(), 1);
    return m;
}

// Groups' alpha and the world matrix are carried down the walk, so each object costs one pass
// over its components and one matrix product.
void drawTree(const GameObject& object, const Mat4& parentToWorld, float parentAlpha, std::vector<UiDrawItem>& out) {
    if (!object.activeInHierarchy() || object.destroyRequested()) return;
    const Mat4 toWorld = parentToWorld * localMatrix(object.transform());
    float alpha = parentAlpha;
    UiRect* rect = nullptr;
    // This pass has to finish before any graphic is emitted: a group listed after an Image still
    // fades it, and slider fills must be current before they are drawn. A parent alpha of 0.5 and
    // a group alpha of 0.5 give 0.25, so an image alpha of 0.8 ends as 0.2.
    for (Component* c : object.components()) {
        if (auto* g = as<CanvasGroup>(c); g && g->enabled()) alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
        else if (auto* slider = as<Slider>(c); slider && slider->enabled()) slider->applyToFill();
        else if (auto* r = as<UiRect>(c); r && !rect) rect = r;
    }
    if (rect) {
        // The corners and scale are worked out at the first graphic and reused for the object's
        // others; objects without graphics skip the work.
        bool placed = false;
        UiDrawItem item;
        for (Component* c : object.components()) {
            if (!c->enabled()) continue;
            const Image* image = as<Image>(c);
            const Text* text = image ? nullptr : as<Text>(c);
            if (!image && !text) continue;
            if (!placed) {
                const UiBox b = rect->localBox();
                const Vec2 local[4] = {b.min, {b.min.x, b.max.y}, b.max, {b.max.x, b.min.y}};
                for (int i = 0; i < 4; ++i) item.corners[i] = Vec3(toWorld * Vec4(local[i], 0, 1));
                item.object = &object;
                // The length of the transformed x axis: a canvas scale of 0.5 and an object scale
                // of 2 give 1.
                item.scale = glm::length(Vec3(toWorld[0]));
                placed = true;
            }
            item.kind = image ? UiDrawItem::Kind::Image : UiDrawItem::Kind::Text;
            item.image = image;
            item.text = text;
            item.color = image ? image->color : text->color;
            item.color.a *= alpha;
            out.push_back(item);
        }
    }
    for (const Transform* child : object.transform().children()) drawTree(child->gameObject(), toWorld, alpha, out);
}
}  // namespace

void UiSystem::buildDrawList(Scene& scene, std::vector<UiDrawItem>& out) {
    // Collected again because canvases may have changed since the touches were routed.
    collectCanvases(scene);
    for (Canvas* c : canvases_) {
        // drawTree multiplies in the canvas's own local matrix, so it must start from the parent's
        // world matrix.
        const Transform* parent = c->transform().parent();
        drawTree(c->gameObject(), parent ? parent->localToWorld() : Mat4(1.0f), 1.0f, out);
    }
}

}  // namespace railhop
