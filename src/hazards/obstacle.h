#pragma once
// obstacle: a static obstacle on the track. The player's engine touching its trigger volume
// ends the run; with the shield up the obstacle breaks apart and the train passes.
// Two contacts within 5 s count once.
//
// Expects on its object: a BoxCollider (the trigger volume).
//
// Scene fields
//   BreakObj  template  the broken-apart obstacle, shown by BreakObs for 5 s
// Bindable operations: tTrue, BreakObs.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class Rigidbody;

class obstacle : public Component {
public:
    /// Seconds from a contact until the obstacle is armed again.
    static constexpr double kRearmDelay = 5.0;

    Ref<GameObject> BreakObj;

    /// Re-arms the obstacle: latch cleared, trigger volume again (delayed call "tTrue").
    void tTrue();
    /// Deactivates the obstacle and shows BreakObj at its place for 5 s.
    void BreakObs();

    /// True for 5 s after the engine touched it (the contact latch).
    bool touched() const { return trigger; }

    void awake() override;
    void start() override;
    void onTriggerEnter(Collider& other) override;

    static void describe(TypeBuilder<obstacle>& t);
    /// Scene rules: an obstacle needs a box trigger volume.
    static void checkSceneEntry(const ComponentEntryCheck& check);

private:
    Ref<Rigidbody> rb;  // found at scene start; not used further
    bool trigger = false;
};

}  // namespace railhop
