/*
 * Hands out the end platform's places one after another by means of a single counter, `index`.
 * `getEndPos` raises it on each call and, in goods levels, also starts the routine that makes a
 * crowd member cheer. `awake` publishes the `instance` through which `Goods::Exit` and
 * `myPassengers::Exit` ask for a place.
 */
#include "stations/end_positions.h"

#include <string>

#include "platform/core/scene.h"
#include "platform/core/state_report.h"
#include "platform/core/types.h"
#include "stations/level_kind.h"
#include "stations/my_passengers.h"

namespace railhop {

EndPositions* EndPositions::instance = nullptr;

Transform* EndPositions::getEndPos() {
    ++index;
    if (inGoodsLevel()) startRoutine(startDance());
    // `index` is already raised here, so the place is one below it: the first call makes it 1 and
    // returns `allPos[0]`. With 6 places, the seventh call logs and returns null.
    const int i = index - 1;
    if (i >= static_cast<int>(allPos.size())) {
        scene().log().write("End place " + std::to_string(i) + " asked for, but the end platform has " +
                            std::to_string(allPos.size()));
        return nullptr;
    }
    return allPos[static_cast<std::size_t>(i)].get();
}

Routine EndPositions::startDance() {
    co_await WaitSeconds{0.0};
    const int i = index - 1;
    if (i >= 0 && i < static_cast<int>(allPassenger.size()) && allPassenger[static_cast<std::size_t>(i)])
        allPassenger[static_cast<std::size_t>(i)]->startWin();
}

void EndPositions::awake() { instance = this; }

void EndPositions::start() {
    // The end crowd only meets goods; in passenger levels the passengers themselves fill the places.
    if (!inGoodsLevel())
        for (const Ref<myPassengers>& member : allPassenger)
            if (member) member->gameObject().setActive(false);
    if (auto* report = scene().findService<StateReport>())
        report->add(*this, "endPositions", [this](nlohmann::ordered_json& s) {
            s["index"] = index;
            s["places"] = allPos.size();
        });
}

void EndPositions::onDestroy() {
    // Leaves the pointer alone when another instance has already taken it over in its own `awake`.
    if (instance == this) instance = nullptr;
}

void EndPositions::describe(TypeBuilder<EndPositions>& t) {
    t.field("allPos", &EndPositions::allPos);
    t.field("index", &EndPositions::index);
    t.field("allPassenger", &EndPositions::allPassenger);
}

}  // namespace railhop
