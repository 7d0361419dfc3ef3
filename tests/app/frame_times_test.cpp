// The slow-frame figure of a window run's summary: nothing without frames, the frame of the
// share's rank otherwise, to a tenth of a millisecond and never above the slowest frame.
#include <gtest/gtest.h>

#include "app/frame_times.h"

namespace railhop {
namespace {

// Feeds frame durations in seconds to a FrameTimes and checks what within(share) reports, which is
// empty while nothing is counted. Expected figures get about one kStepSeconds of slack, because a
// reported time need only be right to that step.
TEST(FrameTimes, NoFrameNoFigure) {
    FrameTimes times;
    EXPECT_FALSE(times.within(0.99));
    times.add(0.016);
    times.clear();
    EXPECT_FALSE(times.within(0.99)) << "cleared at a scene change";
}

TEST(FrameTimes, TheShareOfFramesWithinIsTheFrameOfItsRank) {
    struct Case {
        const char* what;
        std::vector<double> frames;
        double share;
        double within;
    };
    // With 99 frames of 10 ms and one of 50 ms, a share of 0.99 ends at rank 99, still 10 ms. In
    // twoSlow only 98 fast frames are left, so rank 99 is the 40 ms one.
    std::vector<double> mostlyFast(99, 0.0100);
    mostlyFast.push_back(0.0500);
    std::vector<double> twoSlow = mostlyFast;
    twoSlow.front() = 0.0400;
    const Case cases[] = {
        {"one frame", {0.0167}, 0.99, 0.0167},
        {"never above the slowest frame", {0.01234, 0.01234}, 0.99, 0.01234},
        {"the slowest of a hundred is the one percent left out", mostlyFast, 0.99, 0.0100},
        {"all of them", mostlyFast, 1.0, 0.0500},
        {"two slow frames: the second slowest is inside the 99 %", twoSlow, 0.99, 0.0400},
        {"a frame longer than the steps counts as itself", {3.5}, 0.99, 3.5},
    };
    for (const Case& c : cases) {
        FrameTimes times;
        for (double f : c.frames) times.add(f);
        ASSERT_TRUE(times.within(c.share)) << c.what;
        // The factor 1.01 keeps floating-point rounding from failing a result that is off by a
        // whole step.
        EXPECT_NEAR(*times.within(c.share), c.within, 1.01 * FrameTimes::kStepSeconds) << c.what;
    }
}

TEST(FrameTimes, ARunOfAnyLengthIsCounted) {
    FrameTimes times;
    // 2000 of the 200000 frames are slow, so the 198000 fast ones fill a share of 0.99 exactly.
    for (int i = 0; i < 200000; ++i) times.add(i % 100 == 0 ? 0.033 : 0.016);
    EXPECT_EQ(times.count(), 200000u);
    EXPECT_NEAR(*times.within(0.99), 0.016, 1.01 * FrameTimes::kStepSeconds);
    EXPECT_NEAR(*times.within(1.0), 0.033, 1.01 * FrameTimes::kStepSeconds);
}

}  // namespace
}  // namespace railhop
