// `railhop validate` on broken hazard data: each rule names the object and what is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rule_outcome.h"
#include "validate_scene.h"

namespace railhop {
namespace {

// Each case is validated together with this road, so that "@road:Spline" in the follower names an
// existing component and an error comes from the object under test.
constexpr const char* kRoad = R"({ "id": "road", "components": [ { "type": "Spline", "points": [[0,0,0],[10,0,0]] } ] })";
constexpr const char* kTrigger = R"({ "type": "BoxCollider", "isTrigger": true })";

// Puts the road in front and joins with a comma, so `objects` must be one or more JSON objects
// without surrounding brackets. An empty string would leave a trailing comma.
std::vector<std::string> validate(const std::string& objects) {
    return validateObjects(std::string(kRoad) + "," + objects, RAILHOP_HAZARDS_TEST_TEMPLATES);
}

// The id is fixed to "h", so a component can point at its sibling with "@h:SplineFollower" and the
// messages name object "h". `components` is the inside of a JSON array: callers put the commas
// between components themselves.
std::string object(const std::string& components) {
    return R"({ "id": "h", "components": [ )" + components + " ] }";
}

TEST(HazardSceneRules, BrokenHazardDataIsReportedAndSoundDataPasses) {
    const std::string follower = R"({ "type": "SplineFollower", "spline": "@road:Spline" })";
    // The last member is the text expected in the report, or nullptr for data that must pass. The
    // first case spells out the whole lead-in with object, component and field; the others give
    // only the part that tells their rule apart. The sound cases differ from broken ones by a
    // single component or field.
    const std::vector<RuleCase> cases = {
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
    expectRuleCases(cases, validate);
}

}  // namespace
}  // namespace railhop
