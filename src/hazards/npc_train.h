#pragma once
// NPCTrain: the other train. Its object also carries a TrainEngine marked NPC, its Wagon
// and its SplineFollower. The player's engine touching its trigger volume without the
// shield ends the run, stops both trains and shows an explosion; with the shield nothing
// happens. What sets it moving is scene data (a trigger's event writing its follow speed).
//
// Expects on its object: a SplineFollower and a Collider (the trigger volume).
//
// Scene fields
//   explosionEffect  template  shown for 4 s where the trains met
// Bindable operation: restartNPC.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/types.h"

namespace railhop {

class NPCTrain : public Component {
public:
    /// The single instance of the level scene; set at creation, cleared when it is destroyed.
    static NPCTrain* instance;

    Ref<GameObject> explosionEffect;

    /// Puts the other train back at the end of its spline, standing, armed again
    /// (called by the run restart).
    void restartNPC();

    /// True once it has ended a run, until restartNPC.
    bool crashed() const { return detect; }

    void awake() override;
    void onDestroy() override;
    void onTriggerEnter(Collider& other) override;

    static void describe(TypeBuilder<NPCTrain>& t);
    /// Scene rules: the other train needs its follower and a collider.
    static void checkSceneEntry(const ComponentEntryCheck& check);

private:
    bool detect = false;
};

}  // namespace railhop
