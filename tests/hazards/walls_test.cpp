// Breakable walls: the centre wall that ends the run unless shielded, the side wall that
// only knocks the train about, their bursts and their rebuilding 6 s later.
#include <string>

#include "hazards_fixture.h"

#include "hazards/hit_effects.h"
#include "hazards/wall_center.h"
#include "hazards/wall_side.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "presentation/text_effects.h"

namespace railhop {
namespace {

// Used in two forms: as a plain layer number on the boxes and as the mask 1u << 11 = 2048 in the
// wall's BoxLayer field. Both must come from this constant, or the burst would look for boxes on
// another layer.
constexpr int kBoxLayer = 11;
constexpr float kWallZ = 12.0f;

/// A wall of `type` ("wallCenter" or "wallSide") at kWallZ with three boxes: two in the burst's
/// radius, one beside it ("far") that the burst leaves alone.
std::vector<Json> wall(const std::string& type) {
    // "@wall" as explosionPos puts the centre of the burst at the wall's own origin, so the boxes'
    // local positions below decide which of them lie within the radius of 3.
    Json fields = {{"Blast", "template:hz-effect"},  {"explosionPos", "@wall"}, {"radius", 3},
                   {"power", 10},                     {"BoxLayer", 1u << kBoxLayer}, {"resetObstacle", "@wall:resetObstacle"}};
    // Only the centre wall has to name the place of its blast; a side wall is set up without one.
    if (type == "wallCenter") fields["BlastPoint"] = "@wall";
    Json w = triggerBox("wall", {0, 0, kWallZ}, {4, 4, 1}, type, fields);
    w["name"] = "Wall";
    // The rebuild works from this list, which holds all three boxes, including the one that the
    // burst does not reach. It is appended after the wall's own components, whose order the test
    // without a box list relies on.
    w["components"].push_back(
        {{"type", "resetObstacle"}, {"allBoxLocation", Json::array({"@box1:getLocation", "@box2:getLocation", "@far:getLocation"})}});
    std::vector<Json> out{w};
    // Boxes start as kinematic children of the wall at scale 1. A burst clears isKinematic, so
    // that flag tells the tests whether a box was thrown or put back.
    auto box = [](const std::string& id, const Vec3& local) {
        return Json{{"id", id},
                    {"name", "Box " + id},
                    {"parent", "@wall"},
                    {"layer", kBoxLayer},
                    {"position", vec(local)},
                    {"components", Json::array({{{"type", "BoxCollider"}, {"size", vec({1, 1, 1})}},
                                                {{"type", "Rigidbody"}, {"isKinematic", true}},
                                                {{"type", "getLocation"}}})}};
    };
    // This box is about 1.4 from the wall's origin (the root of 1 + 0.25 + 0.64), well inside the
    // radius of 3, while "far" at x = 8 is well outside.
    out.push_back(box("box1", {-1, 0.5f, 0.8f}));
    out.push_back(box("box2", {1, 0.5f, 0.8f}));
    out.push_back(box("far", {8, 0.5f, 0}));
    return out;
}

class WallTest : public HazardsTest {
protected:
    Rigidbody& body(const char* id) { return component<Rigidbody>(id); }
    Transform& at(const char* id) { return object(id).transform(); }
    double timeScale() { return scene().time().timeScale(); }
    /// Drives until the engine has touched the wall (at most 3 s); hitAt is then the game time.
    void driveIntoTheWall() {
        // Stepping one frame at a time stops the drive on the frame of the hit, so hitAt is exact
        // to a frame. A failed assertion leaves only this helper, not the calling test.
        for (int i = 0; i < 180 && hits().empty(); ++i) frames(1);
        ASSERT_FALSE(hits().empty());
        hitAt = gameTime();
    }
    /// Runs on to `seconds` of game time after the hit.
    void afterHit(double seconds) { runUntilGameTime(hitAt + seconds); }
    double hitAt = 0;
    // The wall is whole when the boxes are kinematic again, back under the wall, at full size and
    // active, and its collider is a trigger once more, ready for the next train. "far" is checked
    // too, since the rebuild must leave a box that was not thrown where it was.
    void expectRebuilt() {
        for (const char* id : {"box1", "box2", "far"}) {
            SCOPED_TRACE(id);
            EXPECT_TRUE(body(id).isKinematic);
            EXPECT_EQ(at(id).parent(), &at("wall"));
            EXPECT_FLOAT_EQ(at(id).localScale().x, 1.0f);
            EXPECT_TRUE(object(id).activeSelf());
        }
        EXPECT_NEAR(at("box1").localPosition().x, -1.0f, 1e-5f);
        EXPECT_NEAR(at("far").localPosition().x, 8.0f, 1e-5f);
        EXPECT_TRUE(component<BoxCollider>("wall").isTrigger);
    }
    // Counts the traced haptics of one preset; a line without a preset reads as "" and matches
    // none of the named ones.
    std::size_t haptics(const char* preset) {
        std::size_t n = 0;
        for (const Json& l : traceLines("haptic"))
            if (l.value("preset", "") == preset) ++n;
        return n;
    }
};

TEST_F(WallTest, AShieldedTrainBurstsTheCentreWallKeepsGoingAndTheWallRebuildsAfterSixSeconds) {
    loadLevel(wall("wallCenter"));
    // Must be set before the drive, because the outcome is decided at the moment of contact.
    game().shieldPower = true;
    driveIntoTheWall();
    EXPECT_NEAR(timeScale(), 0.35, 0.05);  // the slow-motion ramp starts at once
    EXPECT_EQ(hits()[0]["what"], "wallCenter");
    EXPECT_EQ(hits()[0]["shielded"], true);
    EXPECT_TRUE(logged("Close to enemy"));
    EXPECT_TRUE(logged("as"));
    // The burst logs the names of the boxes it reaches, "Box " plus the id as given in wall(), so
    // these two lines check the radius.
    EXPECT_TRUE(logged("Box box1"));
    EXPECT_FALSE(logged("Box far"));
    EXPECT_EQ(haptics("heavy"), 1u);
    EXPECT_EQ(liveEffects(), 1);  // the blast
    // A spent wall shows in two ways, a collider that is no trigger and hit() being true; the
    // rebuild must undo both.
    EXPECT_FALSE(component<BoxCollider>("wall").isTrigger);
    EXPECT_TRUE(component<wallCenter>("wall").hit());

    afterHit(1);
    EXPECT_FALSE(body("box1").isKinematic);
    EXPECT_LT(at("box1").localScale().x, 1.0f);  // shrinking away
    EXPECT_TRUE(body("far").isKinematic);
    EXPECT_EQ(crashes(), 0u);
    EXPECT_TRUE(engineFollower().enabled());

    // Now more than 80 units from the wall, so a rebuild that searched the radius again would miss
    // it. It can only come back through the wall's own list.
    at("box2").setPosition({40, -3, 90});  // a box that rolled far out of the radius
    // 5.9 s and 6.1 s bracket the rebuild at 6 s: still spent just before, whole just after.
    afterHit(5.9);
    EXPECT_TRUE(component<wallCenter>("wall").hit());
    EXPECT_EQ(liveEffects(), 0);
    afterHit(6.1);
    EXPECT_FALSE(component<wallCenter>("wall").hit());
    expectRebuilt();
    EXPECT_DOUBLE_EQ(timeScale(), 1.0);
}

TEST_F(WallTest, AnUnshieldedTrainLosesTheRunAtTheCentreWallWhichRearmsFiveSecondsLater) {
    loadLevel(wall("wallCenter"));
    // No shield is raised, so the crash replaces the burst: the boxes stay kinematic and the one
    // live effect belongs to the crash.
    driveIntoTheWall();
    EXPECT_EQ(crashes(), 1u);
    EXPECT_FALSE(engineFollower().enabled());
    EXPECT_EQ(liveEffects(), 1);  // the crash explosion
    EXPECT_TRUE(body("box1").isKinematic);
    // The effect's end and the rearming are separate: by 3.1 s the explosion is gone while the
    // wall is still spent, and by 5.1 s it can be hit again.
    afterHit(3.1);
    EXPECT_EQ(liveEffects(), 0);
    EXPECT_TRUE(component<wallCenter>("wall").hit());
    afterHit(5.1);
    EXPECT_FALSE(component<wallCenter>("wall").hit());
    EXPECT_TRUE(component<BoxCollider>("wall").isTrigger);
}

TEST_F(WallTest, ASecondContactWhileTheWallIsHitDoesNothing) {
    loadLevel(wall("wallSide"));
    driveIntoTheWall();
    // The hit switched the trigger off, which alone would keep the engine from a second contact.
    // Switching it on and sending the engine back to the start leaves the wall's hit state as the
    // guard under test; 2.5 s stays short of the rebuild at 6 s.
    component<BoxCollider>("wall").isTrigger = true;  // let the engine in again at once
    engineFollower().setPercent(0.0);
    simulate(2.5);
    EXPECT_EQ(hits().size(), 1u);
    EXPECT_EQ(haptics("medium"), 1u);
}

// One run of the side wall test; `name` becomes the end of the test's name, so it must be unique
// and hold only letters, digits or underscores.
struct SideHit {
    const char* name;
    bool shielded;
};

class SideWallTest : public WallTest, public ::testing::WithParamInterface<SideHit> {};

TEST_P(SideWallTest, TheSideWallAlwaysBurstsAndShakesButOnlyAnUnshieldedTrainLosesLoadAndHearsAWord) {
    auto objects = wall("wallSide");
    // Two passengers aboard: a hit throws one of them out.
    objects.push_back({{"id", "p1"}});
    objects.push_back({{"id", "p2"}});
    // The passenger count matches the length of the list, and "p2" is last in it, which makes it
    // the one expected to be thrown.
    objects.push_back({{"id", "load"},
                       {"components", Json::array({{{"type", "TrainManager"},
                                                    {"passengers", 2},
                                                    {"allPassengerInTrain", Json::array({"@p1", "@p2"})}}})}});
    loadLevel(objects);
    game().shieldPower = GetParam().shielded;
    driveIntoTheWall();
    EXPECT_NEAR(timeScale(), 0.35, 0.05);
    EXPECT_EQ(haptics("medium"), 1u);
    EXPECT_EQ(liveEffects(), 1);  // the blast at the contact point, at 7× scale
    const Json hit = hits().at(0);
    EXPECT_EQ(hit["what"], "wallSide");
    EXPECT_EQ(hit["shielded"], GetParam().shielded);
    if (GetParam().shielded) {
        EXPECT_TRUE(hit["word"].is_null());
        EXPECT_TRUE(traceLines("throw").empty());
    } else {
        // The word hangs on a random toss, so either one is accepted here; SideHitWord pins down
        // which toss gives which word.
        EXPECT_TRUE(hit["word"] == "Ouch" || hit["word"] == "carefull") << hit.dump();
        ASSERT_EQ(traceLines("throw").size(), 1u);
        EXPECT_EQ(traceLines("throw")[0]["who"], "p2");  // the latest boarder
    }
    EXPECT_FALSE(logged("Close to enemy"));

    afterHit(1);
    EXPECT_FALSE(body("box1").isKinematic);
    EXPECT_EQ(crashes(), 0u);
    EXPECT_TRUE(engineFollower().enabled());
    // One second after the hit the engine is beyond the wall, so it was not stopped by it,
    // shielded or not.
    EXPECT_GT(engineZ(), kWallZ);
    afterHit(6.1);
    expectRebuilt();
}

INSTANTIATE_TEST_SUITE_P(Shield, SideWallTest, ::testing::Values(SideHit{"up", true}, SideHit{"down", false}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// 0.4999 and 0.5 sit on either side of the boundary and show that 0.5 itself belongs to carefull;
// 0 and 1 are the ends of the range.
TEST(SideHitWord, TheCoinTossSaysOuchBelowAHalfAndCarefullFromAHalfOn) {
    const struct {
        float toss;
        TextEffects::texts word;
    } cases[] = {{0.0f, TextEffects::texts::Ouch},
                 {0.4999f, TextEffects::texts::Ouch},
                 {0.5f, TextEffects::texts::carefull},
                 {1.0f, TextEffects::texts::carefull}};
    for (const auto& c : cases) EXPECT_EQ(sideHitWord(c.toss), c.word) << c.toss;
}

TEST_F(WallTest, AWallWithoutItsBoxListBurstsButStaysSpent) {
    auto objects = wall("wallSide");
    // Index 1 is the wall component that triggerBox placed after the collider. Only its reference
    // is erased; the resetObstacle component stays on the object, unused by the wall.
    objects[0]["components"][1].erase("resetObstacle");
    loadLevel(objects);
    driveIntoTheWall();
    // One second past the usual rebuild, so a wall that is still spent now has no rebuild pending
    // at 6 s.
    afterHit(7);
    EXPECT_TRUE(component<wallSide>("wall").hit());
    EXPECT_FALSE(component<BoxCollider>("wall").isTrigger);
    EXPECT_FALSE(body("box1").isKinematic);
}

}  // namespace
}  // namespace railhop
