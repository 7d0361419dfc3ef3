// A steady frame, where nothing is created, scheduled or destroyed, allocates nothing.
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace railhop {
namespace {

struct Busy : Component {
    int ticks = 0;
    int frames = 0;
    // The loop never returns, so one coroutine lasts the whole test and no new one has to be
    // created during the measured frames.
    Routine pulse() {
        for (;;) {
            co_await WaitSeconds{0.25};
            ++ticks;
            co_await WaitFrame{};
        }
    }
    void start() override {
        invokeRepeating("getmoney", 0.1, 0.1, [this] { ++ticks; });
        startRoutine(pulse());
    }
    void update() override { ++frames; }
    void lateUpdate() override { transform().setLocalPosition(transform().localPosition() + Vec3(0, 0, 0.1f)); }
};

TEST(SteadyFrame, AllocatesNothingWhileRepeatingCallsAndRoutinesRun) {
    ComponentTypes types;
    Scene scene(types);
    for (int i = 0; i < 50; ++i) {
        auto& o = scene.createObject("o");
        o.addComponent<Busy>();
        scene.createObject("child", &o).setActive(i % 2 == 0);
    }
    for (int i = 0; i < 120; ++i) scene.step(1.0 / 60.0);  // warm: every buffer has grown
    // Setup and warm-up may allocate freely; only the difference across the next 600 frames
    // counts.
    const auto before = testing::allocationCount();
    for (int i = 0; i < 600; ++i) scene.step(1.0 / 60.0);
    EXPECT_EQ(testing::allocationCount() - before, 0u);
    // Guards against an idle scene passing. Over the 12 simulated seconds the routine alone gives
    // at most 48 ticks, one per 0.25 seconds, so passing 50 takes the repeating call as well.
    EXPECT_GT(scene.findComponent<Busy>()->ticks, 50);
}

}  // namespace
}  // namespace railhop
