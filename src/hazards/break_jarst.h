#pragma once
// BreakJarst: a breakable crossing barrier. The engine running into it swaps it for its
// broken version for the rest of the scene, then the train takes a side-wall hit (slow
// motion, shake, vibration, effects view; without the shield a throw-out, flash and word).
//
// Scene fields
//   BreakJarstprefab  template   the broken barrier; never destroyed
//   pos               transform  position and rotation of the broken barrier
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class BreakJarst : public Component {
public:
    Ref<GameObject> BreakJarstprefab;
    Ref<Transform> pos;

    /// True once broken; never cleared.
    bool broken() const { return trigger; }

    void awake() override;
    void onTriggerEnter(Collider& other) override;

    static void describe(TypeBuilder<BreakJarst>& t);
    /// Scene rules: a breakable barrier needs its broken version and where it goes.
    static void checkSceneEntry(const ComponentEntryCheck& check);

private:
    bool trigger = false;
};

}  // namespace railhop
