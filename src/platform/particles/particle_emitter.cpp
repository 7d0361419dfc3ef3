/*
 * Turns the emitter fields of a scene object into a plain value that the particle system can keep.
 * describe() binds the fields and attaches the checks that report bad scene data. settings()
 * brings counts and shares into range again at each play, since the fields are public and can
 * change after loading. play() scales that value by the object's size and hands it over with the
 * transform to follow.
 */
#include "platform/particles/particle_emitter.h"

#include <algorithm>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/particles/particle_system.h"

namespace railhop {

namespace {

void checkNotNegative(const Json& v, FieldChecker& c) {
    if (v.is_number() && v.get<double>() < 0.0) c.error("must not be negative, got " + v.dump());
}

/// [least, most], both at least 0.
void checkRange(const Json& v, FieldChecker& c) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return;  // the type check speaks
    const double least = v[0].get<double>(), most = v[1].get<double>();
    if (least < 0.0 || most < 0.0)
        c.error("must not be negative, got " + v.dump());
    else if (least > most)
        c.error("is [least, most], got " + v.dump());
}

/// [at birth, at death], both at least 0.
void checkSizes(const Json& v, FieldChecker& c) {
    // Unlike in checkRange the order is free: [0.1, 0.5] is a particle that grows.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return;
    if (v[0].get<double>() < 0.0 || v[1].get<double>() < 0.0) c.error("must not be negative, got " + v.dump());
}

}  // namespace

// Times, rate and drag stay as they are, so the motion keeps its shape: at factor 2 a speed of [1,
// 3] becomes [2, 6] and gravity doubles, which makes each path twice as large in the same time.
ParticleSettings ParticleSettings::scaled(float factor) const {
    ParticleSettings s = *this;
    s.speed *= factor;
    s.radius *= factor;
    s.gravity *= factor;
    s.size *= factor;
    return s;
}

ParticleSettings ParticleEmitter::settings() const {
    ParticleSettings s = *this;
    s.burst = std::max(burst, 0);
    s.rate = std::max(rate, 0.0f);
    s.duration = std::max(duration, 0.0f);
    s.drag = std::max(drag, 0.0f);
    // The field check lets a jitter above 1 through, but 1 - jitter would then give a particle a
    // negative size.
    s.sizeJitter = std::clamp(sizeJitter, 0.0f, 1.0f);
    s.fadeIn = std::clamp(fadeIn, 0.0f, 1.0f);
    // Tints past the fixed array's length are ignored; the count also bounds the copy below.
    s.tintCount = static_cast<int>(std::min<std::size_t>(tints.size(), ParticleSettings::kMaxTints));
    std::copy_n(tints.begin(), s.tintCount, s.tintColors.begin());
    return s;
}

// Each call starts a further emission and leaves earlier ones running. Without a particle system
// in the scene it does nothing.
void ParticleEmitter::play() {
    if (auto* system = scene().findService<ParticleSystem>()) {
        const Transform& t = transform();
        const Vec3 scale = t.lossyScale();
        system->play(settings().scaled(std::max({scale.x, scale.y, scale.z})), t.position(), t.rotation(),
                     &transform());
    }
}

void ParticleEmitter::start() {
    if (playOnStart) play();
}

void ParticleEmitter::describe(TypeBuilder<ParticleEmitter>& t) {
    t.field("sprite", &ParticleEmitter::sprite);
    t.field("blend", &ParticleEmitter::blend);
    t.field("burst", &ParticleEmitter::burst, &checkNotNegative);
    t.field("rate", &ParticleEmitter::rate, &checkNotNegative);
    t.field("duration", &ParticleEmitter::duration, &checkNotNegative);
    t.field("loop", &ParticleEmitter::loop);
    t.field("lifetime", &ParticleEmitter::lifetime, &checkRange);
    t.field("speed", &ParticleEmitter::speed, &checkRange);
    t.field("direction", &ParticleEmitter::direction);
    t.field("spread", &ParticleEmitter::spread, &checkNotNegative);
    t.field("radius", &ParticleEmitter::radius, &checkNotNegative);
    // Has no sign check because a negative pull is valid: it makes particles rise.
    t.field("gravity", &ParticleEmitter::gravity);
    t.field("drag", &ParticleEmitter::drag, &checkNotNegative);
    t.field("size", &ParticleEmitter::size, &checkSizes);
    t.field("sizeJitter", &ParticleEmitter::sizeJitter, &checkNotNegative);
    t.field("startColor", &ParticleEmitter::startColor);
    t.field("endColor", &ParticleEmitter::endColor);
    t.field("fadeIn", &ParticleEmitter::fadeIn, &checkNotNegative);
    t.field("tints", &ParticleEmitter::tints);
    t.field("spin", &ParticleEmitter::spin);
    t.field("attached", &ParticleEmitter::attached);
    t.field("playOnStart", &ParticleEmitter::playOnStart);
    t.op("play", &ParticleEmitter::play);
}

}  // namespace railhop
