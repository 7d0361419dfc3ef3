#pragma once
// A direction arrow beside the track: it vanishes when the engine passes it, and the run
// restart shows it again (0.1 s late, through `gameManager::settingDirectional`).
#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace railhop {

class Collider;

class arrow : public Component {
public:
    bool trigger = false;          ///< true once passed; cleared by REsetThis

    /// Shows the arrow and arms it again.
    void REsetThis();

    void onTriggerEnter(Collider& other) override;
    static void describe(TypeBuilder<arrow>& t);
};

}  // namespace railhop
