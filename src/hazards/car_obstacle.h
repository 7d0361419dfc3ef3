#pragma once
// carObstacle: a car crossing the track on its own road spline. The player's engine
// touching the car's trigger volume while the run is live ends the run and blasts the car
// off the road; with the shield up the car only turns solid for 5 s. Either way the car's
// road watch (npcDetect) pauses for those 5 s ("accident").
//
// Expects on its object: a BoxCollider (the trigger volume) and a Rigidbody (kinematic
// while it drives).
//
// Scene fields
//   BreakObj  template           the broken-apart car, shown by BreakObs
//   spline    "@id:SplineFollower"  moves the car along its road; follow speed 10 from scene start
//   accident  bool               true for 5 s after the engine touched the car; default false
//   smoke     object             the car's smoke effect, switched by switchSmoke
// Bindable operations: tTrue, BreakObs, switchSmoke(bool).
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace railhop {

class Rigidbody;
class SplineFollower;

class carObstacle : public Component {
public:
    /// Follow speed a car gets when the scene starts, world units per second.
    static constexpr float kRoadSpeed = 10.0f;
    /// Seconds from a contact until the car is armed again.
    static constexpr double kRearmDelay = 5.0;

    Ref<GameObject> BreakObj;
    Ref<SplineFollower> spline;
    bool accident = false;
    Ref<GameObject> smoke;

    /// Re-arms the car: trigger volume again, latch and accident cleared (delayed call "tTrue").
    void tTrue();
    /// Deactivates the car and shows BreakObj in its place for 5 s.
    void BreakObs();
    /// `smoke` active = `b`.
    void switchSmoke(bool b);

    /// True for 5 s after the engine touched the car (the contact latch).
    bool touched() const { return trigger; }

    void awake() override;
    void start() override;
    void onTriggerEnter(Collider& other) override;

    static void describe(TypeBuilder<carObstacle>& t);
    /// Scene rules: a car needs its road follower and a box trigger volume.
    static void checkSceneEntry(const ComponentEntryCheck& check);

private:
    /// The car blast at `p`: hit effect, then every body within 1 unit is thrown.
    void addExplosiveForce(const Vec3& p);

    Ref<Rigidbody> rb;  // found at scene start
    bool trigger = false;
};

}  // namespace railhop
