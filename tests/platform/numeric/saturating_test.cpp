// Saturating arithmetic: exact inside the range, held at the nearer end outside it, in every
// sign combination (the ends are where a wrapping balance would have flipped sign).
#include "platform/numeric/saturating.h"

#include <gtest/gtest.h>

namespace railhop {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

struct Case {
    std::int64_t (*op)(std::int64_t, std::int64_t);
    const char* name;
    std::int64_t a, b, expected;
};

TEST(Saturating, ExactInsideTheRangeHeldAtTheEndsOutside) {
    const Case cases[] = {
        {saturating::add, "add", 2'147'483'647, 1, 2'147'483'648},
        {saturating::add, "add", kMax - 1, 1, kMax},
        {saturating::add, "add", kMax, 1, kMax},
        {saturating::add, "add", kMax, kMax, kMax},
        {saturating::add, "add", kMin, -1, kMin},
        {saturating::add, "add", kMin, kMax, -1},
        {saturating::sub, "sub", 5, 20, -15},
        {saturating::sub, "sub", kMin, 1, kMin},
        {saturating::sub, "sub", kMax, -1, kMax},
        {saturating::sub, "sub", 0, kMin, kMax},
        {saturating::mul, "mul", 3, -4, -12},
        {saturating::mul, "mul", kMax / 2 + 1, 2, kMax},
        {saturating::mul, "mul", kMin, -1, kMax},
        {saturating::mul, "mul", kMin, 2, kMin},
        {saturating::mul, "mul", -2, kMax, kMin},
        {saturating::mul, "mul", kMax, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.op(c.a, c.b), c.expected) << c.name << "(" << c.a << ", " << c.b << ")";
}

}  // namespace
}  // namespace railhop
