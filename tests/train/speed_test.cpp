// The speed control on the drive test level: integration and its limits, the per-second
// income clock, the stops and the recording mode.
#include <gtest/gtest.h>

#include "flow/game_manager.h"
#include "level_test.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/spline/spline_follower.h"
#include "train/speed_manager.h"

namespace railhop {
namespace {

// The level is loaded anew for each test, so fields a test changes, such as fuelRate or forVideo,
// do not reach the next one.
class SpeedTest : public LevelTest {
protected:
    void SetUp() override { loadTestLevel(); }
    SpeedManager& speed() { return component<SpeedManager>("game"); }
    SplineFollower& follower() { return component<SplineFollower>("engine"); }
    gameManager& game() { return component<gameManager>("game"); }
    /// Times of the driving income so far.
    std::vector<double> paydays() {
        // Reads the whole trace on each call and keeps its order, so a later call returns the
        // earlier times again plus the new ones. Money from other sources is left out.
        std::vector<double> out;
        for (const Json& line : traceLines("money"))
            if (line["source"] == "drive") out.push_back(line["time"].get<double>());
        return out;
    }
};

TEST_F(SpeedTest, SpeedStaysBetweenZeroAndTheTopSpeed) {
    game().fuelRate = 0.0f;  // a long hold that never runs dry
    press("HoldPad");
    simulate(1.0);
    // One second is 60 frames and the press adds one more, so 61 steps of accelerationRate / 60
    // are expected.
    EXPECT_NEAR(speed().a, speed().accelerationRate * (1.0f + 1.0f / 60.0f), 1e-3f) << "the press frame drives too";
    simulate(10.0);
    // Compared exactly: the speed has to land on the limit itself, and later on 0, without
    // overshoot.
    EXPECT_EQ(speed().a, speed().maxSpeed);
    EXPECT_EQ(follower().followSpeed(), speed().maxSpeed);
    release("HoldPad");
    simulate(10.0);
    EXPECT_EQ(speed().a, 0.0f);
    EXPECT_EQ(follower().followSpeed(), 0.0f);
}

// Pressed at 0 s, paid at 1 and 2, released at 2.5. The half second already run is lost: the press
// at 3 s starts a full second, so the next payments come at 4 and 5. A clock that ran on would pay
// at 3, one that resumed at 3.5.
TEST_F(SpeedTest, ReleaseAndPressRestartTheIncomeClock) {
    speed().Accelerate();
    simulate(2.5);
    speed().Deaccelerate();
    simulate(0.5);
    speed().Accelerate();
    // The extra 0.05 s keeps the payment at 5 s clear of the end of the run.
    simulate(2.05);
    const std::vector<double> want{1.0, 2.0, 4.0, 5.0};
    const auto got = paydays();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6);
}

TEST_F(SpeedTest, HoldingThroughACrashOrWithAnEmptyTankStillPays) {
    speed().Accelerate();
    simulate(1.5);
    game().LossCondition(gameManager::lossCause::unknown, "test");
    simulate(2.0);
    EXPECT_EQ(paydays().size(), 3u) << "paid at 1, 2 and 3 s";
    EXPECT_FALSE(follower().enabled());
    EXPECT_GT(speed().a, 0.0f) << "the speed still rises behind the disabled follower";
    game().Fuel = -0.5f;
    // Runs from 3.5 s to 13.5 s, which adds the payments at 4 to 13 s: 3 + 10 = 13.
    simulate(10.0);
    EXPECT_EQ(paydays().size(), 13u);
    EXPECT_EQ(speed().a, 0.0f) << "below zero the train coasts";
    EXPECT_FLOAT_EQ(game().Fuel, -0.5f) << "and burns nothing";
    speed().Deaccelerate();
    simulate(2.0);
    EXPECT_EQ(paydays().size(), 13u);
}

TEST_F(SpeedTest, TheEndSequenceHoldsTheFollowSpeedAtTenWhateverThePlayerDoes) {
    Animator& anim = object("engine").addComponent<Animator>();
    speed().trainAnim = Ref<Animator>(&anim);
    speed().Accelerate();
    simulate(0.5);
    // Called at 0.5 s, before the first payment is due at 1 s, so an empty list proves that the
    // pending one was cancelled.
    speed().endSeq();
    EXPECT_TRUE(speed().end);
    simulate(2.0);
    EXPECT_EQ(follower().followSpeed(), 10.0f);
    EXPECT_TRUE(paydays().empty()) << "the end sequence cancels the income";
    speed().Deaccelerate();
    simulate(1.0);
    EXPECT_EQ(follower().followSpeed(), 10.0f);
    // Stops the train by disabling the follower; its follow speed stays 10 and the Run flag stays
    // set until restartThing lets the speed fall.
    speed().setSpeed();  // the win check's station stop
    simulate(1.0);
    EXPECT_FALSE(follower().enabled());
    EXPECT_EQ(follower().followSpeed(), 10.0f);
    EXPECT_TRUE(anim.getBool("Run"));
    speed().restartThing();
    simulate(3.0);
    EXPECT_FALSE(anim.getBool("Run")) << "after the restart the speed falls to 0";
}

TEST_F(SpeedTest, TheStationStopStandsTheTrainAndCancelsTheIncome) {
    speed().Accelerate();
    simulate(1.5);
    speed().setShieldEffect();
    speed().setSpeed();
    EXPECT_FALSE(speed().canMove);
    EXPECT_EQ(speed().a, 0.0f);
    EXPECT_FALSE(follower().enabled());
    // Long enough for payments at 2, 3 and 4 s, so a count still at 1 shows the clock was stopped,
    // though Touch is still true.
    simulate(3.0);
    EXPECT_EQ(paydays().size(), 1u);
    EXPECT_TRUE(speed().Touch) << "only the hold control changes Touch";
    EXPECT_EQ(speed().a, 0.0f) << "cannot drive while standing";
    speed().StopImmediately();
    EXPECT_FALSE(speed().isInvoking());
}

TEST_F(SpeedTest, TheRecordingModeTurnsTheTrainRoundInsteadOfPaying) {
    // Set before the first press, so the whole second of driving that follows passes in this mode
    // and would otherwise have paid once.
    speed().forVideo = true;
    speed().Accelerate();
    EXPECT_EQ(follower().direction(), TravelDirection::Forward);
    simulate(1.0);
    speed().Deaccelerate();
    EXPECT_EQ(follower().direction(), TravelDirection::Backward);
    EXPECT_EQ(speed().a, 7.0f);
    simulate(0.25);
    // Accelerate and Deaccelerate are called directly and run no frame of their own, unlike press,
    // so this is a plain 0.25 s of slowing down from 7.
    EXPECT_NEAR(speed().a, 7.0f - speed().accelerationRate * 0.25f, 1e-3f);
    EXPECT_TRUE(paydays().empty());
}

}  // namespace
}  // namespace railhop
