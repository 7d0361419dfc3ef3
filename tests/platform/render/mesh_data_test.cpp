/*
 * Checks mesh geometry as plain data, with no GL context, from the primitive shapes to the railway
 * track and the component fields that name a mesh. Each geometry test builds a MeshData and then
 * reads its vertices, indices, normals and parts back, comparing them with sizes worked out by
 * hand. The winding check is shared by primitives and tracks, while the track tests go through two
 * small helpers that turn points into a curve and a curve into a mesh. The last tests cover how
 * mesh names are checked at load and how a material change becomes visible through a version
 * number.
 */
#include "platform/render/mesh_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/types.h"
#include "platform/render/mesh_renderer.h"
#include "platform/spline/spline_curve.h"

namespace railhop {
namespace {

/// Every triangle must wind so that cross(b - a, c - a) is its stored normal: the renderer
/// culls by winding, so one flipped triangle is a hole in the mesh.
void expectWindingMatchesNormals(const MeshData& mesh) {
    // Each three indices make one triangle. A triangle with no area fails too: its cross product
    // is zero, normalising that gives NaN, and NaN is not greater than 0.999.
    for (std::size_t t = 0; t < mesh.triangleCount(); ++t) {
        const MeshVertex& a = mesh.vertices[mesh.indices[3 * t]];
        const MeshVertex& b = mesh.vertices[mesh.indices[3 * t + 1]];
        const MeshVertex& c = mesh.vertices[mesh.indices[3 * t + 2]];
        const Vec3 n = glm::normalize(glm::cross(b.position - a.position, c.position - a.position));
        // A fatal assertion in a helper leaves the helper only, so the calling test carries on
        // with its other checks. The limit 0.999 allows about 2.5 degrees between the two normals.
        ASSERT_GT(glm::dot(n, a.normal), 0.999f) << "triangle " << t;
        ASSERT_NEAR(glm::length(a.outlineNormal), 1.0f, 1e-4f);
        ASSERT_GT(glm::dot(a.outlineNormal, a.normal), 0.0f) << "outline pushes inwards at triangle " << t;
    }
}

// The bounds are those at full detail; the coarse mesh is held to them exactly in x and y only.
struct PrimitiveCase {
    MeshShape shape;
    Vec3 min, max;
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, HasTheDocumentedSizeAndFacesOutwardsAtEitherDetail) {
    const PrimitiveCase& c = GetParam();
    std::size_t fullTriangles = 0;
    // Full must come first: it sets the triangle count that Coarse is measured against. The other
    // way round, a round shape would be compared with 0 and fail.
    for (MeshDetail detail : {MeshDetail::Full, MeshDetail::Coarse}) {
        const bool full = detail == MeshDetail::Full;
        SCOPED_TRACE(std::string(meshShapeName(c.shape)) + (full ? ", full" : ", coarse"));
        MeshData mesh;
        buildPrimitive(c.shape, mesh, {0.5f, 0.25f, 1.0f}, detail);
        ASSERT_GT(mesh.triangleCount(), 0u);
        Vec3 min, max;
        mesh.bounds(min, max);
        // The coarse cut keeps the height and x extent, and stays within the fine one round the axis.
        for (int k = 0; k < 3; ++k) {
            // A ring with fewer sides need not have a vertex on the z axis. Six sides starting on
            // the x axis, for example, reach 0.5 in x but only 0.5 * sin 60 = 0.433 in z.
            if (full || k < 2) {
                EXPECT_NEAR(min[k], c.min[k], 1e-4f) << "axis " << k;
                EXPECT_NEAR(max[k], c.max[k], 1e-4f) << "axis " << k;
            } else {
                EXPECT_GE(min[k], c.min[k] - 1e-4f);
                EXPECT_LE(max[k], c.max[k] + 1e-4f);
            }
        }
        expectWindingMatchesNormals(mesh);
        // The stored flag must match both the shape and a fresh look at the triangles. A plane is
        // a single sheet, so its border edges have no neighbour.
        EXPECT_EQ(mesh.closed, c.shape != MeshShape::Plane);
        EXPECT_EQ(isClosedSurface(mesh), mesh.closed);
        for (const MeshVertex& v : mesh.vertices) EXPECT_EQ(v.color, (Vec3{0.5f, 0.25f, 1.0f}));
        // Convex shapes round the origin: every face looks away from it (the plane looks up).
        for (std::size_t t = 0; t < mesh.triangleCount(); ++t) {
            const MeshVertex& a = mesh.vertices[mesh.indices[3 * t]];
            // For a face of a convex shape round the origin, the dot product of normal and corner
            // is the face's distance from the origin, so it is positive when the face looks out.
            // The box's top gives 1 * 0.5. The plane passes through the origin and would give 0,
            // hence the fixed up vector.
            const Vec3 outward = c.shape == MeshShape::Plane ? Vec3{0, 1, 0} : a.position;
            EXPECT_GT(glm::dot(a.normal, outward), 0.0f) << "triangle " << t;
        }
        if (full) {
            fullTriangles = mesh.triangleCount();
        } else {
            // Boxes and planes have no roundness to cut, so both details must have equal counts;
            // the others must lose at least half.
            const bool round = c.shape != MeshShape::Box && c.shape != MeshShape::Plane;
            if (round) EXPECT_LE(mesh.triangleCount() * 2, fullTriangles);
            else EXPECT_EQ(mesh.triangleCount(), fullTriangles);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PrimitiveTest,
                         ::testing::Values(PrimitiveCase{MeshShape::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                                           PrimitiveCase{MeshShape::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                                           PrimitiveCase{MeshShape::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                                           PrimitiveCase{MeshShape::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                                           PrimitiveCase{MeshShape::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                                           PrimitiveCase{MeshShape::Plane, {-5, 0, -5}, {5, 0, 5}}),
                         [](const auto& param) { return std::string(meshShapeName(param.param.shape)); });

// In a consistently wound closed surface, two triangles run along their shared edge in opposite
// directions. Dropping the last three indices leaves edges with one triangle, and swapping two
// indices turns one triangle round so its edges run the same way as its neighbours'. An empty mesh
// has no open edge, yet must still count as not closed.
TEST(ClosedSurface, AHoleOrAFlippedFaceOpensIt) {
    struct Case {
        const char* what;
        void (*change)(MeshData& mesh);
        bool closed;
    };
    const Case cases[] = {
        {"a box", [](MeshData&) {}, true},
        {"a box and a sphere in one mesh", [](MeshData& m) { buildPrimitive(MeshShape::Sphere, m); }, true},
        {"a box with a triangle missing", [](MeshData& m) { m.indices.resize(m.indices.size() - 3); }, false},
        {"a box with a triangle flipped", [](MeshData& m) { std::swap(m.indices[0], m.indices[1]); }, false},
        {"a box and a plane", [](MeshData& m) { buildPrimitive(MeshShape::Plane, m); }, false},
        {"nothing", [](MeshData& m) { m.clear(); }, false},
    };
    for (const Case& c : cases) {
        MeshData mesh;
        buildPrimitive(MeshShape::Box, mesh);
        c.change(mesh);
        EXPECT_EQ(isClosedSurface(mesh), c.closed) << c.what;
    }
}

// Three unit normals along the axes average to (±1, ±1, ±1) / √3, which is also the direction of a
// corner at (±0.5, ±0.5, ±0.5). Vertices at one corner therefore move together and the outline
// does not split there.
TEST(OutlineNormals, AverageTheFacesMeetingAtABoxCorner) {
    MeshData mesh;
    buildPrimitive(MeshShape::Box, mesh);
    for (const MeshVertex& v : mesh.vertices) {
        // Every box vertex is a corner shared by three faces: the push is along the diagonal.
        const Vec3 diagonal = glm::normalize(v.position);
        EXPECT_GT(glm::dot(v.outlineNormal, diagonal), 0.9999f);
    }
}

TEST(MeshShapeNames, RoundTripAndRejectUnknown) {
    for (MeshShape s : {MeshShape::Box, MeshShape::Cylinder, MeshShape::Sphere, MeshShape::Capsule, MeshShape::Cone,
                        MeshShape::Plane, MeshShape::Track})
        EXPECT_EQ(meshShapeFromName(meshShapeName(s)), s);
    // Names must match exactly: neither a near synonym nor a capital letter falls back to some
    // shape.
    EXPECT_FALSE(meshShapeFromName("cube"));
    EXPECT_FALSE(meshShapeFromName("Box"));
}

// ---- Track ----

/// A track along a built curve, as the renderer makes it.
MeshData trackAlong(const SplineCurve& curve, const TrackStyle& style) {
    MeshData mesh;
    buildTrack(mesh, style, curve.length(), [&](double p) { return curve.evaluate(p); });
    return mesh;
}

// The identity matrix leaves the points where they are, so tests can compare mesh positions with
// them directly.
SplineCurve curveThrough(std::vector<Vec3> points) {
    SplineCurve curve;
    curve.build(points, {}, false, glm::dmat4(1.0));
    return curve;
}

TEST(Track, StraightTrackHasRailsAtTheGaugeOnSleepersAlongItsLength) {
    const SplineCurve curve = curveThrough({{0, 0, 0}, {0, 0, 5}, {0, 0, 10}});
    TrackStyle style;
    const MeshData mesh = trackAlong(curve, style);
    expectWindingMatchesNormals(mesh);

    std::set<long long> sleeperCentres;
    std::size_t sleeperVertices = 0;
    for (const MeshVertex& v : mesh.vertices) {
        // Colour is what tells rails from sleepers, so the style's two colours must differ. The
        // track runs along z, which makes x the sideways offset and y the height.
        if (v.color == style.railColor) {
            // Rails sit on the sleepers, their centre lines at +-gauge / 2.
            EXPECT_NEAR(std::fabs(v.position.x), style.gauge * 0.5f, style.railWidth * 0.5f + 1e-4f);
            EXPECT_GE(v.position.y, style.sleeperHeight - 1e-4f);
            EXPECT_LE(v.position.y, style.sleeperHeight + style.railHeight + 1e-4f);
        } else {
            ASSERT_EQ(v.color, style.sleeperColor);
            ++sleeperVertices;
            // A sleeper is a box with vertices at its corners only, so each one lies at an end of
            // the sleeper and none in between. Six faces with four vertices each give the 24
            // counted below.
            EXPECT_NEAR(std::fabs(v.position.x), style.sleeperLength * 0.5f, 1e-4f);
        }
        EXPECT_GE(v.position.z, -1e-3f);
        EXPECT_LE(v.position.z, 10.0f + 1e-3f);
    }
    // One box per 0.9 units of track: 11 sleepers of 24 vertices on 10 units.
    EXPECT_EQ(sleeperVertices, 11u * 24u);
}

TEST(Track, RailsFollowACurve) {
    // A quarter circle of radius 20: every rail vertex keeps its distance from the curve.
    std::vector<Vec3> points;
    // The circle's centre is (20, 0, 0). The points run from (0, 0, 0) through about (5.86, 0,
    // 14.14) at i = 4 to (20, 0, 20).
    for (int i = 0; i <= 8; ++i) {
        const float a = 1.5707963f * static_cast<float>(i) / 8.0f;
        points.push_back({20.0f - 20.0f * std::cos(a), 0, 20.0f * std::sin(a)});
    }
    const SplineCurve curve = curveThrough(points);
    TrackStyle style;
    const MeshData mesh = trackAlong(curve, style);
    expectWindingMatchesNormals(mesh);
    // The farthest a rail vertex can be from the curve is its outer top edge: half the gauge plus
    // half a rail sideways, and sleeper plus rail upwards.
    const float farthest = std::hypot(style.gauge * 0.5f + style.railWidth * 0.5f, style.sleeperHeight + style.railHeight);
    for (const MeshVertex& v : mesh.vertices) {
        if (v.color != style.railColor) continue;
        const Vec3 nearest = curve.evaluate(curve.project(v.position)).position;
        const float d = glm::length(v.position - nearest);
        EXPECT_LE(d, farthest + 0.02f);
        // This measures from the circle's centre, without the curve's own projection, and fails if
        // a rail drifts in towards the centre line.
        EXPECT_GE(std::fabs(std::hypot(v.position.x - 20.0f, v.position.z) - 20.0f), style.gauge * 0.5f - style.railWidth);
    }
}

TEST(Track, ComesInPartsThatFollowOneAnotherAlongTheTrack) {
    // 100 units straight along z: parts of about 16 units, in order, covering every triangle,
    // each holding only what lies in its own stretch (a sleeper may reach a little past it).
    const SplineCurve curve = curveThrough({{0, 0, 0}, {0, 0, 50}, {0, 0, 100}});
    TrackStyle style;
    const MeshData mesh = trackAlong(curve, style);
    // 100 / 16 is 6.25, so the range leaves room for rounding the number of parts either way.
    ASSERT_GE(mesh.parts.size(), 5u);
    ASSERT_LE(mesh.parts.size(), 8u);
    std::uint32_t next = 0;
    float lastEnd = 0.0f;
    for (const MeshPart& part : mesh.parts) {
        // Each part must begin at the index where the previous one stopped. With the total checked
        // after the loop, this rules out gaps and overlaps.
        EXPECT_EQ(part.firstIndex, next);
        // An empty part would leave lo and hi at their starting values and make the checks below
        // meaningless.
        ASSERT_GT(part.indexCount, 0u);
        next += part.indexCount;
        float lo = 1e9f, hi = -1e9f;
        for (std::uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i) {
            lo = std::min(lo, mesh.vertices[mesh.indices[i]].position.z);
            hi = std::max(hi, mesh.vertices[mesh.indices[i]].position.z);
        }
        EXPECT_NEAR(lo, lastEnd, style.sleeperWidth) << "the part starts where the last one ended";
        EXPECT_LE(hi - lo, style.partLength * 1.5f + style.sleeperWidth);
        lastEnd = hi;
    }
    EXPECT_EQ(next, mesh.indices.size());
    EXPECT_NEAR(lastEnd, 100.0f, 1e-3f);
    // The same rails and sleepers as in one piece: 111 sleepers of 12 triangles, and two rails
    // of 200 pieces of 8 triangles with an end cap of 2 at each end.
    EXPECT_EQ(mesh.triangleCount(), 111u * 12u + 2u * (200u * 8u + 4u));
    // The count above is 1332 + 3208 = 4540. Cutting the track into parts must not add caps at the
    // joins, and the triangles there must still face the right way.
    expectWindingMatchesNormals(mesh);
}

// With zero length even the end caps and the first sleeper must be left out.
TEST(Track, NothingForAnEmptyCurve) {
    MeshData mesh;
    buildTrack(mesh, TrackStyle{}, 0.0, [](double) { return SplineSample{}; });
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_TRUE(mesh.indices.empty());
}

// ---- MeshRenderer ----

class RecordingChecker : public FieldChecker {
public:
    // Messages are collected rather than thrown, so one test can run several checks and count the
    // results.
    void error(const std::string& message) override { errors.push_back(message); }
    bool hasObject(std::string_view) const override { return false; }
    bool hasComponent(std::string_view, const std::type_index&, std::string_view) const override { return false; }
    bool hasTemplate(std::string_view) const override { return false; }
    const ComponentTypes& types() const override { return types_; }
    std::vector<std::string> errors;

private:
    ComponentTypes types_;
};

TEST(MeshRendererFields, MeshNamesAreCheckedAtLoad) {
    RecordingChecker checker;
    FieldCodec<MeshShape>::check(Json("track"), checker);
    EXPECT_TRUE(checker.errors.empty());
    FieldCodec<MeshShape>::check(Json("cube"), checker);
    FieldCodec<MeshShape>::check(Json(3), checker);
    // The list is never cleared, so 2 means one error for the unknown name and one for the number.
    EXPECT_EQ(checker.errors.size(), 2u);
}

TEST(MeshRendererFields, RegistersFieldsAndSwapsMaterials) {
    ComponentTypes types;
    registerRenderTypes(types);
    const ComponentType* type = types.find("MeshRenderer");
    // Fatal, because the loop below goes through this pointer.
    ASSERT_NE(type, nullptr);
    for (const char* field : {"mesh", "material", "castShadow", "gauge"}) EXPECT_NE(type->field(field), nullptr) << field;

    MeshRenderer r;
    const auto before = r.materialVersion();
    r.setMaterial(Material{Color{0, 1, 0, 1}, true});
    EXPECT_EQ(r.material(), (Material{Color{0, 1, 0, 1}, true}));
    // Only growth is checked, not a particular number, so the starting version is free to change.
    EXPECT_GT(r.materialVersion(), before);
}

}  // namespace
}  // namespace railhop
