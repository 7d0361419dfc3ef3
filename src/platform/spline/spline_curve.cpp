#include "platform/spline/spline_curve.h"

#include <algorithm>
#include <cmath>

namespace railhop {

namespace {

constexpr double kTiny = 1e-12;

glm::dvec3 safeNormalize(const glm::dvec3& v, const glm::dvec3& fallback) {
    const double len = glm::length(v);
    return len > kTiny ? v / len : fallback;
}

// v / d, or nothing when the knot interval vanished (two equal points).
glm::dvec3 safeDivide(const glm::dvec3& v, double d) { return d > kTiny ? v / d : glm::dvec3(0.0); }

Vec3 toFloat(const glm::dvec3& v) { return Vec3(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)); }

glm::dvec3 cubic(const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& c, const glm::dvec3& d, double t) {
    return a + t * (b + t * (c + t * d));
}

}  // namespace

double SplineCurve::inverseSpeed(const Segment& g, double t) {
    const double speed = glm::length(g.b + t * (2.0 * g.c + 3.0 * t * g.d));
    return speed > kTiny ? 1.0 / speed : 0.0;  // 0: a stationary point, interpolate linearly there
}

void SplineCurve::build(std::span<const Vec3> points, std::span<const Vec3> normals, bool closed,
                        const glm::dmat4& toWorld) {
    segments_.clear();
    boundaryDist_.clear();
    sampleDist_.clear();
    sampleSeg_.clear();
    sampleT_.clear();
    sampleDtDs_.clear();
    samplePos_.clear();
    bucketFirst_.clear();
    posesBuilt_ = false;
    scratch_.clear();
    length_ = 0.0;
    pointCount_ = static_cast<int>(points.size());
    closed_ = closed;

    const glm::dmat3 linear(toWorld);
    defaultUp_ = safeNormalize(linear * glm::dvec3(0, 1, 0), glm::dvec3(0, 1, 0));
    defaultForward_ = safeNormalize(linear * glm::dvec3(0, 0, 1), glm::dvec3(0, 0, 1));

    for (const Vec3& p : points) scratch_.push_back(glm::dvec3(toWorld * glm::dvec4(glm::dvec3(p), 1.0)));
    singlePoint_ = scratch_.empty() ? glm::dvec3(toWorld[3]) : scratch_.front();

    // Distinct points of the loop: a closing duplicate of point 0 is the seam, not a segment.
    int distinct = pointCount_;
    if (closed && distinct >= 3 && glm::length(points[distinct - 1] - points[0]) <= kSeamTolerance) --distinct;
    const int segmentCount = distinct < 2 ? 0 : (closed ? distinct : distinct - 1);

    boundaryDist_.push_back(0.0);
    sampleDist_.push_back(0.0);
    sampleSeg_.push_back(0);
    sampleT_.push_back(0.0);
    sampleDtDs_.push_back(0.0);
    samplePos_.push_back(toFloat(singlePoint_));
    if (segmentCount == 0) return;

    const bool hasNormals = normals.size() == points.size();
    auto point = [&](int i) -> glm::dvec3 {
        if (closed) return scratch_[static_cast<std::size_t>((i % distinct + distinct) % distinct)];
        if (i < 0) return 2.0 * scratch_[0] - scratch_[1];
        if (i >= distinct) return 2.0 * scratch_[distinct - 1] - scratch_[distinct - 2];
        return scratch_[static_cast<std::size_t>(i)];
    };
    auto upAt = [&](int i) -> glm::dvec3 {
        if (!hasNormals) return defaultUp_;
        const int k = closed ? i % distinct : std::min(i, distinct - 1);
        return safeNormalize(linear * glm::dvec3(normals[static_cast<std::size_t>(k)]), defaultUp_);
    };

    for (int s = 0; s < segmentCount; ++s) {
        const glm::dvec3 p0 = point(s - 1), p1 = point(s), p2 = point(s + 1), p3 = point(s + 2);
        // Centripetal knot intervals: the square root of each chord length.
        const double d0 = std::sqrt(glm::length(p1 - p0));
        const double d1 = std::sqrt(glm::length(p2 - p1));
        const double d2 = std::sqrt(glm::length(p3 - p2));
        glm::dvec3 m1(0.0), m2(0.0);
        if (d1 > kTiny) {
            m1 = (safeDivide(p1 - p0, d0) - safeDivide(p2 - p0, d0 + d1) + (p2 - p1) / d1) * d1;
            m2 = ((p2 - p1) / d1 - safeDivide(p3 - p1, d1 + d2) + safeDivide(p3 - p2, d2)) * d1;
            // At a doubled end point the tangent formula has nothing to go on: aim along the chord.
            if (d0 <= kTiny) m1 = p2 - p1;
            if (d2 <= kTiny) m2 = p2 - p1;
        }
        Segment seg;
        seg.a = p1;
        seg.b = m1;
        seg.c = -3.0 * p1 - 2.0 * m1 + 3.0 * p2 - m2;
        seg.d = 2.0 * p1 + m1 - 2.0 * p2 + m2;
        seg.up0 = upAt(s);
        seg.up1 = upAt(s + 1);
        // up0 + t (up1 - up0) is then up0 + 0 for every t in [0, 1]: normalise it once, not per
        // query (adding the zero keeps the sign of zero components as a query would have it).
        seg.steadyUp = seg.up0 == seg.up1;
        seg.upAll = safeNormalize(seg.up0 + glm::dvec3(0.0), defaultUp_);
        seg.dtdsAt0 = inverseSpeed(seg, 0.0);
        if (s == 0) sampleDtDs_[0] = seg.dtdsAt0;
        segments_.push_back(seg);

        // Rough length first, to choose how finely to sample this segment.
        double rough = 0.0;
        glm::dvec3 prev = p1;
        for (int j = 1; j <= 16; ++j) {
            const glm::dvec3 q = cubic(seg.a, seg.b, seg.c, seg.d, j / 16.0);
            rough += glm::length(q - prev);
            prev = q;
        }
        // Chosen in double and clamped before the conversion: a huge (or non-finite) length has no int.
        const double wanted = std::ceil(rough / kSampleSpacing);
        const int pieces = wanted >= kMinSamplesPerSegment && wanted <= kMaxSamplesPerSegment ? static_cast<int>(wanted)
                           : wanted > kMaxSamplesPerSegment                                  ? kMaxSamplesPerSegment
                                                                                             : kMinSamplesPerSegment;
        prev = p1;
        for (int j = 1; j <= pieces; ++j) {
            const double t = static_cast<double>(j) / pieces;
            const glm::dvec3 q = cubic(seg.a, seg.b, seg.c, seg.d, t);
            length_ += glm::length(q - prev);
            prev = q;
            sampleDist_.push_back(length_);
            sampleSeg_.push_back(s);
            sampleT_.push_back(t);
            sampleDtDs_.push_back(inverseSpeed(seg, t));
            samplePos_.push_back(toFloat(q));
        }
        boundaryDist_.push_back(length_);
    }
    buildDistanceIndex();
}

