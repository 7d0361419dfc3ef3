#pragma once
// Whole-number arithmetic that stops at the ends of its type instead of wrapping: a balance
// that has grown past what it can hold stays at the most it can hold, never turns negative.
// Header only: every module may use it.
#include <cstdint>
#include <limits>

namespace railhop::saturating {

/// a + b, held to the range of std::int64_t.
constexpr std::int64_t add(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

/// a - b, held to the range of std::int64_t.
constexpr std::int64_t sub(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

/// a × b, held to the range of std::int64_t.
constexpr std::int64_t mul(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    return (a < 0) == (b < 0) ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace railhop::saturating
