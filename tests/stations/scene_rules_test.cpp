// `railhop validate` on broken station data: a platform's stop triggers, the platform a stop
// names, the boarding step; and the stations test levels pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rule_outcome.h"
#include "validate_scene.h"

namespace railhop {
namespace {

// Checks station rules on small pieces of scene text: each case adds one or two objects to a fixed
// set holding a manager, its coach registry and ready-made stops, and the combined list is
// validated against an expected message. A second test runs the validator over whole level files,
// which have to give no errors.
std::string templatesDir() { return std::string(RAILHOP_SOURCE_DIR) + "/assets/templates"; }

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

// The case's text follows the shared objects after a comma, so it must hold at least one object
// and should not reuse ids such as "s1" or "seats".
std::vector<std::string> validate(const std::string& objects) {
    return validateObjects(std::string(kStation) + "," + objects, templatesDir());
}

// The number is joined into the text unquoted, so negative values work as well. The shared manager
// lists one platform, so 0 is the one index that passes; 1 and -1 are both refused.
std::string stopAt(int platform) {
    return R"({ "id": "stop", "components": [ { "type": "Triggers", "OnEvent": [
        { "target": "@stations:platformManager", "op": "setPlatformInt", "arg": )" +
           std::to_string(platform) + R"( },
        { "target": "@stations:platformManager", "op": "StartTheBoarding" } ] } ] })";
}

TEST(StationRules, BrokenStationDataIsReportedAndSoundDataPasses) {
    // Expected texts are parts of a message, which is why "found 0" is enough. The shared "bare"
    // object has a collider but no Triggers, so a stop list that names it has the right length of
    // three and still fails.
    const std::vector<RuleCase> cases = {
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
    expectRuleCases(cases, validate);
}

TEST(StationRules, TheStationsTestLevelsAreValid) {
    // The third file belongs to the hazards tests and is held to the same rules, so a stricter
    // station rule can make it fail here.
    for (const char* file : {"/tests/stations/scenes/passenger-level.json", "/tests/stations/scenes/goods-level.json",
                             "/tests/hazards/scenes/pickups-level.json"}) {
        SCOPED_TRACE(file);
        // Each file is validated by itself, so an error belongs to the file named in the trace.
        const std::vector<std::string> errors = validateFiles(validatorTypes(), {std::string(RAILHOP_SOURCE_DIR) + file}, templatesDir());
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    }
}

}  // namespace
}  // namespace railhop
