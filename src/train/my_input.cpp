/*
 * Turns the first touch into a steering direction, the direction into a tilt value, and the tilt
 * into a lean of the listed bodies, once per update. Two conditions cut this chain at different
 * points: End or a SpeedManager that forbids moving forces the direction to none, while a game
 * state other than Game leaves the tilt value and the bodies as they are. BreakTrain hands the
 * bodies to physics and sets End, so ResetVFX must follow before steering works again.
 */
#include "train/my_input.h"

#include <algorithm>
#include <cmath>

#include "flow/game_manager.h"
#include "flow/upgrade_system.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/state_report.h"
#include "platform/core/types.h"
#include "platform/input/input.h"
#include "platform/particles/particle_effects.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween.h"
#include "train/speed_manager.h"
#include "train/tilt.h"

namespace railhop {

myInput* myInput::instance = nullptr;

namespace {
// A swipe counts when the first touch moves more than this many screen pixels in one frame.
constexpr float kSwipePixels = 5.0f;
}  // namespace


void myInput::awake() {
    instance = this;
    if (auto* report = scene().findService<StateReport>())
        report->add(*this, "steering", [this](nlohmann::ordered_json& s) {
            s["TrainTiltDirection"] = EnumText<dir>::nameOf(TrainTiltDirection);
            s["a"] = a;
            s["End"] = End;
        });
}

void myInput::onDestroy() {
    if (instance == this) instance = nullptr;
}

void myInput::update() {
    // 1. The direction.
    const SpeedManager* speed = SpeedManager::instance;
    if (End || (speed && !speed->canMove)) {
        TrainTiltDirection = dir::none;
    } else if (const Input* input = scene().findService<Input>(); input && input->touchCount() > 0) {
        const Touch& first = input->getTouch(0);
        // A drag of 5 pixels or less in a frame leaves the direction as it was, so a finger held
        // still keeps steering until it lifts; a horizontal delta of -8 makes it left.
        if (first.phase == TouchPhase::Moved) {
            if (first.screenDelta.x < -kSwipePixels)
                TrainTiltDirection = dir::left;
            else if (first.screenDelta.x > kSwipePixels)
                TrainTiltDirection = dir::right;
        } else if (first.phase == TouchPhase::Ended) {
            TrainTiltDirection = dir::none;
        }
    }
    // 2. After a crash the wagons no longer lean.
    if (gameManager::instance && gameManager::instance->gameState != gameManager::gstate::Game) return;
    // 3. The tilt value.
    const float dt = static_cast<float>(scene().time().deltaTime());
    switch (TrainTiltDirection) {
        case dir::left: a += rotateSpeed * dt; break;
        case dir::right: a -= rotateSpeed * dt; break;
        // Left and right move the value at a steady rate, but none removes a share of it: 30 with
        // dt = 0.01 becomes 15. The min caps the share at the whole from dt = 0.02 on, where a
        // larger one would swing past 0.
        case dir::none: a += (0.0f - a) * std::min(50.0f * dt, 1.0f); break;
    }
    // 4. Clamp; 5. lean every body, front to back.
    const float limit = std::max(rotVal, 0.0f);
    a = std::min(std::max(a, -limit), limit);
    for (const Ref<Tilt>& tilt : TrainVFX)
        if (Tilt* t = tilt.get()) t->tiltIn(a);
}

void myInput::wobble() {
    auto& tweens = scene().service<TweenSystem>();
    for (const Ref<Tilt>& tilt : TrainVFX)
        if (Tilt* t = tilt.get())
            tweens.shakeRotation(t->transform(), wobbleDuration, Vec3(wobbleStrength), wobblevibrato, wobbleRandomness,
                                 true);
}

void myInput::BreakTrain() {
    if (End) return;
    End = true;
    Random& random = scene().random();
    for (const Ref<Tilt>& tilt : TrainVFX) {
        Tilt* t = tilt.get();
        if (!t) continue;
        Rigidbody* body = t->body();
        if (!body) continue;
        body->setIsKinematic(false);
        // Three separate draws fix the order x, y, z, which C++ leaves open for function
        // arguments, so a given random state yields the same torque. The upper bound is left out:
        // each draw is -5 to 4, giving -5000 to 4000 per axis.
        const int x = random.range(-5, 5);
        const int y = random.range(-5, 5);
        const int z = random.range(-5, 5);
        body->addTorque(Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) * 1000.0f,
                        ForceMode::Force);
    }
}

void myInput::ResetVFX() {
    for (const Ref<Tilt>& tilt : TrainVFX)
        if (Tilt* t = tilt.get()) t->resetPosition();
    a = 30.0f;
    End = false;
}

void myInput::changeTiltVar() {
    float inTime = 0.5f;
    for (const Ref<Tilt>& tilt : TrainVFX) {
        if (Tilt* t = tilt.get()) t->inTime = inTime;
        // Halved for an empty slot too, so the time depends on the place in the list: 0.5, 0.25,
        // 0.125.
        inTime *= 0.5f;
    }
}

// UpDownVFX expects currentEnumerator to hold the earlier wave when it starts, so the new handle
// is stored only after startRoutine returns.
void myInput::callUpDown(bool b) { currentEnumerator = startRoutine(UpDownVFX(b)); }

Routine myInput::UpDownVFX(bool b) {
    // The wave started before this one stops; its bodies finish their own hops.
    if (currentEnumerator != 0) stopRoutine(currentEnumerator);
    TweenSystem* tweens = &scene().service<TweenSystem>();
    for (std::size_t i = 0; i < TrainVFX.size(); ++i) {
        Tilt* tilt = TrainVFX[i].get();
        if (!tilt) continue;
        Transform& body = tilt->transform();
        const UpgradeSystem* upgrades = UpgradeSystem::instance;
        GameObject* effect = upgrades ? (b ? upgrades->capacityUE.get() : upgrades->FuelUE.get()) : nullptr;
        if (effect) playEffect(scene(), *effect, body.position(), Quat(1, 0, 0, 0), 1.0f, 3.0);
        if (b) {
            // As written: the local height goes to the body's world height plus 1, then back.
            const float restY = tilt->pos.y;
            // With the body at world height 2 and pos.y at 0.5, the local height goes to 3 and
            // then back to 0.5. The pointer and restY are captured by value because the routine's
            // locals may be gone when the tween ends.
            tweens->localMoveY(body, body.position().y + 1.0f, 0.01).onComplete([tweens, &body, restY] {
                tweens->localMoveY(body, restY, 0.01);
            });
            co_await WaitSeconds{0.01};
        } else {
            // This branch shows the effect without a hop and moves from body to body ten times
            // more slowly.
            co_await WaitSeconds{0.1};
        }
    }
}

void myInput::describe(TypeBuilder<myInput>& t) {
    t.field("TrainTiltDirection", &myInput::TrainTiltDirection);
    t.field("a", &myInput::a);
    t.field("rotateSpeed", &myInput::rotateSpeed);
    t.field("rotVal", &myInput::rotVal);
    t.field("TrainVFX", &myInput::TrainVFX);
    t.field("wobbleDuration", &myInput::wobbleDuration);
    t.field("wobbleStrength", &myInput::wobbleStrength);
    t.field("wobbleRandomness", &myInput::wobbleRandomness);
    t.field("wobblevibrato", &myInput::wobblevibrato);
    t.op("wobble", &myInput::wobble);
    t.op("BreakTrain", &myInput::BreakTrain);
    t.op("ResetVFX", &myInput::ResetVFX);
    t.op("changeTiltVar", &myInput::changeTiltVar);
    t.op("callUpDown", &myInput::callUpDown);
}

}  // namespace railhop
