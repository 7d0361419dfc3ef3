/*
 * Checks that a transform's local values, parents and world pose agree, then tests the rotation
 * and float comparison helpers. The hierarchy tests write one side, local or world, in the
 * fixture's scene and read back the other, with numbers small enough to work out by hand. Most
 * poses are compared within a tolerance because composing rotations rounds; the pose-write test
 * compares exactly because its rule is about bits. The maths tests at the end need no scene.
 */
#include <cmath>

#include <glm/gtc/epsilon.hpp>

#include "core_fixture.h"

namespace railhop::testing {
namespace {

using Transforms = CoreTest;

// The tolerance is absolute and applies to each component separately, so one component that is off
// fails the check.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps))) << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y
                                                        << "," << b.z;
}

TEST_F(Transforms, WorldPoseComposesThroughParents) {
    auto& parent = scene.createObject("parent");
    auto& child = scene.createObject("child", &parent);
    parent.transform().setLocalPosition({10, 0, 0});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    // Scale applies first, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), the
    // yaw turns it to (2, 0, 0), and the parent's position makes it (12, 0, 0).
    child.transform().setLocalPosition({0, 0, 1});
    // +Z of the parent points to world +X after a 90° yaw.
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(child.transform().forward(), {1, 0, 0});
    expectNear(child.transform().lossyScale(), {2, 2, 2});
    // The way back undoes those steps in reverse: less the parent's position it is (0, 0, -4), the
    // inverse yaw gives (4, 0, 0), and halving gives (2, 0, 0).
    child.transform().setPosition({10, 0, -4});
    expectNear(child.transform().localPosition(), {2, 0, 0});
    expectNear(parent.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
}

TEST_F(Transforms, ReparentingKeepsTheWorldPoseOrTheLocalValues) {
    auto& a = scene.createObject("a");
    auto& b = scene.createObject("b");
    auto& item = scene.createObject("item");
    a.transform().setPosition({0, 5, 0});
    b.transform().setPosition({3, 0, 0});
    b.transform().setEulerAngles({0, 180, 0});
    item.transform().setPosition({1, 1, 1});

    // With true the world pose is kept and the local one recomputed: y becomes 1 - 5 = -4.
    item.transform().setParent(&a.transform(), true);
    expectNear(item.transform().position(), {1, 1, 1});
    expectNear(item.transform().localPosition(), {1, -4, 1});

    // With false the local values are kept and the object jumps in the world: b's half turn makes
    // (1, -4, 1) into (-1, -4, -1), and adding (3, 0, 0) gives (2, -4, -1).
    item.transform().setParent(&b.transform(), false);
    expectNear(item.transform().localPosition(), {1, -4, 1});
    expectNear(item.transform().position(), {2, -4, -1});

    item.transform().setParent(nullptr, true);
    expectNear(item.transform().position(), {2, -4, -1});
    EXPECT_EQ(b.transform().childCount(), 0u);
}

TEST_F(Transforms, ParentCyclesAreRefusedAndActivityFollowsTheHierarchy) {
    auto& a = scene.createObject("a");
    auto& b = scene.createObject("b", &a);
    auto& c = scene.createObject("c", &b);
    // c is a grandchild of a, so this would close a loop. The refusal is a false return, not an
    // exception.
    EXPECT_FALSE(a.transform().setParent(&c.transform()));
    a.setActive(false);
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_TRUE(c.activeSelf());
    // Once c is a root, only its own flag counts, and that was never cleared. Going back under b
    // makes it inactive again through a, two levels up.
    c.transform().setParent(nullptr);
    EXPECT_TRUE(c.activeInHierarchy());
    c.transform().setParent(&b.transform());
    EXPECT_FALSE(c.activeInHierarchy());
}

TEST_F(Transforms, TheLastSiblingMovesToTheEndOfItsParentsChildrenInPlace) {
    auto& parent = scene.createObject("parent");
    auto& a = scene.createObject("a", &parent);
    auto& b = scene.createObject("b", &parent);
    auto& c = scene.createObject("c", &parent);
    b.transform().setLocalPosition({1, 2, 3});
    b.transform().setAsLastSibling();
    EXPECT_EQ(parent.transform().children(),
              (std::vector<Transform*>{&a.transform(), &c.transform(), &b.transform()}));
    expectNear(b.transform().localPosition(), {1, 2, 3});
    // Moving a child that is already last must neither drop it nor list it twice, hence the count
    // of 3.
    b.transform().setAsLastSibling();
    EXPECT_EQ(parent.transform().childCount(), 3u);
    parent.transform().setAsLastSibling();  // a root: nothing to do
    EXPECT_EQ(parent.transform().parent(), nullptr);
}

// Counts the writes a transform's observers hear of.
struct WriteCounter : TransformObserver {
    int writes = 0;
    void transformWritten(Transform&) override { ++writes; }
};

TEST_F(Transforms, SettingTheWholeLocalPoseIsOneWriteAndNoneWhenItIsTheSameBits) {
    Transform& t = scene.createObject("limb").transform();
    WriteCounter heard;
    t.addObserver(heard);
    // z is exactly 0 and stays so after normalizing, so the last case below differs from the one
    // before only in a sign bit.
    const Quat turned = glm::normalize(Quat(0.9f, 0.1f, 0.3f, 0.0f));
    struct Case {
        const char* what;
        Vec3 p;
        Quat q;
        Vec3 s;
        int writes;  // heard by then
    };
    // The cases run in order on one transform, each against the pose the previous one left, and
    // the write counts are running totals. An ordinary float comparison treats 0 and -0 as equal
    // and would miss the last write.
    const Case cases[] = {
        {"a new pose", {1, 2, 3}, turned, {1, 1, 1}, 1},
        {"the same pose again", {1, 2, 3}, turned, {1, 1, 1}, 1},
        {"only the scale", {1, 2, 3}, turned, {2, 2, 2}, 2},
        {"0 written as -0", {1, 2, 3}, Quat(turned.w, turned.x, turned.y, -0.0f), {2, 2, 2}, 3},
    };
    const std::uint64_t before = t.version();
    for (const Case& c : cases) {
        t.setLocalPose(c.p, c.q, c.s);
        EXPECT_EQ(heard.writes, c.writes) << c.what;
        EXPECT_EQ(t.localPosition(), c.p) << c.what;
        EXPECT_EQ(t.localScale(), c.s) << c.what;
    }
    EXPECT_TRUE(std::signbit(t.localRotation().z)) << "kept as given";
    // The version rises once for each write heard, so the repeated pose leaves it alone: four
    // calls, three steps.
    EXPECT_EQ(t.version(), before + 3);
    // The counter is a local while the limb belongs to the fixture's scene, so it must be
    // unregistered before it goes out of scope.
    t.removeObserver(heard);
}

TEST(Maths, EulerRoundTripsAndLookRotationFacesTheTarget) {
    for (Vec3 e : {Vec3{0, 0, 0}, Vec3{10, 20, 30}, Vec3{0, 250, 0}, Vec3{80, 45, 180}, Vec3{300, 10, 5}}) {
        const Quat q = quatFromEuler(e);
        // The rotations are compared, not the angles, because different Euler triples can describe
        // the same rotation; 300 degrees and -60 are one such pair.
        const Quat back = quatFromEuler(eulerFromQuat(q));
        EXPECT_LT(angleBetween(q, back), 0.01f) << e.x << "," << e.y << "," << e.z;
    }
    expectNear(lookRotation({1, 0, 0}) * kForward, {1, 0, 0});
    expectNear(lookRotation({0, 1, 0}) * kForward, {0, 1, 0});  // parallel to up: still faces it
    // A factor of 2 goes past the end: twice a 10 degree yaw is 20, where a clamped slerp would
    // stop at 10.
    const Quat unclamped = slerpUnclamped(Quat(1, 0, 0, 0), quatFromEuler({0, 10, 0}), 2.0f);
    EXPECT_NEAR(eulerFromQuat(unclamped).y, 20.0f, 1e-3f);
}

TEST(Maths, ApproximatelyEqual) {
    struct Case {
        float a, b;
        bool equal;
    };
    // The tolerance grows with the values: 0.5 apart passes at a million, while 0.00001 apart
    // fails at 1. Next to zero only a tiny absolute difference passes, so 1e-40 does and 1e-30
    // does not.
    for (Case c : {Case{1.0f, 1.0f, true}, Case{1.0f, 1.0f + 1e-7f, true}, Case{1.0f, 1.00001f, false},
                   Case{0.0f, 1e-40f, true}, Case{0.0f, 1e-30f, false}, Case{1e6f, 1e6f + 0.5f, true}})
        EXPECT_EQ(approximately(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace railhop::testing
