// Ray casts, sphere overlaps and closest points.
#include <gmock/gmock.h>

#include <functional>
#include <glm/gtc/quaternion.hpp>

#include "physics_fixture.h"

namespace railhop::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Places three boxes in a row along +Z and checks what rays and spheres find among them; a
// separate test asks single colliders for their closest point. The boxes differ in layer, trigger
// flag and parent scale, so a mask or an ignored collider picks out one at a time. The world
// answers rays and overlaps from its last step, which is why the constructor runs one before any
// test starts. Closest points are read from the collider and its transform directly and need no
// step.
class Queries : public PhysicsFixture {
protected:
    Queries() {
        near_ = &makeBox("near", {.position = {0, 0, 5}, .layer = 0});
        far_ = &makeBox("far", {.position = {0, 0, 10}, .trigger = true, .layer = 3, .tag = "Obs"});
        // A unit box under a parent scaled by 2: its front face is at z = 19.
        GameObject& parent = scene.createObject("parent");
        // The scale doubles the child's unit box to a half size of 1, so its front is at 20 - 1 =
        // 19. A cast that ignored the parent's scale would report 19.5.
        parent.transform().setPosition({0, 0, 20});
        parent.transform().setLocalScale({2, 2, 2});
        scaled_ = &scene.createObject("scaled", &parent);
        scaled_->setLayer(4);
        scaled_->addComponent<BoxCollider>();
        simulate(0.02);
    }
    GameObject* near_;
    GameObject* far_;
    GameObject* scaled_;
};

TEST_F(Queries, RaycastHonoursMaskIgnoreAndLength) {
    struct Case {
        const char* name;
        LayerMask mask;
        bool ignoreNear;
        float maxDistance;
        const char* hit;  // null: no hit
        float distance;
    };
    const Case cases[] = {
        {"nearest on any layer", kAllLayers, false, 100, "near", 4.5f},
        {"triggers are seen", layerBit(3), false, 100, "far", 9.5f},
        {"ignored collider is skipped", kAllLayers, true, 100, "far", 9.5f},
        {"scaled by its parent", layerBit(4), false, 100, "scaled", 19.0f},
        {"nothing on the layer", layerBit(5), false, 100, nullptr, 0},
        {"too short", kAllLayers, false, 4.0f, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Looked up by the base type, which finds the box collider. Null means that nothing is
        // ignored.
        const Collider* ignore = c.ignoreNear ? &the<Collider>(*near_) : nullptr;
        // The direction is deliberately not of unit length. Distances must still be in world
        // units: measured in lengths of the direction, the near box would be at 1.5 instead of
        // 4.5, and the limit of 4.0 would reach 12 and hit it.
        auto hit = physics->raycast({0, 0, 0}, {0, 0, 3}, c.maxDistance, c.mask, ignore);
        if (!c.hit) {
            EXPECT_FALSE(hit);
            continue;
        }
        // Asserted, since the lines below read through the result; a miss here ends the test and
        // leaves the later cases unrun.
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider->gameObject().name(), c.hit);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        // The ray starts at the origin and runs along Z, so the hit point's z equals the distance.
        // The normal points back at the ray's start.
        EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
    }
    auto hit = physics->raycast({0, 0, 0}, {0, 0, 1}, 100, layerBit(3));
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->collider->gameObject().compareTag("Obs"));
}

TEST_F(Queries, RaySeesTheWorldAsOfTheLastStep) {
    near_->transform().setPosition({0, 0, 7});
    // The box has moved but no step has run, so the ray still meets the old front face at 5 - 0.5.
    // After the step it is at 7 - 0.5.
    EXPECT_NEAR(physics->raycast({0, 0, 0}, {0, 0, 1})->distance, 4.5f, 1e-3f);
    simulate(0.02);
    EXPECT_NEAR(physics->raycast({0, 0, 0}, {0, 0, 1})->distance, 6.5f, 1e-3f);
}

