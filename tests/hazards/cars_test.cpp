// Crossing cars on their road: they wait while their ray sees anything, queue behind each
// other and even their speeds out, and drive on in the first clear frame.
#include <vector>

#include "hazards_fixture.h"

#include "hazards/car_obstacle.h"
#include "platform/physics/collider.h"

namespace railhop {
namespace {

class CarQueueTest : public HazardsTest {
protected:
    CarQueueTest() { setTimeStep(0.02); }  // one physics step per frame: "the next frame" is exact

    void loadQueue() { loadLevel({roadLine(), roadCarAt("front", -10), roadCarAt("back", -16), roadBlockerAt(-4)}, 0.0f); }
    SplineFollower& onRoad(const char* id) { return component<SplineFollower>(id); }
    float x(const char* id) { return object(id).transform().position().x; }
};

TEST_F(CarQueueTest, CarsDriveAtTenUntilTheirRayMeetsSomethingThenWaitInAQueue) {
    loadQueue();
    EXPECT_FLOAT_EQ(onRoad("front").followSpeed(), carObstacle::kRoadSpeed);
    simulate(1.5);
    EXPECT_FALSE(onRoad("front").enabled());
    EXPECT_FALSE(onRoad("back").enabled());
    const float front = x("front"), back = x("back");
    EXPECT_LT(front, -4.5f - 2.5f);                   // stopped short of the blocker
    EXPECT_LT(back, front - 1.5f - 1.5f);             // and behind the front car, not in it
    simulate(1);
    EXPECT_FLOAT_EQ(x("front"), front);
    EXPECT_FLOAT_EQ(x("back"), back);
}

TEST_F(CarQueueTest, TheSpeedsAreEvenedOutWithARandomStepOfZeroToFour) {
    loadQueue();
    bool frontWasSpedUp = false, backFollowedAFastCar = false;
    for (int i = 0; i < 150; ++i) {
        const float frontBefore = onRoad("front").followSpeed(), backBefore = onRoad("back").followSpeed();
        frames(1);
        const float frontAfter = onRoad("front").followSpeed(), backAfter = onRoad("back").followSpeed();
        if (onRoad("back").enabled()) {  // its road was clear: nobody's speed changes
            EXPECT_FLOAT_EQ(frontAfter, frontBefore);
            EXPECT_FLOAT_EQ(backAfter, backBefore);
        } else if (frontBefore > 10.0f) {
            // The car ahead is fast: the car behind takes its speed minus 0..4.
            EXPECT_FLOAT_EQ(frontAfter, frontBefore);
            EXPECT_GE(backAfter, frontBefore - 4.0f);
            EXPECT_LE(backAfter, frontBefore);
            backFollowedAFastCar = true;
        } else {
            // Otherwise the car ahead is sped up to this car's speed plus 0..4.
            EXPECT_FLOAT_EQ(backAfter, backBefore);
            EXPECT_GE(frontAfter, backBefore);
            EXPECT_LE(frontAfter, backBefore + 4.0f);
            if (frontAfter > 10.0f) frontWasSpedUp = true;
        }
        EXPECT_EQ(frontAfter, static_cast<float>(static_cast<int>(frontAfter)));  // whole steps only
    }
    EXPECT_TRUE(frontWasSpedUp);
    EXPECT_TRUE(backFollowedAFastCar);
}

TEST_F(CarQueueTest, AWaitingCarDrivesOnInTheFirstFrameItsRoadIsClear) {
    loadQueue();
    simulate(1.5);
    object("blocker").setActive(false);
    frames(1);
    EXPECT_TRUE(onRoad("front").enabled());
    EXPECT_FALSE(onRoad("back").enabled());  // the front car is still in its way
    simulate(1.5);
    EXPECT_TRUE(onRoad("back").enabled());
    EXPECT_GT(x("back"), -10.0f);
    EXPECT_GT(x("front") - x("back"), 3.0f);  // never into the car ahead
}

TEST_F(CarQueueTest, ACarWaitsForTheTrainStandingOnTheCrossing) {
    // The engine stands on the crossing (x = 0); one car comes along the road towards it.
    loadLevel({roadLine(), roadCarAt("car", -10)}, 0.0f);
    engineFollower().setPercent(kRoadZ / 200.0);
    object("engine").setLayer(kRoadLayer);
    simulate(1.5);
    EXPECT_FALSE(onRoad("car").enabled());
    EXPECT_LT(x("car"), -0.8f - 1.5f);
    engineFollower().setPercent(0.0);  // the train moves on
    frames(2);
    EXPECT_TRUE(onRoad("car").enabled());
}

TEST_F(CarQueueTest, DuringAnAccidentTheCarsRoadWatchRests) {
    loadQueue();
    simulate(1.5);
    component<carObstacle>("front").accident = true;
    object("blocker").setActive(false);
    frames(3);
    EXPECT_FALSE(onRoad("front").enabled());  // nobody switches it back on
    component<carObstacle>("front").tTrue();
    frames(1);
    EXPECT_TRUE(onRoad("front").enabled());
}

}  // namespace
}  // namespace railhop
