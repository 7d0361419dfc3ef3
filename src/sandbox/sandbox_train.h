#pragma once
// A small demonstration of the engine, not the game: a box train driven along a track of
// splines by a hold control, steered at a junction by swipes, with wagons trailing behind,
// a sign that a trigger volume shows, and a reset button.
//
//   SandboxTrain   on the engine object, next to its SplineFollower: speed from the hold
//                  control, branch choice from swipes, the path it travelled (for the wagons)
//   SandboxWagon   follows a SandboxTrain at a fixed distance behind it, along the same path
//   SandboxSign    on a trigger volume: shows an object while the train is inside, and a
//                  moment longer
//
// Scene fields
//   SandboxTrain  maxSpeed (8 units/s), acceleration (5 units/s²), braking (7 units/s²),
//                 left, right ("@id:Spline": the branches a junction offers), swipePixels (5,
//                 canvas pixels a finger moves in one frame to count as a swipe)
//   SandboxWagon  train ("@id:SandboxTrain"), gap (distance behind the engine, units; 3)
//   SandboxSign   sign (object shown), linger (seconds it stays after the train left; 1.5)
// Operations: SandboxTrain press, release, reset.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace railhop {

class Spline;
class SplineFollower;
struct PassedNode;

class SandboxTrain : public Component {
public:
    enum class Steer { Right, Left };

    float maxSpeed = 8.0f;
    float acceleration = 5.0f;
    float braking = 7.0f;
    float swipePixels = 5.0f;
    Ref<Spline> left;
    Ref<Spline> right;

    /// The hold control went down: speed up.
    void press() { driving_ = true; }
    /// The hold control came up: coast to a stop.
    void release() { driving_ = false; }
    /// Back to where the train started, stopped, steering right.
    void reset();

    float speed() const { return speed_; }
    Steer steer() const { return steer_; }
    /// The spline the engine is on.
    Spline* currentSpline() const;
    /// World position and forward of the point `behind` units back along the path travelled
    /// (clamped to the start of the first spline).
    void pointBehind(float behind, Vec3& position, Vec3& forward) const;

    void awake() override;
    void start() override;
    void update() override;
    static void describe(TypeBuilder<SandboxTrain>& t);

private:
    /// One stretch of the path: a spline entered at `fromPercent` when the odometer read `odometer`.
    struct Leg {
        Ref<Spline> spline;
        double fromPercent = 0;
        double odometer = 0;
    };
    void onNodes(const std::vector<PassedNode>& nodes);
    double odometer() const;

    // Refs, not pointers: each reads empty once its target is destroyed.
    Ref<SplineFollower> follower_;
    Ref<Spline> home_;
    double homePercent_ = 0;
    std::vector<Leg> legs_;
    float speed_ = 0;
    bool driving_ = false;
    Steer steer_ = Steer::Right;
};

class SandboxWagon : public Component {
public:
    Ref<SandboxTrain> train;
    float gap = 3.0f;

    void lateUpdate() override;
    static void describe(TypeBuilder<SandboxWagon>& t);
};

class Collider;

class SandboxSign : public Component {
public:
    Ref<GameObject> sign;
    float linger = 1.5f;

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;
    static void describe(TypeBuilder<SandboxSign>& t);
};

/// Registers the three sandbox components.
void registerSandboxTypes(ComponentTypes& types);

}  // namespace railhop
