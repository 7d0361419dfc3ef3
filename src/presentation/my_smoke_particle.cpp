/*
 * Borrows a pooled copy on a repeating timer, resets it to the emitter's position and start size,
 * and lets tweens carry it until the end of its drift returns it to the pool.
 */
#include "presentation/my_smoke_particle.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/tween/tween.h"
#include "presentation/object_pooler.h"

namespace railhop {

namespace {
constexpr int kSmokeKind = 0;
}

void mySmokeParticle::start() { invokeRepeating("Spawn", spawnRate, spawnRate, [this] { Spawn(); }); }

void mySmokeParticle::Spawn() {
    ObjectPooler* pool = ObjectPooler::SharedInstance;
    // A scene without a pool is treated like an exhausted one: no puff this time, and the timer
    // goes on.
    GameObject* puff = pool ? pool->GetPooledObject(kSmokeKind) : nullptr;
    if (!puff) return;
    puff->setActive(true);
    Transform& t = puff->transform();
    const Vec3 from = transform().position();
    // A reused copy still has the place and size its last flight ended with, so both are reset
    // before the tweens start from them.
    t.setPosition(from);
    t.setLocalScale(Vec3(startSize));
    const float dx = scene().random().range(-xzPlus, xzPlus);
    const float dz = scene().random().range(-xzPlus, xzPlus);
    TweenSystem& tweens = scene().service<TweenSystem>();
    tweens.punchRotationBlendable(t, Vec3(1.0f), moveTime, 10, 1.0f);
    tweens.scale(t, Vec3(endSize), scaleTime);
    // This tween alone decides how long a puff stays borrowed. With the default moveTime of 1 s
    // and spawnRate of 0.2 s, about five puffs are out at once, which is what kind 0 has to
    // supply.
    tweens.move(t, from + Vec3(dx, yPlus, dz), moveTime).onComplete([puff] { puff->setActive(false); });
}

void mySmokeParticle::describe(TypeBuilder<mySmokeParticle>& t) {
    t.field("smokeObj", &mySmokeParticle::smokeObj);
    t.field("spawnRate", &mySmokeParticle::spawnRate);
    t.field("startSize", &mySmokeParticle::startSize);
    t.field("endSize", &mySmokeParticle::endSize);
    t.field("scaleTime", &mySmokeParticle::scaleTime);
    t.field("moveTime", &mySmokeParticle::moveTime);
    t.field("yPlus", &mySmokeParticle::yPlus);
    t.field("xzPlus", &mySmokeParticle::xzPlus);
    t.op("Spawn", &mySmokeParticle::Spawn);
}

}  // namespace railhop
