#include "train/tilt.h"

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween.h"

namespace railhop {

namespace {
const Quat kUpright{1, 0, 0, 0};
}

float Tilt::maxRoll() const {
    const Transform* l = left.get();
    const Transform* r = right.get();
    if (!l || !r) return 0.0f;
    const float span = glm::length(l->localPosition() - r->localPosition());
    if (span <= kMaxWheelLift) return 90.0f;
    // The arc for the sine: a little less than the exact angle, and no libm call that the
    // browser build could round differently; the rise span * sin(roll) still stays under.
    return glm::degrees(kMaxWheelLift / span);
}

void Tilt::start() {
    passengerInWagon.reserve(kSeatsReserved);
    Transform& body = transform();
    body.reserveChildren(body.childCount() + kSeatsReserved);  // the passengers sit under the body
    pos = body.localPosition();
    rot = body.localRotation();
    parent = Ref<Transform>(body.parent());
    rb = Ref<Rigidbody>(getComponent<Rigidbody>());
    if (Rigidbody* r = rb.get()) r->setIsKinematic(true);
}

void Tilt::tiltIn(float a) {
    for (std::size_t i = 0; i < passengerInWagon.size(); ++i)
        if (Animator* anim = passengerInWagon[i].get()) anim->setFloat("bendSit", i < 2 ? -a : a);

    const bool onLeft = a > 0.0f;
    Transform* carrier = onLeft ? left.get() : right.get();
    Transform* other = onLeft ? right.get() : left.get();
    const dir side = onLeft ? dir::left : dir::right;
    Transform& body = transform();
    if (Direction != side) {
        // The old pivot swings back upright first; only then does the body change pivot.
        Direction = side;
        if (other && carrier) {
            Ref<Tilt> self(this);
            scene().service<TweenSystem>().localRotate(*other, kUpright, 0.1).onComplete([self, side] {
                // A swipe back within the swing leaves the body where the newer swing puts it.
                Tilt* t = self.get();
                if (t && t->Direction == side) t->moveUnder(side == dir::left ? t->left.get() : t->right.get());
            });
        }
    }
    body.setLocalRotation(slerpClamped(body.localRotation(), quatFromEuler({0.0f, 90.0f, 0.0f}), 0.1f));
    // The riders lean the whole way; the body only as far as its wheels stay on the rails.
    const float limit = maxRoll();
    const float roll = std::clamp(a, -limit, limit);
    if (carrier) carrier->setLocalRotation(slerpUnclamped(carrier->localRotation(), quatFromEuler({0.0f, 0.0f, roll}), inTime));
}

void Tilt::moveUnder(Transform* pivot) {
    const Transform* home = parent.get();
    Transform& body = transform();
    if (!pivot || !home || body.parent() == pivot) return;
    pivot->setLocalRotation(kUpright);
    if (pivot->parent() != home->parent()) {
        body.setParent(pivot, true);
        return;
    }
    // The body goes to its rest place under the upright pivot, not wherever it hung: keeping
    // the swung pose would add the pivot's lean to it at every change of side, until the
    // coach drifts off its rails.
    body.setParent(pivot, false);
    body.setLocalPosition(home->localPosition() + pos - pivot->localPosition());
    body.setLocalRotation(rot);
}

void Tilt::resetPosition() {
    if (Rigidbody* r = rb.get()) r->setIsKinematic(true);
    Transform& body = transform();
    body.setParent(parent.get(), true);
    body.setLocalPosition(pos);
    body.setLocalRotation(rot);
    // Set before tiltIn, which treats 0 as the right side and would otherwise start a pivot
    // change.
    Direction = dir::right;
    tiltIn(0.0f);
}

void Tilt::addIntoPassengerInWagon(Animator* anim) {
    if (!anim) return;
    for (const Ref<Animator>& listed : passengerInWagon)
        if (listed.get() == anim) return;
    passengerInWagon.emplace_back(anim);
}

void Tilt::removeIntoPassengerInWagon(Animator* anim) {
    std::erase_if(passengerInWagon, [anim](const Ref<Animator>& listed) { return listed.get() == anim; });
}

void Tilt::describe(TypeBuilder<Tilt>& t) {
    t.field("left", &Tilt::left);
    t.field("right", &Tilt::right);
    t.field("inTime", &Tilt::inTime);
    t.field("Direction", &Tilt::Direction);
    t.field("passengerInWagon", &Tilt::passengerInWagon);
    t.op("addIntoPassengerInWagon", &Tilt::addIntoPassengerInWagon);
    t.op("removeIntoPassengerInWagon", &Tilt::removeIntoPassengerInWagon);
}

}  // namespace railhop
