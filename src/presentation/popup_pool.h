#pragma once
// PopupPool: the copies of the HUD's pop-ups (money labels, words, smiles), kept on the canvas.
//
// Pop-ups come and go many times a level, and copying a template each time allocates while the
// level runs. A pop-up that ends is parked instead (inactive, under the canvas), and the next
// pop-up of the same template takes a parked copy: put back to the template's root pose and
// canvas-group alpha (all that a pop-up's tweens change), placed last under its parent as a new
// copy would be, and started again before its next frame. A new copy is made only when every
// copy of that template is out. What the caller does next (parent it, scale it, set its text) is
// the same for a new copy and a parked one.
//
// The pop-ups' owners prepare parked copies when the level starts, as many as a busy moment
// shows at once, so that lending allocates nothing while the level runs.
//
// A pop-up ends when its fade is over (`end`) or at the time `endAfter` set, whichever comes
// first; the later one does nothing to a copy that has been lent out again in between.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace railhop {

class PopupPool : public Component {
public:
    /// The pool on `canvas`'s object, added at the first call.
    static PopupPool& on(Transform& canvas);
    /// The pool that has lent `popup` out (on its canvas or a parent of it), or null.
    static PopupPool* lenderOf(GameObject& popup);

    /// A copy of `original` as a root object at this world pose, as Scene::instantiate(original,
    /// position, rotation) makes one.
    GameObject& lend(GameObject& original, const Vec3& position, const Quat& rotation);
    /// A copy of `original` under the canvas at the template's local pose, as
    /// Scene::instantiate(original, canvas) makes one.
    GameObject& lend(GameObject& original);
    /// Makes parked copies of `original` until it has `count` of them, lent or parked.
    void prepare(GameObject& original, std::size_t count);
    /// Parks `popup` now, if this pool has lent it out (its own fade is over).
    void end(GameObject& popup);
    /// Parks `popup`, if this pool lent it and it is still out, once `seconds` of game time have
    /// passed (its tweens stop then, with no callback).
    void endAfter(GameObject& popup, double seconds);

    /// Copies made so far, lent and parked.
    std::size_t copies() const { return copies_.size(); }

    void update() override;

private:
    struct Copy {
        GameObject* original = nullptr;
        Ref<GameObject> object;
        bool out = false;
        double endAt = -1.0;  // < 0: no timed end
    };
    Copy* find(const GameObject& popup);
    GameObject* parkedCopyOf(const GameObject& original);
    void park(Copy& copy, bool stopTweens);

    std::vector<Copy> copies_;
};

}  // namespace railhop
