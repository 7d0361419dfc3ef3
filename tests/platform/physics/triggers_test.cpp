// Trigger enter and stay: who raises them, when, and what a switch, a deactivation
// or a fast move does to them.
#include <gmock/gmock.h>

#include <glm/gtc/quaternion.hpp>

#include "physics_fixture.h"

namespace railhop::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// "enter" at `first`, then "stay" on every step up to `last`.
std::vector<std::string> visit(const std::string& prefix, const std::string& other, int first, int last) {
    // The first line is written without a condition, so a visit has an enter even when `last`
    // equals `first`. For example, visit("T", "other", 3, 5) gives "T 3 enter other", "T 4 stay
    // other", "T 5 stay other".
    std::vector<std::string> out{prefix + " " + std::to_string(first) + " enter " + other};
    for (int s = first + 1; s <= last; ++s) out.push_back(prefix + " " + std::to_string(s) + " stay " + other);
    return out;
}

class Triggers : public PhysicsFixture {};

TEST_F(Triggers, KinematicBoxEntersStaysAndLeavesOnTheRightSteps) {
    GameObject& trigger = makeBox("trigger", {.position = {5, 0, 0}, .trigger = true});
    GameObject& mover = makeBox("mover", {.position = {0.05f, 0, 0}, .body = Body::Kinematic});
    record(trigger, "T");
    move(mover, {15, 0, 0});  // 0.3 per step: at x = 0.05 + 0.3 (step - 1)
    // A step is 0.02 s, so this runs 30 steps, well past the last contact. The match covers the
    // whole log, so a line before step 15 or after step 20 fails too.
    simulate(0.6);
    // Step 14 sees x = 3.95 (a gap of 0.05), step 15 x = 4.25; step 20 x = 5.75, step 21 x = 6.05.
    EXPECT_THAT(log, ElementsAreArray(visit("T", "mover", 15, 20)));
}

// The order is part of the check: within a step the trigger's line comes before the body's, and
// both report step 1 before either reports step 2.
TEST_F(Triggers, BothObjectsHearOfThePair) {
    GameObject& trigger = makeBox("trigger", {.trigger = true});
    GameObject& body = makeBox("body", {.body = Body::Kinematic});
    record(trigger, "T");
    record(body, "B");
    simulate(0.04);
    EXPECT_THAT(log, ElementsAre("T 1 enter body", "B 1 enter trigger", "T 2 stay body", "B 2 stay trigger"));
}

struct WhoMovesCase {
    const char* name;
    Body body;
    // Chooses the start, x = 5 (same centre as the trigger) or x = 0 (4 units short of touching),
    // and whether the test teleports the object later.
    bool startsInside;
    std::vector<std::string> expected;  // over five steps, teleported inside after step 2 when it starts outside
};

class TriggerPairs : public PhysicsFixture, public ::testing::WithParamInterface<WhoMovesCase> {};

