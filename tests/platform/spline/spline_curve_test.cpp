// The curve on its own: arc length, point percents, travel, evaluation, projection.
#include "platform/spline/spline_curve.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace railhop {
namespace {

SplineCurve buildCurve(const std::vector<Vec3>& points, bool closed, const std::vector<Vec3>& normals = {}) {
    SplineCurve c;
    c.build(points, normals, closed, glm::dmat4(1.0));
    return c;
}

// Four evenly spaced points on the +Z axis: a straight track 30 units long.
SplineCurve straightTrack() { return buildCurve({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}}, false); }

std::vector<Vec3> circlePoints(int count, float radius) {
    std::vector<Vec3> pts;
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * std::numbers::pi * i / count;
        pts.push_back(Vec3(radius * static_cast<float>(std::cos(a)), 0, radius * static_cast<float>(std::sin(a))));
    }
    return pts;
}

TEST(SplineCurve, StraightTrackHasItsChordLengthAndEvenPointPercents) {
    const SplineCurve c = straightTrack();
    EXPECT_NEAR(c.length(), 30.0, 1e-9);
    EXPECT_EQ(c.pointPercent(0), 0.0);
    EXPECT_NEAR(c.pointPercent(1), 1.0 / 3.0, 1e-9);
    EXPECT_NEAR(c.pointPercent(2), 2.0 / 3.0, 1e-9);
    EXPECT_EQ(c.pointPercent(3), 1.0);
    // Out-of-range indices clamp rather than read past the table.
    EXPECT_EQ(c.pointPercent(-5), 0.0);
    EXPECT_EQ(c.pointPercent(99), 1.0);
    for (double p : {0.0, 0.25, 0.5, 0.9, 1.0}) {
        const SplineSample s = c.evaluate(p);
        EXPECT_NEAR(s.position.z, 30.0 * p, 1e-4) << p;
        EXPECT_NEAR(s.forward.z, 1.0, 1e-6) << p;
        EXPECT_NEAR(s.up.y, 1.0, 1e-6) << p;
    }
}

TEST(SplineCurve, AHugeSegmentIsSampledCoarselyNotWithoutEnd) {
    // Lengths far past what a file may give (a scaled-up track, points set from code): the
    // sample count stays bounded and is never an out-of-range conversion.
    for (const float far : {1e7f, 4.3e8f, 1e30f, 3e38f}) {
        const SplineCurve c = buildCurve({{0, 0, 0}, {0, 0, far}, {-far, 0, far}}, false);
        EXPECT_LE(c.sampleCount(), 2u * SplineCurve::kMaxSamplesPerSegment + 1) << far;
        EXPECT_GT(c.sampleCount(), 2u * SplineCurve::kMinSamplesPerSegment) << far;
    }
    const SplineCurve c = buildCurve({{0, 0, 0}, {0, 0, 1e7f}}, false);
    EXPECT_NEAR(c.length(), 1e7, 1.0);
    EXPECT_NEAR(c.evaluate(0.5).position.z, 5e6, 1.0);
}

TEST(SplineCurve, PercentIsByArcLengthOnUnevenlySpacedPoints) {
    // Points 1 and 9 units apart: half the percent range must still be half the length.
    const SplineCurve c = buildCurve({{0, 0, 0}, {0, 0, 1}, {0, 0, 10}}, false);
    EXPECT_NEAR(c.length(), 10.0, 1e-6);
    EXPECT_NEAR(c.pointPercent(1), 0.1, 1e-6);
    for (double p : {0.01, 0.05, 0.09, 0.5, 0.73})
        EXPECT_NEAR(c.evaluate(p).position.z, 10.0 * p, 1e-4) << p;  // 0.1 mm
}

TEST(SplineCurve, EvaluateFindsThePieceHoweverThePointsAreSpaced) {
    // Straight tracks along +Z, so the place at a percent is known exactly: clusters of near
    // points beside long gaps, and doubled points, put many or no samples in one stretch of the
    // distance index. A lookup that lands in the wrong piece is off by a piece or more.
    const std::vector<std::vector<Vec3>> tracks = {
        {{0, 0, 0}, {0, 0, 0.01f}, {0, 0, 0.02f}, {0, 0, 50}, {0, 0, 50.005f}, {0, 0, 100}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {0, 0, 10}, {0, 0, 30}},
        {{0, 0, 0}, {0, 0, 3}, {0, 0, 1e4f}},
    };
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const SplineCurve c = buildCurve(tracks[i], false);
        const double length = tracks[i].back().z;
        ASSERT_NEAR(c.length(), length, 1e-6 * length) << i;
        constexpr int kSteps = 20011;  // prime: the sweep does not line up with the samples
        for (int k = 0; k <= kSteps; ++k) {
            const double p = static_cast<double>(k) / kSteps;
            ASSERT_NEAR(c.evaluate(p).position.z, p * length, 1e-5 * length + 1e-4) << "track " << i << " at " << p;
        }
        for (int point = 0; point < c.pointCount(); ++point)
            EXPECT_NEAR(c.evaluate(c.pointPercent(point)).position.z, tracks[i][point].z, 1e-4) << i << " point " << point;
    }
}

