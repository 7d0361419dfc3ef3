#pragma once
// Easing curves for tweens and camera blends: each maps t in [0, 1] to progress,
// with ease(0) = 0 and ease(1) = 1 exactly. Overshooting curves (Back, Elastic) leave
// [0, 1] in between. The curves are written out in ease.cpp.
//
//   Linear       t
//   InQuad       t²
//   OutQuad      1 − (1 − t)²                         (the default)
//   InOutQuad    2t² below ½, else 1 − (2 − 2t)² / 2
//   InCubic      t³
//   OutCubic     1 − (1 − t)³
//   InOutCubic   4t³ below ½, else 1 − (2 − 2t)³ / 2
//   InSine       1 − cos(πt / 2)
//   OutSine      sin(πt / 2)
//   InOutSine    (1 − cos πt) / 2
//   InExpo       2^(10t − 10)
//   OutExpo      1 − 2^(−10t)
//   InOutExpo    2^(20t − 10) / 2 below ½, else 1 − 2^(10 − 20t) / 2
//   InBack       (s + 1)t³ − s·t²            s = amplitude, default 1.70158 (about 10 % overshoot)
//   OutBack      1 + (s + 1)(t − 1)³ + s(t − 1)²
//   InOutBack    the two halves of InBack/OutBack with s × 1.525
//   OutElastic   1 + a·2^(−10t)·sin((t − d)·2π/p)     a = amplitude, at least 1 (default 1),
//                p = period (default 0.3), d = p·asin(1/a)/(2π)   (d = p/4 when a = 1)
//   OutBounce    four parabolic bounces, each lower than the last, landing on 1
//   Flash        back-and-forth swings that end on 1, see below
//
// Flash: with n = max(1, round(period)) flashes (default 1) the curve makes 2n − 1
// straight half-swings: up to 1, down to 0, up to 1 …, so it always ends on 1. With the
// default period it is a single rise, a steady linear motion. `amplitude` bends each swing:
// 0 keeps it straight (the default), a > 0 starts each swing slowly (s^(1+a)), a < 0 ends
// each swing slowly (1 − (1 − s)^(1−a)).
#include "platform/core/enum_names.h"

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
template <>
struct EnumNames<Ease> {
    static constexpr EnumName<Ease> list[] = {
        {Ease::Linear, "Linear"},         {Ease::InQuad, "InQuad"},         {Ease::OutQuad, "OutQuad"},
        {Ease::InOutQuad, "InOutQuad"},   {Ease::InCubic, "InCubic"},       {Ease::OutCubic, "OutCubic"},
        {Ease::InOutCubic, "InOutCubic"}, {Ease::InSine, "InSine"},         {Ease::OutSine, "OutSine"},
        {Ease::InOutSine, "InOutSine"},   {Ease::InExpo, "InExpo"},         {Ease::OutExpo, "OutExpo"},
        {Ease::InOutExpo, "InOutExpo"},   {Ease::InBack, "InBack"},         {Ease::OutBack, "OutBack"},
        {Ease::InOutBack, "InOutBack"},   {Ease::OutElastic, "OutElastic"}, {Ease::OutBounce, "OutBounce"},
        {Ease::Flash, "Flash"}};
};

/// The ease a tween gets unless it asks for another.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Progress of `ease` at `t` (t is clamped to [0, 1]). `amplitude` and `period` shape Flash,
/// Back and Elastic; 0 picks each curve's default.
float evaluateEase(Ease ease, float t, float amplitude = 0.0f, float period = 0.0f);

}  // namespace railhop
