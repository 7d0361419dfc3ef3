/*
 * Scatters the pieces of a broken object once, at start, by giving each rigid body its own random
 * impulse.
 */
#include "hazards/break_obs.h"

#include <vector>

#include "platform/core/scene.h"
#include "platform/physics/rigidbody.h"

namespace railhop {

void breakObs::start() {
    std::vector<Rigidbody*> bodies;  // once per broken copy, never per frame
    gameObject().getComponentsInChildren(bodies);
    Random& random = scene().random();
    for (Rigidbody* body : bodies) {
        const int x = random.range(0, 5);
        const int y = random.range(10, 15);
        const int z = random.range(0, 5);
        // An impulse is divided by mass: a y of 12 lifts a 2 kg piece at 6 units per second.
        body->addForce(Vec3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}, ForceMode::Impulse);
    }
}

}  // namespace railhop
