#pragma once
// A coin on the track. It spins by `rotateVector` degrees per second until taken. The
// engine passing through it takes it once: a medium haptic, a sparkle, the coin is handed
// to physics and tossed up with a random impulse, shrinks away over 4 s, and pays 1 money
// times the ticket multiplier (`gameManager::addMoney` with the money label and burst).
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace railhop {

class Collider;
class Rigidbody;

class pickUpMoney : public Component {
public:
    bool trigger = false;          ///< true once taken; cleared by resetThis
    Ref<GameObject> Effect;        ///< template copied at the coin (no rotation), destroyed 2 s later
    Vec3 rotateVector{0, 0, 0};    ///< spin, degrees per second about the local axes; default none

    /// Kinematic again, armed, and spinning (a second spin is never started while one runs).
    void resetThis();

    void start() override;
    void onTriggerEnter(Collider& other) override;
    static void describe(TypeBuilder<pickUpMoney>& t);

private:
    Routine spin();
    void startSpin();
    Ref<Rigidbody> body_;          // the coin's own rigid body, looked up at scene start; may be absent
    RoutineId spinning_ = 0;
};

}  // namespace railhop
