/*
 * Runs particles from a fixed pool, grouped into emissions that hold the settings they share.
 * play() takes an emission slot and emits the burst; advance() then moves emissions with their
 * objects, emits what their rates owe, ages and moves the particles, and frees finished slots.
 * Live particles fill the front of the pool without gaps, and each names its emission by slot, so
 * a slot may be reused only once its live count is zero. lookOf() works out a particle's
 * appearance from its age; billboards give the same kind of look straight from their transform.
 */
#include "platform/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/core/types.h"
#include "platform/numeric/portable_math.h"

namespace railhop {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = kPi / 180.0f;
// Mixed into the run's seed so that the particles' stream is not the game's.
constexpr std::uint64_t kStreamSalt = 0x70a7c1e5eedULL;

float mix(float a, float b, float t) { return a + (b - a) * t; }

/// Two unit vectors square to `d` and to each other.
void basisAround(const Vec3& d, Vec3& u, Vec3& v) {
    // The cross product with up shrinks to nothing as `d` nears vertical and could not be
    // normalized, so right takes over there. `d` must be a unit vector for `v` to be one.
    const Vec3 helper = std::abs(d.y) < 0.99f ? kUp : kRight;
    u = glm::normalize(glm::cross(d, helper));
    v = glm::cross(d, u);
}

}  // namespace

ParticleSystem::ParticleSystem(std::uint64_t seed, std::size_t capacity)
    : random_(seed ^ kStreamSalt), particles_(capacity) {
    // The free list never holds more than kMaxEmissions slots, so returning one later does not
    // allocate.
    freeEmissions_.reserve(kMaxEmissions);
    clear();
}

// Drops all particles and emissions at once. The random stream is not restarted, so a replay after
// this differs from a fresh system's.
void ParticleSystem::clear() {
    live_ = 0;
    freeEmissions_.clear();
    // Highest slot at the bottom of the stack: slot 0 is handed out first.
    for (std::size_t i = kMaxEmissions; i-- > 0;) {
        emissions_[i] = Emission{};
        freeEmissions_.push_back(static_cast<std::uint16_t>(i));
    }
}

bool ParticleSystem::play(const ParticleSettings& settings, const Vec3& position, const Quat& rotation,
                          Transform* follow) {
    if (freeEmissions_.empty()) return false;
    const std::uint16_t slot = freeEmissions_.back();
    freeEmissions_.pop_back();
    Emission& e = emissions_[slot];
    e = Emission{};
    e.inUse = true;
    e.settings = settings;
    e.position = position;
    e.rotation = rotation;
    if (follow) {
        e.follow = Ref<Transform>(follow);
        e.following = true;
        // Kept in world axes: when the object turns, the spray's direction turns with it but this
        // offset does not.
        e.offset = position - follow->position();
        e.turn = glm::inverse(follow->rotation()) * rotation;
    }
    // For a loop the 1 is only a positive mark that is never counted down. Without a rate there is
    // nothing left to emit after the burst, so the next line clears it; otherwise a loop would
    // hold its slot for good.
    e.emitting = settings.loop ? 1.0f : settings.duration;
    if (settings.rate <= 0.0f) e.emitting = 0.0f;
    emit(slot, settings.burst);
    // Nothing was made and nothing is due, as with an empty burst or a full pool, so the slot goes
    // straight back. The call still returns true.
    if (e.live == 0 && e.emitting <= 0.0f) release(slot);
    return true;
}

void ParticleSystem::emit(std::uint16_t slot, int count) {
    Emission& e = emissions_[slot];
    const ParticleSettings& s = e.settings;
    Vec3 middle = e.rotation * s.direction;
    middle = glm::length(middle) > 1e-6f ? glm::normalize(middle) : kUp;
    Vec3 u, v;
    basisAround(middle, u, v);
    // Drawing the cosine evenly, not the angle, avoids crowding at the middle: a spread of 60
    // degrees draws from 1 to 0.5, and 180 draws from 1 to -1, the whole sphere.
    const float cosSpread = portable::cos(std::clamp(s.spread, 0.0f, 180.0f) * kDegrees);
    for (int n = 0; n < count; ++n) {
        // A full pool drops the rest of the batch and counts it; living particles are never
        // replaced.
        if (live_ == particles_.size()) {
            dropped_ += static_cast<std::uint64_t>(count - n);
            return;
        }
        Particle& p = particles_[live_++];
        // A direction spread evenly over the cap of the cone.
        const float cosT = mix(1.0f, cosSpread, random_.value());
        const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
        const float phi = random_.range(0.0f, 2.0f * kPi);
        const Vec3 dir = middle * cosT + (u * portable::cos(phi) + v * portable::sin(phi)) * sinT;
        Vec3 offset{0.0f};
        if (s.radius > 0.0f) {
            const Vec3 away{random_.range(-1.0f, 1.0f), random_.range(-1.0f, 1.0f), random_.range(-1.0f, 1.0f)};
            const float length = glm::length(away);
            if (length > 1e-6f) offset = away / length * (s.radius * random_.value());
        }
        p.position = e.position + offset;
        p.velocity = dir * random_.range(s.speed.x, s.speed.y);
        p.age = 0.0f;
        // The floor keeps the division by lifetime in lookOf() valid.
        p.lifetime = std::max(random_.range(s.lifetime.x, s.lifetime.y), 1e-3f);
        p.sizeFactor = 1.0f + random_.range(-s.sizeJitter, s.sizeJitter);
        p.angle = random_.range(0.0f, 2.0f * kPi);
        p.spin = random_.range(-s.spin, s.spin) * kDegrees;
        p.emission = slot;
        p.tint = s.tintCount > 0 ? static_cast<std::uint8_t>(random_.range(0, s.tintCount)) : 0;
        ++e.live;
    }
}

