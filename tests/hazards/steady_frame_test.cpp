// Steady frames with hazards at work allocate nothing: the engine's forward ray scanning, a
// queue of cars watching the road every frame and evening their speeds, a crossing arm
// standing up between its swings, the health bar idle.
#include "allocation_counter.h"
#include "hazards_fixture.h"

namespace railhop {
namespace {

TEST_F(HazardsTest, SteadyFramesWithHazardsAllocateNothing) {
    setTimeStep(0.02);
    loadLevel({roadLine(), roadCarAt("front", -10), roadCarAt("back", -16), roadBlockerAt(-4),
               {{"id", "arm"}},
               {{"id", "crossing"},
                {"components", Json::array({{{"type", "jarst_slagboun"}, {"stick", "@arm"}, {"endRot", vec({0, 0, 80})},
                                             {"upTime", 1}, {"downTime", 60}}})}},
               {{"id", "body"},
                {"parent", "@engine"},
                {"components", Json::array({{{"type", "BoxCollider"}}, {{"type", "Rigidbody"}, {"isKinematic", true}},
                                            {{"type", "healthSystem"}}})}}},
              4.0f);
    simulate(2);  // the queue has formed, the arm is up for a minute
    const auto before = testing::allocationCount();
    frames(300);
    EXPECT_EQ(testing::allocationCount() - before, 0u);
    EXPECT_FALSE(component<SplineFollower>("back").enabled());  // still queued: the watch ran every frame
}

}  // namespace
}  // namespace railhop
