#pragma once
// Sines, powers and their kin for floats, with the same bits from every C library.
//
// The float functions (sinf, powf, ...) of two C libraries (glibc natively, musl in the
// browser) may disagree in the last bit, which would make a run's trace differ between the
// two builds. Their double functions disagree by at most a double's last bit, which rounding
// to float hides (short of a result within about 1e-16 of a float rounding boundary), so the
// engine computes these in double and rounds once. Header only: every module may use it.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace railhop::portable {

inline float sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
inline float cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
inline float tan(float x) { return static_cast<float>(std::tan(static_cast<double>(x))); }
inline float asin(float x) { return static_cast<float>(std::asin(static_cast<double>(x))); }
inline float acos(float x) { return static_cast<float>(std::acos(static_cast<double>(x))); }
inline float atan2(float y, float x) {
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float exp(float x) { return static_cast<float>(std::exp(static_cast<double>(x))); }
inline float exp2(float x) { return static_cast<float>(std::exp2(static_cast<double>(x))); }
inline float pow(float x, float y) { return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y))); }

/// glm::angleAxis with the sine and cosine above: `angle` in radians about the unit `axis`.
inline glm::quat angleAxis(float angle, const glm::vec3& axis) {
    return glm::quat(cos(angle * 0.5f), axis * sin(angle * 0.5f));
}

}  // namespace railhop::portable
