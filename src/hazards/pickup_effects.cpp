/*
 * Holds the steps pickups share when taken: recognising the engine, showing an effect, shrinking
 * the object away and writing the trace line. They keep no state between calls, so guarding
 * against a second take is up to the pickup.
 */
#include "hazards/pickup_effects.h"

#include "platform/core/scene.h"
#include "platform/particles/particle_effects.h"
#include "platform/physics/collider.h"
#include "platform/tween/tween.h"

namespace railhop {

namespace {

// Seconds a pickup's effect stays before it is destroyed.
constexpr double kEffectLifetime = 2.0;

}  // namespace

bool isEngine(const Collider& other) { return other.gameObject().compareTag("Engine"); }

void spawnPickupEffect(Component& owner, GameObject* effect, const Vec3& position, const Quat& rotation) {
    if (!effect) return;
    playEffect(owner.scene(), *effect, position, rotation, 1.0f, kEffectLifetime);
}

void shrinkAway(Component& owner, double seconds) {
    GameObject& object = owner.gameObject();
    // The object stays active while it shrinks and is switched off only when the tween completes.
    owner.scene().service<TweenSystem>().scale(object.transform(), Vec3(0.0f), seconds).onComplete([&object] {
        object.setActive(false);
    });
}

void tracePickup(Component& owner, std::string_view kind) {
    Trace& trace = owner.scene().trace();
    // Asking first avoids building the event when tracing is off.
    if (trace.enabled()) trace.record("pickup", {{"kind", kind}, {"name", owner.gameObject().name()}});
}

}  // namespace railhop
