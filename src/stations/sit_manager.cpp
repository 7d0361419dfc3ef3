/*
 * Turns the wagon list into one flat list of places and walks it with two numbers, counter and
 * onWagon, that must move together. Start or a newly added coach rebuilds the list; boarding moves
 * onWagon in getWagon and counter in getSitPos or getSitPoint, and counterMinus undoes both. The
 * arithmetic holds only if each wagon supplies as many places as placesPerWagon says, since the
 * wagon is worked out from counter and not looked up.
 */
#include "stations/sit_manager.h"

#include "platform/core/scene.h"
#include "platform/core/state_report.h"
#include "platform/core/types.h"
#include "platform/tween/tween.h"
#include "presentation/canvas_manager.h"
#include "stations/level_kind.h"
#include "stations/my_wagon.h"
#include "stations/ref_lists.h"

namespace railhop {

SitManager* SitManager::instance = nullptr;

namespace {

// Places per wagon: the wagon-change rule counts in these steps.
constexpr int kSeatsPerWagon = 4;
constexpr int kGoodsPointsPerWagon = 6;

int placesPerWagon() { return inGoodsLevel() ? kGoodsPointsPerWagon : kSeatsPerWagon; }

}  // namespace

void SitManager::getAllWagonData() {
    if (inGoodsLevel()) {
        getAllGoodsPos();
        if (canvasManager::instance) counterObject = canvasManager::instance->GoodsCounter;
    } else {
        getAllSitPos();
        if (canvasManager::instance) counterObject = canvasManager::instance->passengerCounter;
    }
}

void SitManager::getAllSitPos() {
    for (const Ref<myWagon>& wagon : allMyWagon)
        if (wagon)
            for (const Ref<Transform>& seat : wagon->allSitPos) addToMainAllSitPos(seat.get());
}

void SitManager::getAllGoodsPos() {
    for (const Ref<myWagon>& wagon : allMyWagon)
        if (wagon)
            for (const Ref<Transform>& point : wagon->allSitPoint) addToMainAllGoodsPos(point.get());
}

void SitManager::addToMainAllSitPos(Transform* t) { appendOnce(MainAllSitPos, t); }

void SitManager::addToMainAllGoodsPos(Transform* t) { appendOnce(MainAllGoodaPos, t); }

void SitManager::addToAllMyWagon(myWagon* w) {
    appendOnce(allMyWagon, w);
    getAllWagonData();
}

Transform* SitManager::getWagon() {
    // Tested before the place is taken: with four seats, counter 0 makes onWagon 1 and counter 4
    // makes it 2, while 1 to 3 leave it alone. Call this once per boarding, as a second call at
    // the same boundary would skip a wagon.
    if (counter % placesPerWagon() == 0) ++onWagon;
    const int i = onWagon - 1;
    if (i < 0 || i >= static_cast<int>(allMyWagon.size()) || !allMyWagon[i]) return nullptr;
    return allMyWagon[i]->WagonVFX.get();
}

Transform* SitManager::getWalkPoint() {
    const int i = onWagon - 1;
    if (i < 0 || i >= static_cast<int>(allMyWagon.size()) || !allMyWagon[i]) return nullptr;
    return allMyWagon[i]->walkPoint.get();
}

Transform* SitManager::getSitPos() {
    // The range check comes first, so a list that is used up leaves counter where it is.
    if (counter < 0 || counter >= static_cast<int>(MainAllSitPos.size())) return nullptr;
    return MainAllSitPos[counter++].get();
}

Transform* SitManager::getSitPoint() {
    if (counter < 0 || counter >= static_cast<int>(MainAllGoodaPos.size())) return nullptr;
    return MainAllGoodaPos[counter++].get();
}

void SitManager::counterMinus() {
    if (counter <= 0) return;  // nothing handed out: nothing to give back
    --counter;
    // Taking back the fifth seat brings counter from 5 to 4, so the second wagon is empty again
    // and onWagon falls from 2 to 1; the next getWagon sees 4 % 4 == 0 and raises it back to 2.
    if (counter % placesPerWagon() == 0) --onWagon;
}

void SitManager::PopEffect() {
    if (!counterObject) return;
    Transform& counterTransform = counterObject->transform();
    // The closing setLocalScale fixes the scale at 0.5 whatever the punch left behind.
    scene()
        .service<TweenSystem>()
        .punchScale(counterTransform, Vec3(0.25f), 0.1, 10, 1.0f)
        .onComplete([&counterTransform] { counterTransform.setLocalScale(Vec3(0.5f)); });
}

void SitManager::awake() { instance = this; }

void SitManager::start() {
    getAllWagonData();
    if (auto* report = scene().findService<StateReport>())
        report->add(*this, "places", [this](nlohmann::ordered_json& s) {
            s["counter"] = counter;
            s["onWagon"] = onWagon;
            s["wagons"] = allMyWagon.size();
            s["seats"] = namesOf(MainAllSitPos);
            s["goodsPoints"] = namesOf(MainAllGoodaPos);
        });
}

void SitManager::onDestroy() {
    // A registry created later may already have taken over instance, so it is cleared only when it
    // still points here.
    if (instance == this) instance = nullptr;
}

void SitManager::describe(TypeBuilder<SitManager>& t) {
    t.field("MainAllSitPos", &SitManager::MainAllSitPos);
    t.field("counter", &SitManager::counter);
    t.field("onWagon", &SitManager::onWagon);
    t.field("counterObject", &SitManager::counterObject);
    t.field("allMyWagon", &SitManager::allMyWagon);
    t.field("MainAllGoodaPos", &SitManager::MainAllGoodaPos);
    t.op("getAllWagonData", &SitManager::getAllWagonData);
    t.op("getAllSitPos", &SitManager::getAllSitPos);
    t.op("getAllGoodsPos", &SitManager::getAllGoodsPos);
    t.op("addToMainAllSitPos", &SitManager::addToMainAllSitPos);
    t.op("addToMainAllGoodsPos", &SitManager::addToMainAllGoodsPos);
    t.op("addToAllMyWagon", &SitManager::addToAllMyWagon);
    t.op("counterMinus", &SitManager::counterMinus);
    t.op("PopEffect", &SitManager::PopEffect);
}

}  // namespace railhop
