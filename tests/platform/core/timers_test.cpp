/*
 * Covers the named calls a component can schedule: once, repeating, cancelled by name or all
 * together. Callbacks note the frame they ran in, and since each step lasts 1/60 s, a delay can be
 * checked as an exact frame number. Delays count game time, so the time scale stretches them,
 * while an inactive object does not hold them back.
 */
#include "core_fixture.h"

namespace railhop::testing {
namespace {

using DelayedCalls = CoreTest;

TEST_F(DelayedCalls, RunInDueOrderOnGameTime) {
    auto& r = recorder(scene.createObject("o"), "o");
    std::vector<std::string> order;
    r.invoke("b", 0.2, [&] { order.push_back("b@" + std::to_string(scene.time().frameCount())); });
    r.invoke("a", 0.1, [&] { order.push_back("a@" + std::to_string(scene.time().frameCount())); });
    // The same name may be pending twice; both calls run, and calls due together keep the order in
    // which they were made.
    r.invoke("a", 0.1, [&] { order.push_back("a2@" + std::to_string(scene.time().frameCount())); });
    EXPECT_TRUE(r.isInvoking("a"));
    EXPECT_FALSE(r.isInvoking("c"));
    frames(12);
    // 0.1 s is exactly 6 frames of 1/60 s and 0.2 s exactly 12: no frame late from rounding.
    EXPECT_EQ(order, (std::vector<std::string>{"a@6", "a2@6", "b@12"}));
    EXPECT_FALSE(r.isInvoking());
}

TEST_F(DelayedCalls, LongNamesKeepTheirWholeNameAndTooLongOnesAreRefused) {
    auto& r = recorder(scene.createObject("o"), "o");
    // Exactly at the limit, so this name must be accepted, and one more character must be refused.
    const std::string longest(Timers::kMaxNameLength, 'x');
    r.invoke(longest, 1.0, [] {});
    r.invoke("ShowingWinPanelPassengerLeft", 1.0, [] {});
    EXPECT_TRUE(r.isInvoking(longest));
    // One character shorter but otherwise the same text, so names have to match in full.
    EXPECT_FALSE(r.isInvoking(longest.substr(1)));
    r.cancelInvoke("ShowingWinPanelPassengerLeft");
    EXPECT_FALSE(r.isInvoking("ShowingWinPanelPassengerLeft"));
    EXPECT_THROW(r.invoke(longest + "x", 1.0, [] {}), std::invalid_argument);
}

TEST_F(DelayedCalls, RepeatingCallsKeepTheirPeriodAndCancelAllStopsThemAtOnce) {
    auto& r = recorder(scene.createObject("o"), "o");
    std::vector<std::uint64_t> ticks;
    r.invokeRepeating("getmoney", 1.0, 1.0, [&] { ticks.push_back(scene.time().frameCount()); });
    r.invoke("deActivateShield", 3.5, [&] { ticks.push_back(9999); });
    frames(60 * 3);
    // A period of 1 s is 60 frames. The single call at 3.5 s would come in frame 210 and is still
    // pending here.
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{60, 120, 180}));
    // Without a name this drops both the repeat and the single call, so neither frame 240 nor the
    // 9999 marker is added below.
    r.cancelInvoke();
    frames(60 * 3);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(DelayedCalls, ACallCanCancelItsOwnRepeatAndScheduleMore) {
    auto& r = recorder(scene.createObject("o"), "o");
    int runs = 0;
    r.invokeRepeating("spawn", 0.0, 0.1, [&] {
        // The repeat is cancelled from within its own third run, which must be the last.
        if (++runs == 3) r.cancelInvoke("spawn");
    });
    int later = 0;
    r.invoke("chain", 0.0, [&] { r.invoke("chain2", 0.0, [&] { ++later; }); });
    frames(1);
    EXPECT_EQ(later, 0);  // scheduled during the pass: waits for the next frame
    // One second is room for about ten runs at this period, so a count of 3 shows that the cancel
    // held.
    frames(60);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(later, 1);
}

TEST_F(DelayedCalls, KeepRunningWhileTheObjectIsInactive) {
    auto& o = scene.createObject("o");
    auto& r = recorder(o, "o");
    int ran = 0;
    r.invoke("ShowingLossPanel", 0.5, [&] { ++ran; });
    o.setActive(false);
    // Exactly 0.5 s, so the call falls due in the last of these frames.
    frames(30);
    EXPECT_EQ(ran, 1);
}

TEST_F(DelayedCalls, SlowMotionStretchesTheWait) {
    auto& r = recorder(scene.createObject("o"), "o");
    std::uint64_t at = 0;
    r.invoke("gotoGameCam", 0.35, [&] { at = scene.time().frameCount(); });
    scene.time().setTimeScale(0.35);
    frames(100);
    // At a scale of 0.35 the 0.35 s of game time take 0.35 / 0.35 = 1 s unscaled, which is 60
    // frames.
    EXPECT_EQ(at, 60u);
    EXPECT_NEAR(scene.time().unscaledTime(), 100.0 / 60.0, 1e-9);
}

}  // namespace
}  // namespace railhop::testing
