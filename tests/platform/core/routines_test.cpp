/*
 * Checks when coroutines started on a component run, wait and end. startRoutine runs the body at
 * once up to its first co_await, and later scene steps resume it. The routines write to counters
 * and logs owned by the test through references, which must outlive them. A routine ends by being
 * stopped, or when its object is deactivated or destroyed.
 */
#include "core_fixture.h"

namespace railhop::testing {
namespace {

using Routines = CoreTest;

Routine waitThen(double seconds, std::vector<std::uint64_t>& log, const GameClock& clock) {
    log.push_back(clock.frameCount());
    co_await WaitSeconds{seconds};
    log.push_back(clock.frameCount());
}

TEST_F(Routines, RunSynchronouslyToTheFirstWaitThenResumeOnGameTime) {
    struct Case {
        double seconds;
        std::uint64_t resumesAtFrame;
    };
    // Started during frame 1 (after its updates).
    for (Case c : {Case{0.0, 2}, Case{0.01, 2}, Case{0.5, 31}, Case{1.0, 61}}) {
        // A scene of its own for each case restarts the frame count, so the expected frames don't
        // depend on earlier cases.
        ComponentTypes t;
        Scene s(t);
        auto& owner = s.createObject("o").addComponent<Recorder>();
        s.step(kFrame);
        std::vector<std::uint64_t> log;
        owner.startRoutine(waitThen(c.seconds, log, s.time()));
        ASSERT_EQ(log, std::vector<std::uint64_t>{1}) << "started synchronously";
        for (int i = 0; i < 100; ++i) s.step(kFrame);
        ASSERT_EQ(log.size(), 2u);
        // The wait begins at 1/60 s. Half a second is 30 frames more, hence frame 31; waits of 0
        // and 0.01 s are both over by the very next frame.
        EXPECT_EQ(log[1], c.resumesAtFrame) << "wait " << c.seconds;
    }
}

Routine everyFrame(int& count) {
    for (;;) {
        ++count;
        co_await WaitFrame{};
    }
}

TEST_F(Routines, StopDeactivationAndDestroyEndThemForGood) {
    auto& o = scene.createObject("o");
    auto& r = recorder(o, "o");
    int a = 0, b = 0, c = 0;
    RoutineId ra = r.startRoutine(everyFrame(a));
    r.startRoutine(everyFrame(b));
    frames(3);
    // The start itself counts once, then each of three frames once more.
    EXPECT_EQ(a, 4);
    r.stopRoutine(ra);
    EXPECT_FALSE(r.isRoutineRunning(ra));
    frames(2);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 6);
    o.setActive(false);
    frames(2);
    o.setActive(true);
    frames(2);
    EXPECT_EQ(b, 6) << "a deactivated object's routines do not come back";
    r.startRoutine(everyFrame(c));
    scene.destroy(o);
    frames(2);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(scene.routines().runningCount(), 0u);
}

struct Guard {
    int* destroyed;
    ~Guard() { ++*destroyed; }
};
Routine selfStopping(Component& owner, RoutineId& self, int& destroyed, int& after) {
    Guard g{&destroyed};
    // The id is assigned only after startRoutine returns, which happens at this first wait.
    // Reading self before it would still give 0.
    co_await WaitFrame{};
    owner.stopRoutine(self);
    ++after;  // runs: the routine is only torn down when it next suspends
    co_await WaitFrame{};
    ++after;
}

TEST_F(Routines, ARoutineMayStopItselfAndItsLocalsAreDestroyed) {
    auto& r = recorder(scene.createObject("o"), "o");
    RoutineId id = 0;
    int destroyed = 0, after = 0;
    id = r.startRoutine(selfStopping(r, id, destroyed, after));
    frames(3);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(Routines, StartingOnAnInactiveObjectDoesNothing) {
    auto& o = scene.createObject("o");
    auto& r = recorder(o, "o");
    o.setActive(false);
    int n = 0;
    // An id of 0 means that no routine was started. The count stays 0 because merely calling the
    // coroutine function doesn't run its body.
    EXPECT_EQ(r.startRoutine(everyFrame(n)), 0u);
    EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace railhop::testing
