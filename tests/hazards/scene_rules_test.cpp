// `railhop validate` on broken hazard data: each rule names the object and what is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "platform/core/types.h"
#include "platform/engine/engine.h"
#include "platform/scene_io/scene_file.h"
#include "rule_outcome.h"

namespace railhop {
namespace {

constexpr const char* kRoad = R"({ "id": "road", "components": [ { "type": "Spline", "points": [[0,0,0],[10,0,0]] } ] })";
constexpr const char* kTrigger = R"({ "type": "BoxCollider", "isTrigger": true })";

std::vector<std::string> validate(const std::string& objects) {
    ComponentTypes types;
    registerEngineTypes(types);
    registerGameTypes(types);
    // Other checkouts run these tests at the same time: the process id keeps the file ours.
    const std::string path = ::testing::TempDir() + "hazard-rules-" + std::to_string(::getpid()) + ".json";
    std::ofstream(path) << R"({"name": "rules", "objects": [)" << kRoad << "," << objects << "]}";
    std::vector<std::string> errors = validateFiles(types, {path}, RAILHOP_HAZARDS_TEST_TEMPLATES);
    std::remove(path.c_str());
    return errors;
}

std::string object(const std::string& components) {
    return R"({ "id": "h", "components": [ )" + components + " ] }";
}

TEST(HazardSceneRules, BrokenHazardDataIsReportedAndSoundDataPasses) {
    const std::string follower = R"({ "type": "SplineFollower", "spline": "@road:Spline" })";
    struct Case {
        const char* name;
        std::string objects;
        const char* message;  // part of the one expected message; null: no problem
    };
    const std::vector<Case> cases = {
        {"a car without its road follower", object(std::string(kTrigger) + R"(, { "type": "carObstacle" })"),
         "object \"h\" (h): component carObstacle: field \"spline\": a car needs the follower"},
        {"a car without a trigger volume", object(follower + R"(, { "type": "carObstacle", "spline": "@h:SplineFollower" })"),
         "a car needs a BoxCollider"},
        {"a sound car", object(std::string(kTrigger) + "," + follower + R"(, { "type": "carObstacle", "spline": "@h:SplineFollower" })"),
         nullptr},
        {"a road watch without its car", object(R"({ "type": "npcDetect" })"), "a road watch needs the car"},
        {"an obstacle without a box", object(R"({ "type": "obstacle" })"), "an obstacle needs a BoxCollider"},
        {"the other train without a follower", object(std::string(kTrigger) + R"(, { "type": "NPCTrain" })"),
         "the other train needs a SplineFollower"},
        {"a centre wall without its blast point",
         object(std::string(kTrigger) + R"(, { "type": "wallCenter", "Blast": "template:hz-effect" })"),
         "field \"BlastPoint\": a centre wall needs the place"},
        {"a side wall without its blast", object(std::string(kTrigger) + R"(, { "type": "wallSide" })"),
         "field \"Blast\": a wall needs its burst effect"},
        {"a side wall without boxes or rebuild is fine",
         object(std::string(kTrigger) + R"(, { "type": "wallSide", "Blast": "template:hz-effect" })"), nullptr},
        {"a breakable barrier without its place",
         object(R"({ "type": "BreakJarst", "BreakJarstprefab": "template:hz-effect" })"),
         "field \"pos\": a breakable barrier needs the place"},
        {"a crossing barrier without its arm", object(R"({ "type": "jarst_slagboun" })"),
         "field \"stick\": a crossing barrier needs its arm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        railhop::expectRuleOutcome(validate(c.objects), c.message);
    }
}

}  // namespace
}  // namespace railhop
