#include "app/frame_times.h"

#include <algorithm>
#include <cmath>

namespace railhop {

namespace {
constexpr auto kSteps = static_cast<std::size_t>(FrameTimes::kLongestSeconds / FrameTimes::kStepSeconds + 0.5);
}

FrameTimes::FrameTimes() : steps_(kSteps, 0) {}

void FrameTimes::clear() {
    std::fill(steps_.begin(), steps_.end(), 0);
    count_ = 0;
    slowest_ = 0.0;
}

void FrameTimes::add(double seconds) {
    const double t = std::max(seconds, 0.0);
    const auto step = static_cast<std::size_t>(std::min(t / kStepSeconds, static_cast<double>(kSteps - 1)));
    ++steps_[step];
    ++count_;
    slowest_ = std::max(slowest_, t);
}

std::optional<double> FrameTimes::within(double share) const {
    if (count_ == 0) return std::nullopt;
    // The frame of this rank (from 1, fastest first) is the one `share` of them stay within.
    const auto rank = std::max<std::size_t>(
        1, static_cast<std::size_t>(std::ceil(std::clamp(share, 0.0, 1.0) * static_cast<double>(count_))));
    std::size_t seen = 0;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        seen += steps_[i];
        if (seen < rank) continue;
        // The last step holds every longer frame too: only the slowest is sure to bound them.
        return i + 1 == steps_.size() ? slowest_ : std::min(static_cast<double>(i + 1) * kStepSeconds, slowest_);
    }
    return slowest_;
}

}  // namespace railhop
