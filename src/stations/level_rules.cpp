/*
 * Checks a level's data across objects and reports mistakes through `check.error`, changing
 * nothing. The helpers first settle the kind of level and the size of its load, taken from the
 * platforms or else from `totalThings`. The public checks then compare that load with the end
 * triggers, end places and crowd, and follow references from platforms to their stop triggers and
 * from the registry to its coaches. Most missing links are skipped quietly, so a check reports
 * only what it can reach.
 */
#include "stations/level_rules.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "flow/game_manager.h"
#include "platform/core/entry_rules.h"
#include "hazards/triggers.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"
#include "stations/boarding_collider.h"
#include "stations/drop_point.h"
#include "stations/end_positions.h"
#include "stations/my_wagon.h"
#include "stations/platform_manager.h"
#include "stations/train_manager.h"

namespace railhop {
namespace {

// A missing field or one that is not an array counts as 0, so callers can compare sizes without
// testing the field themselves.
std::size_t listSize(const Json& entry, const char* field) {
    const auto it = entry.find(field);
    return it != entry.end() && it->is_array() ? it->size() : 0;
}

/// The level's kind as its game manager says (passengers when it does not).
bool goodsLevel(const ComponentEntryCheck& check) {
    // The loop returns in its first pass: the first game manager found decides, and a missing
    // `gameMode` means passengers.
    for (const ComponentEntryCheck::Found& game : check.componentsOfType(typeid(gameManager))) {
        const auto mode = game.entry->find("gameMode");
        return mode != game.entry->end() && *mode == "goodsMode";
    }
    return false;
}

/// The passengers (or goods) the level's platforms hold; false when the file has no platforms.
bool platformLoad(const ComponentEntryCheck& check, bool goods, std::size_t& load) {
    const std::vector<ComponentEntryCheck::Found> managers = check.componentsOfType(typeid(platformManager));
    // `load` is written only after this test, so a false result leaves the caller's value
    // untouched.
    if (managers.empty()) return false;
    load = 0;
    for (const ComponentEntryCheck::Found& manager : managers) {
        const auto things = manager.entry->find("things");
        if (things == manager.entry->end() || !things->is_array()) continue;
        // Only the list that matches the level's kind is counted. Two platforms with 3 and 2 goods
        // give 5, whatever their passenger lists hold.
        for (const Json& platform : *things) load += listSize(platform, goods ? "allGoods" : "allPassengers");
    }
    return true;
}

// A missing or non-integer value reads as 0; a negative one is passed on as it is.
int totalThingsOf(const Json& trainManager) {
    const auto value = trainManager.find("totalThings");
    return value != trainManager.end() && value->is_number_integer() ? value->get<int>() : 0;
}

/// The load the level holds: what its platforms hold, or, without platforms in the file, its
/// totalThings (a mismatch of the two is the train manager's own message); false with neither.
bool wholeLoad(const ComponentEntryCheck& check, bool goods, std::size_t& load) {
    if (platformLoad(check, goods, load)) return true;
    for (const ComponentEntryCheck::Found& keeper : check.componentsOfType(typeid(TrainManager))) {
        // Clamped before the cast, because a negative number turned into `std::size_t` would
        // become a huge load.
        load = static_cast<std::size_t>(std::max(totalThingsOf(*keeper.entry), 0));
        return true;
    }
    return false;
}

/// True when some binding of the entry's OnEvent calls `op`; `arg` gets its argument.
bool binds(const Json& triggers, std::string_view op, const Json** arg = nullptr) {
    const auto bindings = triggers.find("OnEvent");
    if (bindings == triggers.end() || !bindings->is_array()) return false;
    // The first binding that names `op` decides; a later one with the same name is not looked at.
    // When it has no argument, `*arg` becomes null. When no binding matches, `*arg` is not
    // written, so callers start it at null.
    for (const Json& binding : *bindings) {
        const auto name = binding.find("op");
        if (name == binding.end() || *name != op) continue;
        if (arg) {
            const auto value = binding.find("arg");
            *arg = value == binding.end() ? nullptr : &*value;
        }
        return true;
    }
    return false;
}

const char* loadName(bool goods) { return goods ? "goods" : "passengers"; }

}  // namespace

// Follows each platform to its BoardingCollider, then to the stop objects and their `Triggers`,
// and moves on wherever a link is missing. The three bindings are tested independently, so one
// stop can report up to three errors.
void checkPlatformStops(const ComponentEntryCheck& check) {
    const auto things = check.entry.find("things");
    if (things == check.entry.end() || !things->is_array()) return;
    for (std::size_t i = 0; i < things->size(); ++i) {
        const Json& platform = (*things)[i];
        const std::string which = "things[" + std::to_string(i) + "]";
        const auto stopsField = platform.find("platformTriggers");
        if (stopsField == platform.end()) continue;
        const std::string_view stopsId = referencedId(*stopsField);
        const Json* stops = stopsId.empty() ? nullptr : check.componentOf(stopsId, typeid(BoardingCollider));
        if (!stops) continue;  // no BoardingCollider there: the scene's references say so
        const auto pinField = platform.find("pin");
        const std::string_view pinId = pinField == platform.end() ? std::string_view() : referencedId(*pinField);
        const auto all = stops->find("allTriggers");
        if (all == stops->end() || !all->is_array()) continue;
        for (const Json& stop : *all) {
            const std::string_view stopId = referencedId(stop);
            const Json* triggers = stopId.empty() ? nullptr : check.componentOf(stopId, typeid(Triggers));
            if (!triggers) continue;
            const std::string at = which + ": the stop trigger " + inQuotes(stopId) + " ";
            const Json* index = nullptr;
            if (!binds(*triggers, "setPlatformInt", &index))
                check.error(at + "never sets its platform (setPlatformInt " + std::to_string(i) + ")");
            else if (!index || !index->is_number_integer() || index->get<long long>() != static_cast<long long>(i))
                check.error(at + "sets platform " + (index ? index->dump() : std::string("(none)")) + ", not " +
                            std::to_string(i) + ": the train would board another platform's load");
            // Compared by referenced id against the pin named in the same platform entry, so a pin
            // that belongs to another platform is caught.
            const Json* pin = nullptr;
            if (!binds(*triggers, "setCurrentPin", &pin))
                check.error(at + "never sets the platform's pin (setCurrentPin " + inQuotes(pinId) + ")");
            else if (!pin || referencedId(*pin) != pinId)
                check.error(at + "sets the pin " + (pin ? pin->dump() : std::string("(none)")) +
                            ", but the platform's pin is " + inQuotes(pinId));
            if (!binds(*triggers, "StartTheBoarding"))
                check.error(at + "never starts the boarding (StartTheBoarding)");
        }
    }
}

void checkLevelLoad(const ComponentEntryCheck& check) {
    const bool goods = goodsLevel(check);
    const int total = totalThingsOf(check.entry);
    std::size_t load = 0;
    // Compared only when the file has platforms. A negative total becomes a huge unsigned number
    // in the cast and is therefore reported as a mismatch.
    if (platformLoad(check, goods, load) && static_cast<std::size_t>(total) != load)
        check.error("totalThings is " + std::to_string(total) + ", but the platforms hold " + std::to_string(load) + " " +
                    loadName(goods) + ": the win check would never find everything delivered");
    // Fills `load` again for the unloading rule: the platforms' count if there are any, otherwise
    // `totalThings`.
    if (!wholeLoad(check, goods, load)) return;

    // A drop point unloads along the track and always ends the run; without one, the end
    // triggers must take everything off, two items each, or the level could never end.
    if (!check.componentsOfType(typeid(dropPoint)).empty()) return;
    std::size_t endTriggers = 0;
    for (const ComponentEntryCheck::Found& t : check.componentsOfType(typeid(Triggers))) {
        if (!binds(*t.entry, "startingEndUnBoarding")) continue;
        // Counted before its collider is tested, so a trigger without one gives its own message
        // and does not also lower the capacity worked out below.
        ++endTriggers;
        const Json* collider = check.componentOf(t.objectId, typeid(Collider));
        if (!collider || !collider->value("isTrigger", false))
            check.error("the end trigger " + inQuotes(t.objectId) + " has no trigger collider: it would never fire");
    }
    // Seven items need four end triggers: three unload 6, which is less than 7, while four could
    // take 8.
    if (endTriggers * 2 < load)
        check.error("the end triggers unload " + std::to_string(endTriggers * 2) + " " + loadName(goods) + " (" +
                    std::to_string(endTriggers) + " bound to startingEndUnBoarding, two items each), but the level " +
                    "holds " + std::to_string(load) + ": the level could never end");
}

// Measures places against the same whole load as the unloading rule. A load of 6 passes with 6
// places and fails with 5, since `EndPositions::getEndPos` hands out each place once.
void checkEndPlaces(const ComponentEntryCheck& check) {
    const bool goods = goodsLevel(check);
    std::size_t load = 0;
    if (!wholeLoad(check, goods, load)) return;
    const std::size_t places = listSize(check.entry, "allPos");
    if (places < load)
        check.error("allPos has " + std::to_string(places) + " end places for the level's " + std::to_string(load) +
                    " " + loadName(goods) + ": the last ones would find no place");
    const std::size_t crowd = listSize(check.entry, "allPassenger");
    // Passenger levels are exempt because `EndPositions::start` hides the crowd there and no cheer
    // routine is started.
    if (goods && crowd < load)
        check.error("allPassenger has " + std::to_string(crowd) + " crowd members for the level's " +
                    std::to_string(load) + " goods: each delivered item needs one to cheer it");
}

// Neither `Goods::GoToTrain` nor `myPassengers::GoToTrain` boards anything without a SitManager,
// so the field must be filled.
void checkPlaceRegistry(const ComponentEntryCheck& check) {
    requireField(check, "currentWagon", "names no SitManager: nobody boarding would find a seat");
}

void checkCoachList(const ComponentEntryCheck& check) {
    const auto listed = check.entry.find("allMyWagon");
    std::vector<std::string_view> ids;
    if (listed != check.entry.end() && listed->is_array())
        for (const Json& wagon : *listed) ids.push_back(referencedId(wagon));
    // Returns after a single message; going on would add another for each coach in the level.
    if (ids.empty()) {
        check.error("allMyWagon lists no coach: nobody could board");
        return;
    }
    // Works from the coaches in the level back to the list, so it finds coaches left out rather
    // than bad list entries.
    for (const ComponentEntryCheck::Found& coach : check.componentsOfType(typeid(myWagon)))
        if (std::find(ids.begin(), ids.end(), coach.objectId) == ids.end())
            check.error("allMyWagon leaves out the coach " + inQuotes(coach.objectId) +
                        ": its places would never be handed out and the load they hold would be left behind");
}

}  // namespace railhop
