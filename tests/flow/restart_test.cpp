// The run restart in place: what it puts back, what it keeps, and a restart in the middle of
// things (boarding, tweens running).
#include <gtest/gtest.h>

#include "hazards/npc_train.h"
#include "flow/splash_screen.h"
#include "hud_level_test.h"
#include "platform/prefs/pref_store.h"
#include "platform/spline/spline_follower.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_rect.h"
#include "presentation/my_fuel_slider.h"
#include "stations/drop_point.h"
#include "stations/end_positions.h"
#include "stations/sit_manager.h"
#include "train/wagon.h"

namespace railhop {
namespace {

class RestartTest : public HudLevelTest {
protected:
    double enginePercent() { return component<SplineFollower>("engine").percent(); }
    /// Drives into the other train (it stands across the line at z 80) and waits for the loss panel.
    void crash() {
        boardAtThePlatform();
        press("HoldPad");
        ASSERT_TRUE(runUntil([&] { return game().gameState == gameManager::gstate::UI; }, 30.0)) << "no crash";
        release("HoldPad");
        ASSERT_TRUE(runUntil([&] { return shown("lossPanel"); }, 5.0));
    }
    /// Passengers standing on the platform again (children of it, not seated).
    int passengersOnThePlatform() {
        int n = 0;
        for (const char* id : {"p0", "p1", "p2", "p3", "p4", "p5"})
            if (object(id).transform().parent() == &object("platformA").transform()) ++n;
        return n;
    }
};

TEST_F(RestartTest, AfterACrashEverythingOfTheRunIsPutBackAndTheRestKept) {
    store().setInt("_Money", 30);
    store().setInt("_onLevel", 2);
    loadHudLevel();
    tap("CapacityButton");  // a second coach, bought before the run
    const int coachesBought = upgrades().HowManyCoaches;
    crash();
    ASSERT_GT(load().passengers, 0);
    ASSERT_TRUE(component<NPCTrain>("npc").crashed());
    const std::int64_t money = game().Money;
    const auto keys = store().entries();
    ASSERT_GT(hud().thisGameEarned, 0);

    tap("RestartButton");  // Restart, then the button's own binding hides the loss panel
    EXPECT_EQ(game().gameState, gameManager::gstate::Game);
    EXPECT_NEAR(enginePercent(), 0.05, 1e-6) << "the engine back at its start";
    EXPECT_FLOAT_EQ(game().Fuel, upgrades().trainSpeed);
    EXPECT_EQ(load().passengers, 0);
    EXPECT_EQ(textOf("passengerCounter"), "0/" + std::to_string(upgrades().CapacityForPassenger));
    EXPECT_EQ(component<SitManager>("stations").counter, 0);
    EXPECT_FALSE(component<NPCTrain>("npc").crashed());
    EXPECT_GT(object("npc").transform().position().x, 20.0f) << "the other train parked off the line";
    EXPECT_EQ(hud().thisGameEarned, 0);
    EXPECT_TRUE(shown("upgradePanel"));
    EXPECT_TRUE(shown("fuelGauge"));
    EXPECT_FLOAT_EQ(component<CanvasGroup>("fuelGauge").alpha, 1.0f);
    EXPECT_FALSE(shown("tint"));
    EXPECT_FALSE(shown("lowFuel"));
    EXPECT_FALSE(shown("lossPanel"));
    // Kept: money and its key, the upgrades and coaches, the level.
    EXPECT_EQ(game().Money, money);
    EXPECT_EQ(store().entries().size(), keys.size());
    EXPECT_EQ(store().getInt("_Money", -1), money);
    EXPECT_EQ(upgrades().HowManyCoaches, coachesBought);
    EXPECT_EQ(component<SitManager>("stations").allMyWagon.size(), 2u);
    EXPECT_EQ(runningLevelNumber(scene()), 2);
    EXPECT_TRUE(object("stopA2").activeSelf()) << "the stop of the coaches bought";

    // The run goes again: the passengers are back and board, and the line is clear.
    simulate(0.2);
    EXPECT_EQ(passengersOnThePlatform(), 6);
    boardAtThePlatform();
    EXPECT_EQ(load().passengers, 6);
    press("HoldPad");
    EXPECT_TRUE(runUntil([&] { return component<Wagon>("engine").transform().position().z > 100; }, 30.0));
    EXPECT_EQ(game().gameState, gameManager::gstate::Game) << "no second crash";
}

TEST_F(RestartTest, TheCoinComesBackWhileThePanelsItDoesNotNameAndTheLevelsProgressStay) {
    store().setInt("_Money", 0);
    loadHudLevel();
    press("HoldPad");
    ASSERT_TRUE(runUntil([&] { return game().Money > 0; }, 20.0));
    release("HoldPad");
    simulate(1.0);
    object("winLeft").setActive(true);
    object("rewardPanel").setActive(true);
    object("lossPanel").setActive(true);
    load().thisLevelThings = 3;
    component<EndPositions>("stations").index = 2;
    component<dropPoint>("dropA").done = true;
    hud().Restart();
    simulate(0.1);
    EXPECT_TRUE(shown("coin"));
    EXPECT_EQ(object("coin").transform().position(), Vec3(0, 1, 20));
    // Kept: the panels it does not name (its own button's panel too: the binding hides that),
    // the level's deliveries, the end places handed out, a spent drop point.
    EXPECT_TRUE(shown("winLeft"));
    EXPECT_TRUE(shown("rewardPanel"));
    EXPECT_TRUE(shown("lossPanel"));
    EXPECT_EQ(load().thisLevelThings, 3);
    EXPECT_EQ(component<EndPositions>("stations").index, 2);
    EXPECT_TRUE(component<dropPoint>("dropA").done);
}

TEST_F(RestartTest, ARestartMidBoardingEmptiesTheTrainAndArmsTheStopAgain) {
    loadHudLevel();
    press("HoldPad");
    ASSERT_TRUE(runUntil([&] { return !speed().canMove; }, 20.0));
    release("HoldPad");
    ASSERT_TRUE(runUntil([&] { return load().passengers >= 1; }, 10.0));
    hud().Restart();
    EXPECT_EQ(load().passengers, 0);
    EXPECT_EQ(component<SitManager>("stations").counter, 0);
    EXPECT_EQ(textOf("passengerCounter"), "0/4");
    EXPECT_NEAR(enginePercent(), 0.05, 1e-6);
    EXPECT_EQ(game().gameState, gameManager::gstate::Game);
    EXPECT_TRUE(object("stopA1").activeSelf()) << "the stop armed again";
}

TEST_F(RestartTest, RunningTweensEndFirstAndTheirActionsRun) {
    loadHudLevel();
    game().Fuel = 2;
    game().addFuel(5);  // the gauge counts up for 0.7 s, then checks the fuel
    hud().UpgradeHide();
    hud().ShowPainEffect();
    simulate(0.1);
    hud().Restart();
    const auto gaugeFuel = [&] { return component<myFuelSlider>("fuelGauge").getSliderValue() * game().maxFuel; };
    EXPECT_NEAR(gaugeFuel(), 7.0f, 1e-4) << "the can's count ended at once";
    EXPECT_TRUE(object("upgradePanel").activeSelf()) << "the hide completed, then UpgradeShow";
    simulate(0.75);
    EXPECT_NEAR(gaugeFuel(), upgrades().trainSpeed, 1e-4) << "then the restart's own refill counted on";
    EXPECT_FLOAT_EQ(component<UiRect>("upgradePanel").anchoredPosition().y, -600);
    EXPECT_TRUE(object("upgradePanel").activeSelf());
    EXPECT_FALSE(shown("tint"));
    simulate(1.0);
    EXPECT_FALSE(shown("tint")) << "no leg of the flash shows it again";
}

}  // namespace
}  // namespace railhop
