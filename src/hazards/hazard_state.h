#pragma once
// How the hazards show up in the headless state snapshot: each adds one entry, keyed by its
// object's path (Scene::pathOf, so two cars of one name stay two entries), to a shared section
// ("obstacles", "walls", "crossings"), for as long as it lives.
#include <functional>

#include <nlohmann/json_fwd.hpp>

namespace railhop {

class Component;

/// Adds `hazard`'s entry to the snapshot section `section`; `write` fills the entry. Call it
/// once, at creation. Without a StateReport service (bare test scenes) nothing is added.
void reportHazard(Component& hazard, const char* section, std::function<void(nlohmann::ordered_json&)> write);

}  // namespace railhop