TEST_F(Queries, OverlapSphereHonoursMaskAndSeesTriggers) {
    std::vector<Collider*> found;
    physics->overlapSphere({0, 0, 5.9f}, 0.5f, kAllLayers, found);  // 0.4 from the near box's face
    EXPECT_THAT(found, ElementsAre(&the<Collider>(*near_)));
    // The same vector is passed again without being cleared, so this also checks that a query
    // replaces the earlier results, even when it finds nothing.
    physics->overlapSphere({0, 0, 5.9f}, 0.5f, ~layerBit(0), found);
    EXPECT_THAT(found, IsEmpty());
    physics->overlapSphere({0, 0, 9.4f}, 0.2f, kAllLayers, found);
    EXPECT_THAT(found, ElementsAre(&the<Collider>(*far_)));
    // The sphere's centre is 2 from the near box's back face at 5.5 and 2 from the far box's front
    // at 9.5: a radius of 3 reaches both, 1.5 neither.
    physics->overlapSphere({0, 0, 7.5f}, 3.0f, kAllLayers, found);  // both, oldest first
    EXPECT_THAT(found, ElementsAre(&the<Collider>(*near_), &the<Collider>(*far_)));
    physics->overlapSphere({0, 0, 7.5f}, 1.5f, kAllLayers, found);
    EXPECT_THAT(found, IsEmpty());
}

struct ClosestCase {
    const char* name;
    // Adds the collider to an object that is already placed, turned and scaled, and returns it for
    // the query.
    std::function<Collider&(GameObject&)> make;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    Vec3 query;
    Vec3 expected;
};

TEST_F(PhysicsFixture, ClosestPointIsExactForEveryShape) {
    const Quat quarterY = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0));  // local +X to world -Z
    const Quat none{1, 0, 0, 0};
    auto box = [](Vec3 size, Vec3 center) {
        // Captures by value, because the inner lambda is called long after the size and centre
        // passed to the outer one are gone.
        return [=](GameObject& o) -> Collider& {
            auto& b = o.addComponent<BoxCollider>();
            b.size = size;
            b.center = center;
            return b;
        };
    };
    auto sphere = [](GameObject& o) -> Collider& { return o.addComponent<SphereCollider>(); };
    auto capsuleZ = [](GameObject& o) -> Collider& {
        auto& c = o.addComponent<CapsuleCollider>();
        c.height = 3;
        c.direction = 2;
        return c;
    };
    // Queries and answers are in world space. The offset box shows the order: its centre 1 and
    // half size 0.5 are both scaled by 3, giving 3 + 1.5 = 4.5. A sphere can't be stretched, so
    // its radius of 0.5 takes the largest scale, 2, and becomes 1. The capsule's height includes
    // its caps, so a height of 3 ends at 1.5.
    const ClosestCase cases[] = {
        {"box, inside point is itself", box({2, 1, 1}, {0, 0, 0}), {10, 0, 0}, quarterY, {1, 1, 1}, {10.2f, 0.1f, 0.3f}, {10.2f, 0.1f, 0.3f}},
        {"box rotated, long side now on Z", box({2, 1, 1}, {0, 0, 0}), {10, 0, 0}, quarterY, {1, 1, 1}, {10, 0, 5}, {10, 0, 1}},
        {"box rotated, short side on X", box({2, 1, 1}, {0, 0, 0}), {10, 0, 0}, quarterY, {1, 1, 1}, {20, 0, 0}, {10.5f, 0, 0}},
        {"box corner", box({2, 1, 1}, {0, 0, 0}), {0, 0, 0}, none, {1, 1, 1}, {5, 5, 5}, {1, 0.5f, 0.5f}},
        {"box scaled unevenly with an offset centre", box({1, 1, 1}, {0, 0, 1}), {0, 0, 0}, none, {1, 1, 3}, {0, 0, 10}, {0, 0, 4.5f}},
        {"sphere scaled by its largest axis", sphere, {0, 0, 0}, none, {1, 2, 1}, {0, 10, 0}, {0, 1, 0}},
        {"capsule cap", capsuleZ, {0, 0, 0}, none, {1, 1, 1}, {0, 0, 10}, {0, 0, 1.5f}},
        {"capsule side", capsuleZ, {0, 0, 0}, none, {1, 1, 1}, {2, 0, 0.5f}, {0.5f, 0, 0.5f}},
    };
    for (const ClosestCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& o = scene.createObject(c.name);
        o.transform().setPosition(c.position);
        o.transform().setRotation(c.rotation);
        o.transform().setLocalScale(c.scale);
        const Vec3 p = c.make(o).closestPoint(c.query);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f);
    }
}

}  // namespace
}  // namespace railhop::testing
