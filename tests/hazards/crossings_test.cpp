// Level crossings: the barrier arm's endless cycle with its lamps and blocks, the breakable
// barrier, and the broken pieces' kick.
#include <cmath>
#include <string>
#include <vector>

#include "hazards_fixture.h"

#include "hazards/break_jarst.h"
#include "hazards/jarst_slagboun.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"

namespace railhop {
namespace {

// The same colours as redLight and greenLight in the scene below, so a lamp's material can be
// compared with them directly.
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};

/// A crossing barrier beside the track: arm down at 0°, up at 80° about z; up for 2 s, down for 1 s.
std::vector<Json> crossing(bool forSignal) {
    // Going by the timeline test, downTime is how long the arm stays up before it is lowered, and
    // upTime how long it stays down before it rises. The two blocks start in opposite states, so
    // it shows whether the barrier has switched them.
    return {
        {{"id", "crossing"},
         {"position", vec({4, 0, 30})},
         {"components",
          Json::array({{{"type", "jarst_slagboun"},
                        {"stick", "@arm"},
                        {"startRot", vec({0, 0, 0})},
                        {"endRot", vec({0, 0, 80})},
                        {"upTime", 1},
                        {"downTime", 2},
                        {"forSignal", forSignal},
                        {"Blocks", Json::array({"@blockOn", "@blockOff"})},
                        {"SignalLight", Json::array({"@lampA:MeshRenderer", "@lampB:MeshRenderer"})},
                        {"redLight", {{"color", "#ff0000"}}},
                        {"greenLight", {{"color", "#00ff00"}}}}})}},
        {{"id", "arm"}, {"parent", "@crossing"}},
        {{"id", "lampA"}, {"parent", "@crossing"}, {"components", Json::array({{{"type", "MeshRenderer"}}})}},
        {{"id", "lampB"}, {"parent", "@crossing"}, {"components", Json::array({{{"type", "MeshRenderer"}}})}},
        {{"id", "blockOn"}},
        {{"id", "blockOff"}, {"active", false}},
    };
}

class CrossingTest : public HazardsTest {
protected:
    // Small steps let the timeline sample the arm 0.1 s either side of a change.
    CrossingTest() { setTimeStep(0.02); }
    jarst_slagboun& barrier() { return component<jarst_slagboun>("crossing"); }
    // The local angle is the arm's turn relative to its crossing, which is what startRot and
    // endRot describe.
    float armAngle() { return object("arm").transform().localEulerAngles().z; }
    Color lamp(const char* id) { return component<MeshRenderer>(id).material().color; }
};

// Each swing takes half a second. The arm rises from 0 to 0.5 s, stays up until 2.5 s, is lowered
// by 3.0 s and rests until 4.0 s, where the next round begins. The sample at 7.1 s is the one at
// 3.1 s a full cycle later.
TEST_F(CrossingTest, TheArmCyclesInOneSecondPlusUpTimePlusDownTimeAndTheLampsChangeAtEachSwing) {
    loadLevel(crossing(true), 0.0f);
    using Arm = jarst_slagboun::ArmState;
    const struct {
        double at;  // seconds of game time since the scene started
        Arm state;
        bool green;
        float angle;  // degrees, where the arm is settled; < 0: still swinging
    } timeline[] = {
        {0.02, Arm::Rising, true, -1}, {0.6, Arm::Up, true, 80},      {2.4, Arm::Up, true, 80},
        {2.6, Arm::Lowering, false, -1}, {3.1, Arm::Down, false, 0}, {3.9, Arm::Down, false, 0},
        {4.1, Arm::Rising, true, -1},   {4.6, Arm::Up, true, 80},    {7.1, Arm::Down, false, 0},
    };
    // The samples must be in rising order, since the loop keeps running one and the same scene
    // forward.
    for (const auto& step : timeline) {
        runUntilGameTime(step.at);
        SCOPED_TRACE(step.at);
        EXPECT_EQ(barrier().armState(), step.state);
        // The lamps change when a swing starts, not when it ends: they are already green at 4.1 s
        // with the arm still rising, and red at 2.6 s while it is being lowered.
        EXPECT_EQ(lamp("lampA"), step.green ? kGreen : kRed);
        EXPECT_EQ(lamp("lampB"), step.green ? kGreen : kRed);
        // With forSignal set, both blocks follow the green light together, whatever state the
        // scene gave them.
        EXPECT_EQ(object("blockOn").activeSelf(), step.green);
        EXPECT_EQ(object("blockOff").activeSelf(), step.green);
        if (step.angle >= 0) EXPECT_NEAR(armAngle(), step.angle, 1e-3f);
        else EXPECT_GT(armAngle(), 0.01f);
    }
}

TEST_F(CrossingTest, WithoutForSignalTheBlocksKeepTheirSceneState) {
    loadLevel(crossing(false), 0.0f);
    // One sample in each stage of the cycle (rising, up, lowering, down), then one in the next
    // rise.
    for (double t : {0.3, 1.0, 2.8, 3.5, 4.2}) {
        runUntilGameTime(t);
        EXPECT_TRUE(object("blockOn").activeSelf()) << t;
        EXPECT_FALSE(object("blockOff").activeSelf()) << t;
    }
}

// No game time passes between these calls and their checks, so the effects must come from the
// calls themselves. They work with forSignal off as well.
TEST_F(CrossingTest, TheLampsAndBlocksCanBeSwitchedFromTheScene) {
    loadLevel(crossing(false), 0.0f);
    barrier().setTrafficLight(false);
    EXPECT_EQ(lamp("lampA"), kRed);
    barrier().car(false);
    EXPECT_FALSE(object("blockOn").activeSelf());
    barrier().car(true);
    EXPECT_TRUE(object("blockOff").activeSelf());
}

TEST_F(HazardsTest, TheBreakableBarrierIsSwappedForItsBrokenVersionForGood) {
    loadLevel({triggerBox("barrier", {0, 0, 10}, {4, 2, 0.5f}, "BreakJarst",
                          {{"BreakJarstprefab", "template:hz-effect"}, {"pos", "@brokenAt"}}),
               {{"id", "brokenAt"}, {"position", vec({2, 0, 11})}, {"rotation", vec({0, 90, 0})}}});
    simulate(2);
    EXPECT_FALSE(object("barrier").activeSelf());
    ASSERT_EQ(liveEffects(), 1);
    // The lookup goes by object name, that of the effect template's copy.
    GameObject* broken = scene().find("Effect");
    ASSERT_NE(broken, nullptr);
    // The broken version takes its place and rotation from the pos object, x = 2 and 90° about y,
    // rather than from the barrier at x = 0.
    EXPECT_NEAR(broken->transform().position().x, 2.0f, 1e-5f);
    EXPECT_NEAR(broken->transform().eulerAngles().y, 90.0f, 1e-3f);
    const auto hit = hits();
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ(hit[0]["what"], "barrier");
    // Breaking the barrier is recorded as a hit but does not end the run, even without the shield.
    EXPECT_EQ(crashes(), 0u);
    EXPECT_TRUE(engineFollower().enabled());
    // Long enough to outlast a timed clean-up such as the 5 s of a broken obstacle's pieces.
    simulate(10);
    EXPECT_FALSE(object("barrier").activeSelf());
    EXPECT_EQ(liveEffects(), 1);  // never destroyed
}

TEST_F(HazardsTest, BrokenPiecesGetOneUpwardKickOfWholeNumbers) {
    // A shielded train breaks an obstacle whose broken version is a pair of loose pieces.
    loadLevel({triggerBox("hazard", {0, 0, 12}, {3, 4, 1}, "obstacle", {{"BreakObj", "template:hz-pieces"}})});
    // The shield is what makes the obstacle break here; without it the contact would end the run.
    game().shieldPower = true;
    GameObject* pieces = nullptr;
    // Steps one frame at a time and stops as soon as the pieces exist, so that their speed is read
    // soon after the kick. The limit of 180 frames keeps a missed contact from looping forever.
    for (int i = 0; i < 180 && !pieces; ++i) {
        frames(1);
        pieces = scene().find("Pieces");
    }
    ASSERT_NE(pieces, nullptr);
    // Gives the kick time to show up in the bodies' velocities.
    frames(2);
    std::vector<Rigidbody*> bodies;
    pieces->getComponentsInChildren(bodies);
    // Stops the test if the pieces are missing, since the loop below would otherwise check
    // nothing.
    ASSERT_EQ(bodies.size(), 2u);
    for (Rigidbody* body : bodies) {
        const Vec3 v = body->velocity();  // mass 1, no gravity: the velocity is the impulse
        SCOPED_TRACE(body->gameObject().name());
        // Whole numbers within rounding: 3.00005 passes, 3.5 does not.
        for (float c : {v.x, v.y, v.z}) EXPECT_NEAR(c, std::round(c), 1e-4f);
        // Sideways each axis gets 0 to 4 and upwards 10 to 14, so the upward part is the largest
        // for every piece.
        EXPECT_GE(v.x, 0.0f);
        EXPECT_LE(v.x, 4.0f);
        EXPECT_GE(v.z, 0.0f);
        EXPECT_LE(v.z, 4.0f);
        EXPECT_GE(v.y, 10.0f);
        EXPECT_LE(v.y, 14.0f);
    }
}

}  // namespace
}  // namespace railhop
