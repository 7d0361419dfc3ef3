#include "app/world_scale.h"

#include <algorithm>

#include "platform/render/renderer.h"

namespace railhop {
namespace {

/// A frame this much later than due was missed (a 60 Hz display showed the last one twice).
constexpr double kMissedShare = 1.25;
/// Gaps longer than this many due intervals are not the renderer's doing.
constexpr double kOutsideShare = 6.0;

float clampScale(double scale) {
    return std::clamp(static_cast<float>(scale), Renderer::kMinWorldScale, 1.0f);
}

}  // namespace

WorldScaleChooser::WorldScaleChooser(double devicePixelRatio)
    : scale_(clampScale(kStartPixelsPerPoint / std::max(devicePixelRatio, 1.0))) {}

void WorldScaleChooser::frameTook(double milliseconds, double expectedMilliseconds) {
    if (milliseconds > expectedMilliseconds * kOutsideShare) return;
    if (milliseconds > expectedMilliseconds * kMissedShare) ++missed_;
    if (++frames_ < kWindowFrames) return;

    const bool fall = missed_ >= kMissedToFall;
    const bool calm = missed_ == 0;
    frames_ = 0;
    missed_ = 0;
    if (fall) {
        // A rise that misses frames is taken back, and the next one waits longer.
        if (justRose_) calmWindowsToRise_ = std::min(calmWindowsToRise_ * 2, kMostCalmWindowsToRise);
        justRose_ = false;
        calmWindows_ = 0;
        scale_ = clampScale(scale_ - kStep);
        return;
    }
    if (!calm) {
        calmWindows_ = 0;
        return;
    }
    justRose_ = false;
    if (++calmWindows_ < calmWindowsToRise_ || scale_ >= 1.0f) return;
    calmWindows_ = 0;
    scale_ = clampScale(scale_ + kStep);
    justRose_ = true;
}

}  // namespace railhop