TEST(SplineCurve, CircleThroughSixteenPointsIsCloseToItsCircumference) {
    const SplineCurve c = buildCurve(circlePoints(16, 20.0f), true);
    const double circumference = 2.0 * std::numbers::pi * 20.0;
    EXPECT_NEAR(c.length(), circumference, circumference * 0.002);
    // Every evaluated point lies on the circle, not only the control points.
    for (double p = 0.0; p <= 1.0; p += 0.01) {
        const Vec3 pos = c.evaluate(p).position;
        EXPECT_NEAR(std::hypot(pos.x, pos.z), 20.0, 0.05) << p;
    }
    // Closed: the end is the start.
    EXPECT_NEAR(glm::length(c.evaluate(1.0).position - c.evaluate(0.0).position), 0.0, 1e-4);
    EXPECT_EQ(c.pointPercent(0), 0.0);
    EXPECT_NEAR(c.pointPercent(4), 0.25, 1e-6);
}

TEST(SplineCurve, ClosingPointEqualToTheFirstIsTheSeam) {
    std::vector<Vec3> pts = circlePoints(12, 15.0f);
    const SplineCurve plain = buildCurve(pts, true);
    pts.push_back(pts.front());
    const SplineCurve withSeamPoint = buildCurve(pts, true);
    EXPECT_NEAR(withSeamPoint.length(), plain.length(), 1e-9);
    EXPECT_EQ(withSeamPoint.segmentCount(), 12);
    EXPECT_EQ(withSeamPoint.pointPercent(12), 1.0);
    for (double p : {0.0, 0.3, 0.77, 1.0})
        EXPECT_NEAR(glm::length(withSeamPoint.evaluate(p).position - plain.evaluate(p).position), 0.0, 1e-4) << p;
}

TEST(SplineCurve, EvaluateAtPointGivesThePointAndTheTangentThere) {
    const SplineCurve c = buildCurve(circlePoints(8, 10.0f), true);
    for (int i = 0; i < 8; ++i) {
        const SplineSample s = c.evaluateAtPoint(i);
        const Vec3 expected = circlePoints(8, 10.0f)[static_cast<std::size_t>(i)];
        EXPECT_NEAR(glm::length(s.position - expected), 0.0, 1e-4) << i;
        // Counter-clockwise seen from above: the tangent is perpendicular to the radius.
        EXPECT_NEAR(glm::dot(s.forward, glm::normalize(expected)), 0.0, 1e-4) << i;
        const Vec3 along = c.evaluate(s.percent + 1e-4).position - s.position;
        EXPECT_GT(glm::dot(s.forward, along), 0.0) << i;
    }
}

struct TravelCase {
    const char* name;
    double start;
    double distance;
    TravelDirection direction;
    double expectedPercent;
    double expectedMoved;
};

TEST(SplineCurve, TravelTable) {
    const SplineCurve c = straightTrack();
    const double L = c.length();
    const TravelCase cases[] = {
        {"forward inside", 0.5, 3.0, TravelDirection::Forward, 0.5 + 3.0 / L, 3.0},
        {"backward inside", 0.5, 3.0, TravelDirection::Backward, 0.5 - 3.0 / L, 3.0},
        {"forward stops at the end", 0.9, 6.0, TravelDirection::Forward, 1.0, 0.1 * L},
        {"backward stops at the start", 0.1, 6.0, TravelDirection::Backward, 0.0, 0.1 * L},
        {"already at the end", 1.0, 5.0, TravelDirection::Forward, 1.0, 0.0},
        {"already at the start", 0.0, 5.0, TravelDirection::Backward, 0.0, 0.0},
        {"whole length exactly", 0.0, L, TravelDirection::Forward, 1.0, L},
        {"zero distance", 0.2, 0.0, TravelDirection::Forward, 0.2, 0.0},
        {"negative distance moves nothing", 0.2, -4.0, TravelDirection::Forward, 0.2, 0.0},
        {"start beyond the end is clamped", 1.5, 3.0, TravelDirection::Backward, 1.0 - 3.0 / L, 3.0},
    };
    for (const TravelCase& tc : cases) {
        double moved = -1.0;
        const double p = c.travel(tc.start, tc.distance, tc.direction, moved);
        EXPECT_NEAR(p, tc.expectedPercent, 1e-12) << tc.name;
        EXPECT_NEAR(moved, tc.expectedMoved, 1e-9) << tc.name;
    }
}

