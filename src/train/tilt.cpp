/*
 * Leans one wagon body by turning the pivot above it, and can put the body back at its starting
 * pose. start records that pose and the parent, so it must run before resetPosition. tiltIn needs
 * repeated calls, since each one turns the body and pivot only part of the way; a change of side
 * also starts a tween, whose completion moves the body to the other pivot.
 */
#include "train/tilt.h"

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween.h"

namespace railhop {

namespace {
const Quat kUpright{1, 0, 0, 0};
}

void Tilt::start() {
    Transform& body = transform();
    pos = body.localPosition();
    rot = body.localRotation();
    parent = Ref<Transform>(body.parent());
    rb = Ref<Rigidbody>(getComponent<Rigidbody>());
    if (Rigidbody* r = rb.get()) r->setIsKinematic(true);
}

void Tilt::tiltIn(float a) {
    // The order of the list matters: at a = 10 the first two passengers get -10 and the others 10.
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
            Ref<Transform> newPivot(carrier);
            Ref<Transform> bodyRef(&body);
            scene().service<TweenSystem>().localRotate(*other, kUpright, 0.1).onComplete([newPivot, bodyRef] {
                Transform* pivot = newPivot.get();
                Transform* b = bodyRef.get();
                if (!pivot || !b) return;
                // tiltIn has been turning this pivot since the side changed, before it carried the
                // body, so that turn is cleared first.
                pivot->setLocalRotation(kUpright);
                b->setParent(pivot, true);
            });
        }
    }
    body.setLocalRotation(slerpClamped(body.localRotation(), quatFromEuler({0.0f, 90.0f, 0.0f}), 0.1f));
    // With inTime 0.5 and a steady lean of 10 degrees, an upright pivot goes to 5, 7.5, then 8.75.
    if (carrier) carrier->setLocalRotation(slerpUnclamped(carrier->localRotation(), quatFromEuler({0.0f, 0.0f, a}), inTime));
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
