// The look-ahead on the hazards test level: the player waits for a car that crosses the track
// and for a crossing whose arm is down, and drives on once the way is clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "autoplay_test.h"
#include "hazards/jarst_slagboun.h"
#include "platform/core/game_object.h"

namespace railhop {
namespace {

constexpr const char* kHazardsLevel = "tests/hazards/scenes/hazards-level.json";

class HazardsAheadTest : public AutoPlayTest {
protected:
    /// The hazards level with only what a case needs: the walls and loose boxes go.
    static Json bareLevel() {
        Json level = levelJson(kHazardsLevel);
        remove(level, {"crate", "sideWall", "sideBox1", "sideBox2", "centreWall", "centreBox"});
        return level;
    }
    /// The road crosses the track at z 40; Car 1 drives it from x -60 at 10 units a second, so it
    /// reaches the track when a train held from the start would (about 6 s in). No barrier.
    static Json carCrossing() {
        Json level = bareLevel();
        remove(level, {"crossing", "arm", "lamp", "roadBlock", "car2"});
        componentIn(level, "road", "Spline")["points"] = Json::parse("[[-80, 0, 40], [40, 0, 40]]");
        componentIn(level, "car1", "SplineFollower")["startPercent"] = 20.0 / 120.0;
        objectIn(level, "car1")["position"] = Json::parse("[-60, 0, 40]");
        return level;
    }
    double engineZ() { return object("engine").transform().position().z; }
};

TEST_F(HazardsAheadTest, AFingerHeldAllAlongRunsIntoTheCrossingCar) {
    // The fixture's timing is what makes the next test mean something.
    load(carCrossing().dump());
    press("HoldPad");
    simulate(10.0);
    ASSERT_EQ(traceLines("crash").size(), 1u);
    EXPECT_EQ(traceLines("crash")[0]["hit"], "Car 1");
}

TEST_F(HazardsAheadTest, ThePlayerWaitsForTheCrossingCarAndThenDrivesOver) {
    attachPlayer();
    load(carCrossing().dump());
    ASSERT_TRUE(runUntil([&] { return engineZ() > 50.0; }, 30.0)) << "the train never crossed the road";
    EXPECT_TRUE(traceLines("crash").empty());
    const std::vector<Json> waits = decisions("wait");
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits[0]["what"], "Car 1");
    EXPECT_EQ(waits[0]["why"], "car");
    // It held again once the car was past.
    bool heldAfter = false;
    for (const Json& line : decisions("hold")) heldAfter |= line["frame"] > waits[0]["frame"];
    EXPECT_TRUE(heldAfter);
}

TEST_F(HazardsAheadTest, ThePlayerStopsShortOfTheCrossingWhileItsArmIsDown) {
    // The arm rises at the start, stays up 3 s and lowers at 3.5 s to stay down till 6 s: a
    // train held from the start would reach it (z 38) in that time.
    Json level = bareLevel();
    remove(level, {"car1", "car2"});
    attachPlayer();
    load(level.dump());
    const jarst_slagboun& arm = component<jarst_slagboun>("crossing");
    double closestWhileDown = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            const auto state = arm.armState();
            if (state == jarst_slagboun::ArmState::Down || state == jarst_slagboun::ArmState::Lowering)
                closestWhileDown = std::max(closestWhileDown, engineZ());
            return engineZ() > 45.0;
        },
        30.0));
    EXPECT_LT(closestWhileDown, 38.0 - 2.0) << "the engine reached the arm while it was down";
    const std::vector<Json> waits = decisions("wait");
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits[0]["why"], "closed crossing");
    EXPECT_EQ(waits[0]["what"], "Crossing");
}

TEST_F(HazardsAheadTest, TheViewFollowsTheHintedBranchPastTheJunction) {
    // The drive test level, its junction hinted left, and a car standing across the branch 34
    // units past the junction, 16 units from the trunk: only a view that takes the branch sees it
    // before the train gets there.
    Json level = levelJson("tests/train/scenes/test-level.json");
    objectIn(level, "junction")["components"].push_back({{"type", "RouteHint"}, {"take", "left"}});
    level["objects"].push_back(Json::parse(R"({"id": "road", "name": "Road", "components": [
        {"type": "Spline", "points": [[-16, 0, 30], [-16, 0, 68]]}]})"));
    level["objects"].push_back(Json::parse(R"({"id": "car", "name": "Parked car", "tag": "NPCCar", "layer": 10,
        "position": [-16, 0, 68], "components": [
        {"type": "BoxCollider", "size": [1.5, 2, 3], "isTrigger": true},
        {"type": "carObstacle", "spline": "@car:SplineFollower"},
        {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
        {"type": "SplineFollower", "spline": "@road:Spline", "startPercent": 1}]})"));
    attachPlayer();
    load(level.dump());
    ASSERT_TRUE(runUntil([&] { return !decisions("wait").empty(); }, 20.0)) << "the player never waited for the car";
    simulate(5.0);
    ASSERT_EQ(traceLines("junction").size(), 1u);
    const Json junction = traceLines("junction")[0];
    EXPECT_EQ(junction["spline"], "Branch");
    // Seen from the trunk: lifting there would have coasted over the junction unsteered, so it
    // held on through it and waited on the branch, in time.
    const std::vector<Json> holds = decisions("hold");
    const auto sawIt = std::find_if(holds.begin(), holds.end(), [](const Json& h) { return h.value("what", "") == "Parked car"; });
    ASSERT_NE(sawIt, holds.end());
    EXPECT_LT((*sawIt)["frame"], junction["frame"]);
    EXPECT_EQ(decisions("wait")[0]["what"], "Parked car");
    EXPECT_TRUE(traceLines("crash").empty());
}

}  // namespace
}  // namespace railhop
