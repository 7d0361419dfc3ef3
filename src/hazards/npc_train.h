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
//   startTriggers    list of Triggers  the track events that set it moving; restartNPC
//                                      re-arms them, so it sets off again in the next run
// Bindable operation: restartNPC.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class Triggers;

class NPCTrain : public Component {
public:
    /// The single instance of the level scene; set at creation, cleared when it is destroyed.
    static NPCTrain* instance;

    Ref<GameObject> explosionEffect;
    std::vector<Ref<Triggers>> startTriggers;

    /// Puts the other train back at the end of its spline, standing, armed again, with the
    /// track events that start it armed again too (called by the run restart).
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
