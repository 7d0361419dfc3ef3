/*
 * Formats the running level number with std::to_string, without padding or separators.
 */
#include "analytics/level_text.h"

#include "flow/splash_screen.h"

namespace railhop {

std::string levelText(Scene& scene) { return std::to_string(runningLevelNumber(scene)); }

}  // namespace railhop
