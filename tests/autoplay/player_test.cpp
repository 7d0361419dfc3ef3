// Whole runs of the automatic player on the HUD test level: from the first scene on a fresh save
// to the completed panel, with a lost run on the way; the bound on runs; the upgrades it buys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "autoplay_test.h"
#include "flow/game_manager.h"
#include "platform/ui/ui_controls.h"
#include "platform/spline/spline_tracer.h"
#include "train/train_engine.h"

namespace railhop {
namespace {

// The HUD test level: a platform of six passengers at z 40, the other train standing across the
// track at z 80 (until a run restart puts it away at the far end of its line), the end platform
// at z 150, and every panel with its buttons.
constexpr const char* kHudLevel = "tests/presentation/scenes/hud-level.json";

using PlayerTest = AutoPlayTest;

TEST_F(PlayerTest, FromAFreshSaveItDrivesTheLevelToItsEndRetryingAfterLostRuns) {
    setBuildList({firstScene(), writeScene(levelJson(kHudLevel), "hud-level")});
    AutoPlayer& player = attachPlayer();
    loadBuildIndex(0);
    ASSERT_TRUE(runToTheEnd(player, 240.0)) << player.summary();

    EXPECT_EQ(player.result(), AutoPlayer::Result::done);
    EXPECT_EQ(player.summary(), "completed level 1 after 3 runs");
    std::vector<std::string> outcomes;
    for (const Json& line : decisions("outcome")) outcomes.push_back(line["outcome"]);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"crashed", "load left behind", "completed"}));

    // Run 1: the first-launch card is tapped away, the train boards at the platform, then waits
    // for the other train, which never moves, and at last drives on into it.
    const std::vector<std::string> story = this->story();
    auto at = [&](const std::string& entry) {
        return std::find(story.begin(), story.end(), entry) - story.begin();
    };
    ASSERT_LT(at("tap Tutorial 1"), at("run"));
    ASSERT_LT(at("board"), at("wait Other train"));
    ASSERT_LT(at("wait Other train"), at("driveOn Other train"));
    ASSERT_LT(at("driveOn Other train"), at("outcome crashed"));
    ASSERT_LT(at("outcome crashed"), at("tap RestartButton"));
    EXPECT_EQ(traceLines("crash").size(), 1u);
    // The wait lasted its patience: no sooner than 20 s after it began.
    const std::vector<Json> waits = decisions("wait"), driveOns = decisions("driveOn");
    ASSERT_FALSE(driveOns.empty());
    EXPECT_GE(driveOns[0]["time"].get<double>() - waits[0]["time"].get<double>(), AutoPlayer::kPatience);

    // Run 2 boards four of the six (one coach) and leaves two behind; a coach is bought, and
    // run 3 fetches the last two: the win check finds everything delivered.
    ASSERT_EQ(decisions("run").size(), 3u);
    const std::vector<Json> checks = traceLines("outcome");
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_FALSE(checks[0]["completed"].get<bool>());
    EXPECT_TRUE(checks[1]["completed"].get<bool>());
    ASSERT_LT(at("outcome load left behind"), at("tap CapacityButton"));
    EXPECT_EQ(store().getInt("_onLevel", 0), 2);
    EXPECT_FALSE(component<HoldControl>("holdPad").pressed()) << "the player lifts its finger when it is done";
}

TEST_F(PlayerTest, TheBoundOnRunsStopsThePlayerAndItSaysSo) {
    setBuildList({writeScene(levelJson(kHudLevel), "hud-level")});
    AutoPlayOptions options;
    options.attemptsPerLevel = 1;
    AutoPlayer& player = attachPlayer(options);
    loadBuildIndex(0);
    ASSERT_TRUE(runToTheEnd(player, 120.0)) << player.summary();

    EXPECT_EQ(player.result(), AutoPlayer::Result::gaveUp);
    EXPECT_EQ(player.summary(), "gave up on level 0 after 1 run (the last one: crashed)");
    EXPECT_EQ(decisions("run").size(), 1u);
    ASSERT_EQ(decisions("giveUp").size(), 1u);
    // The loss panel stays as it is: nothing was tapped once the bound was reached.
    EXPECT_TRUE(object("lossPanel").activeInHierarchy());
    simulate(2.0);
    EXPECT_EQ(decisions("run").size(), 1u);
}

