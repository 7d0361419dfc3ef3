#pragma once
// A trigger volume on the track that starts the drop-point unloading
// (`TrainManager::startUnBoarding`) once, while a collider tagged "Player" is inside.
#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace railhop {

class Collider;

class dropPoint : public Component {
public:
    bool done = false;             ///< set when it fires; never cleared while the level is loaded

    void onTriggerStay(Collider& other) override;
    static void describe(TypeBuilder<dropPoint>& t);
};

}  // namespace railhop
