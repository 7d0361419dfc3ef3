#pragma once
// obstacleDetection: the forward ray of the player's engine. Every frame it casts one ray
// from the engine along its forward axis; the first thing it meets on `objectMask` within
// `detectionRange` ends the run, unless the shield is up. Once it has ended a run it stays
// quiet (`detect`) until the run restart re-arms it.
//
// Scene fields
//   objectMask      int (layer mask)  the layers the ray sees; default all
//   detectionRange  float             length of the ray, world units; default 0 (sees nothing)
//   detect          bool              true once the ray ended a run; default false
// Bindable operation: setDetect(bool).
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"
#include "platform/physics/physics_world.h"

namespace railhop {

class gameManager;

class obstacleDetection : public Component {
public:
    LayerMask objectMask = kAllLayers;
    float detectionRange = 0.0f;
    /// The latch: set when the ray ends a run; the run restart (TrainEngine) clears it.
    bool detect = false;

    /// `detect` = `b`; for scene events.
    void setDetect(bool b);

    void awake() override;
    void start() override;
    /// The ray step: may run the crash sequence.
    void update() override;

    static void describe(TypeBuilder<obstacleDetection>& t);

private:
    Ref<gameManager> manager;  // taken from gameManager::instance at scene start
    RaycastHit objectHit;      // the last hit; transient collider pointer, read in the same frame only
};

}  // namespace railhop