namespace {
// The bucket of distance `s`: monotonic in s, so the index and its lookups agree on every edge.
std::size_t bucketOf(double s, double bucketsPerUnit, std::size_t last) {
    const double x = s * bucketsPerUnit;
    if (!(x > 0.0)) return 0;
    return x < static_cast<double>(last) ? static_cast<std::size_t>(x) : last;
}
}  // namespace

void SplineCurve::buildDistanceIndex() {
    bucketFirst_.clear();
    const std::size_t pieces = sampleDist_.size() - 1;
    bucketsPerUnit_ = length_ > 0.0 ? static_cast<double>(pieces) / length_ : 0.0;
    const std::size_t last = pieces;  // buckets 0..pieces; the length itself falls in the last
    bucketFirst_.reserve(last + 1);
    for (std::size_t k = 1; k <= pieces; ++k) {
        const std::size_t b = bucketOf(sampleDist_[k], bucketsPerUnit_, last);
        while (bucketFirst_.size() <= b) bucketFirst_.push_back(static_cast<std::uint32_t>(k));
    }
    while (bucketFirst_.size() <= last) bucketFirst_.push_back(static_cast<std::uint32_t>(pieces));
}

std::size_t SplineCurve::sampleAfter(double s) const {
    const std::size_t lastSample = sampleDist_.size() - 1;
    std::size_t k = bucketFirst_[bucketOf(s, bucketsPerUnit_, bucketFirst_.size() - 1)];
    // The same sample a binary search for the first distance beyond s finds (NaN runs to the end).
    while (k < lastSample && !(s < sampleDist_[k])) ++k;
    return k;
}

