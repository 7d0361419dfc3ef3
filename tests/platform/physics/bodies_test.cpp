// Rigid bodies: kinematic switching, forces, contacts, determinism.
#include <gmock/gmock.h>

#include <cstring>

#include "physics_fixture.h"

namespace railhop::testing {
namespace {

using ::testing::ElementsAre;

// Steps small scenes and checks how rigid bodies move, collide and take forces. Most tests place
// boxes through the physics fixture, let the first step bring them into the world, then push them
// and read velocity, transform, ray hits or the contact log. An impulse shows in velocity() at
// once for a body already in the world, while a continuous force waits for the next fixed step of
// 0.02 s. The determinism and freeze-rotation tests build scenes of their own, so that each run
// starts from nothing.
class Bodies : public PhysicsFixture {
protected:
    // Returns a dynamic body at rest that later forces act on directly. The scene owns it, so the
    // reference ends when its object is destroyed.
    Rigidbody& floatingBody(const Vec3& position) {
        GameObject& o = makeBox("body", {.position = position, .body = Body::Dynamic});
        auto* rb = &the<Rigidbody>(o);
        // Gravity must go before the first step, or the body would already be falling when a test
        // reads its velocity.
        rb->useGravity = false;
        simulate(0.02);  // in the world now
        return *rb;
    }
};

TEST_F(Bodies, SwitchesKinematicToDynamicAndBack) {
    GameObject& o = makeBox("body", {.position = {0, 5, 0}, .body = Body::Kinematic});
    auto& rb = the<Rigidbody>(o);
    simulate(0.5);
    // Exact equality is meant: a kinematic body is not integrated, so not even rounding may change
    // its height.
    EXPECT_EQ(o.transform().position().y, 5.0f);

    rb.setIsKinematic(false);
    simulate(0.5);  // free fall: about 1.2 units
    // Half of 9.81 times 0.5 squared is about 1.23, so the body should be near 3.77; the bounds
    // leave room for stepping error and damping.
    const float fallen = o.transform().position().y;
    EXPECT_LT(fallen, 4.0f);
    EXPECT_GT(fallen, 3.5f);
    EXPECT_LT(rb.velocity().y, -4.0f);

    rb.setIsKinematic(true);
    simulate(0.5);
    EXPECT_EQ(o.transform().position().y, fallen);
    o.transform().setPosition({0, 8, 0});  // kinematic bodies follow their transform
    simulate(0.04);
    EXPECT_EQ(o.transform().position().y, 8.0f);
    auto hit = physics->raycast({0, 20, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    // The box is one unit high, so its top is at 8 + 0.5. The ray shows that the collider moved
    // and not just the transform.
    EXPECT_NEAR(hit->point.y, 8.5f, 1e-3f);

    rb.setIsKinematic(false);  // starts at rest, wherever the transform put it
    simulate(0.02);
    // One step of gravity from rest gives about -0.196. Speed left from the earlier fall, or taken
    // from the jump to height 8, would show up here.
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f, 1e-3f);
    EXPECT_LT(o.transform().position().y, 8.0f);
}

TEST_F(Bodies, ImpulsesAndExplosionsPushTheRightWay) {
    struct Case {
        const char* name;
        void (*push)(Rigidbody&);
        Vec3 velocity;
    };
    // The upwards modifier of 1 lowers the blast's origin to (-1, -1, 0), so the push points
    // diagonally. Its strength still follows the real distance of 1 within radius 2, 4 * (1 - 1/2)
    // = 2, which splits into about 1.414 on each axis.
    const float diagonal = 2.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {"impulse in world axes", [](Rigidbody& rb) { rb.addForce({0, 0, 2}, ForceMode::Impulse); }, {0, 0, 2}},
        // 1 unit from the centre with radius 2: half the force.
        {"explosion from the left", [](Rigidbody& rb) { rb.addExplosionForce(4, {-1, 0, 0}, 2, 0, ForceMode::Impulse); }, {2, 0, 0}},
        {"upwards modifier lifts",
         [](Rigidbody& rb) { rb.addExplosionForce(4, {-1, 0, 0}, 2, 1, ForceMode::Impulse); },
         {diagonal, diagonal, 0}},
        {"beyond the radius", [](Rigidbody& rb) { rb.addExplosionForce(4, {-3, 0, 0}, 2, 0, ForceMode::Impulse); }, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rigidbody& rb = floatingBody({0, 0, 0});
        c.push(rb);
        // Read without a step in between, so the impulse must change the velocity immediately.
        const Vec3 v = rb.velocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-4f);
        EXPECT_NEAR(v.z, c.velocity.z, 1e-4f);
        // The next case puts its body in the same place; a leftover one would overlap it.
        scene.destroy(rb.gameObject());
    }
}

TEST_F(Bodies, ALayerChangeKeepsTheBodyMoving) {
    Rigidbody& rb = floatingBody({0, 0, 0});
    rb.addForce({0, 3, 1}, ForceMode::Impulse);
    // Set while the body is moving and with no step since the impulse, so the change must not lose
    // the velocity just given.
    rb.gameObject().setLayer(11);  // thrown off the train
    simulate(0.04);
    EXPECT_NEAR(rb.velocity().y, 3.0f, 1e-4f);
    EXPECT_NEAR(rb.velocity().z, 1.0f, 1e-4f);
}

TEST_F(Bodies, TorqueImpulseSpinsAboutItsAxis) {
    Rigidbody& rb = floatingBody({0, 0, 0});
    rb.addTorque({0, 5, 0}, ForceMode::Impulse);
    // The exact spin depends on the body's inertia, so just its direction and a lower bound are
    // checked.
    EXPECT_GT(rb.angularVelocity().y, 1.0f);
    EXPECT_NEAR(rb.angularVelocity().x, 0.0f, 1e-5f);
}

TEST_F(Bodies, ContinuousForceActsForExactlyOneStepEvenWithoutAStepThatFrame) {
    Rigidbody& rb = floatingBody({0, 0, 0});
    // Half a fixed step: the clock holds 0.01 s and runs no physics, so the forces added next have
    // to wait.
    scene.step(0.01);  // no step this frame
    rb.addForce({10, 0, 0});
    // Pushes straight up from one unit below with the full 10, which is why both axes expect the
    // same speed.
    rb.addExplosionForce(10, {0, -1, 0}, 0);  // no radius: no fall-off
    EXPECT_EQ(rb.velocity().x, 0.0f);
    scene.step(0.01);  // the step that takes the force
    // Force times step over a mass of 1: 10 * 0.02 = 0.2.
    EXPECT_NEAR(rb.velocity().x, 10 * 0.02f, 1e-5f);
    EXPECT_NEAR(rb.velocity().y, 10 * 0.02f, 1e-5f);
    // Five more steps without a new force. The speed staying at 0.2 shows that the force was
    // dropped after its one step.
    simulate(0.1);
    EXPECT_NEAR(rb.velocity().x, 10 * 0.02f, 1e-5f);
}

TEST_F(Bodies, ImpulseBeforeTheBodyJoinsIsKeptForItsFirstStep) {
    GameObject& o = makeBox("piece", {.body = Body::Dynamic});
    auto& rb = the<Rigidbody>(o);
    rb.useGravity = false;
    // No step has run since the body was made, so there is nothing in the world to push yet and
    // the impulse has to be stored.
    rb.addForce({0, 12, 0}, ForceMode::Impulse);  // as a template copy does when it starts
    simulate(0.02);
    EXPECT_NEAR(rb.velocity().y, 12.0f, 1e-4f);
}

TEST_F(Bodies, ForcesWakeASleepingBody) {
    makeBox("ground", {.position = {0, -0.5f, 0}, .size = {20, 1, 20}});
    GameObject& o = makeBox("crate", {.position = {0, 0.5f, 0}, .body = Body::Dynamic});
    auto& rb = the<Rigidbody>(o);
    simulate(4.0);
    // If the crate were still awake, the rest of the test would prove nothing about waking.
    ASSERT_TRUE(rb.isSleeping());
    rb.addForce({0, 5, 0}, ForceMode::Impulse);
    simulate(0.1);
    // At 5 units per second, less gravity, the crate's centre climbs from 0.5 to about 0.94 in 0.1
    // s, well clear of the bound.
    EXPECT_GT(o.transform().position().y, 0.7f);
}

TEST_F(Bodies, CollisionBeginsOncePerContact) {
    GameObject& ground = makeBox("ground", {.position = {0, -0.5f, 0}, .size = {20, 1, 20}});
    GameObject& crate = makeBox("crate", {.position = {0, 2, 0}, .body = Body::Dynamic, .tag = "Obs"});
    record(ground, "G");
    // Copies the collision as the crate sees it; the fixture's log records the same contact from
    // the ground's side.
    struct LastHit : Component {
        Collision hit;
        void onCollisionEnter(const Collision& c) override { hit = c; }
    };
    auto& seen = crate.addComponent<LastHit>();
    simulate(3.0);
    // The crate lies on the ground for most of the three seconds, yet the lasting contact is
    // reported once.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0], ::testing::EndsWith(" hit crate"));
    EXPECT_EQ(seen.hit.gameObject, &ground);
    // The ground has a collider but no Rigidbody.
    EXPECT_EQ(seen.hit.rigidbody, nullptr);
    EXPECT_GT(seen.hit.normal.y, 0.9f);  // from the ground towards the crate
    // The crate falls 1.5 units before it touches, reaching about 5.4 units per second; the bound
    // is loose on purpose.
    EXPECT_LT(seen.hit.relativeVelocity.y, -3.0f);
    EXPECT_NEAR(seen.hit.point.y, 0.0f, 0.1f);

    // Lifted off and dropped again: a second contact.
    crate.transform().setPosition({0, 2, 0});
    simulate(2.0);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(Bodies, KinematicTouchingStaticIsNoCollision) {
    GameObject& ground = makeBox("ground", {.size = {20, 1, 20}});
    // The ground's top is at 0.5 and the mover reaches down to 0, so they overlap by half a unit
    // from the start and the empty log cannot come from a miss.
    makeBox("mover", {.position = {0, 0.5f, 0}, .body = Body::Kinematic});
    record(ground, "G");
    simulate(0.2);
    EXPECT_TRUE(log.empty());
}

TEST_F(Bodies, ChildCollidersFollowADynamicParent) {
    GameObject& body = makeBox("body", {.position = {0, 5, 0}, .body = Body::Dynamic});
    GameObject& child = scene.createObject("child", &body);
    child.transform().setLocalPosition({0, 0, 3});
    child.setLayer(6);
    child.addComponent<SphereCollider>().isTrigger = true;
    simulate(0.5);
    const float y = child.transform().position().y;
    ASSERT_LT(y, 4.0f);
    simulate(0.02);  // the child's collider catches up on the next step
    // The mask for layer 6 keeps other colliders out of the answer, and the ray comes down at z 3,
    // where the child hangs.
    auto hit = physics->raycast({0, 20, 3}, {0, -1, 0}, 40, layerBit(6));
    ASSERT_TRUE(hit);
    // The height is read again instead of using y, because the parent has fallen further since.
    // The 0.5 is the sphere's radius.
    EXPECT_NEAR(hit->point.y, child.transform().position().y + 0.5f, 0.05f);
}

TEST_F(Bodies, EachBodyOfAHierarchyMovesOnItsOwn) {
    GameObject& wagon = makeBox("wagon", {.position = {0, 5, 0}, .body = Body::Kinematic});
    GameObject& box = scene.createObject("box", &wagon);
    // Three units to the side keeps the box clear of the wagon, so it falls freely beside it.
    box.transform().setLocalPosition({3, 0, 0});
    box.addComponent<BoxCollider>();
    box.addComponent<Rigidbody>();
    simulate(0.5);
    EXPECT_EQ(wagon.transform().position().y, 5.0f);
    EXPECT_LT(box.transform().position().y, 4.0f);
    EXPECT_NEAR(box.transform().position().x, 3.0f, 1e-4f);
    EXPECT_EQ(box.transform().parent(), &wagon.transform());

    the<Rigidbody>(box).setIsKinematic(true);  // back under the wagon's control
    const Vec3 local = box.transform().localPosition();
    wagon.transform().translate({0, 0, 10});
    simulate(0.1);
    // Exact equality: while kinematic, the box keeps its place relative to the wagon, and physics
    // must not write a world position back over it.
    EXPECT_EQ(box.transform().localPosition(), local);
    // Aimed at where the box should be after the wagon moved 10 along z; a collider left behind at
    // z 0 would be missed.
    auto hit = physics->raycast({3, 20, 10}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "box");
}

// The same seed, steps and input give the same run to the bit.
std::vector<Vec3> runPile() {
    ComponentTypes types;
    registerPhysicsTypes(types);
    Scene scene(types, 7);
    auto& physics = scene.addService(std::make_unique<PhysicsWorld>());
    GameObject& ground = scene.createObject("ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().size = {20, 1, 20};
    std::vector<GameObject*> crates;
    for (int i = 0; i < 12; ++i) {
        GameObject& o = scene.createObject("crate");
        // Crates start 1.05 apart, leaving gaps of 0.05 between unit boxes, and the sideways
        // offsets make the pile lean. That gives many contacts whose order could affect the
        // result.
        o.transform().setPosition({0.1f * static_cast<float>(i % 3), 0.5f + 1.05f * static_cast<float>(i), 0.05f * static_cast<float>(i)});
        o.addComponent<BoxCollider>();
        o.addComponent<Rigidbody>();
        crates.push_back(&o);
    }
    for (int frame = 0; frame < 150; ++frame) {
        // Kicks the pile after one second, once contacts have formed, so the comparison covers
        // forces as well as falling.
        if (frame == 60)
            for (GameObject* o : crates)
                the<Rigidbody>(*o).addExplosionForce(300, {0.3f, 0, 0.2f}, 20, 1);
        // A frame of 1/60 s is shorter than the 0.02 s step, so some frames run one step and
        // others none; that pattern must repeat too.
        scene.step(1.0 / 60);
    }
    // 150 frames are 2.5 s, or about 125 steps. The bound makes sure that physics ran, since two
    // runs that did nothing would also match.
    EXPECT_GT(physics.stepCount(), 120u);
    std::vector<Vec3> out;
    for (GameObject* o : crates) out.push_back(o->transform().position());
    return out;
}

TEST(PhysicsDeterminism, SameRunTwiceGivesTheSameBits) {
    const std::vector<Vec3> a = runPile();
    const std::vector<Vec3> b = runPile();
    ASSERT_EQ(a.size(), b.size());
    // Compares bytes instead of values, so even 0.0 against -0.0 counts as a difference.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)), 0);
}

// A tall capsule standing on the ground, shoved sideways: friction at its foot tips it over,
// unless its rotation is frozen; then it slides and stays upright.
TEST(PhysicsFreezeRotation, AFrozenBodySlidesUprightWhereAFreeOneTipsOver) {
    struct Case {
        bool freeze;
        bool upright;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.freeze ? "frozen" : "free");
        ComponentTypes types;
        registerPhysicsTypes(types);
        Scene scene(types);
        scene.addService(std::make_unique<PhysicsWorld>());
        GameObject& ground = scene.createObject("ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().size = {20, 1, 20};
        GameObject& figure = scene.createObject("figure");
        auto& capsule = figure.addComponent<CapsuleCollider>();
        capsule.radius = 0.3f;
        capsule.height = 1.8f;
        // Half the height, which puts the capsule's foot at the object's origin and on the
        // ground's top at y 0.
        capsule.center = {0, 0.9f, 0};
        auto& rb = figure.addComponent<Rigidbody>();
        rb.freezeRotation = c.freeze;
        // Lets the capsule settle into contact first, so that friction is there when the shove
        // comes.
        for (int i = 0; i < 10; ++i) scene.step(GameClock::kFixedStep);
        rb.addForce({4, 0, 0}, ForceMode::Impulse);
        for (int i = 0; i < 150; ++i) scene.step(GameClock::kFixedStep);
        // The angle between the figure's up axis and the world's. Rounding can leave the component
        // slightly above 1, where acos gives NaN, hence the clamp.
        const float tilt = glm::degrees(std::acos(std::clamp(figure.transform().up().y, -1.0f, 1.0f)));
        if (c.upright) {
            EXPECT_LT(tilt, 0.01f);
            // Without this, a body that was frozen in place altogether would pass as upright.
            EXPECT_GT(figure.transform().position().x, 0.5f) << "it still moves";
        } else {
            EXPECT_GT(tilt, 20.0f);
        }
    }
}

}  // namespace
}  // namespace railhop::testing
