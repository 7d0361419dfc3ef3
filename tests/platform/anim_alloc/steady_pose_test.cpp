// Posing characters from clips allocates nothing per frame: sampling, blends, fades and
// parameter writes all run in the buffers bound at start.
#include <gtest/gtest.h>

#include <memory>

#include "allocation_counter.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip_library.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"

namespace railhop {
namespace {

TEST(SteadyPose, TwentyCharactersChangingStatesAllocateNothing) {
    ComponentTypes types;
    registerAnimTypes(types);
    Scene scene(types);
    scene.addService(std::make_unique<ClipLibrary>(std::string(RAILHOP_SOURCE_DIR) + "/assets/animations"));
    const char* states[] = {"Idle", "walk", "Sitting Idle", "Angry", "Wave"};
    std::vector<Animator*> animators;
    for (int i = 0; i < 20; ++i) {
        GameObject& root = scene.createObject("Passenger");
        GameObject& hips = scene.createObject("Hips", &root);
        for (const char* limb : {"Torso", "Head", "Arm L", "Arm R", "Leg L", "Leg R"}) scene.createObject(limb, &hips);
        scene.createObject("Angry emoji", &root);
        Animator& a = root.addComponent<Animator>();
        a.clipSet = "passenger";
        a.floats = {"SitFloat", "bendSit", "angryFloat"};
        a.addState("Idle", 1.2f);
        a.states.back().clips = {"idle"};
        a.addState("walk", 0.8f);
        a.states.back().clips = {"walk"};
        a.addState("Sitting Idle", 1.5f);
        a.states.back().clips = {"sit hands on knees", "sit arms folded"};
        a.states.back().pickBy = "SitFloat";
        a.states.back().add = "sit lean";
        a.states.back().addBy = "bendSit";
        a.states.back().addFull = 10.0f;
        a.addState("Angry", 1.0f, false);
        a.states.back().clips = {"angry stamp", "angry fists", "angry arms crossed", "angry point"};
        a.states.back().pickBy = "angryFloat";
        a.addState("Wave", 1.0f);
        a.states.back().clips = {"wave"};
        animators.push_back(&a);
    }
    auto frame = [&](int i) {
        for (std::size_t k = 0; k < animators.size(); ++k) {
            Animator& a = *animators[k];
            a.setFloat("bendSit", static_cast<float>((i + static_cast<int>(k)) % 21 - 10));
            if ((i + static_cast<int>(k)) % 40 == 0) {
                a.setFloat("SitFloat", static_cast<float>(i % 2));
                a.setFloat("angryFloat", static_cast<float>(i % 4));
                a.crossFade(states[(i / 40 + k) % 5], 0.1f);
            }
        }
        scene.step(1.0 / 60.0);
    };
    for (int i = 0; i < 240; ++i) frame(i);  // warm: every state entered, every buffer grown
    ASSERT_EQ(animators.front()->posedObjectCount(), 8u);
    const auto before = testing::allocationCount();
    for (int i = 240; i < 840; ++i) frame(i);
    EXPECT_EQ(testing::allocationCount() - before, 0u);
}

}  // namespace
}  // namespace railhop
