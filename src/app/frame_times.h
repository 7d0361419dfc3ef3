#pragma once
// The real frame times of a window run, for its summary: how long the slowest frames took.
// Times are counted in steps of a tenth of a millisecond, so a run of any length keeps them in
// the same memory, allocated once.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace railhop {

class FrameTimes {
public:
    /// Steps of kStepSeconds up to kLongestSeconds; longer frames count in the last step.
    static constexpr double kStepSeconds = 1e-4;
    static constexpr double kLongestSeconds = 2.0;

    FrameTimes();
    void clear();
    void add(double seconds);
    std::size_t count() const { return count_; }
    /// The time that `share` (0..1] of the frames stayed within: the top of the step that frame
    /// fell in, never more than the slowest frame. Nothing when no frame was added.
    std::optional<double> within(double share) const;

private:
    std::vector<std::uint32_t> steps_;
    std::size_t count_ = 0;
    double slowest_ = 0.0;
};

}  // namespace railhop
