#pragma once
// SpeedManager: the player's one control, holding the screen, turned into the train's speed.
// While held the train speeds up at accelerationRate, burns fuel every frame and earns money
// every second; released, it slows down at the same rate. Also the stops other parts need: at
// a platform, the end sequence, the instant stop of a crash, the reset for a new run.
//
// Every frame (update): unless `end`, integrate `a` (up while Touch, fuel >= 0 and canMove;
// down otherwise), clamp it to [0, maxSpeed] and make it the engine follower's speed; then
// "Run" of trainAnim = follow speed > 0.
//
// Recording mode (forVideo): a press turns the train forward, a release turns it backward at
// speed 7; no income.
//
// Units: speeds in world units per second, rates per second of game time.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class SplineFollower;
class Animator;

class SpeedManager : public Component {
public:
    /// The level scene's speed control; null outside a level scene.
    static SpeedManager* instance;

    // ---- Scene fields ----
    /// The follower that moves the player's engine.
    Ref<SplineFollower> Engine;
    /// Change of speed per second, up and down.
    float accelerationRate = 1;
    /// The current speed, kept in [0, maxSpeed].
    float a = 0;
    float maxSpeed = 10;
    /// The screen is held (changed by Accelerate and Deaccelerate only).
    bool Touch = false;
    /// The train may be driven; false while it stands at a platform.
    bool canMove = true;
    /// Shown for 5 s by setShieldEffect.
    Ref<GameObject> shieldEffect;
    /// Recording mode.
    bool forVideo = false;
    /// A second follower that the recording mode stops at a platform.
    Ref<SplineFollower> coachSpline;
    /// The end sequence runs: speed is no longer integrated.
    bool end = false;
    /// The train's animation; bool parameter "Run".
    Ref<Animator> trainAnim;
    /// Hit effect of the crossing cars; explosion of the breakable walls (templates).
    Ref<GameObject> carHitEffect;
    Ref<GameObject> hitExplosion;

    /// Press of the hold control: start driving and the per-second income ("getmoney").
    void Accelerate();
    /// Release of the hold control: stop driving; cancels every pending call of this component.
    void Deaccelerate();
    /// The per-second income: gameManager::moveTrainMoney.
    void getmoney();
    /// canMove = false.
    void stopTheTrain();
    /// The station stop: shows the load counter, stops and disables the follower, cancels the calls.
    void setSpeed();
    /// The end station: follow speed held at 10 whatever the player does.
    void endSeq();
    /// Ready for a new run: canMove, not end, speed 0.
    void restartThing();
    /// The crash: speed 0 and the follower disabled; pending calls stay.
    void StopImmediately();
    /// Shows shieldEffect for 5 s (delayed call "offShieldEffect").
    void setShieldEffect();
    void offShieldEffect();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    static void describe(TypeBuilder<SpeedManager>& t);
    /// Scene rules: an engine to drive, with a collider to meet the track's triggers.
    static void checkSceneEntry(const ComponentEntryCheck& check);
};

}  // namespace railhop
