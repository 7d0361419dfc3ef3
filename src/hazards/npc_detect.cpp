/*
 * Makes a car wait for whatever blocks the road, by switching its SplineFollower on and off from a
 * ray cast each frame. If the ray hits another car, one of the two follow speeds is also rewritten
 * from the other.
 */
#include "hazards/npc_detect.h"

#include "hazards/car_obstacle.h"
#include "platform/core/entry_rules.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"
#include "platform/spline/spline_follower.h"

namespace railhop {

void npcDetect::update() {
    ::railhop::carObstacle* car = carObstacle.get();
    // Leaving before the ray matters here: a clear road would otherwise enable the follower again
    // and drive a car that is in an accident.
    if (!car || car->accident) return;
    SplineFollower* follower = car->spline.get();
    auto* physics = scene().findService<PhysicsWorld>();
    if (!follower || !physics) return;

    const Transform& t = transform();
    // The car's own volume is not the road ahead.
    const auto hit = physics->raycast(t.position(), t.forward(), detectionRange, objectMask,
                                      car->getComponent<Collider>());
    if (!hit) {
        follower->setEnabled(true);
        return;
    }
    objectHit = *hit;
    auto* ahead = hit->collider->gameObject().getComponent<::railhop::carObstacle>();
    if (ahead && ahead != car && ahead->spline) {
        // Even the queue out: a slow car ahead is nudged faster, a fast one is followed a little slower.
        SplineFollower& aheadFollower = *ahead->spline;
        // With r = 3: a car ahead doing 12, if that is above kRoadSpeed, sets this car to 9.
        // Otherwise this car's own 8 sets the one ahead to 11.
        const int r = scene().random().range(0, 5);
        if (aheadFollower.followSpeed() > ::railhop::carObstacle::kRoadSpeed)
            follower->setFollowSpeed(aheadFollower.followSpeed() - static_cast<float>(r));
        else
            aheadFollower.setFollowSpeed(follower->followSpeed() + static_cast<float>(r));
    }
    // The car waits even when its speed was just changed; the new speed counts once a clear ray
    // enables the follower again.
    follower->setEnabled(false);
}

void npcDetect::describe(TypeBuilder<npcDetect>& t) {
    t.field("carObstacle", &npcDetect::carObstacle);
    t.field("objectMask", &npcDetect::objectMask);
    t.field("detectionRange", &npcDetect::detectionRange);
}

void npcDetect::checkSceneEntry(const ComponentEntryCheck& check) {
    requireField(check, "carObstacle", "a road watch needs the car it belongs to");
}

}  // namespace railhop