TEST(SplineCurve, TravelWithinARangeStopsAtTheRange) {
    const SplineCurve c = straightTrack();
    double moved = 0.0;
    EXPECT_EQ(c.travel(0.5, 100.0, TravelDirection::Forward, moved, 0.25, 0.75), 0.75);
    EXPECT_NEAR(moved, 0.25 * c.length(), 1e-9);
    EXPECT_EQ(c.travel(0.5, 100.0, TravelDirection::Backward, moved, 0.25, 0.75), 0.25);
    EXPECT_NEAR(moved, 0.25 * c.length(), 1e-9);
}

TEST(SplineCurve, TravelledDistanceMeasuresBackExactly) {
    // A curvy open track: travel, then measure between start and result, both directions.
    const SplineCurve c = buildCurve({{0, 0, 0}, {5, 0, 12}, {-3, 2, 25}, {8, 0, 31}, {20, -1, 33}}, false);
    for (double start : {0.0, 0.13, 0.5, 0.71}) {
        for (double d : {0.001, 0.2, 3.7, 11.0}) {
            double moved = 0.0;
            const double fwd = c.travel(start, d, TravelDirection::Forward, moved);
            EXPECT_NEAR(c.lengthBetween(start, fwd), moved, 1e-9);
            EXPECT_NEAR(c.lengthBetween(fwd, start), moved, 1e-9);
            const double back = c.travel(fwd, moved, TravelDirection::Backward, moved);
            EXPECT_NEAR(back, start, 1e-12);
        }
    }
    EXPECT_NEAR(c.lengthBetween(0.0, 1.0), c.length(), 0.0);
}

TEST(SplineCurve, ClosedCurveTravelDoesNotWrapButTheCallerCan) {
    const SplineCurve c = buildCurve(circlePoints(10, 12.0f), true);
    const double L = c.length();
    double moved = 0.0;
    const double first = c.travel(0.95, 0.1 * L, TravelDirection::Forward, moved);
    EXPECT_EQ(first, 1.0);
    EXPECT_NEAR(moved, 0.05 * L, 1e-9);
    double movedAgain = 0.0;
    const double second = c.travel(0.0, 0.1 * L - moved, TravelDirection::Forward, movedAgain);
    EXPECT_NEAR(second, 0.05, 1e-12);
    EXPECT_NEAR(moved + movedAgain, 0.1 * L, 1e-9);
}

TEST(SplineCurve, ProjectFindsTheNearestPercent) {
    const SplineCurve straight = straightTrack();
    EXPECT_NEAR(straight.project({3, 5, 12}), 0.4, 1e-6);
    EXPECT_EQ(straight.project({0, 0, -50}), 0.0);
    EXPECT_EQ(straight.project({0, 0, 80}), 1.0);
    const SplineCurve circle = buildCurve(circlePoints(16, 20.0f), true);
    for (double p : {0.1, 0.37, 0.8}) {
        const SplineSample s = circle.evaluate(p);
        const Vec3 beside = s.position + 0.5f * glm::cross(s.forward, s.up);  // half a unit off the track
        EXPECT_NEAR(circle.project(beside), p, 1e-5) << p;
    }
}

