/*
 * Carries one passenger from platform to seat to end platform as a chain of tweens, each step
 * started by the completion of the last. `GoToTrain` reserves a seat and walks to the wagon,
 * `jumpIntoSeat` parents and leaps, and `landInSeat` sits. Later `Exit` pays and leaps to an end
 * place, where `landOnEndPlatform` restores physics. The steps share `currentDoor`, `wagonBody_`,
 * `seat_`, `endPlace_` and `tilt`, so each relies on the one before. `Ragdoll` switches between
 * animated and limp, and `resetEmoji` returns to the pose saved in `start`.
 */
#include "stations/my_passengers.h"

#include "flow/game_manager.h"
#include "flow/upgrade_system.h"
#include "platform/anim/animator.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/particles/particle_effects.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween.h"
#include "presentation/canvas_manager.h"
#include "presentation/game_sounds.h"
#include "presentation/haptic_controller.h"
#include "stations/end_positions.h"
#include "stations/sit_manager.h"
#include "stations/train_manager.h"
#include "train/tilt.h"

namespace railhop {

namespace {

constexpr float kDefaultTransition = 0.1f;

// Ticket price when no upgrade system is in the scene.
constexpr int kDefaultTicketPrice = 5;

// Clears only the roll and keeps the other two angles: (10, 90, 5) becomes (10, 90, 0). It runs
// after a turn has ended, so that the tween cannot bring the roll back.
void settleRoll(Transform& t) {
    const Vec3 e = t.localEulerAngles();
    t.setLocalEulerAngles(Vec3(e.x, e.y, 0.0f));
}

}  // namespace

void myPassengers::start() {
    rb = getComponent<Rigidbody>();
    anim = getComponent<Animator>();
    capsule_ = getComponent<CapsuleCollider>();
    if (angryEmoji) angryEmoji->transform().setLocalScale(Vec3(0.0f));
    // The limbs' poses on the body, which the animated mode holds them to.
    std::vector<Rigidbody*> bodies;
    gameObject().getComponentsInChildren(bodies, true);
    limbs_.clear();
    for (Rigidbody* body : bodies)
        if (&body->gameObject() != &gameObject())
            limbs_.push_back({&body->transform(), body->transform().localPosition(), body->transform().localRotation(),
                              body->gameObject().getComponent<Collider>()});
    // Needs `limbs_` filled first, since it puts the limbs at the poses just recorded and turns
    // their colliders off.
    Ragdoll(true);
    pos = transform().localPosition();
    rot = transform().localRotation();
    parent = transform().parent();
}

// True is the animated mode: limbs kinematic at their saved poses with colliders off, while the
// main body is dynamic and the capsule and animator are on. False reverses each switch and leaves
// the limbs where they are, so the fall starts from the current pose.
void myPassengers::Ragdoll(bool b) {
    std::vector<Rigidbody*> bodies;
    gameObject().getComponentsInChildren(bodies, true);
    for (const Limb& limb : limbs_) {
        if (b && limb.transform) {
            limb.transform->setLocalPosition(limb.position);
            limb.transform->setLocalRotation(limb.rotation);
        }
        if (limb.collider) limb.collider->setEnabled(!b);
    }
    for (Rigidbody* body : bodies) body->setIsKinematic(b);
    // Must follow the loop above, which can include this body: the main body always takes the
    // opposite setting from the limbs.
    if (rb) rb->setIsKinematic(!b);
    if (capsule_) capsule_->setEnabled(b);
    if (anim) anim->setEnabled(b);
}

void myPassengers::crossFade(const char* state, float transition) {
    if (anim) anim->crossFade(state, transition);
}

// Asks for wagon, walk point and seat before touching the body, so a passenger who gets none stays
// on the platform, with only `currentDoor` changed. Otherwise the walk takes 1.0 s and the leap
// another 1.0 s, so the passenger sits about 2 s after this call.
void myPassengers::GoToTrain(Transform* t, SitManager* _currentWagon) {
    currentDoor = t;
    if (!_currentWagon) return;
    Transform* wagon = _currentWagon->getWagon();
    Transform* walkPoint = _currentWagon->getWalkPoint();
    Transform* seat = _currentWagon->getSitPos();
    if (!wagon || !walkPoint || !seat) {
        // More boarders than the wagons have places: the scene's capacity is wrong.
        scene().log().write("No free seat for " + gameObject().name());
        return;
    }
    wagonBody_ = wagon;
    // Kept in the field so that `landOnEndPlatform` can take this animator off the same wagon's
    // `Tilt`; null when the wagon has none.
    tilt = wagon->gameObject().getComponent<Tilt>();
    if (tilt) tilt->addIntoPassengerInWagon(anim.get());
    currentDoor = walkPoint;
    seat_ = seat;
    // Physics and the capsule stay out of the way from here until `landOnEndPlatform`, so that
    // contacts cannot push the passenger off the tweened path.
    if (rb) rb->setIsKinematic(true);
    if (capsule_) capsule_->setEnabled(false);
    crossFade("walk");
    if (TrainManager::instance) TrainManager::instance->addPassenger(&gameObject());
    _currentWagon->PopEffect();
    if (scene().trace().enabled())
        scene().trace().record("board", {{"who", gameObject().name()},
                                         {"wagon", _currentWagon->onWagon},
                                         {"place", _currentWagon->counter - 1}});

    Transform& self = transform();
    TweenSystem& tweens = scene().service<TweenSystem>();
    self.lookAt(walkPoint->position());
    tweens.move(self, walkPoint->position(), 1.0).setEase(Ease::Flash).onComplete([this] { jumpIntoSeat(); });
}

void myPassengers::jumpIntoSeat() {
    Transform& self = transform();
    TweenSystem& tweens = scene().service<TweenSystem>();
    if (currentDoor) tweens.rotate(self, currentDoor->rotation(), 0.5);
    // Parented only now, after the walk, and with the world pose kept, so the leap starts exactly
    // where the walk ended.
    if (wagonBody_) self.setParent(wagonBody_.get(), true);
    startFloating(kDefaultTransition);
    tweens.scale(self, Vec3(1.3f), 0.6);
    // The seat is tested again because a second has passed since it was reserved. Without one the
    // passenger floats on and `landInSeat` is not called.
    if (!seat_) return;
    tweens.jump(self, seat_->position(), 2.0f, 1, 1.0).onComplete([this] { landInSeat(); });
}

void myPassengers::landInSeat() {
    startSit();
    if (HapticController::instance) HapticController::instance->HapticMedium();
    GameSounds::play(GameSound::Board);
    if (canvasManager::instance) canvasManager::instance->showSmileEmoji(transform().position());
    if (!seat_) return;
    scene().service<TweenSystem>().rotate(transform(), seat_->rotation(), 0.2).onComplete([this] {
        settleRoll(transform());
    });
}

// Pays at take-off, whether or not a place was found. The parent is dropped first so that the leap
// no longer follows the wagon. With a place the landing comes 1.5 s later; without one it runs
// within this call.
void myPassengers::Exit() {
    startIdle();
    Transform& self = transform();
    self.setParent(nullptr, true);
    endPlace_ = EndPositions::instance ? EndPositions::instance->getEndPos() : nullptr;
    if (endPlace_) self.lookAt(endPlace_->position());
    const int price = UpgradeSystem::instance ? UpgradeSystem::instance->PriceForPassenger : kDefaultTicketPrice;
    // The trace holds the price times the multiplier, so 5 with a multiplier of 2 is recorded as
    // 10, while `addMoney` gets the bare 5.
    if (scene().trace().enabled())
        scene().trace().record("unload", {{"who", gameObject().name()},
                                          {"where", endPlace_ ? endPlace_->gameObject().name() : std::string()},
                                          {"money", price * (gameManager::instance ? gameManager::instance->costMultiplier : 1)}});
    if (gameManager::instance) gameManager::instance->addMoney(price, &self, true);
    sitToJump();
    TweenSystem& tweens = scene().service<TweenSystem>();
    tweens.scale(self, Vec3(1.0f), 0.6);
    if (endPlace_)
        tweens.jump(self, endPlace_->position(), 3.0f, 1, 1.5).onComplete([this] { landOnEndPlatform(); });
    else
        landOnEndPlatform();
}

// Undoes what boarding set: the body is dynamic and the capsule on again, and the animator leaves
// the wagon's `Tilt`.
void myPassengers::landOnEndPlatform() {
    startWin();
    if (HapticController::instance) HapticController::instance->HapticSuccess();
    GameSounds::play(GameSound::Unload);
    if (rb) rb->setIsKinematic(false);
    if (capsule_) capsule_->setEnabled(true);
    if (tilt) tilt->removeIntoPassengerInWagon(anim.get());
    // Confetti and the roll fix wait for the 0.2 s turn toward the place's rotation, or run at
    // once when there is no place to turn to.
    auto settle = [this] {
        if (gameManager::instance && gameManager::instance->confetti)
            playEffect(scene(), *gameManager::instance->confetti, transform().position(),
                       quatFromEuler(Vec3(-90.0f, 0.0f, 0.0f)));
        settleRoll(transform());
    };
    if (endPlace_)
        scene().service<TweenSystem>().rotate(transform(), endPlace_->rotation(), 0.2).onComplete(settle);
    else
        settle();
}

// The object is activated before its bodies are released, so a hidden passenger can fall as well.
// Detaching with the world pose kept lets the fall begin at the current spot.
void myPassengers::throwThisPassenger(bool /*onCamera*/) {
    gameObject().setActive(true);
    Ragdoll(false);
    transform().setParent(nullptr, true);
}

void myPassengers::startAngry() {
    // Grows the emoji from the zero scale that `start` and `resetEmoji` give it.
    if (angryEmoji) scene().service<TweenSystem>().scale(angryEmoji->transform(), Vec3(1.0f), 0.5);
    // The variant is chosen before the fade, so the state does not begin with the value left from
    // the last time.
    if (anim) anim->setFloat("angryFloat", static_cast<float>(scene().random().range(0, 4)));
    crossFade("Angry");
    GameSounds::play(GameSound::Angry);
}

void myPassengers::startWave() { crossFade("Wave"); }
void myPassengers::startWin() { crossFade("Win"); }

void myPassengers::startSit() {
    if (anim) anim->setFloat("SitFloat", static_cast<float>(scene().random().range(0, 2)));
    crossFade("Sitting Idle");
}

void myPassengers::startFloating(float intime) { crossFade("Floating", intime); }
void myPassengers::startIdle() { crossFade("Idle"); }
void myPassengers::sitToJump() { crossFade("sitToJump"); }

void myPassengers::setBendFloat(float a) {
    if (anim) anim->setFloat("bendSit", a);
}

void myPassengers::startWalk() { crossFade("walk"); }
void myPassengers::parentNull() { transform().setParent(nullptr, true); }

// `Ragdoll(true)` comes first because it puts the limbs back and enables the animator that
// `startIdle` needs. The parent is restored before the position and rotation, which are local to
// it.
void myPassengers::resetEmoji() {
    if (angryEmoji) angryEmoji->transform().setLocalScale(Vec3(0.0f));
    Ragdoll(true);
    transform().setParent(parent.get(), false);
    transform().setLocalPosition(pos);
    transform().setLocalRotation(rot);
    startIdle();
}

void myPassengers::describe(TypeBuilder<myPassengers>& t) {
    t.field("PassengerMode", &myPassengers::PassengerMode);
    t.field("pos", &myPassengers::pos);
    t.field("rot", &myPassengers::rot);
    t.field("parent", &myPassengers::parent);
    t.field("currentDoor", &myPassengers::currentDoor);
    t.field("angryEmoji", &myPassengers::angryEmoji);
    t.op("Exit", &myPassengers::Exit);
    t.op("throwThisPassenger", &myPassengers::throwThisPassenger);
    t.op("startAngry", &myPassengers::startAngry);
    t.op("startWave", &myPassengers::startWave);
    t.op("startWin", &myPassengers::startWin);
    t.op("startSit", &myPassengers::startSit);
    t.op("startFloating", &myPassengers::startFloating);
    t.op("startIdle", &myPassengers::startIdle);
    t.op("sitToJump", &myPassengers::sitToJump);
    t.op("setBendFloat", &myPassengers::setBendFloat);
    t.op("startWalk", &myPassengers::startWalk);
    t.op("parentNull", &myPassengers::parentNull);
    t.op("resetEmoji", &myPassengers::resetEmoji);
}

}  // namespace railhop
