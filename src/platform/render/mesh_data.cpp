#include "platform/render/mesh_data.h"

#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace railhop {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

/// Adds one flat triangle whose normal points away from `inside` (the shape is convex around it).
void addTriangle(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, const Vec3& color, const Vec3& inside) {
    Vec3 n = glm::cross(b - a, c - a);
    const float area2 = glm::length(n);
    if (area2 < 1e-9f) return;  // collapsed corner of a pole or an apex
    n /= area2;
    // The centroid seen from the inside point must lie on the normal's side. If it does not,
    // swapping b and c reverses the winding, and negating n keeps normal and winding in agreement.
    if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0.0f) {
        std::swap(b, c);
        n = -n;
    }
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (const Vec3& p : {a, b, c}) mesh.vertices.push_back(MeshVertex{p, n, n, color});
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
}

/// Adds a flat quad p0 p1 p2 p3 (in loop order) facing away from `inside`.
void addQuad(MeshData& mesh, const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& color,
             const Vec3& inside) {
    Vec3 n = glm::cross(p1 - p0, p2 - p0);
    // When p0, p1 and p2 collapse, the other half of the quad may still have an area and supplies
    // the normal.
    if (glm::length(n) < 1e-9f) n = glm::cross(p2 - p0, p3 - p0);
    const float len = glm::length(n);
    if (len < 1e-9f) return;
    n /= len;
    const bool flip = glm::dot(n, (p0 + p1 + p2 + p3) * 0.25f - inside) < 0.0f;
    if (flip) n = -n;
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    if (flip) {
        // The same loop walked backwards from p0, so the index pattern below serves both cases and
        // the diagonal still runs from p0 to p2.
        for (const Vec3& p : {p0, p3, p2, p1}) mesh.vertices.push_back(MeshVertex{p, n, n, color});
    } else {
        for (const Vec3& p : {p0, p1, p2, p3}) mesh.vertices.push_back(MeshVertex{p, n, n, color});
    }
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

/// A box given by its centre and three half-extent vectors.
void addOrientedBox(MeshData& mesh, const Vec3& c, const Vec3& hx, const Vec3& hy, const Vec3& hz,
                    const Vec3& color) {
    const std::array<std::array<Vec3, 3>, 3> faces{{{hx, hy, hz}, {hy, hz, hx}, {hz, hx, hy}}};
    for (const auto& [n, u, v] : faces) {
        for (float s : {1.0f, -1.0f}) {
            const Vec3 f = c + n * s;
            addQuad(mesh, f - u - v, f + u - v, f + u + v, f - u + v, color, c);
        }
    }
}

/// Revolves a profile of (radius, y) points, bottom to top, about the Y axis.
void addLathe(MeshData& mesh, const std::vector<Vec2>& profile, int segments, const Vec3& color) {
    // The facing test measures from the origin, so a profile has to describe a convex solid with
    // the origin inside it.
    const Vec3 inside{0, 0, 0};
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        const Vec2 lo = profile[i];
        const Vec2 hi = profile[i + 1];
        for (int s = 0; s < segments; ++s) {
            const float a0 = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float a1 = 2.0f * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
            const Vec3 d0{std::cos(a0), 0, std::sin(a0)};
            const Vec3 d1{std::cos(a1), 0, std::sin(a1)};
            const Vec3 p0 = d0 * lo.x + Vec3{0, lo.y, 0};
            const Vec3 p1 = d1 * lo.x + Vec3{0, lo.y, 0};
            const Vec3 p2 = d1 * hi.x + Vec3{0, hi.y, 0};
            const Vec3 p3 = d0 * hi.x + Vec3{0, hi.y, 0};
            // A radius of almost zero is a pole: two of the four corners coincide and a triangle
            // remains. The tolerance also takes in a sphere's top, where sin(pi) in floats is not
            // exactly 0.
            if (lo.x < 1e-6f)
                addTriangle(mesh, p0, p2, p3, color, inside);
            else if (hi.x < 1e-6f)
                addTriangle(mesh, p0, p1, p2, color, inside);
            else
                addQuad(mesh, p0, p1, p2, p3, color, inside);
        }
    }
}

/// Profile of a sphere of radius r centred at y = cy, from angle a0 to a1 (radians from the bottom pole).
void appendArc(std::vector<Vec2>& profile, float r, float cy, float a0, float a1, int steps) {
    for (int i = 0; i <= steps; ++i) {
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
        profile.push_back({r * std::sin(a), cy - r * std::cos(a)});
    }
}

