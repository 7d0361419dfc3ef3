#include "platform/time/ease.h"

#include <algorithm>
#include <cmath>

#include "platform/numeric/portable_math.h"

namespace railhop {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kBackDefault = 1.70158f;
constexpr float kElasticPeriodDefault = 0.3f;

// 1 − (1 − t)^2 and friends are written with u = 1 − t so the end point is exact.

float outBounce(float t) {
    // Four parabolas of falling height; the constants make them touch 1 at their joins.
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float outElastic(float t, float amplitude, float period) {
    // 1 + a·2^(−10t)·sin((t − d)·2π/p), d = p·asin(1/a)/(2π); an amplitude below 1
    // cannot reach the swing it asks for, so it is raised to 1.
    const float a = std::max(1.0f, amplitude == 0.0f ? 1.0f : amplitude);
    const float p = period == 0.0f ? kElasticPeriodDefault : period;
    const float d = p * portable::asin(1.0f / a) / (2.0f * kPi);
    return 1.0f + a * portable::exp2(-10.0f * t) * portable::sin((t - d) * 2.0f * kPi / p);
}

float flash(float t, float amplitude, float period) {
    // 2n − 1 straight half-swings 0→1→0→…→1, each bent by the amplitude.
    const int flashes = std::max(1, static_cast<int>(std::lround(period)));
    const int halfSwings = 2 * flashes - 1;
    const float u = t * static_cast<float>(halfSwings);
    const int k = std::min(halfSwings - 1, static_cast<int>(u));
    const float f = u - static_cast<float>(k);
    float s = f;
    if (amplitude > 0.0f) s = portable::pow(f, 1.0f + amplitude);
    if (amplitude < 0.0f) s = 1.0f - portable::pow(1.0f - f, 1.0f - amplitude);
    return (k % 2 == 0) ? s : 1.0f - s;
}

}  // namespace

float evaluateEase(Ease ease, float t, float amplitude, float period) {
    // Exact end points for every curve, whatever the rounding inside.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const float u = 1.0f - t;
    const float back = amplitude == 0.0f ? kBackDefault : amplitude;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;                                           // t²
        case Ease::OutQuad: return 1.0f - u * u;                                   // 1 − (1 − t)²
        case Ease::InOutQuad:                                                      // 2t² | 1 − (2 − 2t)²/2
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * u * u;
        case Ease::InCubic: return t * t * t;                                      // t³
        case Ease::OutCubic: return 1.0f - u * u * u;                              // 1 − (1 − t)³
        case Ease::InOutCubic:                                                     // 4t³ | 1 − (2 − 2t)³/2
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u;
        case Ease::InSine: return 1.0f - portable::cos(t * kPi * 0.5f);                 // 1 − cos(πt/2)
        case Ease::OutSine: return portable::sin(t * kPi * 0.5f);                       // sin(πt/2)
        case Ease::InOutSine: return 0.5f * (1.0f - portable::cos(t * kPi));            // (1 − cos πt)/2
        case Ease::InExpo: return portable::exp2(10.0f * t - 10.0f);                    // 2^(10t − 10)
        case Ease::OutExpo: return 1.0f - portable::exp2(-10.0f * t);                   // 1 − 2^(−10t)
        case Ease::InOutExpo:                                                      // 2^(20t−10)/2 | 1 − 2^(10−20t)/2
            return t < 0.5f ? 0.5f * portable::exp2(20.0f * t - 10.0f) : 1.0f - 0.5f * portable::exp2(10.0f - 20.0f * t);
        case Ease::InBack: return (back + 1.0f) * t * t * t - back * t * t;        // (s+1)t³ − s·t²
        case Ease::OutBack: return 1.0f - (back + 1.0f) * u * u * u + back * u * u;  // 1 + (s+1)(t−1)³ + s(t−1)²
        case Ease::InOutBack: {
            const float s = back * 1.525f;
            if (t < 0.5f) {
                const float x = 2.0f * t;  // InBack on the first half, scaled to [0, ½]
                return 0.5f * ((s + 1.0f) * x * x * x - s * x * x);
            }
            const float x = 2.0f * u;  // OutBack on the second half
            return 1.0f - 0.5f * ((s + 1.0f) * x * x * x - s * x * x);
        }
        case Ease::OutElastic: return outElastic(t, amplitude, period);
        case Ease::OutBounce: return outBounce(t);
        case Ease::Flash: return flash(t, amplitude, period);
    }
    return t;
}

}  // namespace railhop
