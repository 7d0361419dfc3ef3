// The level rules of `railhop validate`: a level whose counts and bindings do not add up could
// never be finished, so each mistake gets one message naming the object and what is wrong.
// The cases break one thing each in a small sound level of two platforms.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "rule_outcome.h"
#include "scene_json.h"
#include "temp_path.h"
#include "validate_scene.h"

namespace railhop {
namespace {

// Builds a sound level as JSON, spoils one part of it, and compares what the validator returns
// with the message expected for that mistake. The small builders make scene objects that point at
// each other through "@id" and "@id:Type" strings, so an id changed in a builder has to change in
// the cases that look it up. The first test works on the level built here, the second swaps its
// platforms for copies of a template written to a temporary folder, and the third spoils the
// shipped first level. Each case starts from its own fresh level, so changes never add up.
Json object(const std::string& id, Json components) { return {{"id", id}, {"components", std::move(components)}}; }

// The order of the three bindings matters to the cases: the one about a stop that never starts the
// boarding drops the last entry, which has to be StartTheBoarding. The pin is passed as a bare id
// and becomes a component reference here, so "pinA" turns into "@pinA:pinAnim".
Json stopTrigger(const std::string& id, int platform, const std::string& pin) {
    return object(id, Json::array({{{"type", "BoxCollider"}, {"isTrigger", true}},
                                   {{"type", "Triggers"},
                                    {"OnEvent", Json::array({
                                                    {{"target", "@stations:platformManager"}, {"op", "setPlatformInt"}, {"arg", platform}},
                                                    {{"target", "@stations:platformManager"}, {"op", "setCurrentPin"}, {"arg", "@" + pin + ":pinAnim"}},
                                                    {{"target", "@stations:platformManager"}, {"op", "StartTheBoarding"}},
                                                })}}}));
}

// The trigger passes its own object as the argument. By the rule tested below, each one unloads
// two items, so a level needs half as many end triggers as it has load: two for four passengers,
// three for six goods.
Json endTrigger(const std::string& id) {
    return object(id, Json::array({{{"type", "BoxCollider"}, {"isTrigger", true}},
                                   {{"type", "Triggers"},
                                    {"OnEvent", Json::array({{{"target", "@stations:TrainManager"},
                                                              {"op", "startingEndUnBoarding"},
                                                              {"arg", "@" + id}}})}}}));
}

/// Platforms A and B with two passengers each, three stop triggers each, their pins; totalThings 4;
/// two end triggers; four end places with their crowd; capacity steps of one coach; the engine
/// with its collider and the speed manager driving it; one coach in the place registry.
Json soundLevel() {
    Json objects = Json::array();
    Json things = Json::array();
    // Each letter is taken as a std::string so that the ids below can be joined with +; two plain
    // character pointers could not be added.
    for (const std::string p : {"A", "B"}) {
        Json waiting = Json::array();
        for (int i = 0; i < 2; ++i) {
            // Gives pA0, pA1, pB0 and pB1. levelOfStations removes the objects by these same
            // names, so the two have to change together.
            const std::string id = "p" + p + std::to_string(i);
            objects.push_back(object(id, Json::array({{{"type", "myPassengers"}}})));
            waiting.push_back("@" + id + ":myPassengers");
        }
        objects.push_back(object("pin" + p, Json::array({{{"type", "pinAnim"}}})));
        Json stops = Json::array();
        for (int i = 1; i <= 3; ++i) {
            // The platform number has to equal the platform's position in things. A is pushed
            // first and gets 0, B follows and gets 1.
            objects.push_back(stopTrigger("stop" + p + std::to_string(i), p == "A" ? 0 : 1, "pin" + p));
            stops.push_back("@stop" + p + std::to_string(i));
        }
        objects.push_back(object("stops" + p, Json::array({{{"type", "BoardingCollider"}, {"allTriggers", stops}}})));
        // One platform entry: its waiting passengers, the object that holds its stops, and its
        // pin. The pin must be the one that the platform's stop triggers set, or the rule on pins
        // reports the stop.
        things.push_back({{"allPassengers", waiting}, {"platformTriggers", "@stops" + p}, {"pin", "@pin" + p + ":pinAnim"}});
    }
    Json places = Json::array(), crowd = Json::array();
    // Four places and four crowd members match the load of two platforms with two passengers each.
    // Taking one place away is already an error.
    for (int i = 0; i < 4; ++i) {
        objects.push_back(object("endPos" + std::to_string(i), Json::array()));
        objects.push_back(object("crowd" + std::to_string(i), Json::array({{{"type", "myPassengers"}}})));
        places.push_back("@endPos" + std::to_string(i));
        crowd.push_back("@crowd" + std::to_string(i) + ":myPassengers");
    }
    // Two triggers at two items each unload 4, just enough for the four passengers; with one of
    // them gone only 2 could leave the train.
    objects.push_back(endTrigger("end1"));
    objects.push_back(endTrigger("end2"));
    // The rule on capacity steps applies because this button is bound in UpgradeSystem; a case
    // below drops the binding and the same wrong step passes.
    objects.push_back(object("capacityButton", Json::array({{{"type", "Button"}}})));
    objects.push_back(object("track", Json::array({{{"type", "Spline"}, {"points", Json::parse("[[0,0,0],[0,0,50]]")}}})));
    // The collider is part of the sound engine because the speed manager's rule asks for one on
    // the object it drives. The object is reached through two of its components, TrainEngine from
    // gameManager and SplineFollower from SpeedManager.
    objects.push_back(object("engine", Json::array({{{"type", "SplineFollower"}, {"spline", "@track:Spline"}},
                                                    {{"type", "Wagon"}, {"isEngine", true}},
                                                    {{"type", "TrainEngine"}},
                                                    {{"type", "BoxCollider"}}})));
    objects.push_back(object("coach", Json::array({{{"type", "myWagon"}}})));
    // The steps have to equal what one coach holds: 4 seats for passengers and 6 points for goods.
    // A passenger step of 2, or a missing goods step, which counts as 0, is reported.
    objects.push_back(object("game", Json::array({{{"type", "gameManager"}, {"gameMode", "passengerMode"}, {"mainEngine", "@engine:TrainEngine"}},
                                                  {{"type", "SpeedManager"}, {"Engine", "@engine:SplineFollower"}},
                                                  {{"type", "UpgradeSystem"},
                                                   {"trainManager", "@stations:TrainManager"},
                                                   {"capacityButton", "@capacityButton:Button"},
                                                   {"CapacityPassengerMultiplier", 4},
                                                   {"CapacityGoodMultiplier", 6}}})));
    // The four managers share one object, so references to them differ only in the type after the
    // colon. The values sit on the sound side of their rules: totalThings is 2 x 2 = 4, and a
    // goodsBoardingTime of 0.6 s is above the 0.5 s minimum.
    objects.push_back(object("stations", Json::array({{{"type", "platformManager"}, {"things", things}, {"goodsBoardingTime", 0.6},
                                                       {"currentWagon", "@stations:SitManager"}},
                                                      {{"type", "SitManager"}, {"allMyWagon", Json::array({"@coach:myWagon"})}},
                                                      {{"type", "TrainManager"}, {"totalThings", 4}},
                                                      {{"type", "EndPositions"}, {"allPos", places}, {"allPassenger", crowd}}})));
    return {{"name", "rules"}, {"objects", objects}};
}

/// The first binding of `op` on a trigger's OnEvent.
Json& binding(Json& level, const std::string& trigger, const std::string& op) {
    // Iterates by reference, so the caller gets the entry inside the level itself and an
    // assignment to its "arg" changes what is validated.
    for (Json& b : componentIn(level, trigger, "Triggers")["OnEvent"])
        if (b["op"] == op) return b;
    // A misspelt trigger or op stops the test here instead of leaving the level unbroken.
    throw std::runtime_error("no " + op + " on " + trigger);
}

/// A goods level: platform A's six goods, nothing on B, six end places and crowd members,
/// three end triggers.
void makeGoodsLevel(Json& level) {
    // The mode decides what totalThings is compared with. The passengers stay listed on both
    // platforms, so the level is sound at 6 only because they are left out of the count; with them
    // it would be 10.
    componentIn(level, "game", "gameManager")["gameMode"] = "goodsMode";
    // This reference reaches into the component's own storage. Growing level["objects"] below may
    // move the outer objects, but the nested values stay where they are, so it can still be used
    // after the loop.
    Json& things = componentIn(level, "stations", "platformManager")["things"];
    Json goods = Json::array();
    for (int i = 0; i < 6; ++i) {
        std::string id = "g";  // appended, not "g" + ...: g++ 12 warns falsely on that here
        id += std::to_string(i);
        level["objects"].push_back(object(id, Json::array({{{"type", "Goods"}}})));
        goods.push_back("@" + id + ":Goods");
    }
    things[0]["allGoods"] = goods;
    componentIn(level, "stations", "TrainManager")["totalThings"] = 6;
    Json& ends = componentIn(level, "stations", "EndPositions");
    // soundLevel already made places and crowd members 0 to 3; numbers 4 and 5 bring both lists to
    // six, one for each goods item.
    for (int i = 4; i < 6; ++i) {
        level["objects"].push_back(object("endPos" + std::to_string(i), Json::array()));
        level["objects"].push_back(object("crowd" + std::to_string(i), Json::array({{{"type", "myPassengers"}}})));
        ends["allPos"].push_back("@endPos" + std::to_string(i));
        ends["allPassenger"].push_back("@crowd" + std::to_string(i) + ":myPassengers");
    }
    // The third end trigger raises the unloading from 4 to 6 items, enough for the six goods.
    level["objects"].push_back(endTrigger("end3"));
}

// The level is handed over as text, so it passes through the validator's own parsing as well as
// its rules. The template folder is found from the source directory, whatever folder the test runs
// in.
std::vector<std::string> validate(const Json& level) {
    return validateSceneText(level.dump(1), std::string(RAILHOP_SOURCE_DIR) + "/assets/templates");
}

// Runs a table of small changes against fresh sound levels. The cases without a message matter as
// much as the others: they show where a rule has to stay silent, such as a level ended by a drop
// point.
TEST(LevelRules, EachMistakeThatWouldMakeTheLevelUnfinishableIsNamed) {
    struct Case {
        const char* name;
        std::function<void(Json&)> breakIt;
        const char* message;  // a part of the one expected message; null: the level passes
    };
    // The figures in the messages come from soundLevel: 4 passengers, 2 items for each end
    // trigger, 4 seats and 6 goods points in a coach. Changing the load there means changing these
    // texts too.
    const std::vector<Case> cases = {
        {"the sound level", [](Json&) {}, nullptr},
        {"totalThings above the load", [](Json& l) { componentIn(l, "stations", "TrainManager")["totalThings"] = 5; },
         "object \"stations\" (stations): component TrainManager: totalThings is 5, but the platforms hold 4 passengers"},
        {"totalThings below the load", [](Json& l) { componentIn(l, "stations", "TrainManager")["totalThings"] = 3; },
         "totalThings is 3, but the platforms hold 4 passengers"},
        {"too few end places",
         [](Json& l) { componentIn(l, "stations", "EndPositions")["allPos"].erase(3); },
         "component EndPositions: allPos has 3 end places for the level's 4 passengers"},
        {"a stop trigger for the other platform",
         [](Json& l) { binding(l, "stopA2", "setPlatformInt")["arg"] = 1; },
         "component platformManager: things[0]: the stop trigger \"stopA2\" sets platform 1, not 0"},
        {"a stop trigger with the other platform's pin",
         [](Json& l) { binding(l, "stopB3", "setCurrentPin")["arg"] = "@pinA:pinAnim"; },
         "things[1]: the stop trigger \"stopB3\" sets the pin \"@pinA:pinAnim\", but the platform's pin is \"pinB\""},
        {"a stop trigger that never starts the boarding",
         [](Json& l) {
             // Removes the last binding, which stopTrigger makes StartTheBoarding. Platform and
             // pin stay right, so just the missing boarding is left to report.
             Json& events = componentIn(l, "stopA1", "Triggers")["OnEvent"];
             events.erase(events.size() - 1);
         },
         "the stop trigger \"stopA1\" never starts the boarding (StartTheBoarding)"},
        {"one end trigger for four passengers", [](Json& l) { removeObjects(l, {"end2"}); },
         "component TrainManager: the end triggers unload 2 passengers (1 bound to startingEndUnBoarding, two items "
         "each), but the level holds 4: the level could never end"},
        {"a drop point ends the level without the end triggers",
         [](Json& l) {
             // With no end triggers the unloading would be 0 of 4, which the rule above would
             // refuse. The dropPoint added next is another way to end the level, so the rule has
             // to let this one pass.
             removeObjects(l, {"end1"});
             removeObjects(l, {"end2"});
             l["objects"].push_back(object("drop", Json::array({{{"type", "BoxCollider"}, {"isTrigger", true}},
                                                                 {{"type", "dropPoint"}}})));
         },
         nullptr},
        {"a passenger step that is not one coach",
         [](Json& l) { componentIn(l, "game", "UpgradeSystem")["CapacityPassengerMultiplier"] = 2; },
         "component UpgradeSystem: CapacityPassengerMultiplier is 2, but each coach the capacity upgrade adds has 4 seats"},
        {"no goods step",
         [](Json& l) { componentIn(l, "game", "UpgradeSystem").erase("CapacityGoodMultiplier"); },
         "CapacityGoodMultiplier is 0, but each coach the capacity upgrade adds has 6 goods points"},
        {"any steps without a capacity button",
         [](Json& l) {
             // The step of 2 is the same value that an earlier case reports. Here the button goes
             // first, so no coach can be bought through it and the step no longer has to match
             // one.
             Json& upgrades = componentIn(l, "game", "UpgradeSystem");
             upgrades.erase("capacityButton");
             upgrades["CapacityPassengerMultiplier"] = 2;
         },
         nullptr},
        {"a boarding step too short", [](Json& l) { componentIn(l, "stations", "platformManager")["goodsBoardingTime"] = 0.4; },
         "goodsBoardingTime: 0.4 s is below 0.5 s"},
        {"an end trigger without its collider",
         [](Json& l) { removeComponent(l, "end2", "BoxCollider"); },
         "component TrainManager: the end trigger \"end2\" has no trigger collider: it would never fire"},
        {"an end trigger whose collider pushes instead",
         [](Json& l) { componentIn(l, "end1", "BoxCollider")["isTrigger"] = false; },
         "the end trigger \"end1\" has no trigger collider"},
        {"no place registry for the boarding",
         [](Json& l) { componentIn(l, "stations", "platformManager").erase("currentWagon"); },
         "component platformManager: field \"currentWagon\": names no SitManager"},
        {"no coach in the place registry",
         [](Json& l) { componentIn(l, "stations", "SitManager")["allMyWagon"] = Json::array(); },
         "component SitManager: allMyWagon lists no coach: nobody could board"},
        {"a coach the place registry leaves out",
         [](Json& l) { l["objects"].push_back(object("coach2", Json::array({{{"type", "myWagon"}}}))); },
         "component SitManager: allMyWagon leaves out the coach \"coach2\""},
        {"upgrades without the train's load keeper",
         [](Json& l) { componentIn(l, "game", "UpgradeSystem")["trainManager"] = nullptr; },
         "component UpgradeSystem: field \"trainManager\": names no TrainManager"},
        {"nothing for the speed manager to drive",
         [](Json& l) { componentIn(l, "game", "SpeedManager").erase("Engine"); },
         "component SpeedManager: field \"Engine\": names no engine: the train could not move"},
        {"an engine without its collider",
         [](Json& l) { removeComponent(l, "engine", "BoxCollider"); },
         "component SpeedManager: the engine \"engine\" has no collider"},
        {"a sound goods level", makeGoodsLevel, nullptr},
        {"a goods level without its whole end crowd",
         [](Json& l) {
             // The level has to become a sound goods level first; erasing index 5 then removes the
             // last of six crowd members. allPos keeps its six entries, so the message is about
             // the crowd alone.
             makeGoodsLevel(l);
             componentIn(l, "stations", "EndPositions")["allPassenger"].erase(5);
         },
         "component EndPositions: allPassenger has 5 crowd members for the level's 6 goods"},
        {"a goods level counts goods, not passengers",
         [](Json& l) {
             // A totalThings of 4 would be right for the passengers still listed on the platforms.
             // The error shows that a goods level is measured by its six goods.
             makeGoodsLevel(l);
             componentIn(l, "stations", "TrainManager")["totalThings"] = 4;  // the passengers of the first draft
         },
         "totalThings is 4, but the platforms hold 6 goods"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because breakIt edits the level in place and an earlier
        // mistake would otherwise show up in later cases.
        Json level = soundLevel();
        c.breakIt(level);
        expectRuleOutcome(validate(level), c.message);
    }
}

// The station as a template: its stop triggers bind platform 0 and their own pin; a scene
// that uses it twice gives the second copy index 1 by writes into the copy's triggers.
constexpr const char* kStationTemplate = R"({"name": "station", "objects": [
    {"id": "stops", "components": [{"type": "BoardingCollider", "allTriggers": ["@stop1", "@stop2", "@stop3"]}]},
    {"id": "pin", "parent": "@stops", "components": [{"type": "pinAnim"}]},
    {"id": "p0", "parent": "@stops", "components": [{"type": "myPassengers"}]},
    {"id": "p1", "parent": "@stops", "components": [{"type": "myPassengers"}]},
    {"id": "stop1", "parent": "@stops", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "Triggers", "OnEvent": [
        {"target": "@stations:platformManager", "op": "setPlatformInt", "arg": 0},
        {"target": "@stations:platformManager", "op": "setCurrentPin", "arg": "@pin:pinAnim"},
        {"target": "@stations:platformManager", "op": "StartTheBoarding"}]}]},
    {"id": "stop2", "parent": "@stops", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "Triggers", "OnEvent": [
        {"target": "@stations:platformManager", "op": "setPlatformInt", "arg": 0},
        {"target": "@stations:platformManager", "op": "setCurrentPin", "arg": "@pin:pinAnim"},
        {"target": "@stations:platformManager", "op": "StartTheBoarding"}]}]},
    {"id": "stop3", "parent": "@stops", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "Triggers", "OnEvent": [
        {"target": "@stations:platformManager", "op": "setPlatformInt", "arg": 0},
        {"target": "@stations:platformManager", "op": "setCurrentPin", "arg": "@pin:pinAnim"},
        {"target": "@stations:platformManager", "op": "StartTheBoarding"}]}]}]})";

