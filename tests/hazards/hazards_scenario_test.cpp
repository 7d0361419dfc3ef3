// The hazards test level, headless as the program runs it: the player holds the pad from
// 0.5 s; the train pushes an "Obs" crate, clips a side wall, passes a crossing where two cars
// queue at the barrier's block, and runs into a centre wall without a shield.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless_runner.h"
#include "app/runtime.h"
#include "validate_scene.h"

namespace railhop {
namespace {

const std::string kScenes = std::string(RAILHOP_SOURCE_DIR) + "/tests/hazards/scenes";

std::vector<nlohmann::json> linesOf(const std::string& path, const std::string& kind) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) {
            auto event = nlohmann::json::parse(line);
            if (event["kind"] == kind) out.push_back(std::move(event));
        }
    return out;
}

TEST(HazardsScenario, TheLevelIsValid) {
    const auto errors =
        validateFiles(validatorTypes(), {kScenes + "/hazards-level.json"}, std::string(RAILHOP_SOURCE_DIR) + "/assets/templates");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST(HazardsScenario, TheCrateCostsHealthTheSideWallKnocksAndRebuildsTheCentreWallEndsTheRun) {
    // Other checkouts run this test at the same time: the process id keeps the folder ours.
    const std::string dir = ::testing::TempDir() + "hazards-scenario-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    RunOptions run;
    run.saveDir = dir + "/save";
    run.tracePath = dir + "/trace.jsonl";
    run.inputScriptPath = kScenes + "/hold.jsonl";
    HeadlessOptions headless;
    headless.scenePath = kScenes + "/hazards-level.json";
    headless.seconds = 14.0;
    headless.statePath = dir + "/state.json";
    {
        Runtime runtime(run);
        std::ostringstream err;
        ASSERT_EQ(runHeadless(runtime, headless, err), 0) << err.str();
    }

    const auto health = linesOf(run.tracePath, "health");
    ASSERT_FALSE(health.empty());
    EXPECT_EQ(health[0]["health"], 90.0);

    const auto hits = linesOf(run.tracePath, "hit");
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0]["what"], "wallSide");
    EXPECT_EQ(hits[0]["shielded"], false);
    EXPECT_TRUE(hits[0]["word"] == "Ouch" || hits[0]["word"] == "carefull");
    EXPECT_EQ(hits[1]["what"], "wallCenter");
    const auto crashes = linesOf(run.tracePath, "crash");
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(crashes[0]["hit"], "Centre wall");
    EXPECT_EQ(crashes[0]["time"], hits[1]["time"]);

    std::ifstream stateFile(headless.statePath);
    const nlohmann::json state = nlohmann::json::parse(stateFile);
    EXPECT_EQ(state["game"]["gameState"], "UI");
    EXPECT_EQ(state["health"]["health"], health.back()["health"]);
    EXPECT_EQ(state["walls"]["Side wall"]["hit"], false);   // rebuilt 6 s after the knock
    EXPECT_EQ(state["walls"]["Centre wall"]["hit"], true);  // re-arms 5 s after the crash
    EXPECT_EQ(state["obstacles"]["Car 2"]["driving"], false);  // queued behind car 1
    EXPECT_EQ(state["obstacles"]["Car 1"]["latched"], false);
    EXPECT_EQ(state["obstacles"]["Engine"]["latched"], false);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace railhop
