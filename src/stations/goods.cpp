/*
 * Carries one goods item through its run by parenting and tweens. `start` saves the platform pose,
 * `GoToTrain` parents the item to a wagon and flies it there, and `Exit` detaches it, pays and
 * flies it to an end place. `throwThisGood` hands it to physics instead, and `resetGoods` restores
 * the saved pose. The body is made kinematic for boarding and dynamic again on landing or when
 * thrown.
 */
#include "stations/goods.h"

#include <vector>

#include "flow/game_manager.h"
#include "flow/upgrade_system.h"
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
#include "stations/platform_manager.h"
#include "stations/sit_manager.h"
#include "stations/train_manager.h"

namespace railhop {

namespace {

// Price of one delivered item when no upgrade system is in the scene.
constexpr int kDefaultGoodsPrice = 2;
// The layer thrown goods tumble on.
constexpr int kThrownLayer = 11;

}  // namespace

// The saved position and rotation are local, so they only mean something together with the saved
// parent. The body and collider may be absent; the other methods test them before use.
void Goods::start() {
    pos = transform().localPosition();
    rot = transform().localRotation();
    parent = transform().parent();
    rb_ = getComponent<Rigidbody>();
    collider_ = getComponent<Collider>();
}

void Goods::GoToTrain(Transform* /*t*/, SitManager* _currentWagon) {
    if (!_currentWagon) return;
    Transform* wagon = _currentWagon->getWagon();
    _currentWagon->getWalkPoint();  // asked for in the registry's order; goods do not walk
    Transform* point = _currentWagon->getSitPoint();
    // Tested before the item itself is changed, so an item that gets no point stays as it was on
    // its platform.
    if (!wagon || !point) {
        scene().log().write("No free goods point for " + gameObject().name());
        return;
    }
    // A kinematic body is not moved by gravity or contacts, which would otherwise work against the
    // tweens.
    if (rb_) rb_->setIsKinematic(true);
    Transform& self = transform();
    // Keeps the world pose, so the item does not leap when it is parented; from here on it moves
    // with the wagon.
    self.setParent(wagon, true);
    if (platformManager::instance) platformManager::instance->addToTrain(&gameObject());
    if (TrainManager::instance) TrainManager::instance->addGoods(&gameObject());
    if (scene().trace().enabled())
        scene().trace().record("board", {{"who", gameObject().name()},
                                         {"wagon", _currentWagon->onWagon},
                                         {"place", _currentWagon->counter - 1}});

    TweenSystem& tweens = scene().service<TweenSystem>();
    // Stretch tall, squash flat, settle: 0.65 s in all.
    tweens.scale(self, Vec3(0.3f, 0.6f, 0.3f), 0.3).onComplete([this] {
        scene().service<TweenSystem>().scale(transform(), Vec3(0.53f, 0.25f, 0.53f), 0.2).onComplete([this] {
            scene().service<TweenSystem>().scale(transform(), Vec3(0.53f), 0.15);
        });
    });
    // Held as a Ref because the landing callback runs half a second later and tests the registry
    // again before using it.
    Ref<SitManager> registry(_currentWagon);
    tweens.jump(self, point->position(), 2.0f, 1, 0.5).onComplete([this, registry] {
        if (registry) registry->PopEffect();
        if (HapticController::instance) HapticController::instance->HapticMedium();
        GameSounds::play(GameSound::Stow);
        if (canvasManager::instance) canvasManager::instance->showSmileEmoji(transform().position());
    });
    tweens.rotateEuler(self, Vec3(0.0f, 250.0f, 0.0f), 0.5);
}

void Goods::Exit() {
    Transform& self = transform();
    self.setParent(nullptr, true);
    Transform* place = EndPositions::instance ? EndPositions::instance->getEndPos() : nullptr;
    const int price = UpgradeSystem::instance ? UpgradeSystem::instance->PriceForGoods : kDefaultGoodsPrice;
    if (scene().trace().enabled())
        scene().trace().record("unload", {{"who", gameObject().name()},
                                          {"where", place ? place->gameObject().name() : std::string()},
                                          {"money", price * (gameManager::instance ? gameManager::instance->costMultiplier : 1)}});
    // Paid at take-off, and also when no place was found. The call gets the bare price, while the
    // trace above records the product: a price of 2 with a multiplier of 3 is traced as 6.
    if (gameManager::instance) gameManager::instance->addMoney(price, &self, true);
    // Shared by both ways out of `Exit`: it runs at the end of the 1.0 s jump, or at once when
    // there is no place. Physics comes back only here, so it cannot disturb the flight.
    auto land = [this] {
        if (HapticController::instance) HapticController::instance->HapticSuccess();
        GameSounds::play(GameSound::Unload);
        if (rb_) rb_->setIsKinematic(false);
        if (collider_) collider_->setEnabled(true);
        if (gameManager::instance && gameManager::instance->confetti)
            playEffect(scene(), *gameManager::instance->confetti, transform().position(),
                       quatFromEuler(Vec3(-90.0f, 0.0f, 0.0f)));
    };
    if (place)
        scene().service<TweenSystem>().jump(self, place->position(), 5.0f, 1, 1.0).onComplete(land);
    else
        land();
}

void Goods::throwThisGood(bool /*onCamera*/) {
    gameObject().setLayer(kThrownLayer);
    // Collected afresh rather than using `rb_`, so that bodies on child objects start to tumble
    // too.
    std::vector<Rigidbody*> bodies;
    gameObject().getComponentsInChildren(bodies, true);
    for (Rigidbody* body : bodies) body->setIsKinematic(false);
    transform().setParent(nullptr, true);
}

// The parent goes back first, because the position and rotation set after it are measured from
// that parent.
void Goods::resetGoods() {
    if (rb_) rb_->setIsKinematic(true);
    transform().setParent(parent.get(), false);
    transform().setLocalPosition(pos);
    transform().setLocalRotation(rot);
}

void Goods::parentNull() { transform().setParent(nullptr, true); }

void Goods::describe(TypeBuilder<Goods>& t) {
    t.field("pos", &Goods::pos);
    t.field("rot", &Goods::rot);
    t.field("parent", &Goods::parent);
    t.op("Exit", &Goods::Exit);
    t.op("throwThisGood", &Goods::throwThisGood);
    t.op("resetGoods", &Goods::resetGoods);
    t.op("parentNull", &Goods::parentNull);
}

}  // namespace railhop
