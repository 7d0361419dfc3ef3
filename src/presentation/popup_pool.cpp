/*
 * Lends copies of pop-up templates and takes them back for reuse. `copies_` holds one entry per
 * copy, and its `out` flag tells a lent copy from a parked one. Both `lend` overloads ask
 * `parkedCopyOf` first and instantiate only when it finds none; `end` and `update` bring a copy
 * back through `park`. An entry keeps the address of its template, so copies are matched by the
 * template object itself.
 */
#include "presentation/popup_pool.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/time/clock.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_rect.h"

namespace railhop {

PopupPool& PopupPool::on(Transform& canvas) {
    GameObject& object = canvas.gameObject();
    if (PopupPool* pool = object.getComponent<PopupPool>()) return *pool;
    return object.addComponent<PopupPool>();
}

// Searches from the parent upwards, so a pop-up must already be parented below a pool's canvas to
// be found. A pool that knows the pop-up but has it parked does not count as its lender.
PopupPool* PopupPool::lenderOf(GameObject& popup) {
    for (Transform* t = popup.transform().parent(); t; t = t->parent())
        if (PopupPool* pool = t->gameObject().getComponent<PopupPool>())
            if (const Copy* copy = pool->find(popup); copy && copy->out) return pool;
    return nullptr;
}

PopupPool::Copy* PopupPool::find(const GameObject& popup) {
    for (Copy& c : copies_)
        if (c.object.get() == &popup) return &c;
    return nullptr;
}

GameObject* PopupPool::parkedCopyOf(const GameObject& original) {
    // Copies die with the scene they were made in; a pool kept across loads forgets them.
    std::erase_if(copies_, [](const Copy& c) { return !c.object; });
    for (Copy& c : copies_)
        if (c.original == &original && !c.out) {
            // Marked out before it is returned, so a second request in the same frame gets another
            // copy.
            c.out = true;
            c.endAt = -1.0;
            return c.object.get();
        }
    return nullptr;
}

GameObject& PopupPool::lend(GameObject& original, const Vec3& position, const Quat& rotation) {
    GameObject* parked = parkedCopyOf(original);
    if (!parked) {
        GameObject& fresh = scene().instantiate(original, position, rotation);
        copies_.push_back({&original, Ref<GameObject>(&fresh), true, -1.0});
        return fresh;
    }
    Transform& t = parked->transform();
    t.setParent(nullptr, false);
    t.setLocalPosition(position);
    t.setLocalRotation(rotation);
    t.setLocalScale(original.transform().localScale());
    if (CanvasGroup* group = parked->getComponent<CanvasGroup>())
        if (const CanvasGroup* made = original.getComponent<CanvasGroup>()) group->setAlpha(made->alpha);
    parked->setActive(true);
    scene().restart(*parked);
    return *parked;
}

GameObject& PopupPool::lend(GameObject& original) {
    GameObject* parked = parkedCopyOf(original);
    if (!parked) {
        GameObject& fresh = scene().instantiate(original, &transform());
        copies_.push_back({&original, Ref<GameObject>(&fresh), true, -1.0});
        return fresh;
    }
    const Transform& made = original.transform();
    Transform& t = parked->transform();
    t.setParent(nullptr, false);  // and back: last under the canvas, drawn over what is there
    t.setParent(&transform(), false);
    t.setLocalPosition(made.localPosition());
    t.setLocalRotation(made.localRotation());
    t.setLocalScale(made.localScale());
    // Set after the local position, so the anchored position from the copy's own creation has the
    // last word.
    if (UiRect* rect = parked->getComponent<UiRect>()) rect->setAnchoredPosition(rect->anchoredPositionAtCreation);
    if (CanvasGroup* group = parked->getComponent<CanvasGroup>())
        if (const CanvasGroup* madeGroup = original.getComponent<CanvasGroup>()) group->setAlpha(madeGroup->alpha);
    parked->setActive(true);
    scene().restart(*parked);
    return *parked;
}

void PopupPool::prepare(GameObject& original, std::size_t count) {
    std::erase_if(copies_, [](const Copy& c) { return !c.object; });
    std::size_t made = 0;
    // Lent copies count too: with `count` 5, two out and one parked, the loop below makes two
    // more.
    for (const Copy& c : copies_) made += c.original == &original ? 1 : 0;
    for (; made < count; ++made) {
        GameObject& fresh = scene().instantiate(original, &transform());
        fresh.setActive(false);
        scene().holdStarts(fresh);  // it starts when lent, as a copy made then would
        copies_.push_back({&original, Ref<GameObject>(&fresh), false, -1.0});
    }
}

void PopupPool::park(Copy& copy, bool stopTweens) {
    copy.out = false;
    // Clearing the deadline keeps an old one from ending the next loan. A copy due at 12 s but
    // ended at 11 s and lent again at 11.5 s is left alone by `update` at 12 s.
    copy.endAt = -1.0;
    if (GameObject* object = copy.object.get()) {
        // A timed end can cut a tween short, and a tween left running would go on changing a
        // parked copy.
        if (stopTweens)
            if (auto* tweens = scene().findService<TweenSystem>()) tweens->killTweensOf(*object);
        object->setActive(false);
    }
}

void PopupPool::end(GameObject& popup) {
    // Called as its fade completes: the pop-up's tweens are over.
    if (Copy* copy = find(popup); copy && copy->out) park(*copy, false);
}

void PopupPool::endAfter(GameObject& popup, double seconds) {
    if (Copy* copy = find(popup); copy && copy->out) copy->endAt = scene().time().time() + seconds;
}

void PopupPool::update() {
    const double now = scene().time().time();
    // The epsilon lets a deadline that rounding puts just past `now` count in this frame. Copies
    // with a negative `endAt` wait for `end`.
    for (Copy& c : copies_)
        if (c.out && c.endAt >= 0.0 && c.endAt <= now + kTimeEpsilon) park(c, true);
}


}  // namespace railhop
