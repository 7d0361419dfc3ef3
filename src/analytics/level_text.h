#pragma once
// The running level number as the analytics services receive it: plain decimal text.
#include <string>

#include "flow/splash_screen.h"

namespace railhop {

inline std::string levelText(Scene& scene) { return std::to_string(runningLevelNumber(scene)); }

}  // namespace railhop
