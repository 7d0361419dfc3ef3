/*
 * Works out how many copies a placement makes and, once every node exists, gives each placed copy
 * its position and rotation on a track. For each placement the Placer resolves the track object,
 * rebuilds its curve from the JSON values the Spline will end up with, and caches it for the
 * copies that follow. No scene object is needed, since everything is computed from the expansion's
 * nodes. The pose is written back into the node, relative to its parent. Tracks that cannot be
 * used leave their copies unposed.
 */
#include "platform/scene_io/placement.h"

#include <cmath>
#include <typeinfo>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/types.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_curve.h"

namespace railhop::scene_io {

// A list in "at" wins over the range. For a range, 0 to 9 every 2.5 gives floor(3.6) + 1 = 4
// copies, at 0, 2.5, 5 and 7.5; equal ends give one copy.
std::size_t placementCount(const Placement& place) {
    if (!place.at.empty()) return place.at.size();
    // Also keeps the division below from a zero step and the cast to an unsigned type from a
    // negative number.
    if (place.every <= 0 || place.to < place.from) return 0;
    // A hair of slack, so that 0..10 every 2.5 ends on 10 despite rounding.
    return static_cast<std::size_t>(std::floor((place.to - place.from) / place.every + 1e-9)) + 1;
}

namespace {

// On false, `out` may still hold the points read before the bad one, so callers must give up or
// clear it.
bool readVec3List(const Json& list, std::vector<Vec3>& out) {
    out.clear();
    if (!list.is_array()) return false;
    for (const Json& p : list) {
        if (!p.is_array() || p.size() != 3) return false;
        for (const Json& e : p)
            if (!ScalarCodecs::isFloat(e)) return false;
        out.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
    }
    return true;
}

// The value a node's component ends up with for `key`: the last instance write, else its entry's.
const Json* finalValue(const Node& node, std::size_t component, const std::string& key) {
    // Stays null when neither the entry nor a write has the key. The loop below runs through all
    // writes without stopping at a match, because a later one overrides an earlier one.
    const Json* value = nullptr;
    const Json& entry = *node.components[component].entry->json;
    if (const auto it = entry.find(key); it != entry.end()) value = &*it;
    for (const NodeWrite& w : node.writes)
        if (w.component == component && w.edit->fieldName == key) value = w.edit->value;
    return value;
}

// Scale applies first, then rotation, then translation. A placed rotation takes precedence over
// the Euler angles written in the entry, so a parent that is itself a placed copy counts with its
// track pose.
Mat4 localMatrix(const Node& node) {
    const Vec3 position = node.position.value_or(Vec3(0));
    const Quat rotation = node.placedRotation ? *node.placedRotation : quatFromEuler(node.rotation.value_or(Vec3(0)));
    return glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation) *
           glm::scale(Mat4(1.0f), node.scale.value_or(Vec3(1)));
}

// Each step multiplies the parent's matrix on the left, up to a node without a parent. The chain
// must not loop, or this would not end.
Mat4 worldMatrix(const Expansion& exp, std::size_t node) {
    Mat4 m(1.0f);
    for (std::size_t at = node; at != kNoNode; at = exp.nodes[at].parent) m = localMatrix(exp.nodes[at]) * m;
    return m;
}

// One placement's track, read once for all its copies.
struct Track {
    SplineCurve curve;
    Mat4 toWorld{1.0f};
    bool ok = false;
};

class Placer {
public:
    Placer(Expansion& exp, std::vector<std::string>& errors) : exp_(exp), errors_(errors) {}

    void run() {
        for (std::size_t i = 0; i < exp_.nodes.size(); ++i) {
            const Node::Placed placed = exp_.nodes[i].placement;
            if (!placed.entry) continue;
            // Nodes without a placement, such as objects inside a copy, are skipped above and
            // leave the cached track in place. The scope is compared as well as the entry because
            // a template used twice yields the same entry in two scopes, where the track's id can
            // lead to different nodes.
            if (placed.entry != current_ || placed.scope != currentScope_) {
                current_ = placed.entry;
                currentScope_ = placed.scope;
                readTrack(*placed.scope, *placed.entry);
            }
            if (track_.ok) pose(i, *placed.entry->place, placed.index);
        }
    }

private:
    void fail(const Scope& scope, const ObjectEntry& entry, const std::string& message) {
        // Problems of placements written inside a template are dropped here; only the top file's
        // are reported.
        if (!scope.outer) errors_.push_back(scope.doc->where(entry) + "place: " + message);
    }

