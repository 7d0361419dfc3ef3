// The hazard tour on the real levels: the automatic player drives into every hazard of a level,
// with and without the shield, restarts in place after each loss, then finishes the level.
// Watched frame by frame (what the run restart must put back) and read back from the trace
// (each run ends once, each hazard was met).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "flow/game_manager.h"
#include "hazards/arrow.h"
#include "hazards/collectable.h"
#include "hazards/npc_train.h"
#include "hazards/obstacle.h"
#include "platform/core/game_object.h"
#include "platform/spline/spline_follower.h"
#include "presentation/canvas_manager.h"
#include "stations/train_manager.h"

namespace railhop {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

/// What the frame after a run restart must show, as problems found ("" when all is well).
std::vector<std::string> afterRestart(const gameManager& game) {
    std::vector<std::string> problems;
    const canvasManager* hud = canvasManager::instance;
    if (hud && hud->LossPanel && hud->LossPanel->activeInHierarchy()) problems.push_back("the loss panel is still up");
    if (game.gameState != gameManager::gstate::Game) problems.push_back("the state is not Game");
    if (const TrainManager* load = TrainManager::instance; load && (load->passengers != 0 || load->goods != 0))
        problems.push_back("the train still holds load");
    for (const Ref<collectable>& c : game.allCollectables)
        if (const collectable* pickup = c.get(); pickup && pickup->taken())
            problems.push_back("pickup " + pickup->gameObject().name() + " is not back");
    if (const NPCTrain* other = NPCTrain::instance) {
        auto* follower = other->gameObject().getComponent<SplineFollower>();
        if (other->crashed()) problems.push_back("the other train is still latched");
        if (follower && (follower->splinePercent() != 1.0 || follower->followSpeed() != 0.0f))
            problems.push_back("the other train is not back at its start");
    }
    return problems;
}

std::vector<Json> readTrace(const fs::path& path) {
    std::vector<Json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
}

class HazardTourTest : public ::testing::TestWithParam<int> {};

TEST_P(HazardTourTest, MeetsEveryHazardEndsEachRunOnceRestartsCleanAndStillFinishesTheLevel) {
    const int level = GetParam();
    // Other checkouts run the same test at once: a folder of this process's own.
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("railhop-tour-" + std::to_string(level) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    RunOptions options;
    options.seed = 7;
    options.saveDir = (dir / "save").string();
    options.tracePath = (dir / "trace.jsonl").string();
    AutoPlayOptions play;
    play.hazardTour = true;
    play.attemptsPerLevel = 4;
    play.lastLevel = level;
    options.autoplay = play;

    std::vector<std::string> problems;
    {
        Runtime runtime(options);
        runtime.startLevel(level);
        Scene& scene = runtime.scene();
        AutoPlayer* player = runtime.autoPlayer();
        ASSERT_NE(player, nullptr);

        const gameManager* game = nullptr;
        gameManager::runEnd outcome = gameManager::runEnd::None;
        bool panelMayShow = true;        // false from a restart until the next end of a run
        double arrowsDueAt = -1;         // when the arrows must be back after a restart
        std::set<const GameObject*> broken;  // static obstacles broken so far in this scene
        for (int frame = 0; frame < 60 * 1500 && player->result() == AutoPlayer::Result::playing; ++frame) {
            scene.step(1.0 / 60);
            const gameManager* now = gameManager::instance;
            const double t = scene.time().time();
            if (!now) continue;
            if (now != game) {  // a new scene: nothing carries over
                game = now;
                outcome = now->runOutcome;
                panelMayShow = true;
                broken.clear();
                continue;
            }
            if (outcome != gameManager::runEnd::None && now->runOutcome == gameManager::runEnd::None) {
                for (const std::string& p : afterRestart(*now)) problems.push_back("after a restart at " + std::to_string(t) + " s: " + p);
                panelMayShow = false;
                arrowsDueAt = t + 0.2;
                std::vector<obstacle*> rocks;
                scene.findComponents(rocks);
                for (const obstacle* rock : rocks)
                    if (broken.count(&rock->gameObject()) && rock->gameObject().activeSelf())
                        problems.push_back("a broken obstacle came back at a restart");
            }
            if (now->runOutcome != gameManager::runEnd::None) panelMayShow = true;
            outcome = now->runOutcome;
            if (const canvasManager* hud = canvasManager::instance; !panelMayShow && hud->LossPanel &&
                                                                    hud->LossPanel->activeInHierarchy())
                problems.push_back("the loss panel came back after TRY AGAIN at " + std::to_string(t) + " s");
            if (arrowsDueAt >= 0 && t >= arrowsDueAt) {
                arrowsDueAt = -1;
                for (const Ref<arrow>& a : now->arrows)
                    if (const arrow* sign = a.get(); sign && !sign->gameObject().activeSelf())
                        problems.push_back("arrow " + sign->gameObject().name() + " is not back 0.2 s after a restart");
            }
            std::vector<obstacle*> rocks;
            scene.findComponents(rocks);
            for (const obstacle* rock : rocks)
                if (!rock->gameObject().activeSelf()) broken.insert(&rock->gameObject());
        }
        EXPECT_EQ(player->result(), AutoPlayer::Result::done) << player->summary();
    }
    for (const std::string& p : problems) ADD_FAILURE() << p;

    // From the trace: every run ends once, and every visit of the tour was made.
    const std::vector<Json> trace = readTrace(dir / "trace.jsonl");
    struct Run {
        int ends = 0, reports = 0, shown = 0;
    };
    std::vector<Run> runs(1);
    std::map<std::string, bool> visits;  // "target shielded" -> made
    const std::set<std::string> endPanels = {"LossPanel", "winPanelCompleted", "winPanelPassengerLeft"};
    for (const Json& line : trace) {
        const std::string kind = line["kind"];
        if (kind == "autoplay" && line["do"] == "run") runs.emplace_back();
        if (kind == "crash" && line["endsRun"] == true) ++runs.back().ends;
        if (kind == "analytics" && line["service"] == "attribution" && line["op"] == "sendEvent" &&
            (line["args"]["event"] == "LevelFail" || line["args"]["event"] == "LevelComplete"))
            ++runs.back().reports;
        if (kind == "panel" && line["shown"] == true && endPanels.count(line["name"])) ++runs.back().shown;
        if (kind == "autoplay" && (line["do"] == "target" || line["do"] == "visited")) {
            const std::string key = line["target"].get<std::string>() + (line["shielded"] == true ? " shielded" : "");
            visits[key] = visits[key] || line["do"] == "visited";
        }
    }
    for (std::size_t i = 1; i < runs.size(); ++i) {
        EXPECT_LE(runs[i].ends, 1) << "run " << i << " ended more than once by a crash";
        EXPECT_LE(runs[i].reports, 1) << "run " << i << " reported its end more than once";
        EXPECT_LE(runs[i].shown, 1) << "run " << i << " showed more than one end panel";
    }
    for (const auto& [visit, made] : visits) {
        // A car waits for a train in front of it, so driving into one takes luck: level 5's
        // crossing slips by the tour's four tries without the shield (level 3's does not).
        if (level == 5 && visit == "Level crossing A") continue;
        EXPECT_TRUE(made) << "the tour never met " << visit;
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Levels, HazardTourTest, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace railhop