void ParticleSystem::release(std::uint16_t slot) {
    emissions_[slot] = Emission{};
    freeEmissions_.push_back(slot);
}

void ParticleSystem::advance(float seconds) {
    if (seconds <= 0.0f) return;
    // Emissions first: where their objects went, then what their rates owe.
    for (std::size_t i = 0; i < kMaxEmissions; ++i) {
        Emission& e = emissions_[i];
        if (!e.inUse) continue;
        e.moved = Vec3{0.0f};
        bool active = true;
        if (e.following) {
            if (Transform* t = e.follow.get()) {
                const Vec3 now = t->position() + e.offset;
                if (e.settings.attached) e.moved = now - e.position;
                e.position = now;
                e.rotation = t->rotation() * e.turn;
                // An inactive object pauses emission without using up its duration; particles
                // already made carry on.
                active = t->gameObject().activeInHierarchy();
            } else {
                e.following = false;
                e.follow.reset();
                e.emitting = 0.0f;  // its object is gone: what it made lives on, nothing more
            }
        }
        if (e.emitting > 0.0f && active) {
            // The last step counts only the time left: a duration of 0.05 in steps of 0.02 emits
            // for 0.02, 0.02 and 0.01.
            const float span = e.settings.loop ? seconds : std::min(seconds, e.emitting);
            e.owed += e.settings.rate * span;
            // A rate that comes out whole over the frames makes that many, rounding aside.
            const int count = static_cast<int>(e.owed + 1e-3f);
            // The fraction carries over and may be slightly negative: 0.9995 owed makes one
            // particle and leaves -0.0005, so the tolerance adds nothing in the long run.
            e.owed -= static_cast<float>(count);
            if (!e.settings.loop) e.emitting -= seconds;
            emit(static_cast<std::uint16_t>(i), count);
        }
    }
    for (std::size_t i = 0; i < live_;) {
        Particle& p = particles_[i];
        p.age += seconds;
        Emission& e = emissions_[p.emission];
        if (p.age >= p.lifetime) {
            --e.live;
            p = particles_[--live_];  // the last one takes its place; it is moved in turn
            continue;
        }
        const ParticleSettings& s = e.settings;
        // Held at zero so that strong drag over a long step stops a particle instead of reversing
        // it: drag 3 over 0.5 s would give -0.5.
        p.velocity *= std::max(0.0f, 1.0f - s.drag * seconds);
        p.velocity.y -= s.gravity * seconds;
        p.position += p.velocity * seconds + e.moved;
        p.angle += p.spin * seconds;
        ++i;
    }
    // Runs after the ageing pass, when the live counts are final for this step.
    for (std::size_t i = 0; i < kMaxEmissions; ++i) {
        const Emission& e = emissions_[i];
        if (e.inUse && e.live == 0 && e.emitting <= 0.0f) release(static_cast<std::uint16_t>(i));
    }
}

ParticleLook ParticleSystem::lookOf(const Particle& p) const {
    const ParticleSettings& s = emissions_[p.emission].settings;
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    ParticleLook look;
    look.position = p.position;
    look.size = p.sizeFactor * mix(s.size.x, s.size.y, t);
    look.angle = p.angle;
    look.color = lerp(s.startColor, s.endColor, t);
    if (s.tintCount > 0) {
        const Color& tint = s.tintColors[p.tint];
        look.color = {look.color.r * tint.r, look.color.g * tint.g, look.color.b * tint.b, look.color.a * tint.a};
    }
    // With fadeIn 0.2, a particle at 0.05 of its life shows a quarter of its alpha.
    if (s.fadeIn > 0.0f && t < s.fadeIn) look.color.a *= t / s.fadeIn;
    look.sprite = s.sprite;
    look.blend = s.blend;
    return look;
}

// A step of zero game time leaves every particle where it is.
void ParticleSystem::afterLateUpdate(Scene& scene) { advance(static_cast<float>(scene.time().deltaTime())); }

ParticleLook Billboard::look() const {
    const Transform& t = transform();
    const Vec3 scale = t.lossyScale();
    ParticleLook look;
    look.position = t.position();
    // A mirrored object has a negative scale, so sizes are compared without their sign.
    look.size = size * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    look.color = color;
    look.sprite = sprite;
    look.blend = blend;
    return look;
}

void Billboard::describe(TypeBuilder<Billboard>& t) {
    t.field("sprite", &Billboard::sprite);
    t.field("blend", &Billboard::blend);
    t.field("color", &Billboard::color);
    t.field("size", &Billboard::size);
}

void registerParticleTypes(ComponentTypes& types) {
    types.add<ParticleEmitter>("ParticleEmitter");
    types.add<Billboard>("Billboard");
}

}  // namespace railhop
