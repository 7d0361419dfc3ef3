// The drive scenario, headless as the program runs it: the test level with an input script
// that holds the pad, swipes left before the junction and lets go. The trace and the state
// snapshot show the branch taken, the fuel burnt, the money paid each second and the coaches
// on their splines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ScenarioRun {
    RunOptions run;
    HeadlessOptions headless;
};

// The drive scenario in folder `name`, with a fresh save store.
ScenarioRun driveLeft(const std::string& name) {
    const std::string dir = ::testing::TempDir() + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string scenes = std::string(RAILHOP_SOURCE_DIR) + "/tests/train/scenes";
    ScenarioRun s;
    s.run.saveDir = dir + "/save";
    s.run.tracePath = dir + "/trace.jsonl";
    s.run.inputScriptPath = scenes + "/drive-left.jsonl";  // down 0.5, swipe left 1.5, up 6.5
    s.headless.scenePath = scenes + "/test-level.json";
    s.headless.seconds = 8.0;
    s.headless.statePath = dir + "/state.json";
    Runtime runtime(s.run);
    std::ostringstream err;
    EXPECT_EQ(runHeadless(runtime, s.headless, err), 0) << err.str();
    return s;
}

TEST(DriveScenario, HoldSwipeLeftReleaseTakesTheBranchBurnsFuelAndPaysEachSecond) {
    const ScenarioRun s = driveLeft("drive-scenario");
    const RunOptions& run = s.run;
    const HeadlessOptions& headless = s.headless;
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

TEST(DriveScenario, TheSameInputGivesTheSameRunToTheBit) {
    const ScenarioRun first = driveLeft("drive-scenario-a");
    const ScenarioRun second = driveLeft("drive-scenario-b");
    EXPECT_EQ(readAll(first.run.tracePath), readAll(second.run.tracePath));
    EXPECT_EQ(readAll(first.headless.statePath), readAll(second.headless.statePath));
}

}  // namespace
}  // namespace railhop
