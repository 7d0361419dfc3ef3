/*
 * Tests evaluateEase both against known numbers and against rules that whole families of curves
 * obey. One table fixes single points, including the effect of amplitude and period. The other
 * tests sweep progress to check the exact ends, the symmetry of the in-out curves, the mirroring
 * of in and out pairs, and which curves may leave the range 0 to 1.
 */
#include "platform/time/ease.h"

#include <gtest/gtest.h>

#include <array>

namespace railhop {
namespace {

// The list is kept by hand: a curve missing from it is not covered by the test of the ends below.
constexpr std::array kAllEases = {
    Ease::Linear,  Ease::InQuad,    Ease::OutQuad, Ease::InOutQuad, Ease::InCubic,    Ease::OutCubic, Ease::InOutCubic,
    Ease::InSine,  Ease::OutSine,   Ease::InOutSine, Ease::InExpo,  Ease::OutExpo,    Ease::InOutExpo, Ease::InBack,
    Ease::OutBack, Ease::InOutBack, Ease::OutElastic, Ease::OutBounce, Ease::Flash,
};

// The ends are compared exactly, which a bare formula need not satisfy: 2^(10(t − 1)), the rise of
// InExpo, is about 0.001 at t = 0 and not 0.
TEST(Ease, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
    for (Ease e : kAllEases) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_EQ(evaluateEase(e, 0.0f), 0.0f);
        EXPECT_EQ(evaluateEase(e, 1.0f), 1.0f);
        // Outside [0, 1] the progress is clamped.
        EXPECT_EQ(evaluateEase(e, -0.5f), 0.0f);
        EXPECT_EQ(evaluateEase(e, 7.0f), 1.0f);
        // Just short of the end every curve is close to the end (no jump at t = 1).
        EXPECT_NEAR(evaluateEase(e, 0.9999f), 1.0f, 0.01f);
    }
}

struct Sample {
    Ease ease;
    float t;
    float expected;
    // Rows that leave out amplitude and period pass 0 for both, and the expected values then are
    // those of the curve's default shape.
    float amplitude = 0;
    float period = 0;
};

TEST(Ease, CurvesMatchTheirFormulas) {
    // InOutQuad at 0.75 is 1 − 2·0.25² = 0.875. InOutExpo at 0.25 is half of 2^−5, or 0.015625.
    // Flash with period 2 has half-swings a third long, so t = 1/6 is halfway up, 1/3 is the top,
    // 1/2 is halfway down and 2/3 is back at zero.
    const Sample samples[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::InOutSine, 0.25f, 0.14644661f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InBack, 0.5f, 0.1249875f, 0.0001f},  // almost no overshoot: nearly cubic
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},  // first landing
        {Ease::OutElastic, 0.075f, 1.0f},  // t = d = p/4: the swing crosses 1
        {Ease::Flash, 0.5f, 0.5f},                        // default: one straight rise
        {Ease::Flash, 0.5f, 0.25f, 1.0f},                 // amplitude 1 bends the rise to s²
        {Ease::Flash, 0.5f, 0.75f, -1.0f},                // amplitude −1 bends it to 1 − (1 − s)²
        {Ease::Flash, 1.0f / 6.0f, 0.5f, 0.0f, 2.0f},     // two flashes: three half-swings
        {Ease::Flash, 1.0f / 3.0f, 1.0f, 0.0f, 2.0f},
        {Ease::Flash, 0.5f, 0.5f, 0.0f, 2.0f},
        {Ease::Flash, 2.0f / 3.0f, 0.0f, 0.0f, 2.0f},
        {Ease::Flash, 0.2f, 1.0f, 0.0f, 3.0f},            // three flashes: five half-swings
        {Ease::Flash, 0.4f, 0.0f, 0.0f, 3.0f},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(testing::Message() << "ease " << static_cast<int>(s.ease) << " t " << s.t);
        EXPECT_NEAR(evaluateEase(s.ease, s.t, s.amplitude, s.period), s.expected, 1e-5f);
    }
}

// Points equally far from the middle must add up to 1: InOutQuad gives 0.125 at 0.25 and 0.875 at
// 0.75.
TEST(Ease, InOutCurvesAreSymmetricAboutTheMiddle) {
    for (Ease e : {Ease::InOutQuad, Ease::InOutCubic, Ease::InOutSine, Ease::InOutExpo, Ease::InOutBack}) {
        SCOPED_TRACE(static_cast<int>(e));
        for (float t = 0.05f; t < 1.0f; t += 0.1f) EXPECT_NEAR(evaluateEase(e, t) + evaluateEase(e, 1.0f - t), 1.0f, 1e-5f);
        // Checked separately because the sweep steps from about 0.45 to 0.55 and misses the
        // middle.
        EXPECT_NEAR(evaluateEase(e, 0.5f), 0.5f, 1e-6f);
    }
}

TEST(Ease, InAndOutCurvesMirrorEachOther) {
    const std::pair<Ease, Ease> pairs[] = {{Ease::InQuad, Ease::OutQuad},
                                           {Ease::InCubic, Ease::OutCubic},
                                           {Ease::InSine, Ease::OutSine},
                                           {Ease::InExpo, Ease::OutExpo},
                                           {Ease::InBack, Ease::OutBack}};
    for (const auto& [in, out] : pairs) {
        SCOPED_TRACE(static_cast<int>(in));
        for (float t = 0.05f; t < 1.0f; t += 0.1f)
            EXPECT_NEAR(evaluateEase(out, t), 1.0f - evaluateEase(in, 1.0f - t), 1e-5f);
    }
}

TEST(Ease, OvershootingCurvesLeaveTheRangeAndBounceStaysInIt) {
    // The bounce's minimum starts at 1 and the maxima at 0, so samples inside the range can move
    // each of them.
    float elasticMax = 0, backMax = 0, bounceMin = 1, bounceMax = 0;
    // Both ends are left out, since the first test already fixes them; the extremes sought here
    // lie between.
    for (int i = 1; i < 1000; ++i) {
        const float t = static_cast<float>(i) / 1000.0f;
        elasticMax = std::max(elasticMax, evaluateEase(Ease::OutElastic, t));
        backMax = std::max(backMax, evaluateEase(Ease::OutBack, t));
        bounceMin = std::min(bounceMin, evaluateEase(Ease::OutBounce, t));
        bounceMax = std::max(bounceMax, evaluateEase(Ease::OutBounce, t));
    }
    EXPECT_GT(elasticMax, 1.2f);
    EXPECT_NEAR(backMax, 1.1f, 0.01f);  // the default overshoot is about 10 %
    EXPECT_GE(bounceMin, 0.0f);
    EXPECT_LE(bounceMax, 1.0f + 1e-6f);
    // A bigger elastic amplitude swings further.
    EXPECT_GT(evaluateEase(Ease::OutElastic, 0.1f, 2.0f), evaluateEase(Ease::OutElastic, 0.1f, 1.0f));
}

}  // namespace
}  // namespace railhop