    void readTrack(const Scope& scope, const ObjectEntry& entry) {
        // Cleared first, so that each early return below leaves run() skipping this placement's
        // copies rather than using the previous track.
        track_.ok = false;
        const Placement& place = *entry.place;
        std::string_view id, type;
        parseReference(place.spline, id, type);
        const Resolved found = exp_.resolve(scope, id);
        if (found.intoBroken) return;
        if (found.outward && exp_.top().doc->kind == Document::Kind::Template) return;  // posed where it is used
        if (found.node == kNoNode) {
            fail(scope, entry, "\"spline\": no object with id " + inQuotes(id));
            return;
        }
        const Node& node = exp_.nodes[found.node];
        std::size_t component = kNoNode;
        // Stops at the first component that is a Spline or derives from it.
        for (std::size_t j = 0; j < node.components.size() && component == kNoNode; ++j)
            if (node.components[j].entry->type->isA(typeid(Spline))) component = j;
        if (component == kNoNode) {
            fail(scope, entry, "\"spline\": object " + inQuotes(id) + " has no Spline component");
            return;
        }
        std::vector<Vec3> points, normals;
        const Json* pointsValue = finalValue(node, component, "points");
        const Json* normalsValue = finalValue(node, component, "normals");
        const Json* closedValue = finalValue(node, component, "closed");
        // A malformed value is the Spline field's own error.
        if (!pointsValue || !readVec3List(*pointsValue, points)) return;
        // Malformed normals are treated as absent; the curve is still built from the points.
        if (normalsValue && !readVec3List(*normalsValue, normals)) normals.clear();
        const bool closed = closedValue && closedValue->is_boolean() && closedValue->get<bool>();
        // The curve is built with an identity matrix and the object's transform is kept apart in
        // toWorld, which pose() multiplies in afterwards.
        track_.curve.build(points, normals, closed, glm::dmat4(1.0));
        track_.toWorld = worldMatrix(exp_, found.node);
        const double length = track_.curve.length();
        // A range is judged by its `to`, not by its last copy: 0 to 9 every 2.5 on a track 8 long
        // is an error, although the last copy would stand at 7.5.
        const double last = place.at.empty() ? place.to : *std::max_element(place.at.begin(), place.at.end());
        if (last > length + 1e-6) {
            fail(scope, entry, "distance " + Json(last).dump() + " is beyond the end of the track " +
                                   inQuotes(id) + " (" + Json(length).dump() + " units long)");
            return;
        }
        // pose() divides by the length, so a track of zero length must not get there.
        track_.ok = length > 0;
    }

    void pose(std::size_t index, const Placement& place, std::size_t k) {
        // With from 2 and every 3, copy 2 stands at 2 + 2 * 3 = 8. Multiplying by k avoids the
        // rounding that repeated adding would pile up.
        const double distance = place.at.empty() ? place.from + static_cast<double>(k) * place.every : place.at[k];
        const double length = track_.curve.length();
        // The curve is evaluated by the fraction of its length. The clamp covers the small
        // overshoot that readTrack() tolerates, which would otherwise give a fraction just above
        // 1.
        const SplineSample s = track_.curve.evaluate(std::min(distance / length, 1.0));
        const Vec3 right = glm::normalize(glm::cross(s.up, s.forward));
        // The offsets are added in the track object's own space, before toWorld, so a scale on
        // that object stretches side and height too.
        const Vec3 local = s.position + right * static_cast<float>(place.side) + s.up * static_cast<float>(place.height);
        // The turn is multiplied on the right, so it acts about the copy's own up axis after it
        // has been faced along the track.
        const Quat facing = lookRotation(s.forward, s.up) * quatFromEuler(Vec3(0, static_cast<float>(place.turn), 0));
        Node& node = exp_.nodes[index];
        // Into the space of the copy's parent: the track's object may be anywhere.
        const Mat4 parentWorld = node.parent == kNoNode ? Mat4(1.0f) : worldMatrix(exp_, node.parent);
        const Mat4 m = glm::inverse(parentWorld) * track_.toWorld * glm::translate(Mat4(1.0f), local) *
                       glm::mat4_cast(facing);
        node.position = Vec3(m[3]);
        // toWorld and the inverted parent matrix can both carry scale. Normalising the columns
        // takes their lengths out, since quat_cast expects a rotation matrix; the node's own scale
        // is left as it was.
        const glm::mat3 basis(glm::normalize(Vec3(m[0])), glm::normalize(Vec3(m[1])), glm::normalize(Vec3(m[2])));
        node.placedRotation = glm::normalize(glm::quat_cast(basis));
    }

    Expansion& exp_;
    std::vector<std::string>& errors_;
    const ObjectEntry* current_ = nullptr;  // the placement whose track is read
    const Scope* currentScope_ = nullptr;
    Track track_;
};

}  // namespace

void placeCopies(Expansion& out, std::vector<std::string>& errors) {
    Placer(out, errors).run();
}

}  // namespace railhop::scene_io
