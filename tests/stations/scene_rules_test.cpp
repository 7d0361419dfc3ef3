// `railhop validate` on broken station data: a platform's stop triggers, the platform a stop
// names, the boarding step; and the stations test levels pass.
#include <gtest/gtest.h>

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

std::string templatesDir() { return std::string(RAILHOP_SOURCE_DIR) + "/assets/templates"; }

void addGameTypes(ComponentTypes& types) {
    registerEngineTypes(types);
    registerGameTypes(types);
}

// A platform manager with one platform and its place registry of one coach, and three stop
// triggers every case can use.
constexpr const char* kStation = R"(
  { "id": "stations", "components": [ { "type": "platformManager", "things": [ { } ], "currentWagon": "@seats:SitManager" } ] },
  { "id": "seats", "components": [ { "type": "SitManager", "allMyWagon": ["@coach:myWagon"] } ] },
  { "id": "coach", "components": [ { "type": "myWagon" } ] },
  { "id": "s1", "components": [ { "type": "BoxCollider", "isTrigger": true }, { "type": "Triggers" } ] },
  { "id": "s2", "components": [ { "type": "BoxCollider", "isTrigger": true }, { "type": "Triggers" } ] },
  { "id": "s3", "components": [ { "type": "BoxCollider", "isTrigger": true }, { "type": "Triggers" } ] },
  { "id": "bare", "components": [ { "type": "BoxCollider", "isTrigger": true } ] })";

std::vector<std::string> validate(const std::string& objects) {
    ComponentTypes types;
    addGameTypes(types);
    const std::string path = railhop::testTempPath(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json");
    std::ofstream(path) << R"({"name": "rules", "objects": [)" << kStation << "," << objects << "]}";
    return validateFiles(types, {path}, templatesDir());
}

std::string stopAt(int platform) {
    return R"({ "id": "stop", "components": [ { "type": "Triggers", "OnEvent": [
        { "target": "@stations:platformManager", "op": "setPlatformInt", "arg": )" +
           std::to_string(platform) + R"( },
        { "target": "@stations:platformManager", "op": "StartTheBoarding" } ] } ] })";
}

TEST(StationRules, BrokenStationDataIsReportedAndSoundDataPasses) {
    struct Case {
        const char* name;
        std::string objects;
        const char* message;  // a part of the one expected message; null: no problem
    };
    const std::vector<Case> cases = {
        {"three stop triggers",
         R"({ "id": "p", "components": [ { "type": "BoardingCollider", "allTriggers": ["@s1", "@s2", "@s3"] } ] })", nullptr},
        {"two stop triggers",
         R"({ "id": "p", "components": [ { "type": "BoardingCollider", "allTriggers": ["@s1", "@s2"] } ] })",
         "object \"p\" (p): component BoardingCollider: allTriggers: a platform needs its three stop triggers "
         "(for trains of 1, 2 and 3 or more coaches); found 2"},
        {"no stop triggers at all",
         R"({ "id": "p", "components": [ { "type": "BoardingCollider" } ] })", "found 0"},
        {"a stop without its trigger",
         R"({ "id": "p", "components": [ { "type": "BoardingCollider", "allTriggers": ["@s1", "@bare", "@s3"] } ] })",
         "allTriggers[1]: \"bare\" has no Triggers, so that stop would never fire"},
        {"a stop at the listed platform", stopAt(0), nullptr},
        {"a stop at a platform the manager lacks", stopAt(1),
         "object \"stop\" (stop): component Triggers: OnEvent[0]: setPlatformInt(1) names a platform that the "
         "platformManager on \"stations\" does not list (it has 1 platform)"},
        {"a stop at a negative platform", stopAt(-1), "setPlatformInt(-1)"},
        {"a boarding step too short for the landing",
         R"({ "id": "m", "components": [ { "type": "platformManager", "goodsBoardingTime": 0.3, "currentWagon": "@seats:SitManager" } ] })",
         "goodsBoardingTime: 0.3 s is below 0.5 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        railhop::expectRuleOutcome(validate(c.objects), c.message);
    }
}

TEST(StationRules, TheStationsTestLevelsAreValid) {
    ComponentTypes types;
    addGameTypes(types);
    for (const char* file : {"/tests/stations/scenes/passenger-level.json", "/tests/stations/scenes/goods-level.json",
                             "/tests/hazards/scenes/pickups-level.json"}) {
        SCOPED_TRACE(file);
        const std::vector<std::string> errors = validateFiles(types, {std::string(RAILHOP_SOURCE_DIR) + file}, templatesDir());
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    }
}

}  // namespace
}  // namespace railhop
