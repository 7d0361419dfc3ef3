/*
 * Draws from seeded generators and checks that integer ranges leave out their upper end, that an
 * empty or reversed range gives back its first argument, and that equal seeds repeat the same
 * sequence.
 */
#include <set>

#include <gtest/gtest.h>

#include "platform/random/random.h"

namespace railhop {
namespace {

TEST(RandomSource, RangesAndBounds) {
    Random r(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.range(1, 6);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 6);
        seen.insert(v);
        const float f = r.range(-30.0f, 30.0f);
        ASSERT_GE(f, -30.0f);
        ASSERT_LE(f, 30.0f);
    }
    // With 6 left out, 2000 draws are plenty to meet 1, 2, 3, 4 and 5.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(r.range(3, 3), 3);
    EXPECT_EQ(r.range(5, 2), 5);
    EXPECT_EQ(r.range(1.5f, 1.5f), 1.5f);
}

TEST(RandomSource, SameSeedSameDraws) {
    Random a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const auto x = a.next();
        EXPECT_EQ(x, b.next());
        differs |= x != c.next();
    }
    EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace railhop
