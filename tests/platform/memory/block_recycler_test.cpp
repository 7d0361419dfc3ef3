// Recycled blocks: what a request gets, that a freed block is handed out again without malloc,
// and that large requests and the standard allocator go where they should.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "allocation_counter.h"
#include "platform/memory/block_recycler.h"

namespace railhop {
namespace {

TEST(BlockRecycler, RequestsRoundUpToTheirClass) {
    struct Case {
        std::size_t asked, got;
    };
    const Case cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {200, 256}, {4096, 4096}, {65536, 65536}, {65537, 65537}};
    for (const Case& c : cases) {
        EXPECT_EQ(recycled::roundUp(c.asked), c.got) << c.asked;
        void* p = recycled::allocate(c.asked);
        EXPECT_EQ(recycled::capacity(p), c.got) << c.asked;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << c.asked;
        std::memset(p, 0xab, recycled::capacity(p));  // the whole capacity is the caller's
        recycled::release(p);
    }
    recycled::release(nullptr);
}

TEST(BlockRecycler, FreedBlocksComeBackWithoutMalloc) {
    // Fill each class's slab once, then churn: nothing more reaches the system.
    const std::size_t sizes[] = {24, 48, 100, 700, 3000, 40000};
    std::vector<void*> held;
    for (std::size_t size : sizes) held.push_back(recycled::allocate(size));
    for (void* p : held) recycled::release(p);
    const auto before = testing::heapAllocationCount();
    for (int round = 0; round < 100; ++round) {
        held.clear();  // keeps its capacity
        for (std::size_t size : sizes) held.push_back(recycled::allocate(size));
        for (void* p : held) recycled::release(p);
    }
    EXPECT_EQ(testing::heapAllocationCount() - before, 0u);
}

TEST(BlockRecycler, BlocksInUseAreDistinct) {
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 600; ++i) {  // more than one slab of 64-byte blocks
        auto* p = static_cast<unsigned char*>(recycled::allocate(64));
        std::memset(p, i & 0xff, 64);
        blocks.push_back(p);
    }
    for (int i = 0; i < 600; ++i) EXPECT_EQ(blocks[static_cast<std::size_t>(i)][63], i & 0xff) << i;
    for (unsigned char* p : blocks) recycled::release(p);
}

TEST(BlockRecycler, SharedObjectsThroughTheAllocator) {
    struct Segment {
        int from, to;
    };
    auto first = std::allocate_shared<Segment>(recycled::Allocator<Segment>{}, Segment{1, 2});
    first.reset();
    const auto before = testing::heapAllocationCount();
    auto again = std::allocate_shared<Segment>(recycled::Allocator<Segment>{}, Segment{3, 4});
    EXPECT_EQ(testing::heapAllocationCount() - before, 0u);
    EXPECT_EQ(again->to, 4);
}

}  // namespace
}  // namespace railhop
