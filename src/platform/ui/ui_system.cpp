#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_rect.h"

namespace railhop {

namespace {
constexpr std::int64_t kScriptPointer = -1;  // the pointer of clicks by name; no finger uses it

bool catchesTouches(const GameObject& object) {
    for (Component* c : object.components()) {
        if (!c->enabled()) continue;
        if (auto* image = dynamic_cast<Image*>(c); image && image->raycastTarget) return true;
        if (auto* text = dynamic_cast<Text*>(c); text && text->raycastTarget) return true;
        if (dynamic_cast<Button*>(c) || dynamic_cast<HoldControl*>(c)) return true;
    }
    return false;
}
}  // namespace

UiSystem::UiSystem() {
    targets_.reserve(64);
    captures_.reserve(10);
}

UiSystem::~UiSystem() = default;

void UiSystem::collectCanvases(Scene& scene) {
    canvases_.clear();
    scene.findComponents<Canvas>(canvases_);
    // Only root canvases start a tree; a canvas inside another one is part of its tree.
    std::erase_if(canvases_, [](Canvas* c) {
        const Transform* parent = c->transform().parent();
        return !c->isActiveAndEnabled() || (parent && parent->gameObject().getComponentInParent<Canvas>());
    });
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
}

void UiSystem::collectTargets(GameObject& object, bool raycastsAllowed) {
    if (!object.activeInHierarchy() || object.destroyRequested()) return;
    for (Component* c : object.components())
        if (auto* g = dynamic_cast<CanvasGroup*>(c); g && g->enabled() && !g->blocksRaycasts) raycastsAllowed = false;
    if (raycastsAllowed)
        if (auto* rect = object.getComponent<UiRect>(); rect && catchesTouches(object)) targets_.push_back({&object, rect});
    for (Transform* child : object.transform().children()) collectTargets(child->gameObject(), raycastsAllowed);
}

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

Component* UiSystem::receiverOf(GameObject& hit) const {
    for (Transform* t = &hit.transform(); t; t = t->parent()) {
        GameObject& o = t->gameObject();
        for (Component* c : o.components()) {
            if (!c->enabled()) continue;
            if (dynamic_cast<Button*>(c) || dynamic_cast<HoldControl*>(c)) return c;
        }
        if (o.getComponent<Canvas>()) break;
    }
    return nullptr;
}

void UiSystem::touchBegan(Scene& scene, const Touch& touch) {
    GameObject* hit = hitTest(scene, touch.position);
    if (!hit) return;
    Component* receiver = receiverOf(*hit);
    if (auto* button = dynamic_cast<Button*>(receiver)) {
        if (button->isInteractable()) captures_.push_back({touch.fingerId, Ref<Button>(button), {}});
    } else if (auto* hold = dynamic_cast<HoldControl*>(receiver)) {
        if (groupsAllowInteraction(hold->gameObject())) {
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
    const Capture capture = *it;
    captures_.erase(it);
    if (HoldControl* hold = capture.hold.get()) {
        hold->pointerUp(touch.fingerId);
        targetsFresh_ = false;
    } else if (Button* button = capture.button.get(); button && !cancelled) {
        GameObject* hit = hitTest(scene, touch.position);
        if (hit && receiverOf(*hit) == button && button->click()) {
            scene.trace().record("ui", {{"click", button->gameObject().name()}});
            targetsFresh_ = false;
        }
    }
}

bool UiSystem::clickNamed(Scene& scene, std::string_view objectName) {
    const std::string name(objectName);
    auto missed = [&](const char* why) {
        scene.trace().record("ui", {{"click", name}, {"missed", why}});
        return false;
    };
    GameObject* object = scene.find(objectName);
    if (!object) return missed("no active object of that name");
    targetsFresh_ = false;
    if (auto* button = object->getComponent<Button>()) {
        if (!button->click()) return missed("the button is not interactable");
    } else if (auto* hold = object->getComponent<HoldControl>()) {
        if (!hold->isActiveAndEnabled() || !groupsAllowInteraction(*object)) return missed("the hold control is off");
        hold->pointerDown(kScriptPointer);
        hold->pointerUp(kScriptPointer);
    } else {
        return missed("it has no Button or HoldControl");
    }
    scene.trace().record("ui", {{"click", name}});
    return true;
}

void UiSystem::beforeUpdate(Scene& scene) {
    targetsFresh_ = false;
    Input* input = scene.findService<Input>();
    if (!input) return;
    for (int i = 0; i < input->touchCount(); ++i) {
        const Touch& touch = input->getTouch(i);
        switch (touch.phase) {
            case TouchPhase::Began: touchBegan(scene, touch); break;
            case TouchPhase::Ended: touchOver(scene, touch, false); break;
            case TouchPhase::Canceled: touchOver(scene, touch, true); break;
            default: break;
        }
    }
    for (const std::string& name : input->namedClicks()) clickNamed(scene, name);
}

void UiSystem::onPause(Scene&, bool paused) {
    if (paused) captures_.clear();
}

void UiSystem::onSceneUnloading(Scene&) {
    captures_.clear();
    targetsFresh_ = false;
}

namespace {
void drawTree(const GameObject& object, std::vector<UiDrawItem>& out) {
    if (!object.activeInHierarchy() || object.destroyRequested()) return;
    if (auto* slider = object.getComponent<Slider>(); slider && slider->enabled()) slider->applyToFill();
    if (auto* rect = object.getComponent<UiRect>()) {
        for (Component* c : object.components()) {
            if (!c->enabled()) continue;
            auto* image = dynamic_cast<Image*>(c);
            auto* text = dynamic_cast<Text*>(c);
            if (!image && !text) continue;
            UiDrawItem item;
            item.kind = image ? UiDrawItem::Kind::Image : UiDrawItem::Kind::Text;
            item.object = &object;
            item.image = image;
            item.text = text;
            rect->worldCorners(item.corners);
            item.color = image ? image->color : text->color;
            item.color.a *= effectiveAlpha(object);
            item.scale = object.transform().lossyScale().x;
            out.push_back(item);
        }
    }
    for (const Transform* child : object.transform().children()) drawTree(child->gameObject(), out);
}
}  // namespace

void UiSystem::buildDrawList(Scene& scene, std::vector<UiDrawItem>& out) {
    collectCanvases(scene);
    for (Canvas* c : canvases_) drawTree(c->gameObject(), out);
}

}  // namespace railhop