/// Segments round the axis and rings of the sphere, by detail (MeshDetail order).
constexpr int kRoundSegments[] = {12, 6};
constexpr int kSphereRings[] = {8, 4};
constexpr int kPlaneCells = 16;  // along each side

}  // namespace

void MeshData::bounds(Vec3& min, Vec3& max) const {
    if (vertices.empty()) {
        min = max = Vec3{0, 0, 0};
        return;
    }
    min = max = vertices.front().position;
    for (const MeshVertex& v : vertices) {
        min = glm::min(min, v.position);
        max = glm::max(max, v.position);
    }
}

std::string_view meshShapeName(MeshShape shape) {
    switch (shape) {
        case MeshShape::Box: return "box";
        case MeshShape::Cylinder: return "cylinder";
        case MeshShape::Sphere: return "sphere";
        case MeshShape::Capsule: return "capsule";
        case MeshShape::Cone: return "cone";
        case MeshShape::Plane: return "plane";
        case MeshShape::Track: return "track";
    }
    return "box";
}

// Searches by meshShapeName, so both directions share one spelling; a new shape has to join this
// list as well as the switch above. The match is exact, case included.
std::optional<MeshShape> meshShapeFromName(std::string_view name) {
    for (MeshShape s : {MeshShape::Box, MeshShape::Cylinder, MeshShape::Sphere, MeshShape::Capsule, MeshShape::Cone,
                        MeshShape::Plane, MeshShape::Track})
        if (meshShapeName(s) == name) return s;
    return std::nullopt;
}

void buildPrimitive(MeshShape shape, MeshData& out, const Vec3& color, MeshDetail detail) {
    const std::size_t first = out.vertices.size();
    std::vector<Vec2> profile;
    const int segments = kRoundSegments[static_cast<int>(detail)];
    const int rings = kSphereRings[static_cast<int>(detail)];
    switch (shape) {
        case MeshShape::Box:
            addOrientedBox(out, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}, color);
            break;
        case MeshShape::Cylinder:
            profile = {{0, -1}, {0.5f, -1}, {0.5f, 1}, {0, 1}};
            addLathe(out, profile, segments, color);
            break;
        case MeshShape::Sphere:
            appendArc(profile, 0.5f, 0.0f, 0.0f, kPi, rings);
            addLathe(out, profile, segments, color);
            break;
        case MeshShape::Capsule:
            appendArc(profile, 0.5f, -0.5f, 0.0f, kPi / 2, rings / 2);
            appendArc(profile, 0.5f, 0.5f, kPi / 2, kPi, rings / 2);
            addLathe(out, profile, segments, color);
            break;
        case MeshShape::Cone:
            profile = {{0, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}};
            addLathe(out, profile, segments, color);
            break;
        case MeshShape::Plane:
            // In cells, so that a wide ground's fog can be worked out per corner.
            for (int i = 0; i < kPlaneCells; ++i)
                for (int j = 0; j < kPlaneCells; ++j) {
                    const float x0 = -5 + 10.0f * i / kPlaneCells, x1 = -5 + 10.0f * (i + 1) / kPlaneCells;
                    const float z0 = -5 + 10.0f * j / kPlaneCells, z1 = -5 + 10.0f * (j + 1) / kPlaneCells;
                    addQuad(out, {x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, color, {0, -1, 0});
                }
            break;
        case MeshShape::Track:
            return;  // built from a spline by buildTrack
    }
    out.closed = shape != MeshShape::Plane && (first == 0 || out.closed);  // every shape but the plane is closed
    fillOutlineNormals(out, first);
}

