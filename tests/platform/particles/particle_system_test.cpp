// The particle pool on its own: how many particles an emission makes, how long they live, how
// they move and look, what a full pool does, and that the same seed makes the same particles.
#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/particles/particle_system.h"

namespace railhop {
namespace {

// Runs a ParticleSystem by hand in steps of 1/60 s and checks the particles it holds. A test fills
// a ParticleSettings, starts an emission with play(), which makes the burst at once, and then
// calls advance() for the rate, motion and deaths. Counts and particles are read from the system,
// while size and colour at a given age come from lookOf(). Seeds are fixed so that random spreads
// repeat; only the last test steps the system through a scene.
constexpr float kFrame = 1.0f / 60.0f;

/// Settings whose particles outlive any test, so counts are what was made.
ParticleSettings longLived() {
    ParticleSettings s;
    // No burst unless a test asks for one, so each count comes from what the test sets.
    s.burst = 0;
    // Equal ends leave nothing to chance; no test here runs for more than a few seconds.
    s.lifetime = {100.0f, 100.0f};
    return s;
}

void advanceFor(ParticleSystem& system, float seconds) {
    // The margin keeps rounding in the summed t from adding a frame: 1 s is 60 steps, not 61. A
    // time between frames runs on to the next one.
    for (float t = 0.0f; t < seconds - 1e-4f; t += kFrame) system.advance(kFrame);
}

TEST(ParticleSystem, AnEmissionMakesItsBurstAtOnceThenItsRateForItsDuration) {
    struct Case {
        const char* what;
        int burst;
        float rate;
        float duration;
        bool loop;
        float seconds;
        std::size_t made;
    };
    // The rate counts only within the duration, so 30 per second for 0.5 s makes 15 although the
    // run lasts 2 s, and 5 + 12 x 1 makes 17. A loop ignores its duration of 0: 20 x 3 = 60.
    const Case cases[] = {
        {"a burst alone", 12, 0.0f, 0.0f, false, 1.0f, 12},
        {"a rate over its duration", 0, 30.0f, 0.5f, false, 2.0f, 15},
        {"a burst and then a rate", 5, 12.0f, 1.0f, false, 3.0f, 17},
        {"a rate without a duration makes nothing", 0, 30.0f, 0.0f, false, 1.0f, 0},
        {"a loop keeps its rate", 0, 20.0f, 0.0f, true, 3.0f, 60},
    };
    for (const Case& c : cases) {
        ParticleSystem system(1);
        ParticleSettings s = longLived();
        s.burst = c.burst;
        s.rate = c.rate;
        s.duration = c.duration;
        s.loop = c.loop;
        ASSERT_TRUE(system.play(s, Vec3{0.0f}, Quat{1, 0, 0, 0}));
        EXPECT_EQ(system.liveCount(), static_cast<std::size_t>(c.burst)) << c.what << ": the burst at once";
        advanceFor(system, c.seconds);
        EXPECT_EQ(system.liveCount(), c.made) << c.what;
    }
}

TEST(ParticleSystem, ParticlesDieAtTheEndOfTheirLifetimeAndFreeTheirEmission) {
    ParticleSystem system(1);
    ParticleSettings s;
    s.burst = 20;
    // Checked at 0.45 s (all alive), 0.75 s (some) and 1.05 s (none).
    s.lifetime = {0.5f, 1.0f};
    system.play(s, Vec3{0.0f}, Quat{1, 0, 0, 0});
    advanceFor(system, 0.45f);
    EXPECT_EQ(system.liveCount(), 20u) << "none is older than its shortest life";
    advanceFor(system, 0.3f);
    EXPECT_GT(system.liveCount(), 0u);
    EXPECT_LT(system.liveCount(), 20u) << "lives are spread between the shortest and the longest";
    // advance() removes the dead, so the list holds only particles still within their life.
    for (const Particle& p : system.particles()) EXPECT_LT(p.age, p.lifetime);
    advanceFor(system, 0.3f);
    EXPECT_EQ(system.liveCount(), 0u);
    // The emission gives up its slot once it has nothing more to make and its last particle is
    // gone.
    EXPECT_EQ(system.emissionsPlaying(), 0u);
}

TEST(ParticleSystem, GravityPullsDragSlowsAndTheSprayKeepsToItsCone) {
    ParticleSystem system(7);
    ParticleSettings s = longLived();
    s.burst = 200;
    s.speed = {2.0f, 2.0f};
    s.spread = 30.0f;
    // Relative to the rotation given to play(), which turns +Z into up.
    s.direction = {0.0f, 0.0f, 1.0f};
    system.play(s, Vec3{0.0f}, quatFromEuler(Vec3{-90.0f, 0.0f, 0.0f}));  // turned: its forward is up
    // 0.866 is the cosine of 30 degrees. The velocities are read before any advance(), just as
    // they were sprayed.
    for (const Particle& p : system.particles())
        EXPECT_GE(glm::dot(glm::normalize(p.velocity), kUp), 0.866f - 1e-4f) << "within 30 degrees of up";

    ParticleSettings falling = longLived();
    falling.burst = 1;
    falling.speed = {0.0f, 0.0f};
    // Positive gravity pulls down: after 1 s the speed is 10 and the fall 10 / 2 = 5. Stepping in
    // frames misses the exact fall by a little, hence the wider tolerance on position.
    falling.gravity = 10.0f;
    ParticleSettings slowed = longLived();
    slowed.burst = 1;
    slowed.speed = {4.0f, 4.0f};
    // With no spread the particle leaves exactly along the default direction, which the checks on
    // velocity.y need to be up.
    slowed.spread = 0.0f;
    slowed.drag = 1.0f;
    ParticleSystem pulled(1);
    pulled.play(falling, Vec3{0.0f}, Quat{1, 0, 0, 0});
    pulled.play(slowed, Vec3{0.0f}, Quat{1, 0, 0, 0});
    advanceFor(pulled, 1.0f);
    ASSERT_EQ(pulled.liveCount(), 2u);
    const Particle& fell = pulled.particles()[0];
    EXPECT_NEAR(fell.velocity.y, -10.0f, 0.01f);
    EXPECT_NEAR(fell.position.y, -5.0f, 0.2f);
    const Particle& slow = pulled.particles()[1];
    // 4 x e^-1 is about 1.47, between the bounds of 1.2 and 1.6.
    EXPECT_LT(slow.velocity.y, 4.0f * 0.4f) << "a drag of 1 takes about 63 % off in a second";
    EXPECT_GT(slow.velocity.y, 4.0f * 0.3f);
}

TEST(ParticleSystem, SizeAndColourMoveFromBirthToDeath) {
    ParticleSystem system(1);
    ParticleSettings s;
    s.burst = 1;
    s.lifetime = {2.0f, 2.0f};
    s.size = {1.0f, 3.0f};
    // Without jitter the size is exactly the blend from 1 to 3: 1.5 at a quarter of the life, 2.5
    // at three quarters.
    s.sizeJitter = 0.0f;
    s.startColor = {1, 0, 0, 1};
    s.endColor = {0, 0, 1, 0};
    // A share of the lifetime, not seconds: at 0.5 s of 2 s the life is at 0.25, so the fade is
    // half done. In seconds it would already be complete.
    s.fadeIn = 0.5f;
    s.tintColors = {Color{1, 1, 1, 0.5f}};
    s.tintCount = 1;
    system.play(s, Vec3{0.0f}, Quat{1, 0, 0, 0});
    system.advance(0.5f);  // a quarter of its life: half faded in
    ParticleLook look = system.lookOf(system.particles()[0]);
    EXPECT_FLOAT_EQ(look.size, 1.5f);
    EXPECT_FLOAT_EQ(look.color.r, 0.75f);
    EXPECT_FLOAT_EQ(look.color.b, 0.25f);
    EXPECT_FLOAT_EQ(look.color.a, 0.75f * 0.5f * 0.5f) << "colour, tint and fade-in";
    system.advance(1.0f);  // three quarters
    look = system.lookOf(system.particles()[0]);
    EXPECT_FLOAT_EQ(look.size, 2.5f);
    // The fade-in is over, which leaves the colour's 0.25 and the tint's 0.5.
    EXPECT_FLOAT_EQ(look.color.a, 0.25f * 0.5f);
}

TEST(ParticleSystem, AFullPoolDropsNewParticlesAndAFullEmissionTableRefusesPlays) {
    // The second argument caps the pool at 8, so 12 of the 20 are dropped and counted. The play
    // itself still succeeds.
    ParticleSystem system(1, 8);
    ParticleSettings s = longLived();
    s.burst = 20;
    EXPECT_TRUE(system.play(s, Vec3{0.0f}, Quat{1, 0, 0, 0}));
    EXPECT_EQ(system.liveCount(), 8u);
    EXPECT_EQ(system.dropped(), 12u);

    ParticleSystem crowded(1);
    ParticleSettings one = longLived();
    one.burst = 1;
    // One long-lived particle each keeps every emission in its slot until the table is full.
    for (std::size_t i = 0; i < ParticleSystem::kMaxEmissions; ++i) ASSERT_TRUE(crowded.play(one, Vec3{0.0f}, Quat{1, 0, 0, 0}));
    EXPECT_FALSE(crowded.play(one, Vec3{0.0f}, Quat{1, 0, 0, 0}));
    // The refused play added no particle.
    EXPECT_EQ(crowded.liveCount(), ParticleSystem::kMaxEmissions);
    crowded.clear();
    EXPECT_EQ(crowded.liveCount(), 0u);
    EXPECT_TRUE(crowded.play(one, Vec3{0.0f}, Quat{1, 0, 0, 0})) << "clear frees every slot";
}

/// Where every particle is after a second of a sprayed, spinning, tinted effect.
std::vector<float> runOf(std::uint64_t seed) {
    ParticleSystem system(seed);
    ParticleSettings s;
    s.burst = 50;
    s.rate = 40.0f;
    s.duration = 1.0f;
    s.spread = 180.0f;
    s.radius = 0.5f;
    s.spin = 90.0f;
    s.tintColors = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}};
    s.tintCount = 2;
    system.play(s, Vec3{1, 2, 3}, Quat{1, 0, 0, 0});
    advanceFor(system, 1.0f);
    std::vector<float> out;
    for (const Particle& p : system.particles()) {
        // Takes in the values that chance decides, such as lifetime, angle, size and tint, so a
        // change in the order of the draws shows up as well.
        out.insert(out.end(), {p.position.x, p.position.y, p.position.z, p.lifetime, p.angle, p.sizeFactor});
        out.push_back(static_cast<float>(p.tint));
    }
    return out;
}

