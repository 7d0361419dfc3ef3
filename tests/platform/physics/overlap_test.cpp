// The exact overlap tests, shape pair by shape pair. Each case sits just inside or just outside
// touching, where bounding boxes (and margins) would get it wrong; every case is checked in
// both argument orders.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/physics/overlap.h"

namespace railhop {
namespace {

// Takes degrees so the tables can say 45 or 90; glm::angleAxis wants radians and a unit-length
// axis, which Y and Z below are. A positive angle turns counter-clockwise seen from the tip of the
// axis, so turn(90, Z) carries +Y to -X.
Quat turn(float degrees, const Vec3& axis) { return glm::angleAxis(glm::radians(degrees), axis); }

// The defaults give an unrotated cube of side 1: `half` runs from the centre to a face, and Quat
// takes w first, so (1, 0, 0, 0) is the identity.
PlacedShape box(const Vec3& position, const Vec3& half = Vec3(0.5f), const Quat& rotation = Quat(1, 0, 0, 0)) {
    PlacedShape s;
    s.kind = ShapeKind::Box;
    s.position = position;
    // The columns of this matrix are the box's own axes in world space.
    s.basis = glm::mat3_cast(rotation);
    s.halfExtents = half;
    return s;
}

// Leaves `basis` alone, since a sphere looks the same however it is turned.
PlacedShape ball(const Vec3& position, float radius = 0.5f) {
    PlacedShape s;
    s.kind = ShapeKind::Sphere;
    s.position = position;
    s.radius = radius;
    return s;
}

PlacedShape capsule(const Vec3& position, int axis, float halfSegment, float radius,
                    const Quat& rotation = Quat(1, 0, 0, 0)) {
    PlacedShape s;
    s.kind = ShapeKind::Capsule;
    s.position = position;
    s.basis = glm::mat3_cast(rotation);
    // Index of the segment's direction (0 = X, 1 = Y, 2 = Z) before the rotation is applied: axis
    // 1 with turn(90, Z) ends up lying along world X.
    s.axis = axis;
    s.halfSegment = halfSegment;
    s.radius = radius;
    return s;
}

// One row of the tables below. `name` becomes part of the test's name, so it must be letters and
// digits only and unique within its table.
struct OverlapCase {
    const char* name;
    PlacedShape a, b;
    bool touching;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OverlapCase; without it a failure would print the struct as raw bytes.
void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class Overlap : public ::testing::TestWithParam<OverlapCase> {};

// EXPECT rather than ASSERT, so a failure in one order still lets the other order report.
TEST_P(Overlap, IsExactInBothOrders) {
    const OverlapCase& c = GetParam();
    EXPECT_EQ(shapesTouch(c.a, c.b), c.touching);
    EXPECT_EQ(shapesTouch(c.b, c.a), c.touching);
}

// Must stay above the tables: they use these while being initialised, and within one source file
// that happens in order of definition.
const Vec3 Y{0, 1, 0}, Z{0, 0, 1};

// Box A turned 45° about Z shows an edge along Z at x = 0.707 (half the diagonal of a unit
// square); box B turned 45° about Y shows an edge along Y at x = d - 0.707. Only the edge-against-edge axis separates them at 1.43.
const OverlapCase kBoxes[] = {
    {"BoxesFaceToFaceApart", box({0, 0, 0}), box({1.01f, 0, 0}), false},
    {"BoxesFaceToFaceTouching", box({0, 0, 0}), box({0.99f, 0.3f, 0}), true},
    {"BoxesTurnedFaceToCornerApart", box({0, 0, 0}, Vec3(0.5f), turn(45, Y)), box({0.875f, 0, 0.875f}), false},
    {"BoxesTurnedFaceToCornerTouching", box({0, 0, 0}, Vec3(0.5f), turn(45, Y)), box({0.84f, 0, 0.84f}), true},
    {"BoxesEdgeAcrossEdgeApart", box({0, 0, 0}, Vec3(0.5f), turn(45, Z)), box({1.43f, 0, 0}, Vec3(0.5f), turn(45, Y)),
     false},
    {"BoxesEdgeAcrossEdgeTouching", box({0, 0, 0}, Vec3(0.5f), turn(45, Z)),
     box({1.40f, 0, 0}, Vec3(0.5f), turn(45, Y)), true},
    {"LongThinBoxesCrossed", box({0, 0, 0}, {5, 0.1f, 0.1f}), box({3, 0.19f, 0}, {0.1f, 0.1f, 5}), true},
};

// At the corner, the ball at 0.87 is 0.37 √2 = 0.523 from the box's edge, beyond its radius of
// 0.5, although its bounding box starts at 0.37 and overlaps. At 0.8 the distance is 0.3 √2 =
// 0.424. The ball deep inside the big box reaches none of its faces, yet containment counts as
// touching.
const OverlapCase kBallsAndBoxes[] = {
    {"BoxFaceAndBallApart", box({0, 0, 0}), ball({1.02f, 0, 0}), false},
    {"BoxFaceAndBallTouching", box({0, 0, 0}), ball({0.98f, 0, 0}), true},
    {"BoxCornerAndBallApart", box({0, 0, 0}), ball({0.87f, 0.87f, 0}), false},
    {"BoxCornerAndBallTouching", box({0, 0, 0}), ball({0.8f, 0.8f, 0}), true},
    {"BallInsideABigBox", box({0, 0, 0}, Vec3(10)), ball({1, 2, 3}, 0.1f), true},
    {"BallsApart", ball({0, 0, 0}), ball({1.02f, 0, 0}), false},
    {"BallsTouching", ball({0, 0, 0}), ball({0.98f, 0, 0}), true},
};

// Capsules: `capsule(position, axis, halfSegment, radius)`.
const OverlapCase kCapsules[] = {
    {"CapsuleCapAndBallApart", capsule({0, 0, 0}, 1, 1.0f, 0.5f), ball({0, 2.02f, 0}), false},
    {"CapsuleCapAndBallTouching", capsule({0, 0, 0}, 1, 1.0f, 0.5f), ball({0, 1.98f, 0}), true},
    {"TurnedCapsuleSideAndBallTouching", capsule({0, 0, 0}, 1, 1.0f, 0.5f, turn(90, Z)), ball({0.9f, 0.98f, 0}), true},
    {"CapsuleSideAndBoxApart", capsule({0, 0, 0}, 1, 1.0f, 0.5f), box({1.02f, 0, 0}), false},
    {"CapsuleSideAndBoxTouching", capsule({0, 0, 0}, 1, 1.0f, 0.5f), box({0.98f, 0, 0}), true},
    {"CapsuleCapAndBoxFaceApart", capsule({0, 1.76f, 0}, 1, 1.0f, 0.25f), box({0, 0, 0}), false},
    {"CapsuleCapAndBoxFaceTouching", capsule({0, 1.74f, 0}, 1, 1.0f, 0.25f), box({0, 0, 0}), true},
    {"CapsuleThroughABox", capsule({0, 0, 0}, 0, 3.0f, 0.1f), box({0, 0, 0}), true},
    {"CapsuleAboveABoxApart", capsule({0, 0.61f, 0}, 0, 3.0f, 0.1f), box({0, 0, 0}), false},
    {"CapsuleAboveABoxTouching", capsule({0, 0.59f, 0}, 0, 3.0f, 0.1f), box({0, 0, 0}), true},
    // Along the box's edge, off it diagonally: 0.075 √2 = 0.106 apart, 0.07 √2 = 0.099 touching.
    {"CapsuleAlongABoxEdgeApart", capsule({0.575f, 0.575f, 0}, 2, 3.0f, 0.1f), box({0, 0, 0}), false},
    {"CapsuleAlongABoxEdgeTouching", capsule({0.57f, 0.57f, 0}, 2, 3.0f, 0.1f), box({0, 0, 0}), true},
    // Slanted at 45° past the box's edge along Z: (2c - 1) × 0.7071 from it, c = 0.58 and 0.56.
    {"SlantedCapsulePastABoxEdgeApart", capsule({0, 0, 0}, 1, 2.0f, 0.1f, turn(45, Z)), box({0.58f, 0.58f, 0}),
     false},
    {"SlantedCapsulePastABoxEdgeTouching", capsule({0, 0, 0}, 1, 2.0f, 0.1f, turn(45, Z)), box({0.56f, 0.56f, 0}),
     true},
    {"CapsulesCrossedApart", capsule({0, 0, 0}, 0, 2.0f, 0.25f), capsule({0, 0.51f, 0}, 2, 2.0f, 0.25f), false},
    {"CapsulesCrossedTouching", capsule({0, 0, 0}, 0, 2.0f, 0.25f), capsule({0, 0.49f, 0}, 2, 2.0f, 0.25f), true},
    {"CapsulesSideBySideTouching", capsule({0, 0, 0}, 1, 1.0f, 0.25f), capsule({0.49f, 1.5f, 0}, 1, 1.0f, 0.25f), true},
    {"CapsulesEndToEndApart", capsule({0, 0, 0}, 1, 1.0f, 0.25f), capsule({0, 2.51f, 0}, 1, 1.0f, 0.25f), false},
    {"CapsulesEndToEndTouching", capsule({0, 0, 0}, 1, 1.0f, 0.25f), capsule({0, 2.49f, 0}, 1, 1.0f, 0.25f), true},
    {"CapsuleEndBesideAnotherApart", capsule({0, 0, 0}, 0, 1.0f, 0.25f), capsule({1.51f, 0, 0}, 2, 1.0f, 0.25f), false},
    {"CapsuleEndBesideAnotherTouching", capsule({0, 0, 0}, 0, 1.0f, 0.25f), capsule({1.49f, 0, 0}, 2, 1.0f, 0.25f),
     true},
};

// Replaces GoogleTest's default numeric suffix, giving names such as
// Boxes/Overlap.IsExactInBothOrders/BoxesFaceToFaceApart.
const auto kName = [](const auto& info) { return std::string(info.param.name); };
// A table runs only through a line like this one, so a new table needs its own, with a prefix not
// used yet.
INSTANTIATE_TEST_SUITE_P(Boxes, Overlap, ::testing::ValuesIn(kBoxes), kName);
INSTANTIATE_TEST_SUITE_P(BallsAndBoxes, Overlap, ::testing::ValuesIn(kBallsAndBoxes), kName);
INSTANTIATE_TEST_SUITE_P(Capsules, Overlap, ::testing::ValuesIn(kCapsules), kName);

}  // namespace
}  // namespace railhop
