#pragma once
// LevelTest with an automatic player: test levels read as JSON (so a test can move a car or add
// a hint first), the player attached before the first frame, and its decisions read back.
//
//   class CrossingTest : public AutoPlayTest {};
//   TEST_F(CrossingTest, ...) {
//       Json level = levelJson("tests/hazards/scenes/hazards-level.json");
//       objectIn(level, "car1")["position"] = ...;          // scene_json.h
//       AutoPlayer& player = attachPlayer();
//       load(level.dump());
//       runUntil([&] { return player.result() != AutoPlayer::Result::playing; }, 60);
//       EXPECT_FALSE(decisions("wait").empty());
//   }
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "autoplay/auto_player.h"
#include "level_test.h"
#include "scene_json.h"

namespace railhop {

class AutoPlayTest : public LevelTest {
protected:
    /// A scene file of the repository, parsed; `path` from the repository's root.
    static Json levelJson(const std::string& path) {
        std::ifstream in(std::string(RAILHOP_SOURCE_DIR) + "/" + path);
        if (!in) throw std::runtime_error("no test level " + path);
        std::stringstream text;
        text << in.rdbuf();
        return Json::parse(text.str());
    }
    /// Writes a scene's JSON to a file of its own (for build lists); returns its path.
    static std::string writeScene(const Json& scene, const std::string& name) {
        // Other checkouts run these tests at the same time: the process id keeps the file ours.
        const std::string path = ::testing::TempDir() + "autoplay-" + name + "-" + std::to_string(::getpid()) + ".json";
        std::ofstream(path) << scene.dump();
        return path;
    }
    /// The first scene of the game: the level loader alone.
    static std::string firstScene() {
        return writeScene(Json::parse(R"({"name": "first", "objects": [
            {"id": "loader", "name": "Loader", "components": [{"type": "splashScreen"}]}]})"),
                          "first");
    }

    /// The player, attached before the first load; it never asks the scene to quit.
    AutoPlayer& attachPlayer(AutoPlayOptions options = {}) {
        options.quitWhenOver = false;
        return AutoPlayer::attach(scene(), options);
    }
    bool runToTheEnd(const AutoPlayer& player, double limit) {
        return runUntil([&] { return player.result() != AutoPlayer::Result::playing; }, limit);
    }
    /// The player's trace lines that did `what` ("wait", "tap", "run", ...).
    std::vector<Json> decisions(const std::string& what) const {
        std::vector<Json> out;
        for (const Json& line : traceLines("autoplay"))
            if (line["do"] == what) out.push_back(line);
        return out;
    }
    /// Every player decision as "do what", in order, e.g. "wait Car 1", "tap RestartButton".
    std::vector<std::string> story() const {
        std::vector<std::string> out;
        for (const Json& line : traceLines("autoplay")) {
            std::string entry = line["do"];
            for (const char* field : {"what", "button", "outcome", "direction"})
                if (line.contains(field)) {
                    entry += ' ';
                    entry += line[field].get<std::string>();
                }
            out.push_back(entry);
        }
        return out;
    }
};

}  // namespace railhop
