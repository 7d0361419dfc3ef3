// The sandbox scene, run headless: it loads, the hold pad drives the train, a swipe picks
// the other branch, the wagons trail on the path, the sign shows in its zone, RESET resets.
#include "platform/core/types.h"
#include "sandbox/sandbox_train.h"

#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/scene_io/scene_file.h"
#include "platform/spline/spline.h"

namespace railhop {
namespace {

// One frame at 60 steps a second; every timed run here is a whole number of these steps.
constexpr double kDt = 1.0 / 60.0;
constexpr std::int64_t kFinger = 1;
const Vec2 kOnHoldPad{540, 200};

// Loads the real sandbox scene file afresh for each test and drives it with fake fingers. Tests
// press, move or release a finger on input_, let time pass with run(), then read the result from
// train_ or from objects found in the scene.
class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerEngineTypes(types_);
        registerSandboxTypes(types_);
        scene_ = std::make_unique<Scene>(types_);
        addEngineServices(*scene_);
        input_ = &scene_->service<Input>();
        const std::string assets = RAILHOP_TEST_ASSETS_DIR;
        loadSceneFile(*scene_, assets + "/scenes/sandbox.json", assets + "/templates");
        scene_->runPendingStarts();
        train_ = scene_->findComponent<SandboxTrain>();
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests may use
        // train_ without checking it.
        ASSERT_NE(train_, nullptr);
    }

    void run(double seconds) {
        // Adding 0.5 before the cut to int rounds to the nearest step. run(0.1) is 6 steps even if
        // the division gives 5.999.
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) scene_->step(kDt);
    }
    // The id must name an object in the scene, since the result of find is used at once. Tests
    // compare the returned pointer with currentSpline().
    Spline* spline(std::string_view id) const { return scene_->find(id)->getComponent<Spline>(); }

    // Members are destroyed in reverse order, so the scene goes before the type table it was built
    // with.
    ComponentTypes types_;
    std::unique_ptr<Scene> scene_;
    Input* input_ = nullptr;
    SandboxTrain* train_ = nullptr;
};

TEST_F(SandboxTest, HoldingThePadDrivesAndLettingGoCoastsToAStop) {
    const Vec3 start = train_->transform().position();
    run(0.5);
    // Exact equality on purpose: 30 steps without a finger may not move the train at all.
    EXPECT_EQ(train_->transform().position(), start) << "nobody holds the pad yet";
    input_->pressFinger(kFinger, kOnHoldPad);
    run(2.0);
    EXPECT_GT(train_->speed(), 5.0f);
    EXPECT_GT(train_->transform().position().z, start.z + 5.0f);
    input_->releaseFinger(kFinger);
    run(2.0);
    EXPECT_EQ(train_->speed(), 0.0f);
}

TEST_F(SandboxTest, WithoutASwipeTheTrainTakesTheRightBranch) {
    input_->pressFinger(kFinger, kOnHoldPad);
    run(7.0);
    EXPECT_EQ(train_->currentSpline(), spline("Right branch"));
    EXPECT_GT(train_->transform().position().x, 1.0f);
}

TEST_F(SandboxTest, ALeftSwipeWhileDrivingTakesTheLeftBranch) {
    input_->pressFinger(kFinger, kOnHoldPad);
    run(1.0);
    for (int i = 1; i <= 10; ++i) {  // 30 px a frame to the left, finger still down
        // Each position is measured from the pad, not from the last frame: i = 1 gives x = 510, i
        // = 10 gives x = 240.
        input_->moveFinger(kFinger, kOnHoldPad - Vec2{30.0f * static_cast<float>(i), 0});
        scene_->step(kDt);
    }
    EXPECT_EQ(train_->steer(), SandboxTrain::Steer::Left);
    EXPECT_GT(train_->speed(), 0.0f) << "the swipe must not let go of the hold pad";
    run(6.0);
    EXPECT_EQ(train_->currentSpline(), spline("Left branch"));
    EXPECT_LT(train_->transform().position().x, -1.0f);
}

TEST_F(SandboxTest, WagonsTrailOnThePathAtTheirGaps) {
    input_->pressFinger(kFinger, kOnHoldPad);
    run(6.0);  // past the junction: the wagons follow round the curve
    const Vec3 engine = train_->transform().position();
    float previousGap = 0;
    for (const char* name : {"Wagon 1", "Wagon 2"}) {
        const GameObject* wagon = scene_->find(name);
        ASSERT_NE(wagon, nullptr) << name;
        const SandboxWagon* follower = wagon->getComponent<SandboxWagon>();
        ASSERT_NE(follower, nullptr) << name;
        const float gap = follower->gap;
        // Both chords are measured from the engine, so gap is a wagon's distance behind the engine
        // and not behind the wagon ahead.
        const float chord = glm::length(wagon->transform().position() - engine);
        // On a curve the straight distance is a little shorter than the path's.
        EXPECT_LE(chord, gap + 1e-3f) << name;
        EXPECT_GT(chord, gap * 0.95f) << name;
        // previousGap starts at 0 and then holds the last chord, so Wagon 2 must be farther back
        // than Wagon 1.
        EXPECT_GT(chord, previousGap) << name;
        previousGap = chord;
    }
}

TEST_F(SandboxTest, TheSignShowsWhileTheEngineIsInItsZone) {
    const SandboxSign* zone = scene_->findComponent<SandboxSign>();
    ASSERT_NE(zone, nullptr);
    GameObject* sign = zone->sign.get();
    ASSERT_NE(sign, nullptr);
    EXPECT_FALSE(sign->activeSelf());
    input_->pressFinger(kFinger, kOnHoldPad);
    bool shown = false;
    // Up to 360 steps, ending on the first one that shows the sign, so the position checked below
    // is the one at entry.
    for (int i = 0; i < 6 * 60 && !shown; ++i) {
        scene_->step(kDt);
        shown = sign->activeSelf();
    }
    ASSERT_TRUE(shown);
    EXPECT_NEAR(train_->transform().position().z, 30.0f, 4.5f) << "shown on entering the zone";
    run(4.0);
    EXPECT_FALSE(sign->activeSelf()) << "hidden a moment after the engine left";
}

TEST_F(SandboxTest, ResetPutsTheTrainBackStopped) {
    const Vec3 start = train_->transform().position();
    input_->pressFinger(kFinger, kOnHoldPad);
    run(7.0);
    // The finger goes up before the click, so the hold pad cannot drive the train off again during
    // the 6 steps that follow.
    input_->releaseFinger(kFinger);
    input_->clickNamed("ResetButton");
    run(0.1);
    EXPECT_EQ(train_->speed(), 0.0f);
    EXPECT_EQ(train_->currentSpline(), spline("Trunk line"));
    EXPECT_NEAR(glm::length(train_->transform().position() - start), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace railhop
