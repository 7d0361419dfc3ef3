// The upgrade system's creation step: the saved upgrades read, the capacities handed to the
// train's load, the panel's labels and the buttons it can afford, the fuel filled.
#include <gtest/gtest.h>

#include <string>

#include "flow/game_manager.h"
#include "flow/upgrade_system.h"
#include "level_test.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_graphics.h"
#include "stations/train_manager.h"

namespace railhop {
namespace {

// The smallest scene the creation step needs: a track and an engine for the game manager, the
// train's load, and the panel's three buttons with their labels.
constexpr const char* kScene = R"({"objects": [
  { "id": "game", "components": [ { "type": "gameManager", "mainEngine": "@engine:TrainEngine", "maxFuel": 10 } ] },
  { "id": "upgrades", "components": [ { "type": "UpgradeSystem", "trainManager": "@load:TrainManager",
      "fuelButton": "@fuelButton:Button", "capacityButton": "@capacityButton:Button", "ticketButton": "@ticketButton:Button",
      "CapacityPassengerMultiplier": 4, "CapacityGoodMultiplier": 6,
      "fuelAmountText": "@fuelPrice:Text", "fuelLevelText": "@fuelLevel:Text",
      "capacityAmountText": "@capacityPrice:Text", "capacityLevelText": "@capacityLevel:Text",
      "ticketAmountText": "@ticketPrice:Text", "ticketLevelText": "@ticketLevel:Text" } ] },
  { "id": "load", "components": [ { "type": "TrainManager" } ] },
  { "id": "track", "components": [ { "type": "Spline", "points": [[0,0,0],[0,0,10]] } ] },
  { "id": "engine", "components": [ { "type": "SplineFollower", "spline": "@track:Spline" },
      { "type": "Wagon", "isEngine": true }, { "type": "TrainEngine" } ] },
  { "id": "fuelButton", "components": [ { "type": "Button" } ] },
  { "id": "capacityButton", "components": [ { "type": "Button" } ] },
  { "id": "ticketButton", "components": [ { "type": "Button" } ] },
  { "id": "fuelPrice", "components": [ { "type": "Text" } ] },
  { "id": "fuelLevel", "components": [ { "type": "Text" } ] },
  { "id": "capacityPrice", "components": [ { "type": "Text" } ] },
  { "id": "capacityLevel", "components": [ { "type": "Text" } ] },
  { "id": "ticketPrice", "components": [ { "type": "Text" } ] },
  { "id": "ticketLevel", "components": [ { "type": "Text" } ] } ]})";

class UpgradeCreationTest : public LevelTest {
protected:
    // Reads the flag that the creation step left on the button, so affordability is checked
    // without a tap that would spend money.
    bool affordable(const char* id) { return component<Button>(id).interactable; }
};

TEST_F(UpgradeCreationTest, FirstLaunchLabelsAndFuel) {
    // No upgrade key is written beforehand, so the prices 5, 10 and 7 and the levels of 1 are the
    // values used when nothing is saved.
    load(kScene);
    EXPECT_EQ(textOf("fuelPrice"), "$5");
    EXPECT_EQ(textOf("fuelLevel"), "Level 1");
    EXPECT_EQ(textOf("capacityPrice"), "$10");
    EXPECT_EQ(textOf("capacityLevel"), "Level 1");
    EXPECT_EQ(textOf("ticketPrice"), "$7");
    EXPECT_EQ(textOf("ticketLevel"), "Level 1");
    const TrainManager& load = component<TrainManager>("load");
    // With nothing saved, the load gets 6 goods and 4 passengers, the same numbers as the two
    // capacity multipliers in the scene.
    EXPECT_EQ(load.TotalGoodsForTrain, 6);
    EXPECT_EQ(load.TotalPassengersForTrain, 4);
    // The scene sets maxFuel to 10, but the fill goes to the upgrade's own amount, which is 9 at
    // first launch.
    EXPECT_FLOAT_EQ(component<gameManager>("game").Fuel, 9.0f);
}

TEST_F(UpgradeCreationTest, SavedUpgradesAreReadAndTheButtonsFollowTheBalance) {
    struct Case {
        int money;
        bool fuel, capacity, ticket;  // prices 8, 12 and 20 below
    };
    // 7 is one below the lowest price, and 8, 12 and 20 each meet a price exactly. A balance equal
    // to the price is therefore enough, and each step enables one more button.
    for (const Case c : {Case{7, false, false, false}, Case{8, true, false, false}, Case{12, true, true, false},
                         Case{20, true, true, true}}) {
        SCOPED_TRACE("money " + std::to_string(c.money));
        // All keys have to be in the store before load, because the creation step reads them while
        // the scene is set up. From round to round just the balance changes.
        store().setInt("_Money", c.money);
        // Despite its name, this key holds the amount of fuel to fill: it comes back below as
        // Fuel.
        store().setFloat("_TrainSpeed", 12.5f);
        store().setInt("_amountForUpgradeSpeed", 8);
        store().setInt("_fuelLevel", 3);
        store().setInt("_amountForUpgradeCapacity", 12);
        store().setInt("_CapacityForGoods", 12);
        store().setInt("_CapacityForPassenger", 8);
        store().setInt("_coach", 2);
        store().setInt("_amountForUpgradePrice", 20);
        store().setInt("_ticketLevel", 4);
        store().setInt("_PriceForGoods", 3);
        store().setInt("_PriceForPassenger", 6);
        load(kScene);
        // Looked up after the load, since each round builds the scene again and a reference from
        // the round before would not belong to it.
        const UpgradeSystem& up = component<UpgradeSystem>("upgrades");
        // m is the balance the buttons were last checked against, here the saved money.
        EXPECT_EQ(up.m, c.money);
        EXPECT_EQ(affordable("fuelButton"), c.fuel);
        EXPECT_EQ(affordable("capacityButton"), c.capacity);
        EXPECT_EQ(affordable("ticketButton"), c.ticket);
        EXPECT_EQ(textOf("fuelLevel"), "Level 3");
        EXPECT_EQ(textOf("ticketLevel"), "Level 4");
        EXPECT_EQ(up.HowManyCoaches, 2);
        EXPECT_EQ(up.PriceForGoods, 3);
        EXPECT_EQ(up.PriceForPassenger, 6);
        // The saved capacities replace the first-launch 6 and 4 and reach the train's load in the
        // same step.
        EXPECT_EQ(component<TrainManager>("load").TotalGoodsForTrain, 12);
        EXPECT_EQ(component<TrainManager>("load").TotalPassengersForTrain, 8);
        // 12.5 is above the scene's maxFuel of 10, so the creation step does not cut the fuel down
        // to that maximum.
        EXPECT_FLOAT_EQ(component<gameManager>("game").Fuel, 12.5f);
        // No key is written for the multiplier: it follows the saved ticket level, 4 in both
        // places.
        EXPECT_EQ(component<gameManager>("game").costMultiplier, 4);
    }
}

}  // namespace
}  // namespace railhop
