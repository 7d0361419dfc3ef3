#include "stations/pick_up_point.h"

// pickUpPoint is a marker only: scenes find it by type, so it needs its registration
// (register_types.cpp) and nothing else.
