// The device queue: it waits until primed, fills gaps with silence, and drops what overflows.
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/sample_ring.h"

namespace railhop::testing {
namespace {

std::vector<std::int16_t> frames(std::size_t count, std::int16_t first) {
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(static_cast<std::int16_t>(first + i));
        out.push_back(static_cast<std::int16_t>(-(first + i)));
    }
    return out;
}

TEST(SampleRing, PlaysSilenceUntilPrimedThenFramesInOrderAcrossTheWrap) {
    SampleRing ring(8, 4);
    std::vector<std::int16_t> out(2 * 3);
    ring.push(frames(3, 1));
    ring.pop(out);
    EXPECT_EQ(out, std::vector<std::int16_t>(6, 0)) << "3 of the 4 priming frames";
    EXPECT_EQ(ring.queued(), 3u);

    ring.push(frames(3, 4));  // 6 queued: primed
    ring.pop(out);
    EXPECT_EQ(out, frames(3, 1));
    ring.push(frames(5, 7));  // wraps round the end of the storage
    std::vector<std::int16_t> rest(2 * 8);
    ring.pop(rest);
    EXPECT_EQ(rest, frames(8, 4));
    EXPECT_EQ(ring.underruns(), 0u);
}

TEST(SampleRing, RunningDryFillsWithSilenceAndWaitsToPrimeAgain) {
    SampleRing ring(16, 4);
    ring.push(frames(5, 1));
    std::vector<std::int16_t> out(2 * 8);
    ring.pop(out);
    std::vector<std::int16_t> expected = frames(5, 1);
    expected.resize(16, 0);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(ring.underruns(), 1u);

    ring.push(frames(2, 10));
    std::vector<std::int16_t> two(4);
    ring.pop(two);
    EXPECT_EQ(two, std::vector<std::int16_t>(4, 0)) << "not primed again yet";
}

TEST(SampleRing, AFullRingDropsTheNewestFrames) {
    SampleRing ring(4, 1);
    EXPECT_EQ(ring.push(frames(3, 1)), 3u);
    EXPECT_EQ(ring.push(frames(3, 4)), 1u);
    std::vector<std::int16_t> out(2 * 4);
    ring.pop(out);
    EXPECT_EQ(out, frames(4, 1));
    ring.push(frames(2, 9));
    ring.clear();
    EXPECT_EQ(ring.queued(), 0u);
}

}  // namespace
}  // namespace railhop::testing
