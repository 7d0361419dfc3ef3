// `railhop validate` on broken train data: each rule names the object and what is missing,
// before anything runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "platform/core/types.h"
#include "platform/engine/engine.h"
#include "platform/scene_io/scene_file.h"
#include "rule_outcome.h"
#include "temp_path.h"

namespace railhop {
namespace {

// Splines and a node every case can use.
constexpr const char* kTrack = R"(
  { "id": "trunk", "components": [ { "type": "Spline", "points": [[0,0,0],[0,0,10],[0,0,20]] } ] },
  { "id": "branch", "components": [ { "type": "Spline", "points": [[0,0,20],[10,0,20]] } ] })";

std::vector<std::string> validate(const std::string& objects) {
    ComponentTypes types;
    registerEngineTypes(types);
    registerGameTypes(types);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string path = railhop::testTempPath(std::string(test->name()) + ".json");
    std::ofstream(path) << R"({"name": "rules", "objects": [)" << kTrack << "," << objects << "]}";
    return validateFiles(types, {path}, std::string(RAILHOP_SOURCE_DIR) + "/assets/templates");
}

TEST(SceneRules, BrokenTrainDataIsReportedAndSoundDataPasses) {
    struct Case {
        const char* name;
        std::string objects;
        const char* message;  // a part of the one expected message; null: no problem
    };
    const std::vector<Case> cases = {
        {"a junction root without its connection",
         R"({ "id": "j", "components": [ { "type": "JunctionSwitch",
              "currentConnection": { "spline": "@trunk:Spline", "pointIndex": 2 },
              "Roots": [ { "Direction": "left" } ] } ] })",
         "object \"j\" (j): component JunctionSwitch: field \"Roots\"[0].connection: a root needs the connection"},
        {"a switch without its current connection",
         R"({ "id": "j", "components": [ { "type": "JunctionSwitch",
              "Roots": [ { "Direction": "left", "connection": { "spline": "@branch:Spline", "pointIndex": 0 } } ] } ] })",
         "field \"currentConnection\": a junction switch needs the connection trains arrive by"},
        {"a switch with no roots is fine",
         R"({ "id": "j", "components": [ { "type": "JunctionSwitch",
              "currentConnection": { "spline": "@trunk:Spline", "pointIndex": 2 } } ] })",
         nullptr},
        {"an engine whose tracer has no spline",
         R"({ "id": "engine", "components": [ { "type": "SplineFollower" }, { "type": "Wagon", "isEngine": true },
              { "type": "TrainEngine" } ] })",
         "object \"engine\" (engine): component TrainEngine: the engine's spline tracer has no spline"},
        {"an engine without a tracer",
         R"({ "id": "engine", "components": [ { "type": "Wagon", "isEngine": true }, { "type": "TrainEngine" } ] })",
         "the engine's object has no spline follower or positioner"},
        {"a sound engine",
         R"({ "id": "engine", "components": [ { "type": "SplineFollower", "spline": "@trunk:Spline" },
              { "type": "Wagon", "isEngine": true }, { "type": "TrainEngine" } ] })",
         nullptr},
        {"a game manager without its engine",
         R"({ "id": "game", "components": [ { "type": "gameManager" } ] })",
         "object \"game\" (game): component gameManager: field \"mainEngine\": a game manager needs the player's engine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        railhop::expectRuleOutcome(validate(c.objects), c.message);
    }
}

TEST(SceneRules, TheTestLevelIsValid) {
    ComponentTypes types;
    registerEngineTypes(types);
    registerGameTypes(types);
    const std::vector<std::string> errors =
        validateFiles(types, {std::string(RAILHOP_SOURCE_DIR) + "/tests/train/scenes/test-level.json"},
                      std::string(RAILHOP_SOURCE_DIR) + "/assets/templates");
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

}  // namespace
}  // namespace railhop
