#pragma once
// npcDetect: the road watch of a crossing car. Every frame (except while its car is in an
// accident) it casts one ray along the car's forward axis: a clear road lets the car drive,
// anything on `objectMask` within `detectionRange` makes it wait. When the thing ahead is
// another car, the two cars' speeds are evened out so a queue spreads apart again.
//
// Scene fields
//   carObstacle     "@id:carObstacle"  the car this watch belongs to (required)
//   objectMask      int (layer mask)   the layers the ray sees; default all
//   detectionRange  float              length of the ray, world units; default 0 (sees nothing)
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"
#include "platform/physics/physics_world.h"

namespace railhop {

class carObstacle;

class npcDetect : public Component {
public:
    Ref<::railhop::carObstacle> carObstacle;
    LayerMask objectMask = kAllLayers;
    float detectionRange = 0.0f;

    /// The road watch: enables or disables the car's follower, evens out car speeds.
    void update() override;

    static void describe(TypeBuilder<npcDetect>& t);
    /// Scene rules: a road watch needs its car.
    static void checkSceneEntry(const ComponentEntryCheck& check);

private:
    RaycastHit objectHit;  // the last hit; read in the same frame only
};

}  // namespace railhop
