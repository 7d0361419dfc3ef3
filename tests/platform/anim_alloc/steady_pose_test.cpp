// Posing characters from clips allocates nothing per frame: sampling, blends, fades and
// parameter writes all run in the buffers bound at start.
#include <gtest/gtest.h>

#include <memory>

#include "allocation_counter.h"
#include "passenger_rig.h"
#include "platform/anim/clip_library.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace railhop {
namespace {

TEST(SteadyPose, TwentyCharactersChangingStatesAllocateNothing) {
    ComponentTypes types;
    registerAnimTypes(types);
    Scene scene(types);
    scene.addService(std::make_unique<ClipLibrary>(std::string(RAILHOP_SOURCE_DIR) + "/assets/animations"));
    const char* states[] = {"Idle", "walk", "Sitting Idle", "Angry", "Wave"};
    std::vector<Animator*> animators;
    for (int i = 0; i < 20; ++i) animators.push_back(&addPassengerRig(scene));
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
