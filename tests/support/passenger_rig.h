#pragma once
// The passenger's posed objects (Hips and its limbs, the emoji) and an animator over
// assets/animations/passenger.json with the template's states that the allocation test and
// the posing benchmark drive. Needs a ClipLibrary over that folder in the scene.
#include "platform/anim/animator.h"
#include "platform/core/scene.h"

namespace railhop {

inline Animator& addPassengerRig(Scene& scene) {
    GameObject& root = scene.createObject("Passenger");
    GameObject& hips = scene.createObject("Hips", &root);
    for (const char* limb : {"Torso", "Head", "Arm L", "Arm R", "Leg L", "Leg R"}) scene.createObject(limb, &hips);
    scene.createObject("Angry emoji", &root);
    Animator& a = root.addComponent<Animator>();
    a.clipSet = "passenger";
    a.floats = {"SitFloat", "bendSit", "angryFloat"};
    auto state = [&a](const char* name, float length, std::vector<std::string> clips, bool loop = true) -> AnimatorState& {
        a.addState(name, length, loop);
        a.states.back().clips = std::move(clips);
        return a.states.back();
    };
    state("Idle", 1.2f, {"idle"});
    state("walk", 0.8f, {"walk"});
    AnimatorState& sitting = state("Sitting Idle", 1.5f, {"sit hands on knees", "sit arms folded"});
    sitting.pickBy = "SitFloat";
    sitting.add = "sit lean";
    sitting.addBy = "bendSit";
    sitting.addFull = 10.0f;
    state("Angry", 1.0f, {"angry stamp", "angry fists", "angry arms crossed", "angry point"}, false).pickBy = "angryFloat";
    state("Wave", 1.0f, {"wave"});
    state("Win", 1.0f, {"cheer"});
    return a;
}

}  // namespace railhop
