#pragma once
// Tilt: the leaning body of one wagon. The body hangs under one of two pivots and leans by
// turning that pivot about its local Z axis; when the lean changes side, the old pivot swings
// back upright in 0.1 s and then the body moves under the other pivot. The passengers listed
// for the wagon lean with it through their "bendSit" parameter.
//
// Scene start records the body's local position, rotation, parent and rigid body, and makes
// the body kinematic.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/enum_names.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace railhop {

class Animator;
class Rigidbody;

class Tilt : public Component {
public:
    /// The side whose pivot carries the body.
    enum class dir { left = 0, right = 1 };

    // ---- Scene fields ----
    Ref<Transform> left;
    Ref<Transform> right;
    /// Per-frame interpolation factor of the pivot towards the lean (may exceed 1).
    float inTime = 0.5f;
    dir Direction = dir::right;

    // ---- Recorded at scene start ----
    /// The body's local position.
    Vec3 pos{0, 0, 0};
    /// The passengers boarded into this wagon, in boarding order.
    std::vector<Ref<Animator>> passengerInWagon;

    /// Room kept for the passengers of one wagon, so that boarding grows no list.
    static constexpr std::size_t kSeatsReserved = 8;
    /// World units the side away from the pivot may rise: about a wheel flange.
    static constexpr float kMaxWheelLift = 0.1f;

    /// Leans this body by `a` degrees (positive: left pivot); the body's own roll is clamped
    /// to maxRoll().
    void tiltIn(float a);
    /// Kinematic again, back under its scene parent at its recorded pose, right pivot, upright.
    void resetPosition();
    /// Appends `anim` unless listed already.
    void addIntoPassengerInWagon(Animator* anim);
    /// Removes `anim` if listed.
    void removeIntoPassengerInWagon(Animator* anim);

    /// Largest roll of the body, degrees: the far side rises kMaxWheelLift over the pivots' span.
    float maxRoll() const;

    /// The body's rigid body (recorded at scene start).
    Rigidbody* body() const { return rb.get(); }

    void start() override;
    static void describe(TypeBuilder<Tilt>& t);

private:
    /// Hangs the body at its rest pose under `pivot`, which is set upright first. The pivots are
    /// siblings of the scene parent, upright at rest and unscaled.
    void moveUnder(Transform* pivot);

    Quat rot{1, 0, 0, 0};
    Ref<Transform> parent;
    Ref<Rigidbody> rb;
};

template <>
struct EnumNames<Tilt::dir> {
    static constexpr EnumName<Tilt::dir> list[] = {{Tilt::dir::left, "left"}, {Tilt::dir::right, "right"}};
};

}  // namespace railhop
