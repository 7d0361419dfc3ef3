/*
 * Runs the marker's motion on tweens alone, with no per-frame code. start saves the rest pose and
 * sets off goDown and goUp, which start each other on completion; startAnim plays the leaving
 * motion, and resetPin writes the saved pose back.
 */
#include "stations/pin_anim.h"

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/tween/tween.h"

namespace railhop {

namespace {

// One leg of the bob: world units and seconds.
constexpr float kBobDepth = 1.0f;
constexpr double kBobLeg = 0.6;

}  // namespace

void pinAnim::start() {
    pos = transform().position();
    rot = transform().rotation();
    scale = transform().localScale();
    // Comes last, because the saved pose must be the one from before the first leg.
    goDown();
}

void pinAnim::goDown() {
    Transform& t = transform();
    // The target counts from the height at the start of the leg: from 5 down to 4, then goUp leads
    // back to 5.
    scene().service<TweenSystem>().moveY(t, t.position().y - kBobDepth, kBobLeg).onComplete([this] { goUp(); });
}

void pinAnim::goUp() {
    Transform& t = transform();
    scene().service<TweenSystem>().moveY(t, t.position().y + kBobDepth, kBobLeg).onComplete([this] { goDown(); });
}

void pinAnim::startAnim() {
    Transform& t = transform();
    TweenSystem& tweens = scene().service<TweenSystem>();
    const Vec3 angles = t.eulerAngles();
    tweens.rotateEuler(t, Vec3(angles.x, angles.y, 180.0f), 0.5);
    tweens.moveY(t, t.position().y + 3.0f, 0.5);
    // Hiding waits for the shrink, the longest of the three tweens (1.0 s against 0.5).
    tweens.scale(t, Vec3(0.0f), 1.0).onComplete([this] { gameObject().setActive(false); });
}

void pinAnim::resetPin() {
    gameObject().setActive(true);
    transform().setPosition(pos);
    transform().setRotation(rot);
    transform().setLocalScale(scale);
}

void pinAnim::describe(TypeBuilder<pinAnim>& t) {
    t.field("pos", &pinAnim::pos);
    t.field("scale", &pinAnim::scale);
    t.field("rot", &pinAnim::rot);
    t.op("goDown", &pinAnim::goDown);
    t.op("startAnim", &pinAnim::startAnim);
    t.op("resetPin", &pinAnim::resetPin);
}

}  // namespace railhop
