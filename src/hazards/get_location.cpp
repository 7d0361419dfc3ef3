#include "hazards/get_location.h"

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween.h"

namespace railhop {

void getLocation::start() {
    Transform& t = transform();
    pos = t.localPosition();
    scale = t.localScale();
    rot = t.localRotation();
    parent = t.parent();
    rigidbody = getComponent<Rigidbody>();
    captured_ = true;
}

void getLocation::Resetting() {
    if (!captured_) return;  // never started: there is no place to go back to
    Transform& t = transform();
    // The burst's shrink may still be running when a scene event rebuilds early; the box stands whole.
    if (auto* tweens = scene().findService<TweenSystem>()) tweens->killTweensOf(gameObject());
    t.setParent(parent.get(), false);
    t.setLocalPosition(pos);
    t.setLocalRotation(rot);
    t.setLocalScale(scale);
    if (Rigidbody* body = rigidbody.get()) body->setIsKinematic(true);
    gameObject().setActive(true);
}

void getLocation::describe(TypeBuilder<getLocation>& t) { t.op("Resetting", &getLocation::Resetting); }

}  // namespace railhop