int SplineCurve::boundaryOfPoint(int index) const {
    const int last = std::max(pointCount_ - 1, 0);
    return std::min(std::clamp(index, 0, last), segmentCount());
}

double SplineCurve::pointPercent(int index) const {
    if (length_ <= 0.0) return 0.0;
    const int b = boundaryOfPoint(index);
    if (b == segmentCount()) return 1.0;
    return boundaryDist_[static_cast<std::size_t>(b)] / length_;
}

double SplineCurve::lengthBetween(double a, double b) const {
    return std::fabs(std::clamp(a, 0.0, 1.0) - std::clamp(b, 0.0, 1.0)) * length_;
}

double SplineCurve::travel(double start, double distance, TravelDirection direction, double& moved, double lo,
                           double hi) const {
    moved = 0.0;
    lo = std::clamp(lo, 0.0, 1.0);
    hi = std::clamp(hi, lo, 1.0);
    start = std::clamp(start, lo, hi);
    if (length_ <= 0.0 || !(distance > 0.0)) return start;
    if (direction != TravelDirection::Backward) {
        const double room = (hi - start) * length_;
        if (distance < room) {
            moved = distance;
            return std::min(start + distance / length_, hi);
        }
        moved = room;
        return hi;
    }
    const double room = (start - lo) * length_;
    if (distance < room) {
        moved = distance;
        return std::max(start - distance / length_, lo);
    }
    moved = room;
    return lo;
}

SplineSample SplineCurve::evaluate(double percent) const {
    percent = std::clamp(percent, 0.0, 1.0);
    if (segments_.empty()) {
        SplineSample out;
        out.position = toFloat(singlePoint_);
        out.forward = toFloat(defaultForward_);
        out.up = toFloat(defaultUp_);
        out.percent = percent;
        return out;
    }
    const double s = percent * length_;
    // First sample beyond s; the piece before it holds s. Zero-length pieces are skipped over.
    const std::size_t k = sampleAfter(s);
    const std::size_t k0 = k - 1;
    const int seg = sampleSeg_[k];
    const double t0 = sampleSeg_[k0] == seg ? sampleT_[k0] : 0.0;
    const double t1 = sampleT_[k];
    const double span = sampleDist_[k] - sampleDist_[k0];
    const double f = span > 0.0 ? std::clamp((s - sampleDist_[k0]) / span, 0.0, 1.0) : 1.0;
    double t = t0 + f * (t1 - t0);
    // The curve's speed changes inside a piece, so the parameter is not linear in distance:
    // a cubic Hermite in distance, with the slopes dt/ds stored at both ends, follows it.
    const double slope0 = sampleSeg_[k0] == seg ? sampleDtDs_[k0] : segments_[static_cast<std::size_t>(seg)].dtdsAt0;
    const double slope1 = sampleDtDs_[k];
    if (span > 0.0 && slope0 > 0.0 && slope1 > 0.0) {
        const double f2 = f * f, f3 = f2 * f;
        t = (2 * f3 - 3 * f2 + 1) * t0 + (f3 - 2 * f2 + f) * span * slope0 + (-2 * f3 + 3 * f2) * t1 +
            (f3 - f2) * span * slope1;
        t = std::clamp(t, t0, t1);
    }
    return evaluateSegment(seg, t, percent);
}

void SplineCurve::buildPoseTable() const {
    poses_.resize(sampleDist_.size());
    for (std::size_t k = 0; k < poses_.size(); ++k) {
        const SplineSample s = evaluateSegment(sampleSeg_[k], sampleT_[k], 0.0);
        PoseSample& p = poses_[k];
        p.position = s.position;
        p.forward = s.forward;
        p.rotation = lookRotation(s.forward, s.up);
        // q and -q are the same rotation: keep the one near the last, so that turning evenly
        // between two samples takes the short way.
        if (k > 0 && glm::dot(p.rotation, poses_[k - 1].rotation) < 0.0f) p.rotation = -p.rotation;
    }
    posesBuilt_ = true;
}

