// assets/scenes/showcase.json: a platform template holding six passengers, a crossing template
// holding its barriers and two cars, coins placed along the track. It validates, loads to the
// objects its templates describe, and runs headless with the characters in their own clips.
#include <gtest/gtest.h>

#include <string>

#include "level_test.h"
#include "platform/anim/animator.h"
#include "platform/core/transform.h"
#include "platform/scene_io/scene_file.h"
#include "platform/spline/spline_follower.h"
#include "stations/my_passengers.h"

namespace railhop {
namespace {

const std::string kAssets = std::string(RAILHOP_SOURCE_DIR) + "/assets";

class Showcase : public LevelTest {
protected:
    void loadShowcase() { loadFile(kAssets + "/scenes/showcase.json"); }
    Transform& at(const char* path) { return object(path).transform(); }
    Animator& animatorOf(const char* path) { return component<Animator>(path); }
};

TEST_F(Showcase, ValidatesWithEveryTemplateAndClipSetItUses) {
    std::size_t files = 0;
    const std::vector<std::string> errors =
        validateFiles(types(), {kAssets + "/scenes/showcase.json"}, kAssets + "/templates", &files);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Showcase, LoadsTheNestedTemplatesAndThePlacedCoins) {
    loadShowcase();
    // Six passengers inside the platform template, each a whole character of its own.
    for (const char* p : {"station1/p0", "station1/p1", "station1/p2", "station1/p3", "station1/p4", "station1/p5"}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(at(p).parent(), &at("station1/waiting"));
        EXPECT_NE(object(p).getComponent<myPassengers>(), nullptr);
        EXPECT_NE(at(p).find("Hips")->find("Arm R"), nullptr);
    }
    EXPECT_EQ(at("station1/waiting").childCount(), 6u);
    EXPECT_EQ(at("station1/platform").parent(), &at("station1"));
    // The crossing holds its two barriers and two cars, the cars on the crossing's own road.
    for (const char* part : {"crossing1/barrierL", "crossing1/barrierR", "crossing1/car1", "crossing1/car2"})
        EXPECT_EQ(at(part).parent(), &at("crossing1")) << part;
    const Spline* road = object("crossing1/road").getComponent<Spline>();
    EXPECT_EQ(component<SplineFollower>("crossing1/car1").spline(), road);
    EXPECT_EQ(component<SplineFollower>("crossing1/car2").spline(), road);
    // Coins every 3 units from 48 to 70 along a track that starts at z -40.
    for (int i = 0; i < 8; ++i) {
        const std::string id = "coins#" + std::to_string(i);
        EXPECT_NEAR(at(id.c_str()).position().z, 8.0f + 3.0f * static_cast<float>(i), 1e-3f) << id;
    }
}

TEST_F(Showcase, RunsWithItsCharactersInDifferentClipsAndItsCarsDriving) {
    loadShowcase();
    const Vec3 carStart = at("crossing1/car1").position();
    simulate(1.3);
    // The template's waver, the scene's deep overrides, and the default for the rest.
    EXPECT_EQ(animatorOf("station1/p5").currentState(), "Wave");
    EXPECT_EQ(animatorOf("station1/p2").currentState(), "Win");
    EXPECT_EQ(animatorOf("station1/p0").currentState(), "walk");
    EXPECT_EQ(animatorOf("station1/p1").currentState(), "Idle");
    // Their poses show it: the waver's right arm is up, the idle one's hangs down.
    const float restArm = 0.4f;
    EXPECT_GT(at("station1/p5").find("Hips")->find("Arm R")->localPosition().y, restArm + 0.3f);
    EXPECT_NEAR(at("station1/p1").find("Hips")->find("Arm R")->localPosition().y, restArm, 0.05f);
    // Standing on the platform, not fallen through it.
    EXPECT_NEAR(at("station1/p1").position().y, 0.4f, 0.05f);
    EXPECT_GT(glm::length(at("crossing1/car1").position() - carStart), 5.0f);
}

}  // namespace
}  // namespace railhop
