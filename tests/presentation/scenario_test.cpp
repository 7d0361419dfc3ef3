// From the first scene to a completed level with the presentation in place: the trace shows
// the camera switches, the words, the haptic patterns and the three services' events in the
// order the run makes them. The run: the splash, a crash into the other train, the restart in
// place, a coach bought, the boarding, the ride to the end platform and the completed level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "presentation_level.h"
#include "train/speed_manager.h"

namespace railhop {
namespace {

class PresentationScenario : public PresentationTest {
protected:
    static std::string hudLevel() { return std::string(RAILHOP_SOURCE_DIR) + "/tests/presentation/scenes/hud-level.json"; }

    /// The first scene: the loader and the three level-report controllers, each on its own object.
    std::string writeFirstScene() {
        const std::string path = ::testing::TempDir() + "presentation-first-scene-" + std::to_string(::getpid()) + ".json";
        std::ofstream(path) << R"({"name": "first", "objects": [
          {"id": "loader", "name": "Loader", "components": [{"type": "splashScreen"}]},
          {"id": "attribution", "name": "Attribution", "components": [{"type": "AppsFlyerController"}]},
          {"id": "appEvents", "name": "App events", "components": [{"type": "FacebookController"}]},
          {"id": "progression", "name": "Progression", "components": [{"type": "GameAnalyticsController"}]}
        ]})";
        return path;
    }

    /// One entry per trace line this scenario follows, in trace order: "camera Boarding camera",
    /// "word trainTruck", "haptic medium", "attribution LevelStart", "progression start", "scene 1".
    std::vector<std::string> story() {
        std::vector<std::string> out;
        for (const Json& line : traceLines({"camera", "effect", "haptic", "analytics", "scene", "restart"})) {
            const std::string kind = line["kind"];
            if (kind == "camera" && line["live"].is_string()) out.push_back("camera " + line["live"].get<std::string>());
            if (kind == "effect" && line.contains("word")) out.push_back("word " + line["word"].get<std::string>());
            if (kind == "haptic") out.push_back("haptic " + line["preset"].get<std::string>());
            if (kind == "analytics" && line["op"] == "sendEvent")
                out.push_back("attribution " + line["args"]["event"].get<std::string>());
            if (kind == "analytics" && line["op"] == "addProgressionEvent")
                out.push_back("progression " + line["args"]["status"].get<std::string>() + " " +
                              line["args"]["progression"].get<std::string>());
            if (kind == "analytics" && line["op"] == "logAppEvent") out.push_back("appEvents " + line["args"]["event"].get<std::string>());
            if (kind == "scene") out.push_back("scene " + std::to_string(line["index"].get<int>()));
            if (kind == "restart") out.push_back("restart");
        }
        return out;
    }
    static void append(std::vector<std::string>& to, int times, const std::string& entry) { to.insert(to.end(), times, entry); }
    static void append(std::vector<std::string>& to, std::initializer_list<std::string> entries) {
        to.insert(to.end(), entries);
    }
};

TEST_F(PresentationScenario, FromTheFirstSceneToACompletedLevel) {
    setBuildList({writeFirstScene(), writeLevelFile(hudLevel(), "presentation-hud-level")});
    store().setInt("_Money", 10);
    store().setInt("tut1", 0);
    loadBuildIndex(0);
    ASSERT_TRUE(runUntil([&] { return scene().buildIndex() == 1; }, 2.1));
    frames(1);
    gameManager& game = component<gameManager>("game");
    SpeedManager& speed = component<SpeedManager>("game");

    // Run 1 ends against the other train.
    press("HoldPad");
    ASSERT_TRUE(runUntil([&] { return game.gameState == gameManager::gstate::UI; }, 40.0));
    release("HoldPad");
    ASSERT_TRUE(runUntil([&] { return shown("lossPanel"); }, 5.0));
    tap("RestartButton");
    simulate(0.5);
    tap("CapacityButton");

    // Run 2 boards and rides to the end.
    press("HoldPad");
    ASSERT_TRUE(runUntil([&] { return !speed.canMove; }, 20.0));
    ASSERT_TRUE(runUntil([&] { return speed.canMove; }, 20.0));
    ASSERT_TRUE(runUntil([&] { return shown("winCompleted") || shown("winLeft"); }, 60.0));
    release("HoldPad");
    simulate(3.0);  // the passengers reach their end places

    std::vector<std::string> expected{"scene 0", "scene 1",
                                      // the level starts: attribution first, then progression
                                      "attribution LevelStart", "progression start Level1", "camera Chase camera",
                                      "haptic medium",  // the coin
                                      "camera Boarding camera"};
    append(expected, 4, "haptic medium");  // four passengers sit down
    append(expected, {"camera Chase camera",
                      // the crash: its pattern, the loss panel's reports, the loss view
                      "haptic medium", "attribution LevelFail", "progression fail Level1", "camera Loss camera",
                      // the restart in place sends no new start; the chase view comes back
                      "restart", "camera Chase camera",
                      // a coach bought: its word and its pattern; the coin again
                      "word trainTruck", "haptic medium", "haptic medium", "camera Boarding camera"});
    append(expected, 6, "haptic medium");  // all six board the longer train
    append(expected, {"camera Chase camera", "camera End camera",
                      // the win check: completion reported for the level played, then raised
                      "attribution LevelComplete", "progression complete Level1"});
    append(expected, 6, "haptic success");  // each passenger lands at an end place
    EXPECT_EQ(story(), expected);
    EXPECT_EQ(store().getInt("_onLevel", 0), 2);
    for (const Json& line : traceLines("analytics"))
        EXPECT_NE(line["op"], "logAppEvent") << "the app-events level reports have no caller";
}

}  // namespace
}  // namespace railhop