SplinePose SplineCurve::pose(double percent) const {
    if (segments_.empty()) {
        const SplineSample s = evaluate(percent);
        return SplinePose{s.position, lookRotation(s.forward, s.up)};
    }
    if (!posesBuilt_) buildPoseTable();
    const double s = std::clamp(percent, 0.0, 1.0) * length_;
    const std::size_t k = sampleAfter(s);
    const PoseSample& a = poses_[k - 1];
    const PoseSample& b = poses_[k];
    const double span = sampleDist_[k] - sampleDist_[k - 1];
    if (!(span > 0.0)) return SplinePose{b.position, b.rotation};
    const float f = static_cast<float>(std::clamp((s - sampleDist_[k - 1]) / span, 0.0, 1.0));
    // Cubic Hermite in distance: the directions are unit tangents, so they scale by the span.
    const float f2 = f * f, f3 = f2 * f;
    const float len = static_cast<float>(span);
    SplinePose out;
    out.position = (2 * f3 - 3 * f2 + 1) * a.position + (f3 - 2 * f2 + f) * len * a.forward +
                   (-2 * f3 + 3 * f2) * b.position + (f3 - f2) * len * b.forward;
    out.rotation = glm::normalize(a.rotation * (1.0f - f) + b.rotation * f);
    return out;
}

SplineSample SplineCurve::evaluateAtPoint(int index) const {
    if (segments_.empty()) return evaluate(0.0);
    const int b = boundaryOfPoint(index);
    if (b == segmentCount()) return evaluateSegment(b - 1, 1.0, pointPercent(index));
    return evaluateSegment(b, 0.0, pointPercent(index));
}

SplineSample SplineCurve::evaluateSegment(int segment, double t, double percent) const {
    const Segment& g = segments_[static_cast<std::size_t>(segment)];
    const glm::dvec3 pos = cubic(g.a, g.b, g.c, g.d, t);
    glm::dvec3 tangent = g.b + t * (2.0 * g.c + 3.0 * t * g.d);
    if (glm::length(tangent) <= kTiny) {
        // A stationary point (doubled control point): use the nearby chord instead.
        const double ta = std::max(t - 0.01, 0.0), tb = std::min(t + 0.01, 1.0);
        tangent = cubic(g.a, g.b, g.c, g.d, tb) - cubic(g.a, g.b, g.c, g.d, ta);
    }
    const glm::dvec3 forward = safeNormalize(tangent, defaultForward_);
    glm::dvec3 up = g.steadyUp ? g.upAll : safeNormalize(g.up0 + t * (g.up1 - g.up0), defaultUp_);
    up = up - glm::dot(up, forward) * forward;
    if (glm::length(up) <= 1e-6) {
        // Forward runs along up: any perpendicular will do; take the one nearest to world +Z.
        up = glm::cross(glm::cross(forward, glm::dvec3(0, 0, 1)), forward);
        if (glm::length(up) <= 1e-6) up = glm::cross(glm::cross(forward, glm::dvec3(1, 0, 0)), forward);
    }
    SplineSample out;
    out.position = toFloat(pos);
    out.forward = toFloat(forward);
    out.up = toFloat(glm::normalize(up));
    out.percent = percent;
    return out;
}

double SplineCurve::project(const Vec3& worldPoint) const {
    if (length_ <= 0.0 || samplePos_.size() < 2) return 0.0;
    double bestDist2 = std::numeric_limits<double>::infinity();
    double bestS = 0.0;
    const glm::dvec3 q(worldPoint);
    for (std::size_t k = 1; k < samplePos_.size(); ++k) {
        const glm::dvec3 a(samplePos_[k - 1]), b(samplePos_[k]);
        const glm::dvec3 ab = b - a;
        const double len2 = glm::dot(ab, ab);
        const double u = len2 > 0.0 ? std::clamp(glm::dot(q - a, ab) / len2, 0.0, 1.0) : 0.0;
        const glm::dvec3 closest = a + u * ab;
        const double d2 = glm::dot(q - closest, q - closest);
        if (d2 < bestDist2) {
            bestDist2 = d2;
            bestS = sampleDist_[k - 1] + u * (sampleDist_[k] - sampleDist_[k - 1]);
        }
    }
    // The table is a polyline; two steps along the true tangent settle on the curve itself.
    for (int i = 0; i < 2; ++i) {
        const SplineSample at = evaluate(bestS / length_);
        bestS = std::clamp(bestS + glm::dot(q - glm::dvec3(at.position), glm::dvec3(at.forward)), 0.0, length_);
    }
    return std::clamp(bestS / length_, 0.0, 1.0);
}

}  // namespace railhop
