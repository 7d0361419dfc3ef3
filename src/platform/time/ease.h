#pragma once
// Easing curves for tweens and camera blends: each maps t in [0, 1] to progress,
// with ease(0) = 0 and ease(1) = 1. The curves are written out in ease.cpp.
namespace railhop {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    OutElastic, OutBounce,
    Flash,
};

/// The ease a tween gets unless it asks for another.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Progress of `ease` at `t` (t is clamped to [0, 1]). `amplitude` and `period` shape Flash,
/// Back and Elastic; 0 picks each curve's default.
float evaluateEase(Ease ease, float t, float amplitude = 0.0f, float period = 0.0f);

}  // namespace railhop