/// The sound level with its two platforms as copies of the station template.
Json levelOfStations(const std::vector<std::string>& secondStationsIndexedStops) {
    Json level = soundLevel();
    // Takes out the seven objects of each platform: two passengers, the pin, three stops and the
    // object holding them. The station copies bring their own.
    for (const std::string p : {"A", "B"})
        removeObjects(level, {"p" + p + "0", "p" + p + "1", "pin" + p, "stop" + p + "1", "stop" + p + "2",
                              "stop" + p + "3", "stops" + p});
    // Starts as an empty object rather than null, so the "set" field is still an object when no
    // stop is named.
    Json set = Json::object();
    // Each named stop gets a complete list of three bindings, with index 1 and the pin addressed
    // through the copy as "@stationB/pin". Stops not named keep the template's platform 0.
    for (const std::string& stop : secondStationsIndexedStops)
        set[stop] = {{"Triggers.OnEvent", Json::array({
                          {{"target", "@stations:platformManager"}, {"op", "setPlatformInt"}, {"arg", 1}},
                          {{"target", "@stations:platformManager"}, {"op", "setCurrentPin"}, {"arg", "@stationB/pin:pinAnim"}},
                          {{"target", "@stations:platformManager"}, {"op", "StartTheBoarding"}}})}};
    // The first copy needs no writes, since the template's platform 0 is already its position in
    // things.
    level["objects"].push_back({{"id", "stationA"}, {"template", "station"}});
    level["objects"].push_back({{"id", "stationB"}, {"template", "station"}, {"set", set}});
    Json& things = componentIn(level, "stations", "platformManager")["things"];
    for (int i = 0; i < 2; ++i) {
        const std::string station = i == 0 ? "@stationA" : "@stationB";
        // Replaces the whole platform entry, so no reference to the removed objects is left
        // behind. Ids inside a copy are written as the copy's id, a slash and the template's id.
        things[i] = {{"allPassengers", {station + "/p0:myPassengers", station + "/p1:myPassengers"}},
                     {"platformTriggers", station + "/stops"},
                     {"pin", station + "/pin:pinAnim"}};
    }
    return level;
}

