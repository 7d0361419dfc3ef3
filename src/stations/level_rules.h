#pragma once
// The rules a level's data must keep across objects, or the level could not be played to its
// end: checked by `railhop validate` (and by every load) through the component types' rules.
//
//   platform stops   every stop trigger of platform i (its BoardingCollider's three) binds
//                    setPlatformInt(i), setCurrentPin(that platform's pin) and StartTheBoarding
//   level load       TrainManager.totalThings equals the passengers (or goods) the platforms hold
//                    (the whole load below: what the platforms hold, or totalThings without them)
//   end unloading    without a drop point, the end triggers unload the whole load, two items each
//   end places       EndPositions has a place for every item, and in goods levels a crowd member
//                    for each place handed out
//   end triggers     each end trigger has a trigger collider, or it would never fire
//   boarding         platformManager names the place registry (currentWagon), whose allMyWagon
//                    lists every coach of the level
//
// They see the level as its load builds it, objects inside template instances included (see
// ComponentEntryCheck). A level without the component a rule starts from (no TrainManager, no
// platformManager) has nothing to check.
#include "platform/core/describe.h"

namespace railhop {

/// platformManager: the stop triggers of every platform, bound to that platform.
void checkPlatformStops(const ComponentEntryCheck& check);
/// TrainManager: totalThings against the platforms' load; the end triggers against the load.
void checkLevelLoad(const ComponentEntryCheck& check);
/// EndPositions: places (and the goods level's crowd) for the whole load.
void checkEndPlaces(const ComponentEntryCheck& check);
/// platformManager: the place registry the boarding hands places from.
void checkPlaceRegistry(const ComponentEntryCheck& check);
/// SitManager: every coach of the level in allMyWagon.
void checkCoachList(const ComponentEntryCheck& check);

}  // namespace railhop
