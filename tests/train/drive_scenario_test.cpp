// The drive scenario, headless as the program runs it: the test level with an input script
// that holds the pad, swipes left before the junction and lets go. The trace and the state
// snapshot show the branch taken, the fuel burnt, the money paid each second and the coaches
// on their splines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless_runner.h"
#include "app/runtime.h"

namespace railhop {
namespace {

std::vector<nlohmann::json> readLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(DriveScenario, HoldSwipeLeftReleaseTakesTheBranchBurnsFuelAndPaysEachSecond) {
    const std::string dir = ::testing::TempDir() + "drive-scenario";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string scenes = std::string(RAILHOP_SOURCE_DIR) + "/tests/train/scenes";
    RunOptions run;
    run.saveDir = dir + "/save";
    run.tracePath = dir + "/trace.jsonl";
    run.inputScriptPath = scenes + "/drive-left.jsonl";  // down 0.5, swipe left 1.5, up 6.5
    HeadlessOptions headless;
    headless.scenePath = scenes + "/test-level.json";
    headless.seconds = 8.0;
    headless.statePath = dir + "/state.json";
    {
        Runtime runtime(run);
        std::ostringstream err;
        ASSERT_EQ(runHeadless(runtime, headless, err), 0) << err.str();
    }
    const auto trace = readLines(run.tracePath);
    std::vector<nlohmann::json> money, junctions;
    for (const auto& line : trace) {
        if (line["kind"] == "money") money.push_back(line);
        if (line["kind"] == "junction") junctions.push_back(line);
    }
    // Paid 1 to 5 s after the press; the release at 6.5 s comes before the sixth payment.
    ASSERT_EQ(money.size(), 5u);
    for (std::size_t i = 0; i < money.size(); ++i) {
        EXPECT_NEAR(money[i]["time"].get<double>(), 1.5 + static_cast<double>(i), 1e-6);
        EXPECT_EQ(money[i]["amount"], 1);
        EXPECT_EQ(money[i]["balance"], 11 + static_cast<int>(i));
        EXPECT_EQ(money[i]["source"], "drive");
    }
    ASSERT_EQ(junctions.size(), 1u);
    EXPECT_EQ(junctions[0]["node"], "Junction");
    EXPECT_EQ(junctions[0]["steering"], "left");
    EXPECT_EQ(junctions[0]["spline"], "Branch");

    std::ifstream stateFile(headless.statePath);
    const nlohmann::json state = nlohmann::json::parse(stateFile);
    EXPECT_EQ(state["game"]["Money"], 15);
    EXPECT_EQ(state["progress"]["_Money"], 15);
    EXPECT_NEAR(state["game"]["Fuel"].get<double>(), 9.0 - 6.0, 1e-3) << "6 s driven at 1 a second";
    EXPECT_NEAR(state["hud"]["fuelGauge"].get<double>(), 0.3, 1e-3);
    EXPECT_EQ(state["hud"]["moneyText"], "$15");
    EXPECT_EQ(state["game"]["gameState"], "Game");
    EXPECT_EQ(state["speed"]["Touch"], false);
    EXPECT_EQ(state["steering"]["TrainTiltDirection"], "none");
    EXPECT_EQ(state["train"]["engine"]["spline"], "Branch");
    ASSERT_EQ(state["train"]["wagons"].size(), 2u);
    double ahead = state["train"]["engine"]["percent"].get<double>();
    for (const auto& wagon : state["train"]["wagons"]) {
        EXPECT_EQ(wagon["spline"], "Branch");
        EXPECT_LT(wagon["percent"].get<double>(), ahead);
        ahead = wagon["percent"].get<double>();
    }
}

}  // namespace
}  // namespace railhop
