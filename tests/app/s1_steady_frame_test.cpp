// Once S1's boxes have settled, a frame allocates nothing on the heap: not through operator new,
// and not through malloc either (Bullet allocates with malloc).
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "app/bench_s1.h"

namespace railhop {
namespace {

TEST(S1SteadyFrame, AllocatesNothingMallocIncluded) {
    S1Options options;
    options.layoutPath = RAILHOP_S1_LAYOUT;
    const auto beforeLoad = testing::heapAllocationCount();
    S1World world(options);
    ASSERT_GT(testing::heapAllocationCount(), beforeLoad) << "the counter must see the load's allocations";
    for (int i = 0; i < 600; ++i) world.step();  // the boxes fall, settle and sleep
    ASSERT_EQ(world.checks().boxesAsleep, 50);
    const auto heap = testing::heapAllocationCount();
    const auto news = testing::allocationCount();
    for (int i = 0; i < 300; ++i) world.step();  // the engine passes triggers; pickups and bobbers tween
    EXPECT_EQ(testing::heapAllocationCount() - heap, 0u);
    EXPECT_EQ(testing::allocationCount() - news, 0u);
    EXPECT_GT(world.checks().triggersEntered, 0);
}

}  // namespace
}  // namespace railhop