TEST_F(PlayerTest, AfterARunThatLeftPassengersBehindItBuysACoachAndTriesAgain) {
    // Without the other train in the way the first run boards four of the six and ends with
    // the passengers-left panel; its retry button restarts the run in place.
    Json level = levelJson(kHudLevel);
    removeObjects(level, {"npc"});
    setBuildList({writeScene(level, "hud-level-no-npc")});
    store().setInt("_Money", 100);
    store().setInt("tut1", 0);
    AutoPlayer& player = attachPlayer();
    loadBuildIndex(0);
    ASSERT_TRUE(runToTheEnd(player, 240.0)) << player.summary();

    std::vector<std::string> outcomes;
    for (const Json& line : decisions("outcome")) outcomes.push_back(line["outcome"]);
    ASSERT_EQ(outcomes, (std::vector<std::string>{"load left behind", "completed"}));
    std::vector<std::string> bought;
    for (const Json& line : traceLines("upgrade")) bought.push_back(line["which"]);
    EXPECT_EQ(bought, (std::vector<std::string>{"fuel", "ticket", "capacity", "fuel", "ticket"}));
    const std::vector<Json> taps = decisions("tap");
    EXPECT_TRUE(std::any_of(taps.begin(), taps.end(), [](const Json& t) { return t["button"] == "RetryButton"; }));
}

TEST_F(PlayerTest, TheHoldOnlyPlayerHoldsThroughEveryRunBuysNothingAndStillRetries) {
    // Money for every upgrade and the other train across the track: the careful player would
    // buy, lift at the platform and wait for the train; this one holds into it, and after the
    // restart (which puts the train away) leaves two passengers behind without buying a coach.
    setBuildList({writeScene(levelJson(kHudLevel), "hud-level")});
    store().setInt("_Money", 200);
    store().setInt("tut1", 0);
    AutoPlayOptions options;
    options.policy = AutoPlayOptions::Policy::holdOnly;
    options.attemptsPerLevel = 2;
    AutoPlayer& player = attachPlayer(options);
    loadBuildIndex(0);
    // The finger stays down while the platform has the train.
    ASSERT_TRUE(runUntil([] { return gameManager::instance && !gameManager::instance->mainEngine->tracer()->enabled(); }, 60))
        << "the train never stopped at the platform";
    EXPECT_TRUE(component<HoldControl>("holdPad").pressed());
    ASSERT_TRUE(runToTheEnd(player, 120.0)) << player.summary();

    EXPECT_EQ(player.summary(), "gave up on level 0 after 2 runs (the last one: load left behind)");
    std::vector<std::string> outcomes;
    for (const Json& line : decisions("outcome")) outcomes.push_back(line["outcome"]);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"crashed", "load left behind"}));
    for (const char* never : {"wait", "driveOn", "board", "swipe"}) EXPECT_TRUE(decisions(never).empty()) << never;
    EXPECT_EQ(decisions("hold").size(), 2u) << "one press a run";
    EXPECT_TRUE(traceLines("upgrade").empty());
    for (const Json& run : decisions("run")) EXPECT_EQ(run["policy"], "hold");
}

struct PurchaseCase {
    const char* name;
    int money;
    bool buy;
    std::vector<std::string> bought;  // the "which" of each upgrade line, in order
};

void PrintTo(const PurchaseCase& c, std::ostream* os) { *os << c.name; }

class PurchaseTest : public AutoPlayTest, public ::testing::WithParamInterface<PurchaseCase> {};

// Before the first run a coach is no use yet: fuel and the ticket price, one of each.
TEST_P(PurchaseTest, BeforeTheFirstRunItBuysFuelAndTicketWhenItCanPay) {
    const PurchaseCase& c = GetParam();
    store().setInt("_Money", c.money);
    store().setInt("tut1", 0);  // no first-launch card
    AutoPlayOptions options;
    options.buyUpgrades = c.buy;
    attachPlayer(options);
    loadFile(std::string(RAILHOP_SOURCE_DIR) + "/" + kHudLevel);
    simulate(8.0);

    std::vector<std::string> bought;
    for (const Json& line : traceLines("upgrade")) bought.push_back(line["which"]);
    EXPECT_EQ(bought, c.bought);
    // Every purchase was a tap on its button, and all of them came before the run began.
    const std::vector<Json> runs = decisions("run");
    ASSERT_EQ(runs.size(), 1u);
    for (const Json& line : traceLines("upgrade")) EXPECT_LT(line["frame"], runs[0]["frame"]);
    std::size_t buyTaps = 0;
    for (const Json& tap : decisions("tap"))
        if (tap["role"].get<std::string>().rfind("buy", 0) == 0) ++buyTaps;
    EXPECT_EQ(buyTaps, c.bought.size());
}

INSTANTIATE_TEST_SUITE_P(Money, PurchaseTest,
                         ::testing::Values(PurchaseCase{"plenty", 200, true, {"fuel", "ticket"}},
                                           PurchaseCase{"none", 0, true, {}},
                                           PurchaseCase{"told not to buy", 200, false, {}}),
                         [](const auto& param) {
                             std::string name = param.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
}  // namespace railhop
