#include "hazards/new_obstacle_detection.h"
// Nothing to do: the component carries no behaviour.
