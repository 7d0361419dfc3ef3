/*
 * Builds the hazard tests' scene as JSON and hands it, dumped to text, to load. The free helpers
 * each return one scene object, which a test passes to loadLevel as an extra; loadLevel appends
 * the extras to the fixed HUD, game, track and engine objects. Objects point at one another with
 * "@id" or "@id:Component", so ids used here and in the tests have to agree. After loading, a test
 * steps frames and reads the outcome from the trace and the live scene.
 */
#include "hazards_fixture.h"

#include "app/game_types.h"

namespace railhop {

Json vec(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }

// Runs before any test body, so the game's component types and the folder behind
// "template:hz-effect" are in place by the time loadLevel is called.
HazardsTest::HazardsTest() {
    registerGameTypes(types());
    setTemplatesDir(RAILHOP_HAZARDS_TEST_TEMPLATES);
}

Json triggerBox(const std::string& id, const Vec3& position, const Vec3& size, const std::string& type, Json fields,
                int layer) {
    // fields is a by-value copy, so adding the type leaves the caller's object alone. The collider
    // is component 0 and the typed one component 1; a wall test edits it by that index.
    fields["type"] = type;
    return {{"id", id},
            {"layer", layer},
            {"position", vec(position)},
            {"components", Json::array({Json{{"type", "BoxCollider"}, {"size", vec(size)}, {"isTrigger", true}}, fields})}};
}

// speed fills both a and maxSpeed while accelerationRate is 0, which keeps the engine at a steady
// pace.
void HazardsTest::loadLevel(const std::vector<Json>& extra, float speed) {
    Json objects = Json::array({
        {{"id", "hud"},
         {"components",
          Json::array({{{"type", "Canvas"}},
                       {{"type", "canvasManager"}, {"Canvas", "@hud"}, {"healthSlider", "@health:Slider"}}})}},
        {{"id", "health"}, {"parent", "@hud"}, {"components", Json::array({{{"type", "UiRect"}}, {{"type", "Slider"}}})}},
        {{"id", "game"},
         {"components",
          Json::array({{{"type", "gameManager"}, {"mainEngine", "@engine:TrainEngine"}, {"fuelRate", 0}},
                       {{"type", "SpeedManager"},
                        {"Engine", "@engine:SplineFollower"},
                        {"a", speed},
                        {"maxSpeed", speed},
                        {"accelerationRate", 0},
                        {"carHitEffect", "template:hz-effect"},
                        {"hitExplosion", "template:hz-effect"}},
                       {{"type", "HapticController"}}})}},
        {{"id", "track"},
         {"components",
          Json::array({{{"type", "Spline"}, {"points", Json::array({vec({0, 0, 0}), vec({0, 0, 100}), vec({0, 0, 200})})}}})}},
        {{"id", "engine"},
         {"name", "Engine"},
         {"tag", "Engine"},
         {"layer", 8},
         {"components",
          Json::array({{{"type", "SplineFollower"}, {"spline", "@track:Spline"}},
                       {{"type", "Wagon"}, {"isEngine", true}},
                       {{"type", "TrainEngine"}, {"obstacleDetection", "@engine:obstacleDetection"}},
                       {{"type", "BoxCollider"}, {"size", vec({1.6f, 2, 2 * kEngineHalfLength})}, {"center", vec({0, 1, 0})}},
                       {{"type", "obstacleDetection"}, {"objectMask", 1u << kRayLayer}, {"detectionRange", 6}}})}},
    });
    for (const Json& o : extra) objects.push_back(o);
    load(Json{{"name", "hazards-test"}, {"objects", objects}}.dump());
}

void HazardsTest::runUntilGameTime(double t) {
    // The 1e-9 slack keeps rounding in the summed clock from costing an extra frame, and the frame
    // cap ends the loop if game time stands still.
    for (int i = 0; i < 100000 && gameTime() < t - 1e-9; ++i) frames(1);
}

bool HazardsTest::logged(const std::string& line) const {
    for (const Json& l : traceLines("log"))
        if (l.value("text", "") == line) return true;
    return false;
}

int HazardsTest::liveEffects() {
    int n = 0;
    // A destroyed object can still be listed among the roots, so those already marked for
    // destruction are left out.
    for (GameObject* o : scene().rootObjects())
        if (o->name() == "Effect" && !o->destroyRequested()) ++n;
    return n;
}

Json roadLine() {
    return {{"id", "road"},
            {"components",
             Json::array({{{"type", "Spline"}, {"points", Json::array({vec({-40, 0, kRoadZ}), vec({40, 0, kRoadZ})})}}})}};
}

// startPercent turns x into a share of the 80-unit road: x = -10 gives 30 / 80 = 0.375. Keep x
// within -40 to 40, and in step with roadLine.
Json roadCarAt(const std::string& id, float x) {
    Json car = triggerBox(id, {x, 0, kRoadZ}, {1.5f, 2, 3}, "carObstacle", {{"spline", "@" + id + ":SplineFollower"}},
                          kRoadLayer);
    car["tag"] = "NPCCar";
    auto& c = car["components"];
    c.push_back({{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}});
    c.push_back({{"type", "SplineFollower"}, {"spline", "@road:Spline"}, {"startPercent", (x + 40) / 80}});
    c.push_back({{"type", "npcDetect"},
                 {"carObstacle", "@" + id + ":carObstacle"},
                 {"objectMask", 1u << kRoadLayer},
                 {"detectionRange", 4}});
    return car;
}

Json roadBlockerAt(float x) {
    return {{"id", "blocker"},
            {"layer", kRoadLayer},
            {"position", vec({x, 0, kRoadZ})},
            {"components", Json::array({{{"type", "BoxCollider"}, {"size", vec({1, 2, 2})}}})}};
}

}  // namespace railhop
