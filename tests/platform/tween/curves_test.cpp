/*
 * Checks the arithmetic behind punch, jump and shake motions directly, without a scene or a
 * running tween. The swing count, punch and jump functions are compared with values worked out by
 * hand. Shake paths are built from a seed and sampled over progress 0 to 1, and since their
 * waypoints are random, the tests look at properties instead: repeatability, bounds, fading and
 * direction.
 */
#include "platform/tween/tween_curves.h"

#include <gtest/gtest.h>

namespace railhop {
namespace {

// The product of vibrato and duration becomes a whole number no smaller than the minimum: 10 for
// 0.25 s is 2.5 and gives 3, while 10 for 0.01 s is 0.1 and gives 1. Zero or negative vibrato and
// zero duration fall back to the minimum.
TEST(SwingCount, IsVibratoPerSecondWithAFloor) {
    struct Case {
        int vibrato;
        double duration;
        int minimum;
        int expected;
    };
    const Case cases[] = {{10, 1.0, 1, 10}, {10, 0.25, 1, 3}, {10, 0.1, 1, 1}, {10, 0.01, 1, 1},
                          {0, 1.0, 2, 2},   {-5, 1.0, 1, 1},  {10, 0.0, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vibrato << " per s for " << c.duration << " s");
        EXPECT_EQ(swingCount(c.vibrato, c.duration, c.minimum), c.expected);
    }
}

// Four swings take a quarter of the time each, so they peak at 1/8, 3/8 and 5/8. The size there is
// 1 − t, which gives 0.875, 0.625 and 0.375 with alternating signs.
TEST(PunchFactor, OscillatesDecaysAndVanishesAtBothEnds) {
    EXPECT_EQ(punchFactor(0.0f, 4, 1.0f), 0.0f);
    EXPECT_EQ(punchFactor(1.0f, 4, 1.0f), 0.0f);
    // First swing outward, second back past the start, smaller each time.
    const float first = punchFactor(0.125f, 4, 1.0f);   // peak of swing 1
    const float second = punchFactor(0.375f, 4, 1.0f);  // peak of swing 2
    const float third = punchFactor(0.625f, 4, 1.0f);
    EXPECT_NEAR(first, 0.875f, 1e-5f);
    EXPECT_NEAR(second, -0.625f, 1e-5f);
    EXPECT_NEAR(third, 0.375f, 1e-5f);
    // Between swings the offset crosses zero.
    EXPECT_NEAR(punchFactor(0.25f, 4, 1.0f), 0.0f, 1e-6f);
}

// With elasticity 0.5 the second peak is −0.3125; with 0 the value never goes past the start at
// that peak, while the outward peak stays at 0.875.
TEST(PunchFactor, ElasticityScalesOnlyTheSwingsBack) {
    for (float elasticity : {0.0f, 0.5f}) {
        SCOPED_TRACE(elasticity);
        EXPECT_NEAR(punchFactor(0.125f, 4, elasticity), 0.875f, 1e-5f);
        EXPECT_NEAR(punchFactor(0.375f, 4, elasticity), -0.625f * elasticity, 1e-5f);
    }
}

// Each hop is a parabola, 4p(1 − p) for progress p within the hop. At t = 0.25 a single hop has p
// = 0.25 and height 0.75, while the first of two hops is at p = 0.5, its top.
TEST(JumpArc, RisesToOneAtEachTopAndLandsBetweenHops) {
    EXPECT_EQ(jumpArc(0.0f, 1), 0.0f);
    EXPECT_EQ(jumpArc(1.0f, 1), 0.0f);
    EXPECT_FLOAT_EQ(jumpArc(0.5f, 1), 1.0f);
    EXPECT_FLOAT_EQ(jumpArc(0.25f, 1), 0.75f);
    EXPECT_FLOAT_EQ(jumpArc(0.25f, 2), 1.0f);
    EXPECT_NEAR(jumpArc(0.5f, 2), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(jumpArc(0.75f, 2), 1.0f);
    EXPECT_EQ(jumpArc(0.5f, 0), jumpArc(0.5f, 1));  // fewer than one hop is one hop
}

// Returns samples + 1 offsets, because both ends are included. The path is built anew on every
// call, so equal results cannot come from shared state.
std::vector<Vec3> sampleShake(std::uint64_t seed, const Vec3& strength, int segments, float randomness, bool fade,
                              int samples) {
    ShakePath path(seed, strength, segments, randomness, fade);
    std::vector<Vec3> out;
    for (int i = 0; i <= samples; ++i) out.push_back(path.offsetAt(static_cast<float>(i) / static_cast<float>(samples)));
    return out;
}

TEST(ShakePath, IsReproducibleForASeedAndDiffersAcrossSeeds) {
    const Vec3 strength{10, 20, 30};
    const auto a = sampleShake(7, strength, 8, 90, true, 100);
    const auto b = sampleShake(7, strength, 8, 90, true, 100);
    const auto c = sampleShake(8, strength, 8, 90, true, 100);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(ShakePath, StartsAndEndsAtZeroAndStaysWithinStrength) {
    const Vec3 strength{10, 20, 30};
    for (bool fade : {true, false}) {
        SCOPED_TRACE(fade);
        const auto offsets = sampleShake(3, strength, 8, 90, fade, 160);
        EXPECT_EQ(offsets.front(), Vec3(0.0f));
        EXPECT_EQ(offsets.back(), Vec3(0.0f));
        float biggest = 0;
        for (const Vec3& o : offsets) {
            // The bound holds for each axis against its own strength, with a little room for float
            // rounding.
            for (int axis = 0; axis < 3; ++axis) EXPECT_LE(std::fabs(o[axis]), strength[axis] + 1e-4f);
            biggest = std::max(biggest, glm::length(o / strength));
        }
        EXPECT_GT(biggest, 0.5f);  // it does shake
    }
}

TEST(ShakePath, FadeOutShrinksTheWaypoints) {
    const Vec3 strength{10, 10, 10};
    ShakePath path(5, strength, 10, 45, true);
    // Waypoint j sits at t = j/10; its size is 10·(1 − j/10).
    for (int j = 1; j < 10; ++j) {
        // The tiny addition moves t just past the waypoint, so rounding in j / 10 does not leave
        // it short. Waypoint 3, for example, should have length 7.
        const Vec3 w = path.offsetAt(static_cast<float>(j) / 10.0f + 1e-7f);
        EXPECT_NEAR(glm::length(w), 10.0f * (1.0f - static_cast<float>(j) / 10.0f), 0.05f) << "waypoint " << j;
    }
}

// Normalizing leaves only the directions, and a dot product of −1 means that they are exactly
// opposite.
TEST(ShakePath, WithoutRandomnessEachSwingHeadsStraightBack) {
    ShakePath path(11, Vec3(1.0f), 6, 0.0f, false);
    const Vec3 w1 = path.offsetAt(1.0f / 6.0f + 1e-6f);
    const Vec3 w2 = path.offsetAt(2.0f / 6.0f + 1e-6f);
    EXPECT_NEAR(glm::dot(glm::normalize(w1), glm::normalize(w2)), -1.0f, 1e-3f);
}

}  // namespace
}  // namespace railhop
