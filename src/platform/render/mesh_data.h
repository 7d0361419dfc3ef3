#pragma once
// Triangle meshes built on the CPU, before any upload: the primitive shapes and the
// track (two rails on sleepers) laid along a spline.
//
// Index
//   MeshVertex, MeshData        the vertex layout and a mesh's buffers
//   MeshShape, meshShapeName    the shapes a MeshRenderer can draw
//   MeshDetail, buildPrimitive  box, cylinder, sphere, capsule, cone, plane, finely or coarsely cut
//   TrackStyle, buildTrack      rails and sleepers along a curve
//   fillOutlineNormals          the per-corner normals the outline pushes along
//   isClosedSurface             whether a mesh has no holes (its front faces hide its back)
//
// Conventions. Object space, world units, +Y up, +Z forward. Faces are flat: each
// triangle carries its own normal, so shading is faceted by construction. Triangles
// wind so that cross(b - a, c - a) points out of the surface (the renderer sets its
// front-face rule to match the left-handed world).
//
// Sizes of the primitives (before the object's scale):
//   box       1 x 1 x 1, centred
//   sphere    diameter 1, centred
//   cylinder  diameter 1, height 2 along Y, centred
//   capsule   diameter 1, height 2 along Y (hemispherical ends), centred
//   cone      base diameter 1 at y = -0.5, apex at y = +0.5
//   plane     10 x 10 in XZ at y = 0, facing +Y, in 16 x 16 square cells
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/spline/spline_curve.h"

namespace railhop {

struct MeshVertex {
    Vec3 position{0, 0, 0};
    Vec3 normal{0, 1, 0};         ///< face normal (flat shading)
    Vec3 outlineNormal{0, 1, 0};  ///< average of the face normals meeting at this corner
    Vec3 color{1, 1, 1};          ///< multiplied by the material colour
};

/// A run of a mesh's triangles that lie near one another: indices [firstIndex, firstIndex + indexCount).
struct MeshPart {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  ///< three per triangle
    /// A long mesh (a track) in stretches, in order, covering every index; the renderer leaves out
    /// the stretches that cannot show. Empty: the mesh is one piece.
    std::vector<MeshPart> parts;
    /// Every edge has a face on either side (isClosedSurface): from any side, the faces turned
    /// to the viewer cover the mesh's whole outline.
    bool closed = false;

    void clear() {
        vertices.clear();
        indices.clear();
        parts.clear();
        closed = false;
    }
    std::size_t triangleCount() const { return indices.size() / 3; }
    /// Smallest box holding every vertex; zero box when empty.
    void bounds(Vec3& min, Vec3& max) const;
};

enum class MeshShape { Box, Cylinder, Sphere, Capsule, Cone, Plane, Track };

/// Scene-file name of a shape: "box", "cylinder", "sphere", "capsule", "cone", "plane", "track".
std::string_view meshShapeName(MeshShape shape);
/// The shape called `name`, or nothing.
std::optional<MeshShape> meshShapeFromName(std::string_view name);

/// How finely round shapes are cut. Full: 12 segments round the axis and 8 rings on the sphere
/// (the sphere 168 triangles). Coarse: 6 and 4 (the sphere 36), for what is drawn where the
/// facets do not show, such as shadows; boxes and planes are the same at either.
enum class MeshDetail { Full, Coarse };

/// Appends primitive `shape` (any shape but Track) to `out`; `color` becomes the vertex colour.
/// Also fills the outline normals of the new vertices, and keeps `out.closed` true for every
/// shape but the plane.
void buildPrimitive(MeshShape shape, MeshData& out, const Vec3& color = {1, 1, 1},
                    MeshDetail detail = MeshDetail::Full);

/// How a track looks. World units.
struct TrackStyle {
    float gauge = 1.2f;            ///< distance between the rails' centres
    float railWidth = 0.14f;
    float railHeight = 0.16f;
    float sleeperSpacing = 0.9f;   ///< centre to centre, along the curve
    float sleeperLength = 2.0f;    ///< across the track
    float sleeperWidth = 0.35f;    ///< along the track
    float sleeperHeight = 0.12f;
    float step = 0.5f;             ///< rail pieces are at most this long
    float partLength = 16.0f;      ///< the mesh comes in parts of about this length of track
    Vec3 railColor{0.62f, 0.64f, 0.70f};
    Vec3 sleeperColor{0.55f, 0.36f, 0.22f};
};

/// Appends a track along a curve of length `length` (> 0) to `out`. `sample(percent)` gives the
/// curve's position, forward and up at a percent (0..1, by arc length). The rails sit on top of
/// the sleepers, whose bottom is at the curve. Fills the outline normals. The triangles come in
/// parts (`MeshData::parts`), one per `partLength` of track, rails and sleepers together.
void buildTrack(MeshData& out, const TrackStyle& style, double length,
                const std::function<SplineSample(double percent)>& sample);

/// True when each edge between two corner positions (equal within 1e-4) is walked as often one
/// way as the other by the triangles: a surface, or several, with no hole and consistent winding.
bool isClosedSurface(const MeshData& mesh);

/// Recomputes the outline normal of every vertex from `firstVertex` on: the normalised sum of
/// the face normals of all vertices at the same position (within 1e-4).
void fillOutlineNormals(MeshData& mesh, std::size_t firstVertex = 0);

}  // namespace railhop
