#include "platform/physics/overlap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace railhop {
namespace {

// Separating axis test of two oriented boxes: the 3 + 3 face normals and the 9 edge pairs.
bool boxesTouch(const PlacedShape& a, const PlacedShape& b) {
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.basis[i], b.basis[j]);
            // The epsilon keeps near-parallel edge pairs from making a false separating axis.
            absR[i][j] = std::fabs(r[i][j]) + 1e-6f;
        }
    const Vec3 d = b.position - a.position;
    const float t[3] = {glm::dot(d, a.basis[0]), glm::dot(d, a.basis[1]), glm::dot(d, a.basis[2])};
    const Vec3& ea = a.halfExtents;
    const Vec3& eb = b.halfExtents;
    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

// A point in the box's own axes, centred on the box.
Vec3 toBoxSpace(const PlacedShape& box, const Vec3& point) {
    const Vec3 d = point - box.position;
    return {glm::dot(box.basis[0], d), glm::dot(box.basis[1], d), glm::dot(box.basis[2], d)};
}

float boxPointDistance2(const PlacedShape& box, const Vec3& point) {
    const Vec3 local = toBoxSpace(box, point);
    float d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const float excess = std::fabs(local[i]) - box.halfExtents[i];
        if (excess > 0) d2 += excess * excess;
    }
    return d2;
}

Vec3 capsuleDirection(const PlacedShape& c) { return c.basis[std::clamp(c.axis, 0, 2)]; }

// The nearest point to `point` on a capsule's core segment.
Vec3 segmentPoint(const PlacedShape& c, const Vec3& point) {
    const Vec3 dir = capsuleDirection(c);
    const float along = std::clamp(glm::dot(point - c.position, dir), -c.halfSegment, c.halfSegment);
    return c.position + dir * along;
}

// Squared distance between a box and a capsule's core segment. In the box's axes the squared
// distance from the point at parameter s of the segment is a sum of per-axis terms, each zero
// inside the slab and a square outside it: a quadratic between the parameters where the segment
// crosses a slab face. The minimum of each piece is found in closed form.
float boxSegmentDistance2(const PlacedShape& box, const PlacedShape& capsule) {
    const Vec3 c = toBoxSpace(box, capsule.position);
    const Vec3 dir = capsuleDirection(capsule);
    const Vec3 d{glm::dot(box.basis[0], dir), glm::dot(box.basis[1], dir), glm::dot(box.basis[2], dir)};
    const float h = capsule.halfSegment;
    const Vec3& e = box.halfExtents;

    std::array<float, 8> cuts{};
    int n = 0;
    cuts[n++] = -h;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0.0f) continue;
        for (const float face : {-e[i], e[i]}) {
            const float s = (face - c[i]) / d[i];
            if (s > -h && s < h) cuts[n++] = s;
        }
    }
    cuts[n++] = h;
    std::sort(cuts.begin(), cuts.begin() + n);

    float best = std::numeric_limits<float>::max();
    const auto distance2At = [&](float s) {
        float d2 = 0;
        for (int i = 0; i < 3; ++i) {
            const float excess = std::fabs(c[i] + s * d[i]) - e[i];
            if (excess > 0) d2 += excess * excess;
        }
        return d2;
    };
    for (int k = 0; k + 1 < n; ++k) {
        const float lo = cuts[k], hi = cuts[k + 1];
        // On this piece each axis is inside its slab or beyond one fixed face: sum a s² + b s.
        const float mid = 0.5f * (lo + hi);
        float qa = 0, qb = 0;
        for (int i = 0; i < 3; ++i) {
            const float p = c[i] + mid * d[i];
            if (std::fabs(p) <= e[i]) continue;
            const float offset = c[i] - (p > 0 ? e[i] : -e[i]);  // (offset + s d)²
            qa += d[i] * d[i];
            qb += 2.0f * offset * d[i];
        }
        const float s = qa > 0 ? std::clamp(-qb / (2.0f * qa), lo, hi) : lo;
        best = std::min({best, distance2At(s), distance2At(lo), distance2At(hi)});
    }
    return best;
}

// Squared distance between two capsules' core segments (closest points of two segments).
float segmentsDistance2(const PlacedShape& a, const PlacedShape& b) {
    const Vec3 da = capsuleDirection(a), db = capsuleDirection(b);
    const Vec3 r = a.position - b.position;
    const float ha = a.halfSegment, hb = b.halfSegment;
    const float k = glm::dot(da, db);  // both directions are unit length
    const float ra = glm::dot(da, r), rb = glm::dot(db, r);
    const float denom = 1.0f - k * k;
    // Parameters measured from each centre along its direction, within ±half.
    float s = denom > 1e-6f ? std::clamp((k * rb - ra) / denom, -ha, ha) : 0.0f;
    float t = std::clamp(k * s + rb, -hb, hb);
    s = std::clamp(k * t - ra, -ha, ha);
    const Vec3 gap = (a.position + da * s) - (b.position + db * t);
    return glm::dot(gap, gap);
}

// `a` is of the simpler kind (box, then sphere, then capsule).
bool touchOrdered(const PlacedShape& a, const PlacedShape& b) {
    using K = ShapeKind;
    const float reach = a.radius + b.radius;
    switch (a.kind) {
        case K::Box:
            switch (b.kind) {
                case K::Box: return boxesTouch(a, b);
                case K::Sphere: return boxPointDistance2(a, b.position) <= b.radius * b.radius;
                case K::Capsule: return boxSegmentDistance2(a, b) <= b.radius * b.radius;
            }
            break;
        case K::Sphere:
            if (b.kind == K::Sphere) return glm::length(a.position - b.position) <= reach;
            return glm::length(segmentPoint(b, a.position) - a.position) <= reach;
        case K::Capsule:
            return segmentsDistance2(a, b) <= reach * reach;
    }
    return false;
}

}  // namespace

bool shapesTouch(const PlacedShape& a, const PlacedShape& b) {
    // Each pair is written once, the simpler kind first (box, sphere, capsule).
    return static_cast<int>(a.kind) <= static_cast<int>(b.kind) ? touchOrdered(a, b) : touchOrdered(b, a);
}

}  // namespace railhop
