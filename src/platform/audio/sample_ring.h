#pragma once
// The queue between the game's thread, which mixes blocks, and a device's thread, which drains
// them: one writer, one reader, no locks, no allocation after construction.
//
// The reader starts taking frames only once `primeFrames` are queued, and again after it ran
// dry, so the bursts of a frame's blocks play without gaps. The writer drops what does not fit,
// which bounds the delay when the reader stalls.
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace railhop {

class SampleRing {
public:
    /// Room for `capacityFrames` stereo frames; the reader waits for `primeFrames` before it plays.
    SampleRing(std::size_t capacityFrames, std::size_t primeFrames);

    /// Writer: queues stereo frames (left, right, ...); returns the frames that fit.
    std::size_t push(std::span<const std::int16_t> frames);
    /// Reader: fills `out` with queued frames and silence for what is missing.
    void pop(std::span<std::int16_t> out);
    /// Frames queued now.
    std::size_t queued() const;
    /// Empties the queue; only while the reader is stopped.
    void clear();

    std::size_t capacity() const { return capacity_; }
    std::size_t primeFrames() const { return prime_; }
    /// Times the reader ran dry after it had started (for the start-up and summary lines).
    std::uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }

private:
    std::vector<std::int16_t> samples_;
    std::size_t capacity_;  // frames
    std::size_t prime_;
    std::atomic<std::uint64_t> written_{0};  // frames, ever; only the writer stores it
    std::atomic<std::uint64_t> read_{0};     // frames, ever; only the reader stores it
    bool primed_ = false;                    // the reader's own
    std::atomic<std::uint64_t> underruns_{0};
};

}  // namespace railhop
