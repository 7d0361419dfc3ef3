/*
 * Passes stereo frames through two counters that only grow: push advances written_, pop advances
 * read_, and their difference is what is queued. Each side publishes its counter with release
 * after touching the samples and the other loads it with acquire, so a frame is complete before it
 * is read and copied out before its slot is reused.
 */
#include "platform/audio/sample_ring.h"

#include <algorithm>

namespace railhop {

// Capping the prime at the capacity keeps it reachable; with a larger one pop would give silence
// forever.
SampleRing::SampleRing(std::size_t capacityFrames, std::size_t primeFrames)
    : samples_(2 * capacityFrames), capacity_(capacityFrames), prime_(std::min(primeFrames, capacityFrames)) {}

std::size_t SampleRing::push(std::span<const std::int16_t> frames) {
    const std::uint64_t written = written_.load(std::memory_order_relaxed);
    const std::uint64_t read = read_.load(std::memory_order_acquire);
    const std::size_t room = capacity_ - static_cast<std::size_t>(written - read);
    const std::size_t count = std::min(room, frames.size() / 2);
    for (std::size_t i = 0; i < count; ++i) {
        // With a capacity of 4, frame 5 lands in slot 1, samples 2 and 3.
        const std::size_t at = 2 * static_cast<std::size_t>((written + i) % capacity_);
        samples_[at] = frames[2 * i];
        samples_[at + 1] = frames[2 * i + 1];
    }
    written_.store(written + count, std::memory_order_release);
    return count;
}

void SampleRing::pop(std::span<std::int16_t> out) {
    const std::uint64_t read = read_.load(std::memory_order_relaxed);
    const std::uint64_t written = written_.load(std::memory_order_acquire);
    const auto available = static_cast<std::size_t>(written - read);
    const std::size_t wanted = out.size() / 2;
    // Silence while priming takes nothing from the queue and does not count as an underrun.
    if (!primed_ && available < prime_) {
        std::fill(out.begin(), out.end(), std::int16_t{0});
        return;
    }
    primed_ = true;
    const std::size_t count = std::min(available, wanted);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 2 * static_cast<std::size_t>((read + i) % capacity_);
        out[2 * i] = samples_[at];
        out[2 * i + 1] = samples_[at + 1];
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(2 * count), out.end(), std::int16_t{0});
    if (count < wanted) {
        primed_ = false;
        underruns_.fetch_add(1, std::memory_order_relaxed);
    }
    read_.store(read + count, std::memory_order_release);
}

std::size_t SampleRing::queued() const {
    return static_cast<std::size_t>(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
}

void SampleRing::clear() {
    // Moves read_ up to written_ instead of resetting both, so written_ stays the writer's to
    // store.
    read_.store(written_.load(std::memory_order_acquire), std::memory_order_release);
    primed_ = false;
}

}  // namespace railhop
