// The four detectors that can end a run: the engine's forward ray, static obstacles,
// crossing cars and the other train, with and without the shield.
#include <functional>
#include <string>

#include "hazards_fixture.h"

#include "hazards/car_obstacle.h"
#include "hazards/npc_train.h"
#include "hazards/obstacle.h"
#include "hazards/obstacle_detection.h"
#include "platform/core/state_report.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "train/speed_manager.h"
#include "train/train_engine.h"

namespace railhop {
namespace {

/// A static obstacle across the track at z.
Json obstacleAt(float z) {
    return triggerBox("hazard", {0, 0, z}, {3, 4, 1}, "obstacle", {{"BreakObj", "template:hz-effect"}});
}

/// A car standing on the track at z, on a road across it; its road follower is switched off so
/// it stays where it is (the queueing tests drive cars).
std::vector<Json> carAt(float z) {
    Json road = {{"id", "roadLine"},
                 {"components", Json::array({{{"type", "Spline"}, {"points", Json::array({vec({-20, 0, z}), vec({20, 0, z})})}}})}};
    Json car = triggerBox("hazard", {0, 0, z}, {3, 2, 1.5f}, "carObstacle",
                          {{"spline", "@hazard:SplineFollower"}, {"BreakObj", "template:hz-effect"}});
    car["name"] = "Car";
    car["tag"] = "NPCCar";
    car["components"].push_back({{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}});
    car["components"].push_back({{"type", "SplineFollower"}, {"spline", "@roadLine:Spline"}, {"enabled", false}});
    return {road, car};
}

/// The other train, standing at z on its own line (which runs on to z + 50).
std::vector<Json> otherTrainAt(float z) {
    Json line = {{"id", "npcLine"},
                 {"components", Json::array({{{"type", "Spline"}, {"points", Json::array({vec({0, 0, z}), vec({0, 0, z + 50})})}}})}};
    Json train = triggerBox("hazard", {0, 0, z}, {2, 3, 4}, "NPCTrain", {{"explosionEffect", "template:hz-effect"}});
    train["name"] = "Other train";
    train["components"].push_back({{"type", "SplineFollower"}, {"spline", "@npcLine:Spline"}});
    return {line, train};
}

/// A plain box that only the forward ray sees (its layer), at z.
Json rayTargetAt(float z) {
    return {{"id", "hazard"},
            {"layer", kRayLayer},
            {"position", vec({0, 0, z})},
            {"components", Json::array({{{"type", "BoxCollider"}, {"size", vec({3, 4, 1})}}})}};
}

struct Detector {
    const char* what;  // the "hit" trace's name for it
    std::function<std::vector<Json>(float z)> build;
    bool ignoresTheEngineAfterACrash;
};

const Detector kDetectors[] = {
    {"obstacle", [](float z) { return std::vector<Json>{obstacleAt(z)}; }, false},
    {"car", carAt, true},
    {"npcTrain", otherTrainAt, false},
    {"ray", [](float z) { return std::vector<Json>{rayTargetAt(z)}; }, false},
};

class DetectorTest : public HazardsTest, public ::testing::WithParamInterface<Detector> {};

TEST_P(DetectorTest, WithoutTheShieldItEndsTheRunAndStopsTheEngine) {
    loadLevel(GetParam().build(12));
    simulate(2.5);
    EXPECT_EQ(crashes(), 1u);
    EXPECT_EQ(game().gameState, gameManager::gstate::UI);
    EXPECT_FALSE(engineFollower().enabled());
    const float stoppedAt = engineZ();
    EXPECT_LT(stoppedAt, 12.0f);
    simulate(1);
    EXPECT_FLOAT_EQ(engineZ(), stoppedAt);
    ASSERT_FALSE(hits().empty());
    EXPECT_EQ(hits()[0]["what"], GetParam().what);
    EXPECT_EQ(hits()[0]["shielded"], false);
    EXPECT_TRUE(logged("Close to enemy"));
}

TEST_P(DetectorTest, AfterAnEarlierCrashOnlyTheCarsLetTheEngineBe) {
    loadLevel(GetParam().build(12));
    game().gameState = gameManager::gstate::UI;  // as after a crash elsewhere
    simulate(2.5);
    EXPECT_EQ(crashes(), GetParam().ignoresTheEngineAfterACrash ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Detectors, DetectorTest, ::testing::ValuesIn(kDetectors),
                         [](const auto& testInfo) { return std::string(testInfo.param.what); });

TEST_F(HazardsTest, AShieldedTrainBreaksAStaticObstacleAndDrivesThrough) {
    loadLevel({obstacleAt(12)});
    game().shieldPower = true;
    simulate(1.5);
    EXPECT_FALSE(object("hazard").activeSelf());
    EXPECT_EQ(liveEffects(), 1);  // the broken-apart obstacle
    EXPECT_TRUE(logged("as"));
    simulate(2);
    EXPECT_EQ(crashes(), 0u);
    EXPECT_GT(engineZ(), 20.0f);
    EXPECT_EQ(hits().at(0)["shielded"], true);
    simulate(4);  // the broken pieces last 5 s
    EXPECT_EQ(liveEffects(), 0);
}

TEST_F(HazardsTest, AShieldedTrainTurnsACarSolidForFiveSecondsWithoutEndingTheRun) {
    loadLevel(carAt(12));
    game().shieldPower = true;
    auto& car = component<carObstacle>("hazard");
    auto& box = component<BoxCollider>("hazard");
    simulate(1.5);
    ASSERT_TRUE(car.touched());
    EXPECT_TRUE(car.accident);
    EXPECT_FALSE(box.isTrigger);
    EXPECT_TRUE(component<Rigidbody>("hazard").isKinematic);
    simulate(3);
    EXPECT_TRUE(car.accident);
    simulate(2.5);
    EXPECT_FALSE(car.touched());
    EXPECT_FALSE(car.accident);
    EXPECT_TRUE(box.isTrigger);
    EXPECT_EQ(crashes(), 0u);
    EXPECT_TRUE(engineFollower().enabled());
}

TEST_F(HazardsTest, AShieldedTrainPassesTheOtherTrainAsIfNothingWereThere) {
    loadLevel(otherTrainAt(12));
    game().shieldPower = true;
    simulate(3);
    EXPECT_EQ(crashes(), 0u);
    EXPECT_FALSE(component<NPCTrain>("hazard").crashed());
    EXPECT_TRUE(component<BoxCollider>("hazard").isTrigger);
    EXPECT_FALSE(logged("Close to enemy"));
    EXPECT_GT(engineZ(), 14.0f);
}

TEST_F(HazardsTest, TheForwardRayFiresAsSoonAsTheShieldIsDownIfSomethingIsStillAhead) {
    loadLevel({rayTargetAt(4)}, 0.0f);
    game().shieldPower = true;
    simulate(2);
    EXPECT_EQ(crashes(), 0u);
    EXPECT_FALSE(component<obstacleDetection>("engine").detect);
    game().shieldPower = false;
    frames(1);
    EXPECT_EQ(crashes(), 1u);
    EXPECT_TRUE(component<obstacleDetection>("engine").detect);
    simulate(1);  // the latch holds: one crash
    EXPECT_EQ(crashes(), 1u);
}

TEST_F(HazardsTest, TwoContactsWithinFiveSecondsCountOnceAndTheObstacleRearmsAfterThem) {
    loadLevel({obstacleAt(12)});
    auto& box = component<BoxCollider>("hazard");
    simulate(2);
    ASSERT_EQ(crashes(), 1u);
    EXPECT_FALSE(box.isTrigger);
    auto backAndAgain = [this] {
        engineFollower().setPercent(0.0);
        engineFollower().setEnabled(true);
        component<SpeedManager>("game").a = 8;
        simulate(2);
    };
    backAndAgain();  // the first contact came at 1.25 s, the second at about 3.25 s
    EXPECT_EQ(crashes(), 1u);
    simulate(2.5);   // past 5 s after the first contact
    EXPECT_TRUE(box.isTrigger);
    EXPECT_FALSE(component<obstacle>("hazard").touched());
    backAndAgain();
    EXPECT_EQ(crashes(), 2u);
}

TEST_F(HazardsTest, ACarCrashBlastsTheCarButNeverFreesTheEngineAndARestartDrivesOn) {
    loadLevel(carAt(12));
    simulate(2);
    ASSERT_EQ(crashes(), 1u);
    EXPECT_FALSE(component<Rigidbody>("hazard").isKinematic);  // blown off the road
    EXPECT_TRUE(logged("Car"));                                 // each blasted body by name
    EXPECT_EQ(liveEffects(), 1);                                // the hit effect, at 3× scale
    EXPECT_EQ(object("engine").getComponent<Rigidbody>(), nullptr);

    // The run restart, as far as the engine and the game state go.
    component<TrainEngine>("engine").trainRestart();
    game().gameState = gameManager::gstate::Game;
    component<SpeedManager>("game").a = 8;
    simulate(1);
    EXPECT_TRUE(engineFollower().enabled());
    EXPECT_GT(engineZ(), 5.0f);
    EXPECT_EQ(object("engine").getComponent<Rigidbody>(), nullptr);
    simulate(2);
    EXPECT_EQ(liveEffects(), 0);
}

TEST_F(HazardsTest, TheOtherTrainStopsAndIsPutBackByItsRestart) {
    loadLevel(otherTrainAt(12));
    auto& train = component<NPCTrain>("hazard");
    auto& own = component<SplineFollower>("hazard");
    own.setFollowSpeed(0);
    simulate(2);
    ASSERT_EQ(crashes(), 1u);
    EXPECT_TRUE(train.crashed());
    EXPECT_FALSE(component<BoxCollider>("hazard").isTrigger);
    EXPECT_EQ(liveEffects(), 1);  // the explosion, for 4 s

    own.setFollowSpeed(5);
    train.restartNPC();
    EXPECT_FALSE(train.crashed());
    EXPECT_TRUE(component<BoxCollider>("hazard").isTrigger);
    EXPECT_TRUE(own.enabled());
    EXPECT_EQ(own.followSpeed(), 0.0f);
    EXPECT_DOUBLE_EQ(own.percent(), 1.0);
    frames(1);
    EXPECT_NEAR(object("hazard").transform().position().z, 62.0f, 1e-3f);
}

TEST_F(HazardsTest, TheSnapshotShowsEachDetectorsLatch) {
    std::vector<Json> objects = carAt(12);
    objects.push_back(obstacleAt(60));
    objects.back()["id"] = "far";
    objects.back()["name"] = "Far obstacle";
    loadLevel(objects);
    simulate(2);
    nlohmann::ordered_json state;
    service<StateReport>().write(state);
    const auto& obstacles = state["obstacles"];
    EXPECT_EQ(obstacles["Car"]["kind"], "car");
    EXPECT_EQ(obstacles["Car"]["latched"], true);
    EXPECT_EQ(obstacles["Car"]["accident"], true);
    EXPECT_EQ(obstacles["Car"]["driving"], false);
    EXPECT_EQ(obstacles["Far obstacle"]["latched"], false);
    EXPECT_EQ(obstacles["Far obstacle"]["broken"], false);
    EXPECT_EQ(obstacles["Engine"]["kind"], "ray");
    EXPECT_EQ(obstacles["Engine"]["latched"], false);
}

}  // namespace
}  // namespace railhop
