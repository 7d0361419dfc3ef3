// `railhop validate` on broken train data: each rule names the object and what is missing,
// before anything runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rule_outcome.h"
#include "validate_scene.h"

namespace railhop {
namespace {

// Splines and a node every case can use.
constexpr const char* kTrack = R"(
  { "id": "trunk", "components": [ { "type": "Spline", "points": [[0,0,0],[0,0,10],[0,0,20]] } ] },
  { "id": "branch", "components": [ { "type": "Spline", "points": [[0,0,20],[10,0,20]] } ] })";

// Puts kTrack in front of the row's objects with a comma between, so a row must hold at least one
// complete object entry and no comma at either end; an empty row would leave a trailing comma in
// the array. Rows reach the track as "@trunk:Spline" and "@branch:Spline", so the ids trunk and
// branch are taken.
std::vector<std::string> validate(const std::string& objects) {
    return validateObjects(std::string(kTrack) + "," + objects, std::string(RAILHOP_SOURCE_DIR) + "/assets/templates");
}

// A row passes on exactly one message, so each broken row may break one rule only. The engine rows
// show the steps: no follower gives one message, a follower without a spline another, and a
// follower on the trunk none.
TEST(SceneRules, BrokenTrainDataIsReportedAndSoundDataPasses) {
    // Messages match as substrings: rows that spell out the object and component pin that prefix
    // too, the others just the rule's own words.
    const std::vector<RuleCase> cases = {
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
    // A wrong message count leaves only the helper's call for that row, so the later rows still
    // run.
    expectRuleCases(cases, validate);
}

// Checks the level file in place, the same one the drive scenario runs, so bad data in it shows up
// here as a named rule.
TEST(SceneRules, TheTestLevelIsValid) {
    const std::vector<std::string> errors =
        validateFiles(validatorTypes(), {std::string(RAILHOP_SOURCE_DIR) + "/tests/train/scenes/test-level.json"},
                      std::string(RAILHOP_SOURCE_DIR) + "/assets/templates");
    // Shows the first problem only; the check for empty guards front(), which is undefined on an
    // empty vector.
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

}  // namespace
}  // namespace railhop