TEST(SplineCurve, NormalsTurnTheUpDirection) {
    const Vec3 tilted = glm::normalize(Vec3(1, 1, 0));
    const SplineCurve c = buildCurve({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, false, {tilted, tilted, tilted});
    const SplineSample s = c.evaluate(0.5);
    EXPECT_NEAR(glm::length(s.up - tilted), 0.0, 1e-5);
    EXPECT_NEAR(glm::dot(s.up, s.forward), 0.0, 1e-6);
}

TEST(SplineCurve, PoseFollowsEvaluateClosely) {
    // The pose table against the exact evaluation: a tight closed loop, a banked S-bend whose
    // up turns along the way, a loop that climbs (forward leaves the ground plane), and a
    // corner at a doubled point, which the table rounds off within the one piece round it.
    struct Track {
        const char* name;
        std::vector<Vec3> points, normals;
        bool closed;
        int corner;  // control point with a corner, or -1
    };
    const Vec3 left = glm::normalize(Vec3(-1, 2, 0)), right = glm::normalize(Vec3(1, 2, 0));
    const std::vector<Track> tracks = {
        {"tight loop", circlePoints(8, 4.0f), {}, true, -1},
        {"banked bend", {{0, 0, 0}, {5, 0, 10}, {0, 0, 20}, {-5, 0, 30}}, {kUp, left, right, kUp}, false, -1},
        {"climbing loop", {{0, 0, 0}, {10, 5, 0}, {10, 10, 10}, {0, 15, 10}, {-5, 8, 5}}, {}, true, -1},
        {"corner", {{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {10, 0, 20}}, {}, false, 1},
    };
    for (const Track& t : tracks) {
        const SplineCurve c = buildCurve(t.points, t.closed, t.normals);
        const double cornerAt = t.corner >= 0 ? c.pointPercent(t.corner) * c.length() : -1e9;
        double worstPosition = 0.0, worstAngle = 0.0, worstNearCorner = 0.0;
        constexpr int kSteps = 4999;
        for (int k = 0; k <= kSteps; ++k) {
            const double p = static_cast<double>(k) / kSteps;
            const SplineSample exact = c.evaluate(p);
            const SplinePose pose = c.pose(p);
            const double off = glm::length(pose.position - exact.position);
            // Small angles, read from the turned axes (a quaternion's dot has too few digits).
            const double angle = std::max(glm::length(pose.rotation * Vec3(0, 0, 1) - exact.forward),
                                          glm::length(pose.rotation * Vec3(0, 1, 0) - exact.up));
            if (std::fabs(p * c.length() - cornerAt) < SplineCurve::kSampleSpacing) {
                worstNearCorner = std::max(worstNearCorner, off);
                continue;
            }
            worstPosition = std::max(worstPosition, off);
            worstAngle = std::max(worstAngle, angle);
        }
        EXPECT_LT(worstPosition, 1e-5) << t.name;
        EXPECT_LT(worstAngle, 2e-3) << t.name;  // the tight loop's curvature changes most within a piece
        EXPECT_LT(worstNearCorner, 0.25 * SplineCurve::kSampleSpacing) << t.name;
        for (double end : {0.0, 1.0}) {
            const SplineSample exact = c.evaluate(end);
            EXPECT_NEAR(glm::length(c.pose(end).position - exact.position), 0.0, 1e-5) << t.name << " at " << end;
        }
    }
}

TEST(SplineCurve, PoseTableFollowsARebuild) {
    SplineCurve c;
    const std::vector<Vec3> points{{0, 0, 0}, {0, 0, 10}, {0, 0, 20}};
    c.build(points, {}, false, glm::dmat4(1.0));
    EXPECT_NEAR(c.pose(0.5).position.z, 10.0f, 1e-4);
    // The same points moved 5 units up and 3 along x: the table must not answer from before.
    c.build(points, {}, false, glm::translate(glm::dmat4(1.0), glm::dvec3(3, 5, 0)));
    EXPECT_NEAR(glm::length(c.pose(0.5).position - Vec3(3, 5, 10)), 0.0f, 1e-4);
}

TEST(SplineCurve, DegenerateCurvesAnswerWithoutMoving) {
    struct Case {
        const char* name;
        std::vector<Vec3> points;
        bool closed;
    };
    const Case cases[] = {
        {"no points", {}, false},
        {"one point", {{4, 5, 6}}, false},
        {"one point closed", {{4, 5, 6}}, true},
        {"two equal points", {{1, 1, 1}, {1, 1, 1}}, false},
    };
    for (const Case& tc : cases) {
        const SplineCurve c = buildCurve(tc.points, tc.closed);
        EXPECT_EQ(c.length(), 0.0) << tc.name;
        EXPECT_EQ(c.pointPercent(0), 0.0) << tc.name;
        double moved = -1.0;
        EXPECT_EQ(c.travel(0.3, 5.0, TravelDirection::Forward, moved), 0.3) << tc.name;
        EXPECT_EQ(moved, 0.0) << tc.name;
        const SplineSample s = c.evaluate(0.5);
        EXPECT_TRUE(std::isfinite(s.position.x) && std::isfinite(s.forward.x) && std::isfinite(s.up.x)) << tc.name;
        if (!tc.points.empty()) {
            EXPECT_EQ(s.position, tc.points.front()) << tc.name;
        }
    }
}

TEST(SplineCurve, SampleSpacingFollowsTheLength) {
    // A 400-unit track gets about one sample every 0.2 units.
    const SplineCurve c = buildCurve(circlePoints(16, static_cast<float>(400.0 / (2.0 * std::numbers::pi))), true);
    EXPECT_NEAR(static_cast<double>(c.sampleCount()), 2000.0, 40.0);
}

}  // namespace
}  // namespace railhop
