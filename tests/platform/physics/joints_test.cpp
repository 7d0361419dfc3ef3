// Ball joints: a jointed figure falls and lies as one, the cone holds the limb's swing, and a
// joint holds only while both of its bodies are there.
#include <gmock/gmock.h>

#include <glm/gtc/quaternion.hpp>

#include "physics_fixture.h"
#include "platform/physics/joint.h"

namespace railhop::testing {
namespace {

// Ties bodies together with ball joints above a static slab whose top is at y = 0, steps the scene
// and checks what the joints did. The helpers add bodies and joints and keep pointers to the ones
// a test has to watch; widestGap and allAtRest then read the state of the whole figure through
// them. Two tests drop a figure, one thrown and one released from kinematic, a parameterised test
// swings a single limb against its cone, and the last takes the anchor away and brings it back.
// The kept pointers own nothing, so they must not be read after their object is destroyed.
class Joints : public PhysicsFixture {
protected:
    Joints() {
        GameObject& ground = scene.createObject("ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().size = {60, 1, 60};
    }

    Rigidbody& bodyOn(GameObject& o, bool kinematic, float mass = 1.0f) {
        auto& rb = o.addComponent<Rigidbody>();
        rb.isKinematic = kinematic;
        rb.mass = mass;
        return rb;
    }

    // Anchor and axis are in the limb's own space: the anchor is the point where the limb is held,
    // and the axis runs from there along the limb. A leg with its centre at y = -0.9 and its
    // anchor at +0.4 hangs from a hip 0.5 below the torso's centre. The joint is also listed for
    // widestGap, so one added without this helper would go unmeasured.
    BallJoint& join(GameObject& limb, Rigidbody& to, const Vec3& anchor, const Vec3& axis, float swing = 45.0f) {
        auto& j = limb.addComponent<BallJoint>();
        j.connectedBody = &to;
        j.anchor = anchor;
        j.axis = axis;
        j.swingLimit = swing;
        joints.push_back(&j);
        return j;
    }

    // A small passenger: a capsule body with a head, two arms and two legs, each a body of its
    // own, held at the neck, shoulders and hips. The limbs are children of the body, as in a
    // character template.
    GameObject& makeFigure(const Vec3& at, bool kinematic) {
        GameObject& body = scene.createObject("body");
        body.transform().setPosition(at);
        auto& capsule = body.addComponent<CapsuleCollider>();
        capsule.radius = 0.25f;
        capsule.height = 1.0f;
        // The torso weighs as much as its five limbs together, 5 against 5 × 1.
        Rigidbody& torso = bodyOn(body, kinematic, 5.0f);
        parts.push_back(&body);

        // Serves arms and legs only; the head has a sphere and is built by hand below. The
        // position is local to the torso, so the figure keeps its shape wherever it is placed.
        const auto limb = [&](const char* name, const Vec3& local, float radius, float height) -> GameObject& {
            GameObject& o = scene.createObject(name, &body);
            o.transform().setLocalPosition(local);
            auto& c = o.addComponent<CapsuleCollider>();
            c.radius = radius;
            c.height = height;
            bodyOn(o, kinematic);
            parts.push_back(&o);
            return o;
        };
        GameObject& head = scene.createObject("head", &body);
        head.transform().setLocalPosition({0, 0.75f, 0});
        head.addComponent<SphereCollider>().radius = 0.2f;
        bodyOn(head, kinematic);
        parts.push_back(&head);
        join(head, torso, {0, -0.2f, 0}, {0, 1, 0}, 40);
        for (const float side : {-1.0f, 1.0f}) {
            join(limb("arm", {0.4f * side, 0.1f, 0}, 0.08f, 0.7f), torso, {0, 0.3f, 0}, {0, -1, 0}, 80);
            join(limb("leg", {0.15f * side, -0.9f, 0}, 0.1f, 0.9f), torso, {0, 0.4f, 0}, {0, -1, 0}, 60);
        }
        return body;
    }

    // Measures how far the joints have come apart: the largest distance between the held point as
    // seen from the limb and as seen from the other body. It is zero for a perfect hold, and also
    // when no joint was made.
    float widestGap() const {
        float gap = 0;
        for (const BallJoint* j : joints) gap = std::max(gap, glm::length(j->worldAnchor() - j->connectedWorldAnchor()));
        return gap;
    }

    // A sleeping body counts as resting whatever its speeds; one that is awake must be slow in
    // both movement and spin. A single restless limb is enough to make the answer false.
    bool allAtRest() const {
        for (GameObject* o : parts) {
            const Rigidbody& rb = the<Rigidbody>(*o);
            if (!rb.isSleeping() && (glm::length(rb.velocity()) > 0.05f || glm::length(rb.angularVelocity()) > 0.1f))
                return false;
        }
        return true;
    }

    std::vector<BallJoint*> joints;
    std::vector<GameObject*> parts;
};

TEST_F(Joints, AThrownFigureFallsAsOneAndLiesStill) {
    GameObject& body = makeFigure({0, 3, 0}, false);
    // Only the torso is pushed, so the limbs can follow only through their joints.
    the<Rigidbody>(body).addForce({8, 6, 3}, ForceMode::Impulse);
    float widest = 0;
    // Stays at -1 if none of the 300 steps of 0.02 s finds the figure at rest, and the lower bound
    // checked below then fails.
    double restedAt = -1;
    for (int step = 1; step <= 300 && restedAt < 0; ++step) {
        simulate(0.02);
        // Taken after every step, because a joint that tears open in the impact and closes again
        // would look whole at the end.
        widest = std::max(widest, widestGap());
        if (allAtRest()) restedAt = step * 0.02;
    }
    for (const BallJoint* j : joints) EXPECT_TRUE(j->holding());
    EXPECT_LT(widest, 0.1f);
    EXPECT_GT(restedAt, 0.5) << "it was thrown, so it must have moved";
    EXPECT_LT(restedAt, 6.0) << "still moving after six seconds";
    EXPECT_GT(body.transform().position().x, 1.0f);
    // Upright, the leg centres would be 0.9 below the torso's, so a torso this low cannot be
    // standing on them.
    EXPECT_LT(body.transform().position().y, 0.6f) << "lying on the ground";
    // The farthest a limb's centre can get with its joint closed is a leg's: 0.52 from torso to
    // hip plus 0.4 from hip to leg, 0.92 in all. The bound leaves room for a small gap.
    for (GameObject* o : parts) EXPECT_LT(glm::length(o->transform().position() - body.transform().position()), 1.2f);
}

TEST_F(Joints, AnAnimatedFigureKeepsItsJointsIdleUntilItGoesLimp) {
    GameObject& body = makeFigure({0, 3, 0}, true);
    simulate(0.1);
    for (const BallJoint* j : joints) EXPECT_FALSE(j->holding());
    body.transform().translate({2, 0, 0});  // animated: the limbs come along as children
    simulate(0.1);
    // The whole figure is released before the next step, at the place it was moved to while
    // kinematic. The gap is measured from the first step on, so the joints have to take hold
    // without a jump.
    for (GameObject* o : parts) the<Rigidbody>(*o).setIsKinematic(false);
    float widest = 0;
    for (int step = 0; step < 150; ++step) {
        simulate(0.02);
        widest = std::max(widest, widestGap());
    }
    for (const BallJoint* j : joints) EXPECT_TRUE(j->holding());
    EXPECT_LT(widest, 0.1f);
    EXPECT_NEAR(body.transform().position().x, 2.0f, 2.0f) << "it fell where it stood";
    EXPECT_LT(body.transform().position().y, 0.6f);
}

// A limb held at its inner end on a fixed anchor, pointing sideways: gravity swings it down
// until the cone stops it.
struct SwingCase {
    float limit;     // degrees
    float expected;  // degrees below the horizontal where it comes to rest
    float tolerance;  // degrees; a free limb falls asleep a little short of straight down
};

class JointSwing : public Joints, public ::testing::WithParamInterface<SwingCase> {};

TEST_P(JointSwing, TheConeStopsTheLimb) {
    // The limb is held at 0.7 - 0.5 = 0.2 on X, while the box ends at 0.1, so the two don't touch
    // and only the joint can stop the swing.
    GameObject& anchor = makeBox("anchor", {.position = {0, 5, 0}, .size = {0.2f, 0.2f, 0.2f}, .body = Body::Kinematic});
    GameObject& limb = scene.createObject("limb");
    limb.transform().setPosition({0.7f, 5, 0});
    auto& c = limb.addComponent<CapsuleCollider>();
    c.direction = 0;
    c.radius = 0.1f;
    c.height = 1.0f;
    Rigidbody& rb = bodyOn(limb, false);
    // Drag takes the energy out of the swing, so the limb has settled by the time it is measured.
    rb.drag = 1.0f;
    rb.angularDrag = 3.0f;
    join(limb, the<Rigidbody>(anchor), {-0.5f, 0, 0}, {1, 0, 0}, GetParam().limit);
    simulate(4.0);
    const Vec3 along = limb.transform().rotation() * Vec3(1, 0, 0);
    // The limb's long axis starts level, and its drop gives the angle: at y = -0.707 it is 45°
    // below. The clamp is needed because rounding can push y just past ±1, where asin returns NaN.
    // With a limit of 120 the limb hangs at 90, before the cone is reached.
    const float below = glm::degrees(std::asin(std::clamp(-along.y, -1.0f, 1.0f)));
    EXPECT_NEAR(below, GetParam().expected, GetParam().tolerance);
    EXPECT_LT(widestGap(), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Limits, JointSwing,
                         ::testing::Values(SwingCase{20, 20, 1}, SwingCase{45, 45, 1}, SwingCase{70, 70, 1},
                                           SwingCase{120, 90, 5}));

TEST_F(Joints, HoldsOnlyWhileBothBodiesAreThere) {
    GameObject& anchor = makeBox("anchor", {.position = {0, 5, 0}, .body = Body::Kinematic});
    GameObject& limb = makeBox("limb", {.position = {0, 3.5f, 0}, .body = Body::Dynamic});
    // The held point is at 3.5 + 1 = 4.5, the underside of the anchor box, and the limb's top is
    // at 4, so the boxes stay apart and the limb hangs by the joint alone.
    BallJoint& joint = join(limb, the<Rigidbody>(anchor), {0, 1, 0}, {0, 1, 0});
    simulate(0.5);
    EXPECT_TRUE(joint.holding());
    EXPECT_NEAR(limb.transform().position().y, 3.5f, 0.05f);

    the<BoxCollider>(anchor).setEnabled(false);  // the anchor leaves the world: the limb drops
    simulate(0.3);
    EXPECT_FALSE(joint.holding());
    // Free fall for 0.3 s is about 0.44, from 3.5 to 3.06.
    EXPECT_LT(limb.transform().position().y, 3.2f);

    limb.transform().setPosition({0, 3.5f, 0});
    // Without this the limb would keep the speed of its fall and pull at the joint as it takes
    // hold again.
    the<Rigidbody>(limb).setVelocity({0, 0, 0});
    the<BoxCollider>(anchor).setEnabled(true);
    simulate(0.5);
    EXPECT_TRUE(joint.holding());
    EXPECT_NEAR(limb.transform().position().y, 3.5f, 0.05f);

    joint.setEnabled(false);
    simulate(0.1);
    EXPECT_FALSE(joint.holding());

    joint.setEnabled(true);
    simulate(0.1);
    // The joint sits on the limb and so outlives the body it was connected to; it must still
    // answer holding() and let the limb fall.
    scene.destroy(anchor);
    simulate(0.3);
    EXPECT_FALSE(joint.holding());
    EXPECT_LT(limb.transform().position().y, 3.2f);
}

}  // namespace
}  // namespace railhop::testing
