#pragma once
// The scene's particles: one fixed pool for every effect, moved once a frame.
//
//   ParticleSystem& particles = scene.service<ParticleSystem>();
//   particles.play(emitter.settings(), position, rotation);        // a burst that stays where it is
//   particles.play(settings, position, rotation, &train.transform()); // one that rides along
//
// A play is an emission: its burst is made at once, then its rate makes more for its duration
// (or, looping, for as long as the object it follows lives and is active). Every particle
// lives its own lifetime, pulled by gravity and slowed by drag, its size and colour moving
// from birth to death; an emission ends when it makes no more and its last particle has died.
//
// Nothing is allocated after construction: particles and emissions come from pools made up
// front. When the pool is full, new particles are not made (`dropped` counts them); when every
// emission slot is taken, a play does nothing and says so.
//
// Deterministic by construction: the system draws from its own generator, seeded from the
// run's seed, never from the scene's, so effects never move the game's random numbers (or its
// trace). Particles advance in game time: slow motion slows them, the pause stops them.
// A scene load clears every particle.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/service.h"
#include "platform/particles/particle_emitter.h"
#include "platform/random/random.h"

namespace railhop {

class Transform;

/// One live particle. Its look at this moment comes from ParticleSystem::lookOf.
struct Particle {
    Vec3 position{0.0f};  ///< world
    float age = 0.0f;     ///< seconds since birth
    Vec3 velocity{0.0f};  ///< world units a second
    float lifetime = 1.0f;
    float sizeFactor = 1.0f;  ///< this particle's share of its emission's size (the jitter)
    float angle = 0.0f;       ///< of the sprite on the screen, radians
    float spin = 0.0f;        ///< radians a second
    std::uint16_t emission = 0;
    std::uint8_t tint = 0;  ///< index into the emission's tints (unused without tints)
};

/// What a particle looks like now: where it is, its side, turn, colour and picture.
struct ParticleLook {
    Vec3 position{0.0f};
    float size = 0.0f;  ///< side of the sprite, world units
    float angle = 0.0f;
    Color color{1, 1, 1, 1};  ///< straight alpha
    ParticleSprite sprite = ParticleSprite::Soft;
    ParticleBlend blend = ParticleBlend::Additive;
};

class ParticleSystem : public Service {
public:
    static constexpr std::size_t kDefaultCapacity = 16384;
    static constexpr std::size_t kMaxEmissions = 512;

    /// A pool of `capacity` particles; the generator starts from `seed` (the run's seed).
    explicit ParticleSystem(std::uint64_t seed, std::size_t capacity = kDefaultCapacity);

    /// Plays `settings` at `position`, its direction turned by `rotation`. With `follow`, the
    /// emission keeps its place beside that transform: new particles start there and attached
    /// ones move with it, until it is destroyed; a looping emission makes particles only while its object is active. False,
    /// with nothing made, when every emission slot is taken.
    bool play(const ParticleSettings& settings, const Vec3& position, const Quat& rotation,
              Transform* follow = nullptr);
    /// Moves every particle `seconds` on, ends the dead ones, and lets emissions make more.
    void advance(float seconds);
    /// Ends every particle and emission.
    void clear();

    std::span<const Particle> particles() const { return {particles_.data(), live_}; }
    std::size_t liveCount() const { return live_; }
    std::size_t capacity() const { return particles_.size(); }
    /// Emissions still making particles or holding live ones.
    std::size_t emissionsPlaying() const { return kMaxEmissions - freeEmissions_.size(); }
    /// Particles not made because the pool was full, since the start.
    std::uint64_t dropped() const { return dropped_; }
    ParticleLook lookOf(const Particle& particle) const;

    /// The frame's step, in game time, after the late updates have put everything in place.
    void afterLateUpdate(Scene& scene) override;
    void onSceneUnloading(Scene&) override { clear(); }

private:
    struct Emission {
        ParticleSettings settings;
        Ref<Transform> follow;
        bool following = false;
        Vec3 offset{0.0f};            ///< from what it follows to where it plays, in world axes
        Quat turn{1, 0, 0, 0};        ///< its rotation in the axes of what it follows
        Vec3 position{0.0f};
        Quat rotation{1, 0, 0, 0};
        Vec3 moved{0.0f};         ///< how far its object moved this frame (attached particles follow)
        float emitting = 0.0f;    ///< seconds of rate emission left (looping: any positive value)
        float owed = 0.0f;        ///< fraction of a particle the rate has made so far
        std::uint32_t live = 0;   ///< its particles alive
        bool inUse = false;
    };

    void emit(std::uint16_t emission, int count);
    void release(std::uint16_t emission);

    Random random_;
    std::vector<Particle> particles_;  // [0, live_) alive, in no order
    std::size_t live_ = 0;
    std::array<Emission, kMaxEmissions> emissions_;
    std::vector<std::uint16_t> freeEmissions_;  // a stack of free slots
    std::uint64_t dropped_ = 0;
};

/// A single sprite drawn where its object is, facing the camera: smoke puffs and other pooled
/// objects that tweens move and grow. Its side is `size` times the object's largest scale.
///
/// Scene fields of Billboard: sprite, blend (as ParticleEmitter), color (straight alpha,
/// default white), size (float, default 1).
class Billboard : public Component {
public:
    ParticleSprite sprite = ParticleSprite::Soft;
    ParticleBlend blend = ParticleBlend::Alpha;
    Color color{1, 1, 1, 1};
    float size = 1.0f;

    /// Where and how it is drawn now.
    ParticleLook look() const;
    static void describe(TypeBuilder<Billboard>& t);
};

/// Registers ParticleEmitter and Billboard.
void registerParticleTypes(ComponentTypes& types);

}  // namespace railhop
