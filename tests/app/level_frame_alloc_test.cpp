// Once a level runs, its frames allocate nothing on the heap, through operator new or malloc
// (Bullet and SQLite allocate with malloc): along a route that boards, switches, picks up, hits
// and delivers everything in each level, with trace and state off, as in play.
#include <gtest/gtest.h>

#include <filesystem>

#include "allocation_counter.h"
#include "app/runtime.h"
#include "level_route.h"
#include "stations/train_manager.h"
#include "temp_path.h"

namespace railhop {
namespace {

// The level's load and its first frames fill the pools; everything after is counted.
constexpr int kWarmUpFrames = 30;

class LevelFrameAllocation : public ::testing::TestWithParam<int> {};

TEST_P(LevelFrameAllocation, FramesAfterTheFirstAllocateNothing) {
    const int level = GetParam();
    const std::string saveDir = testTempPath("level-alloc-" + std::to_string(level));
    std::filesystem::remove_all(saveDir);
    {
        RunOptions options;
        options.saveDir = saveDir;
        Runtime runtime(options);
        Scene& scene = runtime.scene();
        LevelRoute::writeSave(scene);
        runtime.loadBuildIndex(level);
        scene.runPendingStarts();
        LevelRoute route(level);
        route.begin(scene);
        for (int i = 0; i < kWarmUpFrames; ++i) {
            route.beforeFrame(scene, i);
            scene.step(LevelRoute::kDt);
        }
        const auto heap = testing::heapAllocationCount();
        const auto news = testing::allocationCount();
        for (int i = kWarmUpFrames; i < LevelRoute::kFrames; ++i) {
            route.beforeFrame(scene, i);
            scene.step(LevelRoute::kDt);
        }
        EXPECT_EQ(testing::allocationCount() - news, 0u) << "operator new, level " << level;
        EXPECT_EQ(testing::heapAllocationCount() - heap, 0u) << "malloc, level " << level;
        // The route did what it is for: the whole load delivered, every event on the way played.
        ASSERT_NE(TrainManager::instance, nullptr);
        EXPECT_EQ(TrainManager::instance->thisLevelThings, TrainManager::instance->totalThings) << "level " << level;
    }
    std::filesystem::remove_all(saveDir);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelFrameAllocation, ::testing::Values(1, 2, 3, 4, 5));

}  // namespace
}  // namespace railhop
