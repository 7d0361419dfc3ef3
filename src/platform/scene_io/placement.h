#pragma once
// Copies of a template placed along a track by distance: their number, and their poses once
// the whole file is expanded. Internal to scene_io.
#include <string>
#include <vector>

#include "platform/scene_io/expansion.h"

namespace railhop::scene_io {

/// How many copies `place` makes: one per distance of "at", or one every `every` units from
/// `from` to `to`, both ends included.
std::size_t placementCount(const Placement& place);

/// Poses every placed copy of `out` on its track; a track that is missing, or has no Spline,
/// goes to `errors` (for placements written in the top file).
void placeCopies(Expansion& out, std::vector<std::string>& errors);

}  // namespace railhop::scene_io
