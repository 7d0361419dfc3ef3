// The game's pause on the clock: game time, the frame count and whatever waits on them hold,
// unscaled time runs on, and the time scale comes back as it was.
#include "core_fixture.h"

namespace railhop::testing {
namespace {

TEST(GameClock, PausedFramesAddOnlyUnscaledTime) {
    GameClock clock;
    // At half speed the 0.1 s frame that follows adds 0.05 s of game time.
    clock.setTimeScale(0.5);
    clock.beginFrame(0.1);
    clock.setPaused(true);
    // Ten paused frames add 1.0 s to the paused time and bring unscaled time to 0.1 + 1.0 = 1.1 s,
    // while game time stays at 0.05 s.
    for (int i = 0; i < 10; ++i) clock.beginFrame(0.1);
    EXPECT_EQ(clock.deltaTime(), 0.0);
    EXPECT_DOUBLE_EQ(clock.unscaledDeltaTime(), 0.1);
    EXPECT_DOUBLE_EQ(clock.time(), 0.05);
    EXPECT_EQ(clock.frameCount(), 1u) << "paused frames do not count";
    EXPECT_DOUBLE_EQ(clock.unscaledTime(), 1.1);
    EXPECT_DOUBLE_EQ(clock.pausedTime(), 1.0);
    EXPECT_EQ(clock.timeScale(), 0.5) << "the pause is apart from the time scale";

    clock.setPaused(false);
    clock.beginFrame(0.1);
    EXPECT_DOUBLE_EQ(clock.deltaTime(), 0.05);
    EXPECT_DOUBLE_EQ(clock.time(), 0.1);
    EXPECT_EQ(clock.frameCount(), 2u);
}

// The loop never ends by itself, and the counters are held by reference, so they must outlive each
// resume of the routine. The second counter goes up after each 0.1 s wait, not once a second.
Routine countFrames(int& frames, int& seconds) {
    for (;;) {
        co_await WaitFrame{};
        ++frames;
        co_await WaitSeconds{0.1};
        ++seconds;
    }
}

TEST_F(CoreTest, RoutinesAndDelayedCallsHoldWhileTheGameIsPaused) {
    auto& owner = scene.createObject("o").addComponent<Recorder>();
    int frameSteps = 0, secondSteps = 0, delayed = 0, repeated = 0;
    owner.startRoutine(countFrames(frameSteps, secondSteps));
    owner.invoke("once", 0.5, [&] { ++delayed; });
    owner.invokeRepeating("each", 0.1, 0.1, [&] { ++repeated; });
    frames(3);
    // Three frames are 0.05 s, so neither the 0.1 s wait nor the repeating call is due yet.
    const int frameStepsBefore = frameSteps, secondStepsBefore = secondSteps, repeatedBefore = repeated;

    scene.time().setPaused(true);
    // These 600 frames last 10 s unscaled, far beyond all the waits, so anything counting unscaled
    // time would run here.
    frames(600);
    EXPECT_EQ(frameSteps, frameStepsBefore);
    EXPECT_EQ(secondSteps, secondStepsBefore);
    EXPECT_EQ(repeated, repeatedBefore);
    EXPECT_EQ(delayed, 0);

    scene.time().setPaused(false);
    // With the first three this makes 33 frames, or 0.55 s of game time, just past the 0.5 s
    // delay.
    frames(30);
    EXPECT_GT(frameSteps, frameStepsBefore);
    EXPECT_EQ(delayed, 1) << "0.5 s of game time after it was asked for, the pause not counted";
}

}  // namespace
}  // namespace railhop::testing
