// The physics settings of a scene file.
#include <gmock/gmock.h>

#include "physics_fixture.h"

namespace railhop::testing {
namespace {

// Reads physics settings from JSON text and checks the values, the defaults and the errors, then
// checks that a running world obeys them. The first tests need only the parser; the later ones
// hand the same JSON to a world through onSceneLoaded, or change its layer filter directly, and
// step the scene. Bad scene data is reported as a runtime_error that names the member, bad values
// passed to applySettings as an invalid_argument.
TEST(PhysicsSettingsFile, ReadsGravityAndSymmetricIgnoredLayers) {
    const auto s = PhysicsSettings::fromSceneSettings(
        Json::parse(R"({"physics": {"gravity": [0, -20, 1], "ignoreLayers": [[11, 0], [5, 5]]}})"));
    EXPECT_EQ(s.gravity, Vec3(0, -20, 1));
    // One pair has to clear a bit in both layers' masks, whichever layer is named first. It leaves
    // each layer's bit for itself alone, which only a pair like [5, 5] clears.
    EXPECT_FALSE(s.collides[11] & layerBit(0));
    EXPECT_FALSE(s.collides[0] & layerBit(11));
    EXPECT_FALSE(s.collides[5] & layerBit(5));
    EXPECT_TRUE(s.collides[11] & layerBit(11));
    EXPECT_EQ(s.collides[3], kAllLayers);
}

TEST(PhysicsSettingsFile, MissingMeansDefaults) {
    for (const char* text : {"null", "{}", R"({"other": 1})"}) {
        SCOPED_TRACE(text);
        const auto s = PhysicsSettings::fromSceneSettings(Json::parse(text));
        EXPECT_EQ(s.gravity, Vec3(0, -9.81f, 0));
        EXPECT_EQ(s.collides[31], kAllLayers);
    }
}

TEST(PhysicsSettingsFile, MalformedValuesNameTheMember) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    // The large layer number is 2^32, which becomes 0 when cut to 32 bits, and -1e300 is a valid
    // double that a float can't hold, so both must be checked before they are narrowed. An unknown
    // member is refused inside "physics", while one beside it is accepted.
    const Case cases[] = {
        {R"({"physics": 3})", "settings.physics"},
        {R"({"physics": {"gravity": [0, 1]}})", "settings.physics.gravity"},
        {R"({"physics": {"gravity": "down"}})", "settings.physics.gravity"},
        {R"({"physics": {"ignoreLayers": [[1, 40]]}})", "ignoreLayers[0]"},
        {R"({"physics": {"ignoreLayers": [[1, 4294967296]]}})", "ignoreLayers[0]"},  // not layer 0 after a wrap
        {R"({"physics": {"gravity": [0, -1e300, 0]}})", "settings.physics.gravity"},
        {R"({"physics": {"ignoreLayers": [[1, 2], [3]]}})", "ignoreLayers[1]"},
        {R"({"physics": {"gravty": [0, 1, 0]}})", "gravty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            PhysicsSettings::fromSceneSettings(Json::parse(c.text));
            // Records the failure without throwing, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.mentions));
        }
    }
}

class WorldSettings : public PhysicsFixture {};

TEST_F(WorldSettings, SceneGravityMovesBodies) {
    physics->onSceneLoaded(scene, Json::parse(R"({"physics": {"gravity": [2, 0, 0]}})"));
    GameObject& o = makeBox("body", {.body = Body::Dynamic});
    simulate(0.5);
    // From rest, ½ × 2 × 0.5² = 0.25. The unchanged y shows that the file's gravity replaces the
    // default and isn't added to it.
    EXPECT_GT(o.transform().position().x, 0.2f);
    EXPECT_NEAR(o.transform().position().y, 0.0f, 1e-5f);
}

TEST_F(WorldSettings, LayerChangeAtRunTimeTakesTheNewFilter) {
    physics->setLayersCollide(11, 0, false);
    EXPECT_FALSE(physics->layersCollide(0, 11));
    GameObject& trigger = makeBox("trigger", {.trigger = true});
    GameObject& item = makeBox("item", {.body = Body::Kinematic});
    record(trigger, "T");
    simulate(0.02);
    item.setLayer(11);  // thrown off the train
    simulate(0.04);
    // The list must match exactly, and the recorder also logs "stay", so this shows that the pair
    // is dropped from the first step after the layer change.
    EXPECT_THAT(log, ::testing::ElementsAre("T 1 enter item"));
}

}  // namespace
}  // namespace railhop::testing

namespace railhop::testing {
namespace {

TEST(PhysicsRunOptions, SceneFileKeepsThemAndRejectsBadValues) {
    ComponentTypes types;
    registerPhysicsTypes(types);
    Scene scene(types);
    // Only gravity is in the file, so the other three values must survive the load.
    PhysicsSettings options;
    options.fixedStep = 1.0 / 60;
    options.allowSleep = false;
    options.solverIterations = 4;
    auto& physics = scene.addService(std::make_unique<PhysicsWorld>(options));
    physics.onSceneLoaded(scene, Json::parse(R"({"physics": {"gravity": [0, -1, 0]}})"));
    EXPECT_EQ(physics.settings().fixedStep, 1.0 / 60);
    EXPECT_FALSE(physics.settings().allowSleep);
    EXPECT_EQ(physics.settings().solverIterations, 4);
    EXPECT_EQ(physics.settings().gravity, Vec3(0, -1, 0));
    // One frame of 1/60 s must give exactly one step, so the world really runs at this step and
    // doesn't just report it.
    scene.step(1.0 / 60);
    EXPECT_EQ(physics.stepCount(), 1u);

    // Each bad set is a copy with a single value changed, so the exception can only come from that
    // value.
    PhysicsSettings noStep = options;
    noStep.fixedStep = 0;
    EXPECT_THROW(physics.applySettings(noStep), std::invalid_argument);
    PhysicsSettings noSolver = options;
    noSolver.solverIterations = 0;
    EXPECT_THROW(physics.applySettings(noSolver), std::invalid_argument);
}

}  // namespace
}  // namespace railhop::testing
