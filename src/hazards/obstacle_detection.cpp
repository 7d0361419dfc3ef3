#include "hazards/obstacle_detection.h"

namespace railhop {

void obstacleDetection::setDetect(bool b) { detect = b; }

void obstacleDetection::start() {}

void obstacleDetection::update() {}

void obstacleDetection::describe(TypeBuilder<obstacleDetection>& t) {
    t.field("objectMask", &obstacleDetection::objectMask);
    t.field("detectionRange", &obstacleDetection::detectionRange);
    t.field("detect", &obstacleDetection::detect);
    t.op("setDetect", &obstacleDetection::setDetect);
}

}  // namespace railhop
