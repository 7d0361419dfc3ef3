#include "app/world_scale.h"

#include <gtest/gtest.h>

#include "platform/render/renderer.h"

namespace railhop {
namespace {

constexpr double kDue = 1000.0 / 60.0;

/// Feeds whole windows of frames, `missed` of each window late by a frame.
void feedWindows(WorldScaleChooser& chooser, int windows, int missed) {
    for (int w = 0; w < windows; ++w)
        for (int f = 0; f < WorldScaleChooser::kWindowFrames; ++f)
            chooser.frameTook(f < missed ? 2 * kDue : kDue, kDue);
}

/// Calm windows until the scale rises above `from`; -1 when it does not within `limit`.
int calmWindowsToRise(WorldScaleChooser& chooser, int limit) {
    const float from = chooser.scale();
    for (int w = 1; w <= limit; ++w) {
        feedWindows(chooser, 1, 0);
        if (chooser.scale() > from) return w;
    }
    return -1;
}

TEST(WorldScaleChooser, StartsFromTheDevicePixelRatio) {
    const struct {
        double ratio;
        float scale;
    } cases[] = {{1.0, 1.0f}, {1.5, 1.0f}, {1.75, 1.5f / 1.75f}, {2.0, 0.75f}, {3.0, 0.75f}, {0.0, 1.0f}, {-1.0, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(WorldScaleChooser(c.ratio).scale(), c.scale) << "ratio " << c.ratio;
}

TEST(WorldScaleChooser, MissedFramesLowerTheScaleToTheFloorAndNoFurther) {
    WorldScaleChooser chooser(1.0);
    feedWindows(chooser, 1, WorldScaleChooser::kMissedToFall - 1);
    EXPECT_FLOAT_EQ(chooser.scale(), 1.0f) << "a frame or two missed now and then is no reason";
    feedWindows(chooser, 1, WorldScaleChooser::kMissedToFall);
    EXPECT_FLOAT_EQ(chooser.scale(), 1.0f - WorldScaleChooser::kStep);
    feedWindows(chooser, 50, 30);
    EXPECT_FLOAT_EQ(chooser.scale(), Renderer::kMinWorldScale);
}

TEST(WorldScaleChooser, ACalmRunRisesToFullScaleAndNoFurther) {
    WorldScaleChooser chooser(2.0);
    EXPECT_EQ(calmWindowsToRise(chooser, 10), WorldScaleChooser::kCalmWindowsToRise);
    feedWindows(chooser, 200, 0);
    EXPECT_FLOAT_EQ(chooser.scale(), 1.0f);
}

TEST(WorldScaleChooser, ARiseThatMissesFramesIsTakenBackAndTheNextWaitsLonger) {
    WorldScaleChooser chooser(2.0);
    int wait = calmWindowsToRise(chooser, 10);
    for (int round = 0; round < 3; ++round) {
        feedWindows(chooser, 1, 20);  // too much at the higher scale
        EXPECT_FLOAT_EQ(chooser.scale(), Renderer::kMinWorldScale) << "round " << round;
        const int next = calmWindowsToRise(chooser, 500);
        EXPECT_EQ(next, wait * 2) << "round " << round;
        wait = next;
    }
    // A fall that did not follow a rise (the scene got busier) keeps the wait as it is.
    feedWindows(chooser, 2, 0);
    feedWindows(chooser, 1, 20);
    EXPECT_EQ(calmWindowsToRise(chooser, 500), wait);
}

TEST(WorldScaleChooser, LongGapsAreNotCountedAsMissedFrames) {
    WorldScaleChooser chooser(1.0);
    for (int w = 0; w < 20; ++w) {
        // A level's load frame, and the page coming back after being hidden.
        chooser.frameTook(280.0, kDue);
        chooser.frameTook(5000.0, kDue);
        feedWindows(chooser, 1, 0);
    }
    EXPECT_FLOAT_EQ(chooser.scale(), 1.0f);
    // The game's own slower frame rate is due later, not missed.
    WorldScaleChooser paced(1.0);
    for (int f = 0; f < 10 * WorldScaleChooser::kWindowFrames; ++f) paced.frameTook(2 * kDue, 2 * kDue);
    EXPECT_FLOAT_EQ(paced.scale(), 1.0f);
}

}  // namespace
}  // namespace railhop