TEST(ParticleSystem, TheSameSeedMakesTheSameParticles) {
    const std::vector<float> first = runOf(42);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, runOf(42));
    // Guards against a seed that is ignored, which would pass the check above.
    EXPECT_NE(first, runOf(43));
}

// The game's random numbers, and so its trace, are the same whether effects play or not.
TEST(ParticleSystem, EffectsNeverDrawFromTheScenesRandomNumbers) {
    ComponentTypes types;
    auto drawsAfterEffects = [&types](bool withEffects) {
        Scene scene(types, 5);
        // Shares the scene's seed but must draw from a generator of its own.
        ParticleSystem& system = scene.addService(std::make_unique<ParticleSystem>(scene.seed()));
        ParticleSettings s;
        s.rate = 100.0f;
        s.duration = 1.0f;
        if (withEffects) system.play(s, Vec3{0.0f}, Quat{1, 0, 0, 0});
        // Half a second at 100 per second, so about 50 particles are made before the scene's
        // numbers are drawn.
        for (int i = 0; i < 30; ++i) scene.step(kFrame);
        return std::vector<std::uint64_t>{scene.random().next(), scene.random().next()};
    };
    EXPECT_EQ(drawsAfterEffects(true), drawsAfterEffects(false));
}

}  // namespace
}  // namespace railhop
