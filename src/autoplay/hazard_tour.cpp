/*
 * Turns the hazard components found in a scene into an ordered list of visits, and answers
 * geometric and hierarchy questions about one visit at a time. The functions keep no state between
 * calls: what links them is the Visit, whose target is looked up again on each use, so a null
 * target gives an empty list or false. Points from meetingPoints are meant to be handed to
 * reaches, which compares them with a track point on the ground plane.
 */
#include "autoplay/hazard_tour.h"

#include <algorithm>
#include <cmath>

#include "hazards/break_jarst.h"
#include "hazards/car_obstacle.h"
#include "hazards/npc_train.h"
#include "hazards/obstacle.h"
#include "hazards/wall_center.h"
#include "hazards/wall_side.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_follower.h"

namespace railhop {
namespace {

template <class T>
void addEach(Scene& scene, HazardTour::Kind kind, std::vector<HazardTour::Visit>& out) {
    std::vector<T*> found;
    scene.findComponents(found);
    for (T* hazard : found) out.push_back({kind, Ref<GameObject>(&hazard->gameObject()), false, hazard->gameObject().name()});
}

}  // namespace

std::vector<HazardTour::Visit> HazardTour::listVisits(Scene& scene) {
    std::vector<Visit> hard;
    addEach<wallCenter>(scene, Kind::centreWall, hard);
    addEach<obstacle>(scene, Kind::obstacle, hard);
    // A crossing is met through its cars: one visit per crossing, aimed at where its road
    // crosses the track (the copy's root, which holds the cars).
    std::vector<carObstacle*> cars;
    scene.findComponents(cars);
    for (carObstacle* car : cars) {
        Transform* root = car->transform().parent();
        GameObject* crossing = root ? &root->gameObject() : &car->gameObject();
        // Compared by object address, so three cars under one root give one visit, while a car
        // without a parent stands as its own crossing.
        const bool listed = std::any_of(hard.begin(), hard.end(), [&](const Visit& v) { return v.target.get() == crossing; });
        if (!listed) hard.push_back({Kind::crossing, Ref<GameObject>(crossing), false, crossing->name()});
    }
    addEach<NPCTrain>(scene, Kind::otherTrain, hard);

    std::vector<Visit> visits = hard;
    // Each visit is copied by value, so setting the flag leaves the unshielded entry already in
    // the list as it was. One wall and two crossings give six entries: three unshielded, then the
    // same three shielded.
    for (Visit v : hard) {
        v.shielded = true;
        visits.push_back(v);
    }
    addEach<wallSide>(scene, Kind::sideWall, visits);
    addEach<BreakJarst>(scene, Kind::barrier, visits);
    return visits;
}

std::vector<Vec3> HazardTour::meetingPoints(const Visit& visit) {
    const GameObject* target = visit.target.get();
    if (!target) return {};
    if (visit.kind == Kind::otherTrain)
        if (const auto* follower = target->getComponent<SplineFollower>())
            if (const Spline* own = follower->spline()) {
                std::vector<Vec3> points;
                const double length = own->calculateLength(0.0, 1.0);
                // Steps by distance along the spline, not by its parameter, to keep the spacing
                // even. A length of 5 gives points at 0, 2 and 4; the end itself is a point only
                // when the length is a multiple of 2.
                for (double at = 0; at <= length; at += 2.0) points.push_back(own->position(own->travel(0.0, at, TravelDirection::Forward)));
                return points;
            }
    // Also the fallback for another train that has no follower or no spline.
    return {target->transform().position()};
}

bool HazardTour::reaches(const Vec3& trackPoint, const std::vector<Vec3>& points) {
    return std::any_of(points.begin(), points.end(), [&](const Vec3& p) {
        // Height is ignored and the limit is exclusive: offsets of 2 and 2 (about 2.83) reach, 3
        // and 0 do not.
        return std::hypot(p.x - trackPoint.x, p.z - trackPoint.z) < kReach;
    });
}

bool HazardTour::stillThere(const Visit& visit) {
    const GameObject* target = visit.target.get();
    return target && target->activeInHierarchy();
}

bool HazardTour::partOf(const Visit& visit, const GameObject* object) {
    const GameObject* target = visit.target.get();
    if (!target || !object) return false;
    // Climbs from the object itself to the root, so the target counts as part of itself.
    for (const Transform* t = &object->transform(); t; t = t->parent())
        if (&t->gameObject() == target) return true;
    return false;
}

bool HazardTour::carOnTrack(const Visit& visit) {
    const GameObject* crossing = visit.target.get();
    if (!crossing || visit.kind != Kind::crossing) return false;
    const Vec3 at = crossing->transform().position();
    std::vector<carObstacle*> cars;
    crossing->getComponentsInChildren(cars);
    return std::any_of(cars.begin(), cars.end(), [&](const carObstacle* car) {
        const Vec3 p = car->transform().position();
        return std::hypot(p.x - at.x, p.z - at.z) < kCarOnTrack;
    });
}

const char* HazardTour::kindName(Kind kind) {
    switch (kind) {
        case Kind::centreWall: return "centreWall";
        case Kind::obstacle: return "obstacle";
        case Kind::crossing: return "crossing";
        case Kind::otherTrain: return "otherTrain";
        case Kind::sideWall: return "sideWall";
        case Kind::barrier: return "barrier";
    }
    return "centreWall";
}

// Names the exceptions, so a newly added kind counts as ending the run; keep this in step with the
// grouping in listVisits.
bool HazardTour::endsRun(Kind kind) { return kind != Kind::sideWall && kind != Kind::barrier; }

}  // namespace railhop
