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
#include "platform/ui/ui_graphics.h"
#include "presentation/canvas_manager.h"
#include "stations/train_manager.h"
#include "train/train_engine.h"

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

/// A real level played by the automatic player from a fresh save in a folder of its own (other
/// checkouts run the same tests at once), seed 7.
struct LevelRun {
    fs::path dir;
    RunOptions options;
    LevelRun(const std::string& name, int level, AutoPlayOptions play) {
        dir = fs::path(::testing::TempDir()) /
              ("railhop-" + name + "-" + std::to_string(level) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "save");
        options.seed = 7;
        options.saveDir = (dir / "save").string();
        options.tracePath = (dir / "trace.jsonl").string();
        play.lastLevel = level;
        options.autoplay = play;
    }
    ~LevelRun() { fs::remove_all(dir); }
};

class HazardTourTest : public ::testing::TestWithParam<int> {};

TEST_P(HazardTourTest, MeetsEveryHazardEndsEachRunOnceRestartsCleanAndStillFinishesTheLevel) {
    const int level = GetParam();
    AutoPlayOptions play;
    play.hazardTour = true;
    play.attemptsPerLevel = 4;
    const LevelRun run("tour", level, play);

    // The first time each problem shows, with when (a fault would otherwise repeat every frame).
    std::vector<std::string> problems;
    std::set<std::string> seen;
    auto report = [&](const std::string& what, double at) {
        if (seen.insert(what).second) problems.push_back(what + " (at " + std::to_string(at) + " s)");
    };
    {
        Runtime runtime(run.options);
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
                for (const std::string& p : afterRestart(*now)) report("after a restart: " + p, t);
                panelMayShow = false;
                arrowsDueAt = t + 0.2;
                std::vector<obstacle*> rocks;
                scene.findComponents(rocks);
                for (const obstacle* rock : rocks)
                    if (broken.count(&rock->gameObject()) && rock->gameObject().activeSelf())
                        report("a broken obstacle came back at a restart", t);
            }
            if (now->runOutcome != gameManager::runEnd::None) panelMayShow = true;
            outcome = now->runOutcome;
            // PLAY AGAIN replays this level: its label never moves on.
            if (const canvasManager* hud = canvasManager::instance; hud->levelText &&
                                                                    hud->levelText->text != "Level " + std::to_string(level))
                report("the HUD says \"" + hud->levelText->text + "\"", t);
            if (const canvasManager* hud = canvasManager::instance; hud->LossPanel && hud->LossPanel->activeInHierarchy()) {
                if (!panelMayShow) report("the loss panel came back after TRY AGAIN", t);
                if (!hud->lossCause || hud->lossCause->text.empty()) report("the loss panel does not say why", t);
            }
            if (arrowsDueAt >= 0 && t >= arrowsDueAt) {
                arrowsDueAt = -1;
                for (const Ref<arrow>& a : now->arrows)
                    if (const arrow* sign = a.get(); sign && !sign->gameObject().activeSelf())
                        report("arrow " + sign->gameObject().name() + " is not back 0.2 s after a restart", t);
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
    const std::vector<Json> trace = readTrace(run.dir / "trace.jsonl");
    struct Run {
        int ends = 0, reports = 0, shown = 0;
    };
    std::vector<Run> runs(1);
    std::map<std::string, bool> visits;  // "target shielded" -> made
    const std::set<std::string> endPanels = {"LossPanel", "winPanelCompleted", "winPanelPassengerLeft"};
    // What a crash into each kind of hazard must name as its cause (the loss panel's line).
    const std::map<std::string, std::string> causeOf = {
        {"centreWall", "wall"}, {"obstacle", "obstacle"}, {"crossing", "car"}, {"otherTrain", "otherTrain"}};
    Json aim;  // the tour's current target line
    for (const Json& line : trace) {
        const std::string kind = line["kind"];
        if (kind == "autoplay" && line["do"] == "target") aim = line;
        if (kind == "crash" && line["endsRun"] == true && aim.is_object() && aim["shielded"] == false &&
            causeOf.count(aim["hazard"]))
            EXPECT_EQ(line["cause"], causeOf.at(aim["hazard"])) << "a crash on the way to " << aim["target"];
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
    for (const auto& [visit, made] : visits) EXPECT_TRUE(made) << "the tour never met " << visit;
}

INSTANTIATE_TEST_SUITE_P(Levels, HazardTourTest, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });


// Out of fuel right after the first platform: the load stays aboard (nothing throws it out), TRY
// AGAIN empties the train and the level can still be played to an end panel, in both modes.
class FuelOutRestartTest : public ::testing::TestWithParam<int> {};

TEST_P(FuelOutRestartTest, TheRunAfterAFuelOutWithLoadAboardStillReachesAnEndPanel) {
    const int level = GetParam();
    AutoPlayOptions play;
    play.attemptsPerLevel = 3;
    const LevelRun run("fuel-out", level, play);
    {
        Runtime runtime(run.options);
        runtime.startLevel(level);
        Scene& scene = runtime.scene();
        AutoPlayer* player = runtime.autoPlayer();
        bool drained = false, restarted = false;
        double restartedAt = 0;
        const gameManager* lostIn = nullptr;
        for (int frame = 0; frame < 60 * 600 && player->result() == AutoPlayer::Result::playing; ++frame) {
            scene.step(1.0 / 60);
            gameManager* game = gameManager::instance;
            const TrainManager* load = TrainManager::instance;
            if (!game || !load) continue;
            const bool aboard = load->passengers + load->goods > 0;
            const auto* engine = game->mainEngine ? game->mainEngine->tracer() : nullptr;
            if (!drained && aboard && engine && engine->enabled()) {  // away from the platform, loaded
                game->Fuel = 0.05f;
                drained = true;
                lostIn = game;
            }
            if (drained && !restarted && game == lostIn && game->runOutcome == gameManager::runEnd::None &&
                game->Fuel > 1.0f) {
                restarted = true;
                restartedAt = scene.time().time();
                EXPECT_EQ(load->passengers + load->goods, 0) << "the train is empty after the restart";
            }
            if (restarted && game == lostIn && game->runOutcome != gameManager::runEnd::None) break;
        }
        ASSERT_TRUE(restarted) << player->summary();
        const gameManager* game = gameManager::instance;
        ASSERT_EQ(game, lostIn) << "the scene was not reloaded";
        EXPECT_NE(game->runOutcome, gameManager::runEnd::None)
            << "the run after the restart never ended (" << scene.time().time() - restartedAt << " s)";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, FuelOutRestartTest, ::testing::Values(2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace railhop
