// Steering and lean on the drive test level: swipes set the direction, the tilt value leans
// every coach body, and the crash, reset and effect wave act on all of them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "flow/game_manager.h"
#include "level_test.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "train/my_input.h"
#include "train/speed_manager.h"
#include "train/tilt.h"

namespace railhop {
namespace {

using D = myInput::dir;

// Finds the input on "game" and the leaning bodies by name, so body(1) is the Tilt on
// "coach1Body". Tests either move a finger through the input service or write TrainTiltDirection
// directly when only the lean matters.
class SteeringTest : public LevelTest {
protected:
    void SetUp() override { loadTestLevel(); }
    myInput& input() { return component<myInput>("game"); }
    Tilt& body(int coach) { return component<Tilt>("coach" + std::to_string(coach) + "Body"); }
    /// A finger on the hold pad that moves `dx` pixels in each of `steps` frames, and stays down.
    Vec2 at;  // where dragOnPad left the finger
    // Touches the centre of the pad, gives that its own frame, then moves once a frame so that the
    // input sees dx as the step of a single frame. The finger is still down on return: the caller
    // continues from `at` and must lift it with the returned id.
    std::int64_t dragOnPad(float dx, int steps) {
        at = centreOf("HoldPad");
        const std::int64_t finger = touchDown(at);
        frames(1);
        for (int i = 0; i < steps; ++i) {
            at.x += dx;
            touchMove(finger, at);
            frames(1);
        }
        return finger;
    }
};

TEST_F(SteeringTest, OnlyAFastSwipeSteersAndTheDirectionHoldsUntilTheFingerLifts) {
    struct Case {
        float dxPerFrame;  // canvas pixels
        float screenScale;  // screen pixels per canvas pixel: the swipe is judged on the screen
        D direction;
    };
    // The cases put the limit between 5 and 8 screen pixels a frame, with 5 itself too slow. Scale
    // turns canvas steps into screen steps: -8 at 0.5 is only 4 and does not steer, while 4 at 2
    // is 8 and steers right.
    for (const Case c : {Case{-8, 1, D::left}, Case{8, 1, D::right}, Case{-5, 1, D::none}, Case{5, 1, D::none},
                         Case{-2, 1, D::none}, Case{-8, 0.5f, D::none}, Case{4, 2, D::right}}) {
        SCOPED_TRACE("dx " + std::to_string(c.dxPerFrame) + " scale " + std::to_string(c.screenScale));
        service<Input>().setScreenScale(c.screenScale);
        // The fixture is shared by the whole table, so a direction left by an earlier case could
        // pass for the result of this one.
        input().TrainTiltDirection = D::none;
        const std::int64_t finger = dragOnPad(c.dxPerFrame, 4);
        EXPECT_EQ(input().TrainTiltDirection, c.direction);
        for (int i = 0; i < 3; ++i) {  // slow moves the other way and standing still keep it
            // Dividing by the scale keeps the step at 3 screen pixels: 6 canvas pixels at scale
            // 0.5, 1.5 at scale 2. That is below the swipe limit in all cases.
            at.x -= (c.dxPerFrame > 0 ? 3.0f : -3.0f) / c.screenScale;  // 3 screen pixels
            touchMove(finger, at);
            frames(1);
        }
        simulate(0.2);
        EXPECT_EQ(input().TrainTiltDirection, c.direction);
        touchUp(finger);
        frames(1);
        EXPECT_EQ(input().TrainTiltDirection, D::none);
        // One more frame with no finger down separates this case from the next touch.
        frames(1);
    }
}

TEST_F(SteeringTest, OnlyTheFirstTouchCounts) {
    const std::int64_t first = touchDown(centreOf("HoldPad"));
    frames(1);
    // Set by hand because dragOnPad is not used here. The second finger starts away from the pad's
    // finger and keeps its own position.
    at = {540, 1200};
    const std::int64_t second = touchDown(at);
    frames(1);
    for (int i = 0; i < 4; ++i) {
        // 20 pixels a frame is far beyond a steering swipe, so only the rule about the first touch
        // can keep the direction at none.
        at.x -= 20;
        touchMove(second, at);
        frames(1);
    }
    EXPECT_EQ(input().TrainTiltDirection, D::none);
    touchUp(second);
    touchUp(first);
    frames(1);
}

TEST_F(SteeringTest, LeaningFollowsTheDirectionWithinTheLimitAndSettlesBack) {
    // Written directly, with no finger down: the input does not clear a direction that no touch
    // has set, so it holds for the simulated second.
    input().TrainTiltDirection = D::left;
    simulate(1.0);
    EXPECT_FLOAT_EQ(input().a, input().rotVal) << "clamped at the limit";
    EXPECT_EQ(body(1).Direction, Tilt::dir::left);
    simulate(0.2);
    // Leaning changes the body's parent in the scene. Code that keeps a parent or a local position
    // from before a lean must allow for that.
    EXPECT_EQ(body(1).transform().parent(), body(1).left.get()) << "the body moved under the left pivot";
    input().TrainTiltDirection = D::right;
    simulate(1.0);
    EXPECT_FLOAT_EQ(input().a, -input().rotVal);
    EXPECT_EQ(body(2).Direction, Tilt::dir::right);
    input().TrainTiltDirection = D::none;
    frames(1);
    // One frame of settling removes 50/60 of the value and leaves a sixth: from -12, for example,
    // it goes to -2. After the 18 frames of the next 0.3 s less than a millionth is left.
    EXPECT_NEAR(input().a, -input().rotVal * (1.0f - 50.0f / 60.0f), 1e-4f);
    simulate(0.3);
    EXPECT_NEAR(input().a, 0.0f, 1e-6f);
    EXPECT_EQ(body(1).Direction, Tilt::dir::right) << "a tilt value of exactly 0 leans on the right pivot";
}

// The body's pose in its coach's frame: what says whether it still sits on the coach's rails.
struct CoachPose {
    Vec3 position;
    Quat rotation;
};
CoachPose poseInCoach(const Tilt& tilt, const Transform& coach) {
    const Quat inverse = glm::inverse(coach.rotation());
    return {inverse * (tilt.transform().position() - coach.position()), inverse * tilt.transform().rotation()};
}

TEST_F(SteeringTest, NoRunOfSwipesTakesABodyOffItsRails) {
    // Seconds each side is held before the swipe the other way: one side for a whole hold, longer
    // than the pivot's 0.1 s swing, shorter than it, and mixed, as a thumb does over a long hold.
    const std::vector<std::vector<double>> runs = {
        {4.0}, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, {0.05, 0.05, 0.05, 0.05, 0.05}, {0.3, 0.02, 0.6, 0.08, 1.0, 0.12, 0.4}};
    const auto coachOf = [&](int coach) -> const Transform& { return *body(coach).transform().parent()->parent(); };
    std::vector<CoachPose> rest;
    for (int coach : {1, 2}) rest.push_back(poseInCoach(body(coach), coachOf(coach)));
    // Where the body meets the rails at rest, in the coach's frame: under the two pivots.
    const auto wheels = [&](int coach) {
        return std::array<Vec3, 2>{body(coach).left->localPosition(), body(coach).right->localPosition()};
    };
    for (std::size_t r = 0; r < runs.size(); ++r) {
        SCOPED_TRACE("run " + std::to_string(r));
        D side = D::left;
        for (double held : runs[r]) {
            input().TrainTiltDirection = side;
            for (double t = 0; t < held; t += 0.02) {
                simulate(0.02);
                for (int coach : {1, 2}) {
                    const CoachPose now = poseInCoach(body(coach), coachOf(coach));
                    const CoachPose& was = rest[coach - 1];
                    for (const Vec3& wheel : wheels(coach)) {
                        const Vec3 moved = now.position + now.rotation * (glm::inverse(was.rotation) * (wheel - was.position));
                        EXPECT_LE(glm::length(moved - wheel), Tilt::kMaxWheelLift + 1e-3f)
                            << "coach " << coach << " lifts off its rails";
                    }
                }
            }
            side = side == D::left ? D::right : D::left;
        }
        if (r == 0) {
            EXPECT_GT(std::abs(input().a), body(1).maxRoll() + 1.0f) << "the riders still lean the whole way";
        }
        input().TrainTiltDirection = D::none;
        simulate(1.0);
        for (int coach : {1, 2}) {
            const CoachPose now = poseInCoach(body(coach), coachOf(coach));
            EXPECT_LT(glm::length(now.position - rest[coach - 1].position), 1e-3f) << "coach " << coach << " back in place";
            EXPECT_LT(angleBetween(now.rotation, rest[coach - 1].rotation), 0.1f) << "coach " << coach << " upright";
        }
    }
}

TEST_F(SteeringTest, StandingAtAPlatformMeansNoneAndTheBodiesSwingUpright) {
    input().TrainTiltDirection = D::left;
    simulate(0.5);
    // Nothing else clears the direction here, so the none seen one frame later comes from the
    // standing train.
    component<SpeedManager>("game").canMove = false;
    frames(1);
    EXPECT_EQ(input().TrainTiltDirection, D::none);
    simulate(0.5);
    EXPECT_NEAR(input().a, 0.0f, 1e-6f);
}

TEST_F(SteeringTest, AZeroLimitKeepsEveryBodyUprightOnItsRightPivot) {
    // With a limit of 0 the value is clamped to 0 even while steering left. Zero selects the right
    // pivot, and the pivot itself has no rotation.
    input().rotVal = 0.0f;
    input().TrainTiltDirection = D::left;
    simulate(0.5);
    EXPECT_EQ(input().a, 0.0f);
    for (int coach : {1, 2}) {
        EXPECT_EQ(body(coach).Direction, Tilt::dir::right);
        // Quat takes w first, so (1, 0, 0, 0) is the identity, meaning upright.
        EXPECT_LT(angleBetween(body(coach).right->localRotation(), Quat(1, 0, 0, 0)), 1e-3f);
    }
}

TEST_F(SteeringTest, TheFirstTwoPassengersLeanOneWayTheRestTheOther) {
    Tilt& tilt = body(1);
    std::vector<Animator*> riders;
    for (int i = 0; i < 3; ++i) {
        Animator& anim = scene().createObject("Rider " + std::to_string(i)).addComponent<Animator>();
        // The order of adding matters: the first two riders get the negated bend value and the
        // third gets it as passed.
        tilt.addIntoPassengerInWagon(&anim);
        riders.push_back(&anim);
    }
    // Adding a rider twice must leave the list alone, or the count would be 4 and the place of
    // later riders would shift.
    tilt.addIntoPassengerInWagon(riders[0]);  // listed once
    EXPECT_EQ(tilt.passengerInWagon.size(), 3u);
    tilt.tiltIn(4.0f);
    EXPECT_FLOAT_EQ(riders[0]->getFloat("bendSit"), -4.0f);
    EXPECT_FLOAT_EQ(riders[1]->getFloat("bendSit"), -4.0f);
    EXPECT_FLOAT_EQ(riders[2]->getFloat("bendSit"), 4.0f);
    tilt.removeIntoPassengerInWagon(riders[1]);
    EXPECT_EQ(tilt.passengerInWagon.size(), 2u);
}

TEST_F(SteeringTest, ACrashTumblesTheBodiesOnceAndStopsTheLean) {
    input().TrainTiltDirection = D::left;
    simulate(0.2);
    const float leanAtCrash = input().a;
    component<gameManager>("game").LossCondition(gameManager::lossCause::unknown, "test");
    EXPECT_TRUE(input().isEnded());
    Rigidbody& first = component<Rigidbody>("coach1Body");
    EXPECT_FALSE(first.isKinematic);
    simulate(0.1);
    EXPECT_EQ(input().TrainTiltDirection, D::none) << "held at none after the crash";
    EXPECT_EQ(input().a, leanAtCrash) << "no lean update in the UI state";
    EXPECT_GT(glm::length(first.angularVelocity()), 0.0f) << "it tumbles";
    // A second crash before the reset adds nothing: the bodies stay as they are.
    first.setIsKinematic(true);
    component<myInput>("game").BreakTrain();
    EXPECT_TRUE(first.isKinematic);
}

TEST_F(SteeringTest, TheResetPutsTheBodiesBackAndLeansLeftBriefly) {
    Tilt& tilt = body(1);
    // Parent and rest position are read before any lean, because leaning moves the body under a
    // pivot and the crash then lets it tumble away.
    Transform* sceneParent = tilt.transform().parent();
    const Vec3 restPosition = tilt.transform().localPosition();
    input().TrainTiltDirection = D::left;
    simulate(0.5);
    input().BreakTrain();
    simulate(0.5);
    // The reset must undo the crash in full: the ended state, the physics flag, the parent, the
    // local position and the pivot side.
    input().ResetVFX();
    EXPECT_FALSE(input().isEnded());
    EXPECT_TRUE(component<Rigidbody>("coach1Body").isKinematic);
    EXPECT_EQ(tilt.transform().parent(), sceneParent);
    EXPECT_LT(glm::length(tilt.transform().localPosition() - restPosition), 1e-5f);
    EXPECT_EQ(tilt.Direction, Tilt::dir::right);
    // The reset writes 30 whatever the limit is. The next frame brings the value within rotVal,
    // and being positive it selects the left pivot.
    EXPECT_EQ(input().a, 30.0f);
    input().TrainTiltDirection = D::none;  // the crash's none is not held any more, but nobody steers
    frames(1);
    EXPECT_GT(input().a, 0.0f);
    EXPECT_LE(input().a, input().rotVal);
    EXPECT_EQ(tilt.Direction, Tilt::dir::left) << "a brief lean to the left";
    simulate(0.5);
    EXPECT_NEAR(input().a, 0.0f, 1e-6f);
}

// The first wave makes one effect at once and is stopped at 0.05 s. The second makes one at once
// and one for the second body within the next 0.15 s, which gives 3. A first wave that kept
// running would make it 4.
TEST_F(SteeringTest, TheEffectWaveVisitsEveryBodyAndANewWaveStopsTheOldOne) {
    input().callUpDown(false);
    EXPECT_EQ(scene().find("Effect") != nullptr, true) << "the first body's effect at once";
    simulate(0.05);
    input().callUpDown(false);  // the second wave starts over; the first's second body never comes
    simulate(0.15);
    std::vector<GameObject*> effects;
    // Effects are counted among the root objects, so this relies on their being created without a
    // parent.
    for (GameObject* o : scene().rootObjects())
        if (o->name() == "Effect") effects.push_back(o);
    EXPECT_EQ(effects.size(), 3u);
    // The last effect is at most 0.15 s old at this point, so 3 more seconds take all three past
    // their lifetime.
    simulate(3.0);
    for (GameObject* o : scene().rootObjects()) EXPECT_NE(o->name(), "Effect") << "effects go after 3 s";
}

}  // namespace
}  // namespace railhop

namespace railhop {
namespace {

TEST_F(SteeringTest, TheHitShakeTurnsEveryBodyAndEndsWhereItBegan) {
    input().rotVal = 0.0f;  // no lean, so the shake is the only writer of the bodies' rotation
    // A short run lets the bodies reach their upright pivot before the rest rotations are taken.
    simulate(0.1);
    const Quat rest1 = body(1).transform().localRotation();
    const Quat rest2 = body(2).transform().localRotation();
    input().wobble();
    // Half the duration is inside the shake, where both bodies must be turned. The full duration
    // added below ends at one and a half times its length, well after the shake.
    simulate(input().wobbleDuration * 0.5);
    EXPECT_GT(angleBetween(body(1).transform().localRotation(), rest1), 0.5f);
    EXPECT_GT(angleBetween(body(2).transform().localRotation(), rest2), 0.5f);
    simulate(input().wobbleDuration);
    EXPECT_LT(angleBetween(body(1).transform().localRotation(), rest1), 0.5f);
}

}  // namespace
}  // namespace railhop
