#pragma once
// wallSide: a wall beside the track. The engine running into it always bursts it, shakes
// the train and switches to the effects view; without the shield some of the load is thrown
// out, the HUD flashes and a word pops up. It never ends the run, and rebuilds 6 s later.
//
// Expects on its object: a BoxCollider (the trigger volume).
//
// Scene fields
//   BoxLayer       int (layer mask)  layers of the boxes the burst throws; default none
//   Blast          template          burst effect, at the contact point, scale 7, for 5 s
//   radius         float             radius of the burst, world units; default 5
//   power          float             strength of the burst; default 10
//   explosionPos   transform         centre of the burst; without it nothing is thrown and
//                                    the wall does not rebuild
//   resetObstacle  "@id:resetObstacle"  the wall's box list; without it the wall does not rebuild
// Bindable operation: baackObs.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/physics/physics_world.h"

namespace railhop {

class resetObstacle;

class wallSide : public Component {
public:
    /// Seconds from a burst until the boxes stand again.
    static constexpr double kRebuildDelay = 6.0;

    LayerMask BoxLayer = 0;
    Ref<GameObject> Blast;
    float radius = 5.0f;
    float power = 10.0f;
    Ref<Transform> explosionPos;
    Ref<::railhop::resetObstacle> resetObstacle;

    /// The burst at `contact` (world space): blast effect, boxes thrown; rebuild scheduled.
    void BreakObs(const Vec3& contact);
    /// Rebuilds the boxes and re-arms (delayed call "baackObs").
    void baackObs();

    /// True from the contact until the wall is rebuilt.
    bool hit() const { return trigger; }

    void awake() override;
    void onTriggerEnter(Collider& other) override;

    static void describe(TypeBuilder<wallSide>& t);
    /// Scene rules: a side wall needs its burst effect and a box trigger volume.
    static void checkSceneEntry(const ComponentEntryCheck& check);

private:
    bool trigger = false;
};

}  // namespace railhop
