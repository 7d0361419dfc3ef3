// Start, middle and end values of every kind of tween.
#include <functional>

#include "tween_fixture.h"

namespace railhop {
namespace {

using KindFixture = TweenFixture;

// A one-second tween read at its start, after two 0.25 s frames (t = ½, out-quad gives ¾ of the
// way unless the case says otherwise) and at its end.
struct VectorCase {
    const char* name;
    // Returns the tween's handle, so a case can change the ease before the first frame runs and
    // the loop can ask afterwards whether the tween is still alive.
    std::function<Tween(TweenSystem&, Transform&)> start;
    std::function<Vec3(const Transform&)> read;
    // The start and end are compared exactly, the middle only to 1e-5 on each axis, because only
    // the middle is interpolated.
    Vec3 atStart, atMiddle, atEnd;
};

// The box sits at world x = 10 with local position zero, so world and local cases give different
// numbers for the same object. World move: 10 + 4 × ¾ = 13. The jump shows that the arc follows
// plain time while the ground path is eased: at t = ½, x is already 13 but the single hop is at
// its full height of 2. With two hops, t = ½ is a landing, so y is just the half-way height, 4 of
// 8.
TEST_F(KindFixture, VectorKindsGoFromStartThroughMiddleToEnd) {
    const VectorCase cases[] = {
        {"world move", [](TweenSystem& tw, Transform& t) { return tw.move(t, {14, 4, 0}, 1.0); },
         [](const Transform& t) { return t.position(); }, {10, 0, 0}, {13, 3, 0}, {14, 4, 0}},
        {"local move", [](TweenSystem& tw, Transform& t) { return tw.localMove(t, {4, 0, 8}, 1.0); },
         [](const Transform& t) { return t.localPosition(); }, {0, 0, 0}, {3, 0, 6}, {4, 0, 8}},
        {"world y", [](TweenSystem& tw, Transform& t) { return tw.moveY(t, 4, 1.0); },
         [](const Transform& t) { return t.position(); }, {10, 0, 0}, {10, 3, 0}, {10, 4, 0}},
        {"local y", [](TweenSystem& tw, Transform& t) { return tw.localMoveY(t, -4, 1.0); },
         [](const Transform& t) { return t.localPosition(); }, {0, 0, 0}, {0, -3, 0}, {0, -4, 0}},
        {"local z", [](TweenSystem& tw, Transform& t) { return tw.localMoveAxis(t, 2, 8, 1.0); },
         [](const Transform& t) { return t.localPosition(); }, {0, 0, 0}, {0, 0, 6}, {0, 0, 8}},
        {"scale", [](TweenSystem& tw, Transform& t) { return tw.scale(t, {3, 5, 1}, 1.0); },
         [](const Transform& t) { return t.localScale(); }, {1, 1, 1}, {2.5f, 4, 1}, {3, 5, 1}},
        {"linear move", [](TweenSystem& tw, Transform& t) { return tw.move(t, {14, 0, 0}, 1.0).setEase(Ease::Linear); },
         [](const Transform& t) { return t.position(); }, {10, 0, 0}, {12, 0, 0}, {14, 0, 0}},
        {"jump", [](TweenSystem& tw, Transform& t) { return tw.jump(t, {14, 0, 0}, 2, 1, 1.0); },
         [](const Transform& t) { return t.position(); }, {10, 0, 0}, {13, 2, 0}, {14, 0, 0}},
        {"double jump lands halfway",
         [](TweenSystem& tw, Transform& t) { return tw.jump(t, {14, 8, 0}, 2, 2, 1.0).setEase(Ease::Linear); },
         [](const Transform& t) { return t.position(); }, {10, 0, 0}, {12, 4, 0}, {14, 8, 0}},
        {"vector through getter and setter",
         [this](TweenSystem& tw, Transform& t) {
             // The box is captured by reference and belongs to the fixture, so it is still there
             // whenever the tween reads or writes it. Middle: 1 + 4 × ¾ = 4 and 1 − 4 × ¾ = −2; y
             // has nowhere to go and stays 1.
             return tw.vec3To(owner, [&t] { return t.localScale(); }, [&t](const Vec3& v) { t.setLocalScale(v); },
                              {5, 1, -3}, 1.0);
         },
         [](const Transform& t) { return t.localScale(); }, {1, 1, 1}, {4, 1, -2}, {5, 1, -3}},
    };
    for (const VectorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one box, and each leaves it at its own end value, so position and scale
        // are put back before the next tween starts.
        box.setLocalPosition({0, 0, 0});
        box.setLocalScale({1, 1, 1});
        Tween tween = c.start(tweens, box);
        // Read before any frame has run: starting a tween must not move the target by itself.
        EXPECT_EQ(c.read(box), c.atStart);
        frames(2);
        const Vec3 middle = c.read(box);
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(middle[axis], c.atMiddle[axis], 1e-5f) << "axis " << axis;
        EXPECT_TRUE(tween.alive());
        // Four frames of 0.25 s add up to exactly 1 s, because 0.25 has no rounding error in
        // binary, so the tween ends in this frame and not one later.
        frames(2);
        EXPECT_EQ(c.read(box), c.atEnd);
        EXPECT_FALSE(tween.alive());
    }
}

// Two hops in one second last half a second each, so the tops come at 0.25 s and 0.75 s. The start
// and end heights are both 0, which leaves the full hop height of 3 visible in y.
TEST_F(KindFixture, JumpPeaksAtEachHop) {
    tweens.jump(box, {14, 0, 0}, 3, 2, 1.0);
    frames(1);  // t = ¼, top of the first hop
    EXPECT_NEAR(box.position().y, 3.0f, 1e-5f);
    frames(2);  // t = ¾, top of the second
    EXPECT_NEAR(box.position().y, 3.0f, 1e-5f);
}

struct RotationCase {
    const char* name;
    Vec3 startEuler;  // the box's local Euler angles before the tween
    std::function<Tween(TweenSystem&, Transform&)> start;
    // Chooses which rotation the checks read: rotation() when true, localRotation() when false.
    bool world;
    Quat atMiddle, atEnd;
};

// The middle is ¾ of the short way for each angle. From 350° to 10° is +20°, so 350 + 15 = 365,
// which is 5°. From 10° to 330° is −40°, so 10 − 30 = −20°, while the 30° roll shrinks to 7.5°. In
// world space 90 + 160 × ¾ = 210.
TEST_F(KindFixture, RotationKindsTurnTheShortWayAndEndExactly) {
    // Without a turned parent, world and local rotation would be equal, and a tween that mixed
    // them up would still pass.
    parent.transform().setRotation(quatFromEuler({0, 90, 0}));
    // The box starts with no local rotation in the world quaternion case, so its world rotation at
    // the start equals the parent's; the expected middle is blended from here.
    const Quat parentRotation = parent.transform().rotation();
    const Quat turn = quatFromEuler({0, 40, 0});
    const RotationCase cases[] = {
        {"world quaternion", {0, 0, 0}, [&](TweenSystem& tw, Transform& t) { return tw.rotate(t, turn, 1.0); }, true,
         slerpUnclamped(parentRotation, turn, 0.75f), turn},
        {"local quaternion", {0, 0, 0}, [&](TweenSystem& tw, Transform& t) { return tw.localRotate(t, turn, 1.0); },
         false, quatFromEuler({0, 30, 0}), turn},
        // 350° → 10° goes forward through 0, not back through 180.
        {"local euler across zero", {0, 350, 0},
         [](TweenSystem& tw, Transform& t) { return tw.localRotateEuler(t, {0, 10, 0}, 1.0); }, false,
         quatFromEuler({0, 5, 0}), quatFromEuler({0, 10, 0})},
        {"local euler backwards", {0, 10, 30},
         [](TweenSystem& tw, Transform& t) { return tw.localRotateEuler(t, {0, 330, 0}, 1.0); }, false,
         quatFromEuler({0, -20, 7.5f}), quatFromEuler({0, 330, 0})},
        // World angles: the parent's 90° yaw counts; (0, 90, 0) → (0, 250, 0) is +160°.
        {"world euler", {0, 0, 0},
         [](TweenSystem& tw, Transform& t) { return tw.rotateEuler(t, {0, 250, 0}, 1.0); }, true,
         quatFromEuler({0, 210, 0}), quatFromEuler({0, 250, 0})},
        {"world euler roll over", {0, 0, 0},
         [](TweenSystem& tw, Transform& t) { return tw.rotateEuler(t, {0, 90, 180}, 1.0); }, true,
         quatFromEuler({0, 90, 135}), quatFromEuler({0, 90, 180})},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the start call, since it both sets the angles the tween sets out from
        // and clears what the previous case left behind.
        box.setLocalEulerAngles(c.startEuler);
        Tween tween = c.start(tweens, box);
        frames(2);
        const Quat middle = c.world ? box.rotation() : box.localRotation();
        // The angle between the two rotations is in degrees, so a tenth of a degree of rounding is
        // allowed.
        EXPECT_LT(angleBetween(middle, c.atMiddle), 0.1f);
        frames(2);
        const Quat end = c.world ? box.rotation() : box.localRotation();
        EXPECT_LT(angleBetween(end, c.atEnd), 0.1f);
        // World results are read back through the turned parent, which can round, so they are held
        // to the angle check alone.
        if (!c.world) {
            EXPECT_EQ(end, c.atEnd);  // written as given, not recomputed
        }
        EXPECT_FALSE(tween.alive());
    }
}

// All three tweens use the default ease and reach ¾ after two frames: 2 + 4 × ¾ = 5 for the gauge,
// 10 + 10 × ¾ = 17.5 for the fixed range, and 1 − ¾ = 0.25 for red and alpha while green climbs to
// 0.75.
TEST_F(KindFixture, ValueTweensWriteThroughTheirSetters) {
    float gauge = 2.0f;
    Color tint{1, 0, 0, 1};
    // The getter and setter hold references to locals, which is sound here because every tween
    // finishes before the test returns.
    tweens.floatTo(owner, [&] { return gauge; }, [&](float v) { gauge = v; }, 6.0f, 1.0);
    tweens.colorTo(owner, [&] { return tint; }, [&](const Color& c) { tint = c; }, Color{0, 1, 0, 0}, 1.0);
    // Lies outside the range 10 to 20, so any early write by the tween would show.
    float fromTo = -1.0f;
    tweens.floatFromTo(owner, 10.0f, 20.0f, [&](float v) { fromTo = v; }, 1.0);
    EXPECT_EQ(fromTo, -1.0f);  // nothing is written before the first frame
    frames(2);
    EXPECT_FLOAT_EQ(gauge, 5.0f);
    EXPECT_FLOAT_EQ(fromTo, 17.5f);
    EXPECT_FLOAT_EQ(tint.r, 0.25f);
    EXPECT_FLOAT_EQ(tint.g, 0.75f);
    EXPECT_FLOAT_EQ(tint.a, 0.25f);
    frames(2);
    EXPECT_EQ(gauge, 6.0f);
    EXPECT_EQ(fromTo, 20.0f);
    // The inner parentheses stop the macro from taking the commas between the braces as separate
    // arguments.
    EXPECT_EQ(tint, (Color{0, 1, 0, 0}));
}

// Punches and shakes: they move, stay within their strength, and end exactly where they began,
// also when the last frame overshoots the end.
struct EffectCase {
    const char* name;
    std::function<Tween(TweenSystem&, Transform&)> start;
    // A value of 1 means the full strength was reached, which lets punches and shakes of different
    // units share the same limits.
    std::function<float(const Transform&)> deviation;  // how far from the start, in strength units
};

// The divisors come from each case's strength: 2 units of length, a third in scale, 30 degrees.
// The shake has 20 degrees on each of three axes, so its limit is the length of that vector, 20 ×
// √3, about 34.6 degrees.
TEST_F(KindFixture, PunchesAndShakesEndExactlyAtTheStart) {
    // Starts away from zero, one and the identity, so an effect that ended at a default instead of
    // the recorded start would fail.
    const Vec3 startPos{1, 2, 3};
    const Vec3 startScale{0.5f, 0.5f, 0.5f};
    const Quat startRot = quatFromEuler({10, 20, 30});
    const EffectCase cases[] = {
        {"punch position",
         [](TweenSystem& tw, Transform& t) { return tw.punchPosition(t, {0, 2, 0}, 0.25, 10, 1); },
         [&](const Transform& t) { return glm::length(t.localPosition() - startPos) / 2.0f; }},
        {"punch scale", [](TweenSystem& tw, Transform& t) { return tw.punchScale(t, Vec3(1.0f / 3), 0.25, 10, 1); },
         [&](const Transform& t) { return std::fabs(t.localScale().x - startScale.x) * 3.0f; }},
        {"punch rotation",
         [](TweenSystem& tw, Transform& t) { return tw.punchRotation(t, {0, 0, 30}, 1.0, 10, 1); },
         [&](const Transform& t) { return angleBetween(t.localRotation(), startRot) / 30.0f; }},
        {"blendable punch rotation",
         [](TweenSystem& tw, Transform& t) { return tw.punchRotationBlendable(t, {0, 30, 0}, 1.0, 10, 1); },
         [&](const Transform& t) { return angleBetween(t.localRotation(), startRot) / 30.0f; }},
        {"shake rotation",
         [](TweenSystem& tw, Transform& t) { return tw.shakeRotation(t, 0.7, Vec3(20.0f), 10, 90, true); },
         [&](const Transform& t) { return angleBetween(t.localRotation(), startRot) / (20.0f * std::sqrt(3.0f)); }},
    };
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.name);
        box.setLocalPosition(startPos);
        box.setLocalScale(startScale);
        box.setLocalRotation(startRot);
        Tween tween = c.start(tweens, box);
        float biggest = 0;
        while (tween.alive()) {
            frames(1, 1.0 / 60);
            // Samples only while the effect is in flight; the frame that ends it has already put
            // the box back.
            if (tween.alive()) biggest = std::max(biggest, c.deviation(box));
        }
        // The lower bound proves that the effect moved the box at all; without it a tween that did
        // nothing would pass every other check.
        EXPECT_GT(biggest, 0.3f);
        EXPECT_LE(biggest, 1.0f + 1e-3f);
        EXPECT_EQ(box.localPosition(), startPos);
        EXPECT_EQ(box.localScale(), startScale);
        // The view makes this a comparison of text; comparing the two char pointers would depend
        // on where the literals are stored.
        if (std::string_view(c.name) == "blendable punch rotation")
            EXPECT_LT(angleBetween(box.localRotation(), startRot), 0.1f);  // the changes cancel out, to rounding
        else
            EXPECT_EQ(box.localRotation(), startRot);
    }
}