// A pair of colliders without bodies raises nothing while neither moves, even when they overlap.
// Writing the transform of one is enough to start the events, and they go on in steps 4 and 5
// although it has stopped by then.
TEST_P(TriggerPairs, NeedOneSideThatMoves) {
    const WhoMovesCase& c = GetParam();
    GameObject& trigger = makeBox("trigger", {.position = {5, 0, 0}, .trigger = true});
    GameObject& other = makeBox("other", {.position = {c.startsInside ? 5.0f : 0.0f, 0, 0}, .body = c.body});
    record(trigger, "T");
    simulate(0.04);
    // The write falls between steps 2 and 3, so step 3 is the first to see the overlap. At x = 5.2
    // the box spans 4.7 to 5.7 against the trigger's 4.5 to 5.5.
    if (!c.startsInside) other.transform().setPosition({5.2f, 0, 0});
    simulate(0.06);
    EXPECT_THAT(log, ElementsAreArray(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerPairs,
    ::testing::Values(WhoMovesCase{"KinematicBodyInsideFromTheStart", Body::Kinematic, true, visit("T", "other", 1, 5)},
                      WhoMovesCase{"DynamicBodyInsideFromTheStart", Body::Dynamic, true, visit("T", "other", 1, 5)},
                      WhoMovesCase{"StaticColliderThatNeverMoves", Body::None, true, {}},
                      WhoMovesCase{"StaticColliderMovedByItsTransform", Body::None, false, visit("T", "other", 3, 5)},
                      WhoMovesCase{"KinematicBodyTeleportedIn", Body::Kinematic, false, visit("T", "other", 3, 5)}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Triggers, SwitchingToSolidAndBackRaisesNoNewEnterWhileOverlapping) {
    GameObject& obstacle = makeBox("obstacle", {.position = {5, 0, 0}, .trigger = true});
    GameObject& engine = makeBox("engine", {.position = {5, 0, 0}, .body = Body::Kinematic});
    record(obstacle, "T");
    auto* box = &the<BoxCollider>(obstacle);
    simulate(0.02);
    // Steps 2 to 4 run with the box solid and leave no lines. Step 5 then reports a stay, because
    // the pair never stopped overlapping.
    box->isTrigger = false;  // solid: no trigger events, but the overlap is remembered
    simulate(0.06);
    box->isTrigger = true;
    simulate(0.04);
    std::vector<std::string> expected{"T 1 enter engine", "T 5 stay engine", "T 6 stay engine"};
    EXPECT_THAT(log, ElementsAreArray(expected));

    // Once the pair has separated, coming back is a new enter.
    engine.transform().setPosition({20, 0, 0});
    // This step (7) has to run while the boxes are apart. Without it, both position writes would
    // fall between two steps, and no step would see the separation that makes step 8 an enter.
    simulate(0.02);
    engine.transform().setPosition({5, 0, 0});
    simulate(0.02);
    EXPECT_EQ(log.back(), "T 8 enter engine");
}

// The pair is tracked from step 1 although both boxes are solid, so turning the wall into a
// trigger after step 3 continues a known overlap. The first line is therefore a stay with no enter
// before it.
TEST_F(Triggers, SolidBoxMadeTriggerOverAnOverlapOnlyStays) {
    GameObject& wall = makeBox("wall", {.position = {5, 0, 0}});
    makeBox("engine", {.position = {5.5f, 0, 0}, .body = Body::Kinematic});
    record(wall, "W");
    simulate(0.06);
    EXPECT_THAT(log, IsEmpty());
    the<BoxCollider>(wall).isTrigger = true;
    simulate(0.04);
    EXPECT_THAT(log, ElementsAre("W 4 stay engine", "W 5 stay engine"));
}

struct LeaveCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the cases capture nothing. The
    // same call takes the object out (false) and puts it back (true).
    void (*setPresent)(GameObject&, bool);
};

class LeavingTheWorld : public PhysicsFixture, public ::testing::WithParamInterface<LeaveCase> {};

// Unlike a switch to solid, leaving the world forgets the overlap. The body is present in steps 1
// and 2, gone in 3 and 4, and enters afresh in step 5 without having moved.
TEST_P(LeavingTheWorld, ColliderLeavesAndComesBackWithANewEnter) {
    GameObject& trigger = makeBox("trigger", {.position = {5, 0, 0}, .trigger = true, .layer = 2});
    GameObject& body = makeBox("body", {.position = {5, 0, 0}, .body = Body::Kinematic, .layer = 3});
    record(trigger, "T");
    simulate(0.04);
    GetParam().setPresent(body, false);
    simulate(0.04);
    std::vector<Collider*> found;
    // The body is alone on layer 3, so the trigger at the same place on layer 2 cannot turn up in
    // this query or in the ray below.
    physics->overlapSphere({5, 0, 0}, 0.1f, layerBit(3), found);
    EXPECT_THAT(found, IsEmpty());
    // The ray starts at y = 10 and runs down 20 units, right through the place where the body
    // stands, so a miss means that the collider is gone.
    EXPECT_FALSE(physics->raycast({5, 10, 0}, {0, -1, 0}, 20, layerBit(3)));

    GetParam().setPresent(body, true);
    simulate(0.04);
    EXPECT_THAT(log, ElementsAre("T 1 enter body", "T 2 stay body", "T 5 enter body", "T 6 stay body"));
    physics->overlapSphere({5, 0, 0}, 0.1f, layerBit(3), found);
    EXPECT_EQ(found.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeavingTheWorld,
                         ::testing::Values(LeaveCase{"ObjectDeactivated", [](GameObject& o, bool on) { o.setActive(on); }},
                                           LeaveCase{"ColliderDisabled",
                                                     [](GameObject& o, bool on) {
                                                         the<BoxCollider>(o).setEnabled(on);
                                                     }}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Triggers, LayerMatrixFiltersTriggerPairs) {
    // The ignored pair is layers 11 and 0, which are those of "thrown" and the trigger. "engine"
    // overlaps the trigger in the same way but is on layer 12, so its enter shows that the filter
    // drops only the listed pair.
    physics->onSceneLoaded(scene, Json::parse(R"({"physics": {"ignoreLayers": [[11, 0]]}})"));
    GameObject& trigger = makeBox("trigger", {.trigger = true, .layer = 0});
    makeBox("thrown", {.body = Body::Kinematic, .layer = 11});
    makeBox("engine", {.body = Body::Kinematic, .layer = 12});
    record(trigger, "T");
    simulate(0.02);
    EXPECT_THAT(log, ElementsAre("T 1 enter engine"));
}

TEST_F(Triggers, DestroyedInAHandlerGetsNoLaterEvents) {
    struct DestroyOther : Component {
        // Destroys the other object while the step's events are still being handed out, with the
        // second trigger's enter for the same victim yet to come.
        void onTriggerEnter(Collider& other) override { scene().destroy(other.gameObject()); }
    };
    GameObject& first = makeBox("first", {.trigger = true});
    first.addComponent<DestroyOther>();
    GameObject& second = makeBox("second", {.trigger = true});
    makeBox("victim", {.body = Body::Kinematic});
    record(second, "S");
    simulate(0.04);
    // An empty log also needs the first trigger to be served before the second; otherwise "S 1
    // enter victim" would be there. The two triggers overlap each other as well, but neither has a
    // body or moves, so they raise nothing.
    EXPECT_THAT(log, IsEmpty());
    EXPECT_EQ(scene.find("victim"), nullptr);
}

// ---- swept moves ----

struct SweepCase {
    const char* name;
    double frameSeconds;
    bool swept;
    // Compared exactly, so a sweep that raises the enter twice fails just like one that misses it.
    int enters;
};

class FastMover : public PhysicsFixture, public ::testing::WithParamInterface<SweepCase> {};

// The gate spans z = 9.5 to 10.5 and the engine is 0.2 long, so they touch only while its centre
// is between 9.4 and 10.6. At 20 fps the engine goes from 9.3 to 10.8 in one frame and is never
// inside at a frame's end.
TEST_P(FastMover, CrossesAOneUnitTrigger) {
    const SweepCase& c = GetParam();
    GameObject& gate = makeBox("gate", {.position = {0, 0, 10}, .trigger = true});
    GameObject& engine = makeBox("engine", {.position = {0, 0, 0.3f}, .size = {0.2f, 0.2f, 0.2f}});
    record(gate, "G");
    move(engine, {0, 0, 30}, c.swept);
    for (double t = 0; t < 1.0; t += c.frameSeconds) scene.step(c.frameSeconds);
    // Proves that the engine got past the gate; without this, the case that expects no enters
    // would also pass if it had never moved.
    ASSERT_GT(engine.transform().position().z, 20.0f);
    long enters = std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find("enter") != std::string::npos; });
    EXPECT_EQ(enters, c.enters);
}

INSTANTIATE_TEST_SUITE_P(Cases, FastMover,
                         ::testing::Values(SweepCase{"SweptAt60fps", 1.0 / 60, true, 1},
                                           SweepCase{"SweptAt20fps", 0.05, true, 1},
                                           // At 1.5 units a frame a teleporting collider jumps right over it.
                                           SweepCase{"TeleportingAt20fps", 0.05, false, 0}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A spans z = 9.9 to 10.1 and B 10.4 to 10.6. Forward, the engine goes from 9.3 to 10.8 and meets
// A first; backward, from 11.2 to 9.7 and meets B first. Both moves start and end clear of the two
// triggers, so the enters can come only from the sweep.
TEST_F(Triggers, SweptEntersComeInCrossingOrder) {
    for (float direction : {1.0f, -1.0f}) {
        SCOPED_TRACE(direction);
        log.clear();
        std::vector<GameObject*> made;
        made.push_back(&makeBox("A", {.position = {0, 0, 10}, .size = {1, 1, 0.2f}, .trigger = true}));
        made.push_back(&makeBox("B", {.position = {0, 0, 10.5f}, .size = {1, 1, 0.2f}, .trigger = true}));
        GameObject& engine = makeBox("engine", {.position = {0, 0, direction > 0 ? 9.3f : 11.2f}, .size = {0.2f, 0.2f, 0.2f}});
        made.push_back(&engine);
        record(engine, "E");
        // Lets a step see the engine at its starting place before the swept move. It also uses up
        // a step number, which is why the enters come at step 2 and, as the count runs on through
        // the second pass, at step 4.
        simulate(0.02);
        engine.transform().translate({0, 0, 1.5f * direction});
        physics->markSweptMove(engine);
        simulate(0.02);
        if (direction > 0)
            EXPECT_THAT(log, ElementsAre("E 2 enter A", "E 2 enter B"));
        else
            EXPECT_THAT(log, ElementsAre("E 4 enter B", "E 4 enter A"));
        // The next pass makes objects with the same names in the same places, so these must be
        // gone or the engine would meet two of each.
        for (GameObject* o : made) scene.destroy(*o);
    }
}

// The trigger begins at x = 1.5 and the body ends at 0.5. A width of 3.2, by size or by scale,
// moves that end to 1.6, and a centre of 1.2 moves it to 1.7, so each change alone closes the gap.
TEST_F(Triggers, ResizedShapesTakeEffectAtTheNextStep) {
    struct Case {
        const char* name;
        void (*grow)(GameObject&);
    };
    const Case cases[] = {
        {"size", [](GameObject& o) { the<BoxCollider>(o).size = {3.2f, 1, 1}; }},
        {"centre", [](GameObject& o) { the<BoxCollider>(o).center = {1.2f, 0, 0}; }},
        {"scale", [](GameObject& o) { o.transform().setLocalScale({3.2f, 1, 1}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        GameObject& trigger = makeBox("trigger", {.position = {2, 0, 0}, .trigger = true});
        GameObject& body = makeBox("body", {.body = Body::Kinematic});
        record(trigger, "T");
        simulate(0.04);
        EXPECT_TRUE(log.empty());
        c.grow(body);
        simulate(0.02);
        // The size check is needed because Each also accepts an empty log. The text is matched in
        // part because the step number runs on from case to case: 3, 6, 9.
        EXPECT_EQ(log.size(), 1u);
        EXPECT_THAT(log, ::testing::Each(::testing::HasSubstr("enter body")));
        scene.destroy(trigger);
        scene.destroy(body);
    }
}

TEST_F(Triggers, AWriteAfterTheSweptMoveMakesItATeleport) {
    GameObject& gate = makeBox("gate", {.position = {0, 0, 10}, .size = {1, 1, 0.2f}, .trigger = true});
    GameObject& engine = makeBox("engine", {.position = {0, 0, 9.3f}, .size = {0.2f, 0.2f, 0.2f}});
    record(gate, "G");
    simulate(0.02);
    engine.transform().setPosition({0, 0, 10.8f});
    physics->markSweptMove(engine);
    // The value is the same as before, so the write itself cancels the sweep, not a change of
    // place. The engine ends at 10.7 to 10.9, beyond the gate's 9.9 to 10.1, and a teleport
    // therefore touches nothing.
    engine.transform().setPosition({0, 0, 10.8f});  // a reset, say, in the same frame
    simulate(0.02);
    EXPECT_THAT(log, IsEmpty());
}

}  // namespace
}  // namespace railhop::testing

namespace railhop::testing {
namespace {

struct ShapePairCase {
    const char* name;
    // Both makers return the collider they add, so the test can turn the first one into a trigger
    // whatever its shape.
    Collider& (*makeTrigger)(GameObject&);
    Collider& (*makeOther)(GameObject&);
    Vec3 otherPosition;
    bool touching;
};

Collider& unitBox(GameObject& o) { return o.addComponent<BoxCollider>(); }
// The turn points a face along the x-z diagonal. A unit box at d = 0.875 has its near corner at
// 0.53 along that diagonal, clear of the face at 0.5; at d = 0.84 the corner is at 0.48, inside.
Collider& turnedBox(GameObject& o) {
    o.transform().setRotation(glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0)));
    return o.addComponent<BoxCollider>();
}
Collider& ball(GameObject& o) { return o.addComponent<SphereCollider>(); }
Collider& upright(GameObject& o) {
    auto& c = o.addComponent<CapsuleCollider>();
    // Caps included, the capsule reaches y = 1.5, so a ball of radius 0.5 above it touches at 2.0.
    // The cases use 2.02 and 1.98.
    c.height = 3;
    return c;
}

class ShapePairs : public PhysicsFixture, public ::testing::WithParamInterface<ShapePairCase> {};

// Each pair is placed 0.02 inside or outside touching; the bounding boxes overlap in the
// corner cases, so only an exact test gets them right.
TEST_P(ShapePairs, OverlapIsExact) {
    const ShapePairCase& c = GetParam();
    GameObject& trigger = scene.createObject("trigger");
    c.makeTrigger(trigger).isTrigger = true;
    GameObject& other = scene.createObject("other");
    other.transform().setPosition(c.otherPosition);
    c.makeOther(other);
    // Without a body on one side, two colliders that stay still would raise nothing, and the
    // touching cases would fail.
    other.addComponent<Rigidbody>().isKinematic = true;
    record(trigger, "T");
    simulate(0.02);
    // Any line counts as touching, since one step can log at most the enter of this single pair.
    EXPECT_EQ(!log.empty(), c.touching);
}

// A box turned 45 degrees has a face at 0.5 along the diagonal: a unit box's corner meets it at d = 0.8536.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapePairs,
    ::testing::Values(ShapePairCase{"TurnedBoxFaceToCornerApart", turnedBox, unitBox, {0.875f, 0, 0.875f}, false},
                      ShapePairCase{"TurnedBoxFaceToCornerTouching", turnedBox, unitBox, {0.84f, 0, 0.84f}, true},
                      ShapePairCase{"BoxFaceAndBallApart", unitBox, ball, {1.02f, 0, 0}, false},
                      ShapePairCase{"BoxCornerAndBallApart", unitBox, ball, {0.87f, 0.87f, 0}, false},
                      ShapePairCase{"BoxCornerAndBallTouching", unitBox, ball, {0.8f, 0.8f, 0}, true},
                      ShapePairCase{"BallsApart", ball, ball, {1.02f, 0, 0}, false},
                      ShapePairCase{"BallsTouching", ball, ball, {0.98f, 0, 0}, true},
                      ShapePairCase{"CapsuleCapAndBallApart", upright, ball, {0, 2.02f, 0}, false},
                      ShapePairCase{"CapsuleCapAndBallTouching", upright, ball, {0, 1.98f, 0}, true},
                      ShapePairCase{"CapsuleSideAndBoxApart", upright, unitBox, {1.02f, 0, 0}, false},
                      ShapePairCase{"CapsuleSideAndBoxTouching", upright, unitBox, {0.98f, 0, 0}, true}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace railhop::testing