TEST(LevelRules, TheyLookInsideTheCopiesOfAStationTemplate) {
    const std::string templates = testTempPath("level-rules-templates");
    std::filesystem::create_directories(templates);
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before the validator reads it. The file name matches the template name
    // "station" used by the copies.
    std::ofstream(templates + "/station.json") << kStationTemplate;
    struct Case {
        const char* name;
        std::vector<std::string> indexed;  // the second copy's triggers given index 1 and its own pin
        const char* message;
    };
    // In the second case stop2 is left out of the writes, so it still sets platform 0 while its
    // station is entry 1 of things. The message names it by its path, "stationB/stop2".
    const std::vector<Case> cases = {
        {"each copy bound to its platform", {"stop1", "stop2", "stop3"}, nullptr},
        {"one trigger of the second copy left as the template has it", {"stop1", "stop3"},
         "component platformManager: things[1]: the stop trigger \"stationB/stop2\" sets platform 0, not 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRuleOutcome(validateSceneText(levelOfStations(c.indexed).dump(1), templates), c.message);
    }
    // A rule of a component inside a copy names the copy: a stop for a platform that is not there.
    Json level = levelOfStations({"stop1", "stop2", "stop3"});
    // Entry 0 is setPlatformInt because levelOfStations writes it first. The level lists platforms
    // 0 and 1, so 7 names none of them.
    objectIn(level, "stationB")["set"]["stop2"]["Triggers.OnEvent"][0]["arg"] = 7;
    const std::vector<std::string> errors = validateSceneText(level.dump(1), templates);
    // Ends the test on an empty list, because the last check reads errors.front() for its failure
    // text.
    ASSERT_FALSE(errors.empty());
    bool namedTheCopy = false;
    // Looks through the whole list, since the same wrong index can also be reported by the
    // platformManager's check of its stops, which names the stop by path instead.
    for (const std::string& e : errors) namedTheCopy |= e.find("instance \"stationB\"") != std::string::npos;
    EXPECT_TRUE(namedTheCopy) << errors.front();
}

// The shipped first level with one part it cannot be won without taken away: each copy is
// refused, naming the object and the field.
TEST(LevelRules, CopiesOfTheFirstLevelMissingAPartAreRefused) {
    std::ifstream in(std::string(RAILHOP_SOURCE_DIR) + "/assets/scenes/level1.json");
    // Parsed once and copied for each case below. If the file cannot be read, the parse throws and
    // the test fails before any case runs.
    const Json shipped = Json::parse(in);
    struct Case {
        const char* name;
        std::function<void(Json&)> breakIt;
        const char* message;
    };
    // The unchanged level comes first: it has to pass, which ties each later message to the part
    // its case takes away. The cases look up ids such as "end1", "game" and "engine", so renaming
    // those in the level file affects them.
    const std::vector<Case> cases = {
        {"as shipped", [](Json&) {}, nullptr},
        {"an end trigger without its collider", [](Json& l) { removeComponent(l, "end1", "BoxCollider"); },
         "the end trigger \"end1\" has no trigger collider"},
        {"upgrades without the load keeper", [](Json& l) { componentIn(l, "game", "UpgradeSystem")["trainManager"] = nullptr; },
         "object \"game\" (Game): component UpgradeSystem: field \"trainManager\""},
        {"boarding without the place registry",
         [](Json& l) { componentIn(l, "stations", "platformManager")["currentWagon"] = nullptr; },
         "component platformManager: field \"currentWagon\""},
        {"a place registry without the coach", [](Json& l) { componentIn(l, "stations", "SitManager")["allMyWagon"] = Json::array(); },
         "component SitManager: allMyWagon lists no coach"},
        {"no engine to drive", [](Json& l) { componentIn(l, "game", "SpeedManager")["Engine"] = nullptr; },
         "component SpeedManager: field \"Engine\""},
        {"an engine without its collider", [](Json& l) { removeComponent(l, "engine", "BoxCollider"); },
         "the engine \"engine\" has no collider"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json level = shipped;
        c.breakIt(level);
        expectRuleOutcome(validate(level), c.message);
    }
}

}  // namespace
}  // namespace railhop
