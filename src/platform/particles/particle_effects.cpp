/*
 * Shows an effect by one of two routes. When the scene has a particle system and the template's
 * whole tree is emitters, the tree is walked and each emitter is played, its world place and scale
 * worked out on the way down. Otherwise the template is instantiated, placed and, if asked, set to
 * be destroyed later.
 */
#include "platform/particles/particle_effects.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/particles/particle_emitter.h"
#include "platform/particles/particle_system.h"

namespace railhop {

namespace {

/// Plays the emitters of `object` and its children; `position`, `rotation` and `scale` are
/// where `object` itself stands.
void playTree(ParticleSystem& system, const GameObject& object, const Vec3& position, const Quat& rotation,
              float scale, Transform* follow) {
    for (Component* c : object.components())
        if (const auto* emitter = c->as<ParticleEmitter>())
            system.play(emitter->settings().scaled(scale), position, rotation, follow);
    const Transform& t = object.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        const Transform& child = *t.child(i);
        // Local positions are scaled before they are turned: under an unturned parent at (10, 0,
        // 0) with scale 3, a child at (1, 0, 0) plays at (13, 0, 0). A single factor is passed
        // down, so an uneven child scale counts by its largest axis.
        const Vec3 s = child.localScale();
        playTree(system, child.gameObject(), position + rotation * (child.localPosition() * scale),
                 rotation * child.localRotation(), scale * std::max({s.x, s.y, s.z}), follow);
    }
}

}  // namespace

bool isParticleEffect(const GameObject& effect) {
    if (effect.components().empty()) return false;
    for (const Component* c : effect.components())
        if (!c->as<ParticleEmitter>()) return false;
    const Transform& t = effect.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i)
        if (!isParticleEffect(t.child(i)->gameObject())) return false;
    return true;
}

GameObject* playEffect(Scene& scene, GameObject& effect, const Vec3& position, const Quat& rotation, float scale,
                       double seconds, Transform* follow) {
    if (auto* system = scene.findService<ParticleSystem>(); system && isParticleEffect(effect)) {
        // The result of each play is dropped, so null comes back even when the system had no free
        // slot.
        playTree(*system, effect, position, rotation, scale, follow);
        return nullptr;
    }
    GameObject& copy = scene.instantiate(effect, position, rotation);
    if (scale != 1.0f) copy.transform().setLocalScale(Vec3{scale});
    if (follow) copy.transform().setParent(follow, true);
    if (seconds >= 0.0) scene.destroy(copy, seconds);
    return &copy;
}

}  // namespace railhop
