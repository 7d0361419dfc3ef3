// The health bar: collisions of the train's physical body with "Obs" crates lower it.
#include "hazards_fixture.h"

#include "hazards/health_system.h"
#include "platform/ui/ui_controls.h"

namespace railhop {
namespace {

/// The train's physical body: a kinematic box riding on the engine, carrying the health.
Json trainBody() {
    // As a child of the engine the body moves with it. Its box is 3 long and centred, so its front
    // face is 1.5 ahead of the engine's origin.
    return {{"id", "body"},
            {"parent", "@engine"},
            {"components",
             Json::array({{{"type", "BoxCollider"}, {"size", vec({1.6f, 2, 3})}, {"center", vec({0, 1, 0})}},
                          {{"type", "Rigidbody"}, {"isKinematic", true}},
                          {{"type", "healthSystem"}, {"maxHealth", 100}}})}};
}

/// A loose crate on the track at z (a dynamic body, floating so it waits there).
Json crateAt(const std::string& id, float z, const std::string& tag) {
    // The tag is the one thing that differs between a crate that costs health and one that does
    // not. With gravity off the crate stays at y = 1, in the path of the body's box.
    return {{"id", id},
            {"tag", tag},
            {"position", vec({0, 1, z})},
            {"components",
             Json::array({{{"type", "BoxCollider"}, {"size", vec({1, 1, 1})}},
                          {{"type", "Rigidbody"}, {"useGravity", false}, {"mass", 0.2f}}})}};
}

class HealthTest : public HazardsTest {
protected:
    float health() { return component<healthSystem>("body").health(); }
    // The value shown on screen, which lags behind health() while the bar slides.
    float bar() { return component<Slider>("health").value; }
};

TEST_F(HealthTest, TheBarStartsFullAtMaxHealth) {
    loadLevel({trainBody()});
    EXPECT_FLOAT_EQ(health(), 100.0f);
    EXPECT_FLOAT_EQ(component<Slider>("health").maxValue, 100.0f);
    EXPECT_FLOAT_EQ(bar(), 100.0f);
    EXPECT_EQ(healthSystem::instance, &component<healthSystem>("body"));
}

TEST_F(HealthTest, AnObsCrateCostsTenShownOverHalfASecondAndNeverEndsTheRun) {
    loadLevel({trainBody(), crateAt("crate", 8, "Obs")});
    // The crate's near face is at 7.5 and the body's front at 1.5, so contact comes after 6 units,
    // about 0.75 s at speed 8. The frame cap makes a missed contact fail at the assertion below.
    for (int i = 0; i < 120 && traceLines("health").empty(); ++i) frames(1);
    ASSERT_EQ(traceLines("health").size(), 1u);
    EXPECT_FLOAT_EQ(health(), 90.0f);
    // Halfway through the half-second slide the bar has to lie strictly between the old and new
    // values; the further 0.3 s takes it past the end.
    simulate(0.25);
    EXPECT_GT(bar(), 90.0f);
    EXPECT_LT(bar(), 100.0f);
    simulate(0.3);
    EXPECT_FLOAT_EQ(bar(), 90.0f);
    // Still one entry, so the continuing push against the same crate has not been charged again.
    EXPECT_EQ(traceLines("health").size(), 1u);
    EXPECT_EQ(crashes(), 0u);
    EXPECT_EQ(game().gameState, gameManager::gstate::Game);
    EXPECT_TRUE(engineFollower().enabled());
}

TEST_F(HealthTest, OtherCratesCostNothing) {
    loadLevel({trainBody(), crateAt("crate", 8, "Untagged")});
    // At speed 8 this covers 12 units, twice the distance to the crate, so the contact has surely
    // had its chance.
    simulate(1.5);
    EXPECT_FLOAT_EQ(health(), 100.0f);
    EXPECT_TRUE(traceLines("health").empty());
}

TEST_F(HealthTest, DamageFromTheGameManagerIsTwentyAndHealthMayGoBelowZero) {
    loadLevel({trainBody()}, 0.0f);
    // Six hits of 20 take 120 from 100, leaving -20. The bar has to show the same number, so
    // neither value may be clamped at zero.
    for (int i = 0; i < 6; ++i) game().DealDamage();
    simulate(0.6);
    EXPECT_FLOAT_EQ(health(), -20.0f);
    EXPECT_FLOAT_EQ(bar(), -20.0f);
    EXPECT_EQ(game().gameState, gameManager::gstate::Game);
}

}  // namespace
}  // namespace railhop
