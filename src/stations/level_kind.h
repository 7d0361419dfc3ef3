#pragma once
// Which kind of load the current level carries. Boarding, unloading, the place registry,
// the wagons' chairs and the end crowd all branch on it.

namespace railhop {

/// True in a goods level; false in a passenger level and in scenes without a game manager.
bool inGoodsLevel();

}  // namespace railhop
