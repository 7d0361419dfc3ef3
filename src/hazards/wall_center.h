#pragma once
// wallCenter: a wall across the track. The player's engine running into its trigger volume
// ends the run, unless the shield is up: then the wall bursts (slow motion, blast effect,
// its boxes thrown and shrunk) and rebuilds itself 6 s later.
//
// Expects on its object: a BoxCollider (the trigger volume).
//
// Scene fields
//   Blast          template          burst effect, at BlastPoint, scale 3, for 5 s
//   BlastPoint     transform         where the burst effect is placed
//   radius         float             radius of the burst, world units; default 5
//   power          float             strength of the burst; default 10
//   explosionPos   transform         centre of the burst; without it nothing is thrown and
//                                    the wall does not rebuild
//   BoxLayer       int (layer mask)  layers of the boxes the burst throws; default none
//   resetObstacle  "@id:resetObstacle"  the wall's box list; without it the wall does not rebuild
// Bindable operations: BreakObs, triggerFalse, baackObs.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"
#include "platform/physics/physics_world.h"

namespace railhop {

class Rigidbody;
class resetObstacle;

class wallCenter : public Component {
public:
    /// Seconds from a crash until the wall is armed again.
    static constexpr double kRearmAfterCrash = 5.0;
    /// Seconds from a burst until the boxes stand again.
    static constexpr double kRebuildDelay = 6.0;

    Ref<GameObject> Blast;
    Ref<Transform> BlastPoint;
    float radius = 5.0f;
    float power = 10.0f;
    Ref<Transform> explosionPos;
    LayerMask BoxLayer = 0;
    Ref<::railhop::resetObstacle> resetObstacle;

    /// The burst: slow motion, blast effect, boxes thrown; rebuild scheduled.
    void BreakObs();
    /// Re-arms after a crash (delayed call "triggerFalse").
    void triggerFalse();
    /// Rebuilds the boxes and re-arms after a burst (delayed call "baackObs").
    void baackObs();

    /// True from the first contact until the wall is armed again.
    bool hit() const { return trigger; }

    void awake() override;
    void start() override;
    void onTriggerEnter(Collider& other) override;

    static void describe(TypeBuilder<wallCenter>& t);
    /// Scene rules: a centre wall needs its burst effect, its place and a box trigger volume.
    static void checkSceneEntry(const ComponentEntryCheck& check);

private:
    Ref<Rigidbody> rb;  // looked up at scene start; not used further
    bool trigger = false;
};

}  // namespace railhop