TEST_F(KindFixture, PunchSwingsBackPastTheStartOnlyWithElasticity) {
    for (float elasticity : {0.0f, 1.0f}) {
        SCOPED_TRACE(elasticity);
        box.setLocalPosition({0, 0, 0});
        Tween tween = tweens.punchPosition(box, {0, 1, 0}, 1.0, 4, elasticity);
        // Starts at the box's own height, so it stays exactly 0 unless some frame goes below the
        // start.
        float lowest = 0;
        while (tween.alive()) {
            // Steps of 1/64 s are exact in binary, so 64 of them make the full second without
            // drift.
            frames(1, 1.0 / 64);
            lowest = std::min(lowest, box.localPosition().y);
        }
        if (elasticity == 0.0f)
            EXPECT_EQ(lowest, 0.0f);
        else
            EXPECT_LT(lowest, -0.5f);
    }
}

TEST_F(KindFixture, BlendablePunchAddsOntoAnotherWritersRotation) {
    // Something else turns the box half-way through the punch; the punch keeps that turn
    // instead of snapping the rotation back to where it began.
    const Quat turned = quatFromEuler({0, 90, 0});
    Tween punch = tweens.punchRotationBlendable(box, {0, 0, 20}, 1.0, 10, 1);
    // The control: the same punch in its plain form on another object. Both are read as local
    // rotations, so turning the parent does not disturb the box's result.
    Tween plain = tweens.punchRotation(parent.transform(), {0, 0, 20}, 1.0, 10, 1);
    frames(2);
    // Multiplying on the left puts the turn outside the tilt the punch has at this moment. Once
    // the punch has taken its tilt back, exactly the turn remains.
    box.setLocalRotation(turned * box.localRotation());
    parent.transform().setLocalRotation(turned * parent.transform().localRotation());
    // Brings the total to 1.25 s, past the end of both one-second punches.
    frames(3);
    EXPECT_FALSE(punch.alive());
    EXPECT_FALSE(plain.alive());
    EXPECT_LT(angleBetween(box.localRotation(), turned), 0.1f);
    EXPECT_EQ(parent.transform().localRotation(), Quat(1, 0, 0, 0));  // the plain punch overwrote it
}

TEST(ShakeSeeds, TheSameSceneSeedGivesTheSameShake) {
    // Builds a whole new scene per call because the seed is a constructor argument. The types are
    // declared first, so they are destroyed after the scene that was built from them.
    auto run = [](std::uint64_t seed) {
        ComponentTypes types;
        Scene scene(types, seed);
        auto& tweens = scene.addService(std::make_unique<TweenSystem>());
        Transform& t = scene.createObject("body").transform();
        tweens.shakeRotation(t, 1.0, Vec3(10.0f), 10, 90, true);
        std::vector<Quat> trail;
        // Thirty frames cover half of the one-second shake, so each sample is taken while it is
        // still running.
        for (int i = 0; i < 30; ++i) {
            scene.step(1.0 / 60);
            trail.push_back(t.localRotation());
        }
        return trail;
    };
    // Compares every sample exactly; the line below needs only one sample to differ.
    EXPECT_EQ(run(5), run(5));
    EXPECT_NE(run(5), run(6));
}

}  // namespace
}  // namespace railhop
