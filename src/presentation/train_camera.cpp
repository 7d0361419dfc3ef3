/*
 * Turns the camera's object gradually towards a point near its target, without moving it. `awake`
 * must run before `lateUpdate`, which uses `trs` unchecked.
 */
#include "presentation/train_camera.h"

#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/core/types.h"

namespace railhop {

void TrainCamera::awake() { trs = &transform(); }

void TrainCamera::lateUpdate() {
    const Transform* followed = target.get();
    if (!followed) return;
    const Vec3 aim = followed->position() + followed->right() * offset.x + followed->up() * offset.y +
                     followed->forward() * offset.z;
    const Vec3 towards = aim - trs->position();
    // An aim point exactly at the camera gives no direction to look in, so the rotation is kept.
    if (glm::length(towards) <= 0.0f) return;
    const Quat wanted = lookRotation(towards, kUp);
    // With `speed` 2 and a 0.02 s frame the step is 0.04, or 4% of the turn that remains.
    const float step = static_cast<float>(scene().time().deltaTime()) * speed;
    trs->setRotation(slerpClamped(trs->rotation(), wanted, step));
}

void TrainCamera::describe(TypeBuilder<TrainCamera>& t) {
    t.field("target", &TrainCamera::target);
    t.field("offset", &TrainCamera::offset);
    t.field("speed", &TrainCamera::speed);
}

}  // namespace railhop
