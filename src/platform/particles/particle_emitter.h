#pragma once
// What a particle effect looks like and how it moves: the emitter component that scene files
// and effect templates carry. The particles themselves live in the ParticleSystem service
// (particle_system.h); an emitter only says how many to make and how they behave.
//
// Scene fields of ParticleEmitter (sizes, speeds and distances in world units, before the
// effect's scale; times in game seconds)
//   sprite      name      atlas picture: "soft" (default), "glow", "smoke", "confetti", "ring", "star", "angry"
//   blend       name      "additive" (default: light that brightens what is behind) or "alpha"
//   burst       int       particles made at once when the effect plays (default 10)
//   rate        float     particles a second after the burst (default 0)
//   duration    float     seconds the rate keeps emitting (default 0); `loop` ignores it
//   loop        bool      emits at `rate` for as long as its object lives and is active (default false)
//   lifetime    vector2   [shortest, longest] life of one particle (default [0.6, 1.0])
//   speed       vector2   [slowest, fastest] start speed (default [1, 3])
//   direction   vector3   the middle of the spray, in the emitter's own axes (default up)
//   spread      float     half angle of the spray cone, degrees; 180 sprays everywhere (default 45)
//   radius      float     particles start anywhere within this distance of the emitter (default 0)
//   gravity     float     downward pull, units/s²; negative floats up (default 0)
//   drag        float     share of the speed lost per second (default 0)
//   size        vector2   [at birth, at death] side of the sprite (default [0.5, 0.1])
//   sizeJitter  float     each particle's size is scaled by 1 ± this (default 0.25)
//   startColor  colour    at birth (default white)
//   endColor    colour    at death; alpha 0 fades out (default white, alpha 0)
//   fadeIn      float     share of the life over which the particle fades in (default 0)
//   tints       list      colours multiplied in, one picked per particle (default none)
//   spin        float     most turn of the sprite, degrees a second, either way (default 0)
//   attached    bool      the particles move with the object that plays them (default true);
//                         false leaves a trail behind a moving emitter
//   playOnStart bool      a live emitter plays when its object starts (default true)
//
// An emitter on a live object follows it: new particles start where it is, and attached ones
// move with it (a money burst rides along on the train). An effect template made only of emitters is played without
// making a copy at all (particle_effects.h).
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/enum_names.h"
#include "platform/core/math.h"

namespace railhop {

/// The pictures of the particle atlas (assets/images/particles.png, drawn by scripts/make-images),
/// in the atlas's order: cell i is column i % 3, row i / 3.
enum class ParticleSprite : std::uint8_t { Soft, Glow, Smoke, Confetti, Ring, Star, Angry };
inline constexpr int kParticleSpriteCount = 7;

/// How a particle lands on what is behind it. Both are drawn in one sorted pass.
enum class ParticleBlend : std::uint8_t { Additive, Alpha };

template <>
struct EnumNames<ParticleSprite> {
    static constexpr EnumName<ParticleSprite> list[] = {
        {ParticleSprite::Soft, "soft"},         {ParticleSprite::Glow, "glow"}, {ParticleSprite::Smoke, "smoke"},
        {ParticleSprite::Confetti, "confetti"}, {ParticleSprite::Ring, "ring"}, {ParticleSprite::Star, "star"},
        {ParticleSprite::Angry, "angry"}};
};
template <>
struct EnumNames<ParticleBlend> {
    static constexpr EnumName<ParticleBlend> list[] = {{ParticleBlend::Additive, "additive"},
                                                       {ParticleBlend::Alpha, "alpha"}};
};

/// One emitter's settings as the particle system keeps them: a plain value with no allocation
/// (its tints in a fixed array), already multiplied by the effect's scale.
struct ParticleSettings {
    static constexpr int kMaxTints = 4;

    ParticleSprite sprite = ParticleSprite::Soft;
    ParticleBlend blend = ParticleBlend::Additive;
    int burst = 10;
    float rate = 0.0f;
    float duration = 0.0f;
    bool loop = false;
    Vec2 lifetime{0.6f, 1.0f};
    Vec2 speed{1.0f, 3.0f};
    Vec3 direction{0.0f, 1.0f, 0.0f};
    float spread = 45.0f;
    float radius = 0.0f;
    float gravity = 0.0f;
    float drag = 0.0f;
    Vec2 size{0.5f, 0.1f};
    float sizeJitter = 0.25f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    float fadeIn = 0.0f;
    float spin = 0.0f;
    bool attached = true;
    std::array<Color, kMaxTints> tintColors{};
    int tintCount = 0;

    /// The same effect `factor` times as large: sizes, speeds, distances and pulls scale.
    ParticleSettings scaled(float factor) const;
};

/// The scene fields are the settings' own (all but the fixed tint array), the tints as a list.
class ParticleEmitter : public Component, public ParticleSettings {
public:
    std::vector<Color> tints;
    bool playOnStart = true;

    /// The fields as the system keeps them: counts and shares kept in range, the first
    /// kMaxTints tints.
    ParticleSettings settings() const;
    /// Plays the effect at the own object, following it (what a start with playOnStart does).
    void play();

    void start() override;
    /// The scene fields; ranges ([least, most]) must be in order and nothing is negative that
    /// cannot be (a count, a life, a size).
    static void describe(TypeBuilder<ParticleEmitter>& t);
};

}  // namespace railhop