void buildTrack(MeshData& out, const TrackStyle& style, double length,
                const std::function<SplineSample(double percent)>& sample) {
    if (length <= 0.0) return;
    const std::size_t first = out.vertices.size();
    const int pieces = std::max(1, static_cast<int>(std::ceil(length / static_cast<double>(style.step))));
    const double pieceLength = length / pieces;
    const int piecesPerPart =
        std::max(1, static_cast<int>(std::lround(static_cast<double>(style.partLength) / pieceLength)));
    const float railLift = style.sleeperHeight + style.railHeight * 0.5f;
    const float hw = style.railWidth * 0.5f;
    const float hh = style.railHeight * 0.5f;
    // The curve's sample at `percent`, and the track's right there.
    auto frameAt = [&](double percent, Vec3& right) {
        const SplineSample s = sample(percent);
        right = glm::normalize(glm::cross(s.up, s.forward));
        return s;
    };

    // Sleepers, centred in their spacing so both ends of the track get the same margin.
    const int sleepers = std::max(1, static_cast<int>(length / static_cast<double>(style.sleeperSpacing)));
    const double margin = (length - (sleepers - 1) * static_cast<double>(style.sleeperSpacing)) * 0.5;
    int sleeper = 0;

    // Part by part along the track: so that what lies together is drawn together.
    for (int start = 0; start < pieces; start += piecesPerPart) {
        const int end = std::min(pieces, start + piecesPerPart);
        const auto firstIndex = static_cast<std::uint32_t>(out.indices.size());

        // Rails: a rectangular section swept along the curve, one flat piece per step.
        for (float side : {-0.5f, 0.5f}) {
            std::array<Vec3, 4> prev{};
            Vec3 prevCentre{};
            for (int i = start; i <= end; ++i) {
                Vec3 right;
                const SplineSample s = frameAt(static_cast<double>(i) / pieces, right);
                const Vec3 centre = s.position + right * (side * style.gauge) + s.up * railLift;
                const std::array<Vec3, 4> ring{centre - right * hw - s.up * hh, centre + right * hw - s.up * hh,
                                               centre + right * hw + s.up * hh, centre - right * hw + s.up * hh};
                if (i == 0 || i == pieces) {
                    // End cap, facing away from the rest of the rail.
                    const Vec3 inside = centre + s.forward * (i == 0 ? 1.0f : -1.0f);
                    addQuad(out, ring[0], ring[1], ring[2], ring[3], style.railColor, inside);
                }
                if (i > start) {
                    const Vec3 mid = (centre + prevCentre) * 0.5f;
                    for (int k = 0; k < 4; ++k) {
                        const int k1 = (k + 1) % 4;
                        addQuad(out, prev[k], prev[k1], ring[k1], ring[k], style.railColor, mid);
                    }
                }
                prev = ring;
                prevCentre = centre;
            }
        }

        // The sleepers whose centre lies in this part (the last part takes the rest).
        const double partEnd = end == pieces ? length + 1.0 : end * pieceLength;
        for (; sleeper < sleepers; ++sleeper) {
            const double d = margin + sleeper * static_cast<double>(style.sleeperSpacing);
            if (d >= partEnd) break;
            Vec3 right;
            const SplineSample s = frameAt(std::clamp(d / length, 0.0, 1.0), right);
            const Vec3 centre = s.position + s.up * (style.sleeperHeight * 0.5f);
            addOrientedBox(out, centre, right * (style.sleeperLength * 0.5f), s.up * (style.sleeperHeight * 0.5f),
                           s.forward * (style.sleeperWidth * 0.5f), style.sleeperColor);
        }
        out.parts.push_back(MeshPart{firstIndex, static_cast<std::uint32_t>(out.indices.size()) - firstIndex});
    }
    fillOutlineNormals(out, first);
}

namespace {

/// A corner position, rounded to 1e-4, so that corners of neighbouring flat faces meet.
using PositionKey = std::tuple<long long, long long, long long>;

PositionKey positionKey(const Vec3& p) {
    constexpr double q = 1e4;
    return PositionKey{std::llround(p.x * q), std::llround(p.y * q), std::llround(p.z * q)};
}

}  // namespace

bool isClosedSurface(const MeshData& mesh) {
    if (mesh.indices.empty()) return false;
    // Each triangle walks its edges a to b; a neighbour on the other side walks the same edge b to a.
    std::map<std::pair<PositionKey, PositionKey>, int> walks;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const PositionKey a = positionKey(mesh.vertices[mesh.indices[t + k]].position);
            const PositionKey b = positionKey(mesh.vertices[mesh.indices[t + (k + 1) % 3]].position);
            if (a == b) continue;  // a corner of a sliver: no edge
            ++walks[{a, b}];
        }
    for (const auto& [edge, count] : walks) {
        const auto back = walks.find({edge.second, edge.first});
        if (back == walks.end() || back->second != count) return false;
    }
    return true;
}

void fillOutlineNormals(MeshData& mesh, std::size_t firstVertex) {
    std::map<PositionKey, Vec3> sums;
    for (std::size_t i = firstVertex; i < mesh.vertices.size(); ++i) sums[positionKey(mesh.vertices[i].position)] += mesh.vertices[i].normal;
    for (std::size_t i = firstVertex; i < mesh.vertices.size(); ++i) {
        MeshVertex& v = mesh.vertices[i];
        const Vec3 sum = sums[positionKey(v.position)];
        const float len = glm::length(sum);
        v.outlineNormal = len > 1e-6f ? sum / len : v.normal;
    }
}

}  // namespace railhop
