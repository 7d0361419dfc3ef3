// Whole runs on the stations test levels: load boarded at the platform, carried, delivered at
// the end platform, and the level's outcome.
#include <gtest/gtest.h>

#include "flow/game_manager.h"
#include "presentation/canvas_manager.h"
#include "station_test.h"

namespace railhop {
namespace {

class Scenario : public StationTest {
protected:
    /// Money paid for deliveries so far.
    int deliveryMoney() {
        int paid = 0;
        for (const Json& line : traceLines("money"))
            if (line["source"] == "reward") paid += line["amount"].get<int>();
        return paid;
    }
};

TEST_F(Scenario, PassengersRideToTheEndAndTheLevelIsCompleted) {
    loadPassengerLevel();
    driveToTheStop();
    EXPECT_TRUE(runUntil([&] { return speed().canMove; }, 10.0));
    EXPECT_EQ(train().passengers, 4);
    ASSERT_TRUE(runUntil([&] { return object("winLeft").activeSelf() || object("winCompleted").activeSelf(); }, 60.0));
    EXPECT_EQ(train().thisLevelThings, 4);
    EXPECT_EQ(deliveryMoney(), 20);
}

}  // namespace
}  // namespace railhop
