/*
 * Starts the unloading the first time a collider tagged "Player" is found inside the volume.
 */
#include "stations/drop_point.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"
#include "stations/train_manager.h"

namespace railhop {

void dropPoint::onTriggerStay(Collider& other) {
    if (done || !other.gameObject().compareTag("Player")) return;
    // Stay events repeat while the collider is inside, so the flag goes up before anything else
    // and later calls return at once.
    done = true;
    if (scene().trace().enabled()) scene().trace().record("drop", {{"at", gameObject().name()}});
    if (TrainManager::instance) TrainManager::instance->startUnBoarding();
}

void dropPoint::describe(TypeBuilder<dropPoint>& t) { t.field("done", &dropPoint::done); }

}  // namespace railhop
