// A level from the first scene to the next level: the splash and its wait, a crash and the
// loss panel, a restart in place, a purchase between runs, the completed run, the level
// raised and saved, and the next level through the win and reward buttons.
#include <gtest/gtest.h>

#include "flow/splash_screen.h"
#include "hud_level_test.h"
#include "platform/prefs/pref_store.h"
#include "stations/sit_manager.h"

namespace railhop {
namespace {

class RunScenario : public HudLevelTest {
protected:
    double lastTime(const char* kind) {
        const auto lines = traceLines(kind);
        return lines.empty() ? -1.0 : lines.back()["time"].get<double>();
    }
};

TEST_F(RunScenario, FromTheSplashToTheNextLevel) {
    setBuildList({loaderScenePath(), hudLevelPath(), hudLevelPath()});
    store().setInt("_Money", 10);

    // The splash, then level 1 after the loader's wait.
    loadBuildIndex(0);
    EXPECT_EQ(scene().buildIndex(), 0);
    simulate(1.45);
    EXPECT_EQ(scene().buildIndex(), 0);
    ASSERT_TRUE(runUntil([&] { return scene().buildIndex() == 1; }, 0.6));
    frames(1);
    EXPECT_EQ(textOf("levelText"), "Level 1");
    ASSERT_TRUE(shown("tut1")) << "first launch";
    tap("Tutorial 1");
    EXPECT_FALSE(shown("tut1"));

    // Run 1: four of the six board, then the other train across the line ends the run.
    boardAtThePlatform();
    EXPECT_EQ(load().passengers, 4);
    press("HoldPad");
    ASSERT_TRUE(runUntil([&] { return game().gameState == gameManager::gstate::UI; }, 30.0));
    release("HoldPad");
    const double crashAt = lastTime("crash");
    ASSERT_TRUE(runUntil([&] { return shown("lossPanel"); }, 5.0));
    EXPECT_NEAR(scene().time().time() - crashAt, 3.0, 0.05) << "the loss panel 3 s of game time after the crash";

    // The restart in place, and a second coach bought from the raised upgrade panel.
    tap("RestartButton");
    EXPECT_FALSE(shown("lossPanel"));
    EXPECT_EQ(game().gameState, gameManager::gstate::Game);
    simulate(0.5);
    ASSERT_TRUE(shown("upgradePanel"));
    const std::int64_t money = game().Money;
    ASSERT_GE(money, 10);
    tap("CapacityButton");
    EXPECT_EQ(game().Money, money - 10);
    EXPECT_EQ(upgrades().HowManyCoaches, 2);
    EXPECT_EQ(component<SitManager>("stations").allMyWagon.size(), 2u);

    // Run 2: all six board and ride to the end: the completed panel.
    boardAtThePlatform();
    EXPECT_EQ(load().passengers, 6);
    press("HoldPad");
    ASSERT_TRUE(runUntil([&] { return !traceLines("outcome").empty(); }, 60.0));
    release("HoldPad");
    EXPECT_EQ(traceLines("outcome").back()["completed"], true);
    const double outcomeAt = lastTime("outcome");
    ASSERT_TRUE(runUntil([&] { return shown("winCompleted"); }, 5.0));
    EXPECT_NEAR(scene().time().time() - outcomeAt, 3.0, 0.05);
    EXPECT_EQ(splashScreen::instance->onLevel, 2);
    EXPECT_EQ(store().getInt("_onLevel", 0), 2);

    // The next level through its buttons.
    tap("WinButton");
    ASSERT_TRUE(shown("rewardPanel"));
    EXPECT_EQ(store().getInt("_coach", 0), 1);
    tap("RewardButton");
    EXPECT_EQ(scene().buildIndex(), 2);
    EXPECT_EQ(textOf("levelText"), "Level 2");
    EXPECT_FALSE(shown("tut1")) << "the tutorial shows once";
    EXPECT_EQ(upgrades().HowManyCoaches, 1);
    EXPECT_EQ(upgrades().capacityLevel, 2) << "levels and prices carry on";

    EXPECT_EQ(panelEvents("LossPanel"), (std::vector<bool>{true, false}));
    EXPECT_EQ(panelEvents("winPanelCompleted"), std::vector<bool>{true});
    EXPECT_EQ(panelEvents("tut1"), (std::vector<bool>{true, false}));
    const auto upgradesBought = traceLines("upgrade");
    ASSERT_EQ(upgradesBought.size(), 1u);
    EXPECT_EQ(upgradesBought[0]["which"], "capacity");
}

}  // namespace
}  // namespace railhop
