/*
 * Runs a stop at a platform from the trigger's call to the train's departure, and keeps the lists
 * of what each platform still holds. The trigger first sets platformInt and currentPin, then
 * StartTheBoarding launches a routine that walks the platform's lists and sends each entry off on
 * its own journey, pausing in between. Boarding does not shorten those lists; delivery does,
 * through the Remove methods, which also switch off a platform left empty. The run restart
 * therefore works on whatever is still listed.
 */
#include "stations/platform_manager.h"

#include <string>

#include "platform/core/scene.h"
#include "platform/core/state_report.h"
#include "platform/core/types.h"
#include "platform/spline/spline_follower.h"
#include "presentation/camera_manger.h"
#include "presentation/canvas_manager.h"
#include "presentation/game_sounds.h"
#include "presentation/text_effects.h"
#include "stations/goods.h"
#include "stations/level_kind.h"
#include "stations/my_passengers.h"
#include "stations/pin_anim.h"
#include "stations/ref_lists.h"
#include "stations/sit_manager.h"
#include "stations/train_manager.h"
#include "train/speed_manager.h"

namespace railhop {

platformManager* platformManager::instance = nullptr;

void platformManager::ExportThings::describe(TypeBuilder<ExportThings>& t) {
    t.field("allPassengers", &ExportThings::allPassengers);
    t.field("allGoods", &ExportThings::allGoods);
    t.field("platformTriggers", &ExportThings::platformTriggers);
    t.field("pin", &ExportThings::pin);
    t.field("goodsGuy", &ExportThings::goodsGuy);
}

void platformManager::setPlatformInt(int _i) { platformInt = _i; }

void platformManager::setCurrentPin(pinAnim* _current) { currentPin = _current; }

void platformManager::StartTheBoarding() {
    if (SpeedManager::instance) SpeedManager::instance->setSpeed();
    if (currentPin) currentPin->startAnim();
    startRoutine(startBoarding());
}

// A routine spread over many frames: each co_await gives control back to the game, while the
// boarders already sent off carry on with their own tweens.
Routine platformManager::startBoarding() {
    // A platform index the scene never listed boards nothing: the train stands its 2 s.
    auto platform = [this]() -> ExportThings* {
        // Looked up afresh at each use, because platformInt and the list may change while the
        // routine waits. With three platforms, indexes 0 to 2 are valid; others give null, which
        // ends both loops at once.
        if (platformInt < 0 || platformInt >= static_cast<int>(things.size())) return nullptr;
        return &things[static_cast<std::size_t>(platformInt)];
    };
    if (platformInt < 0 || platformInt >= static_cast<int>(things.size()))
        scene().log().write("Boarding at platform " + std::to_string(platformInt) + ", which the platform list lacks");

    if (cameraManger::instance) cameraManger::instance->GotoBoardingCam();
    co_await WaitSeconds{0.3};

    // A full train does not end the loop: those left behind are still visited, so that each turns
    // angry, and they cost no wait. With five waiting and three free seats at 0.5 s a step, the
    // stop lasts 0.3 + 1.5 + 1.7 = 3.5 s.
    for (std::size_t i = 0; platform() && i < platform()->allPassengers.size(); ++i) {
        myPassengers* p = platform()->allPassengers[i].get();
        if (!p || FullForPassenger(*p)) continue;
        p->GoToTrain(WagonDoor.get(), currentWagon.get());
        co_await WaitSeconds{goodsBoardingTime};
    }

    for (std::size_t i = 0; platform() && i < platform()->allGoods.size(); ++i) {
        Goods* g = platform()->allGoods[i].get();
        myPassengers* carrier = platform()->goodsGuy.get();
        if (!g || FullForGoods(*g, carrier)) continue;
        g->GoToTrain(WagonDoor.get(), currentWagon.get());
        // Reached only when the last listed item boards; if the train is full by then, the
        // continue above has skipped the wave and the carrier is angry instead.
        if (i + 1 == platform()->allGoods.size() && carrier) {
            carrier->startWave();
            if (TextEffects::instance) {
                TextEffects::instance->TransporterPos = &carrier->transform();
                TextEffects::instance->showTextEffect(TextEffects::texts::yeyy);
            }
        }
        // At 0.5 s per passenger this is 0.125 s per item, so eight items take one second.
        co_await WaitSeconds{goodsBoardingTime * 0.25};
    }

    // Together with the wait after the last passenger this covers the 2.2 s boarding journey: 0.5
    // + 1.7 = 2.2. Shortening either one lets the train go while someone is still on the way to
    // the seat.
    co_await WaitSeconds{1.7};

    if (SpeedManager* speed = SpeedManager::instance) {
        speed->canMove = true;
        if (speed->Engine) speed->Engine->setEnabled(true);
    }
    if (canvasManager* hud = canvasManager::instance) {
        // Only the counter that belongs to the level's kind of load is hidden.
        const Ref<GameObject>& counter = inGoodsLevel() ? hud->GoodsCounter : hud->passengerCounter;
        if (counter) counter->setActive(false);
    }
    if (cameraManger::instance) cameraManger::instance->gotoGameCam();
    if (scene().trace().enabled()) scene().trace().record("depart", {{"platform", platformInt}});
    GameSounds::play(GameSound::Whistle);
}

// More than a query: a true answer has already made the passenger angry, so ask once per boarder.
// With a capacity of 8, seven aboard lets one more in and eight refuses. Without a train manager
// there is no limit.
bool platformManager::FullForPassenger(myPassengers& a) {
    TrainManager* train = TrainManager::instance;
    if (!train || static_cast<int>(train->allPassengerInTrain.size()) < train->TotalPassengersForTrain) return false;
    scene().log().write("Show Angry Emojis" + a.gameObject().name());
    a.startAngry();
    return true;
}

// The item itself shows nothing; its carrier reacts for it, once per refused item. A platform
// without a carrier still leaves the item behind.
bool platformManager::FullForGoods(Goods& a, myPassengers* p) {
    TrainManager* train = TrainManager::instance;
    if (!train || static_cast<int>(train->allGoodsInTrain.size()) < train->TotalGoodsForTrain) return false;
    scene().log().write("Show Goods Angry Emojis" + a.gameObject().name());
    if (p) p->startAngry();
    return true;
}

void platformManager::setExitDoorAndDrop(Transform* t) {
    // Recorded before the unloading starts, so that code run from startUnBoarding already finds
    // the new door.
    ExitDoor = t;
    if (TrainManager::instance) TrainManager::instance->startUnBoarding();
}

void platformManager::addToTrain(GameObject* g) {
    appendOnce(inTrain, g);
}

// Only a platform that really lost an entry is checked for being empty; one that had no passengers
// from the outset keeps its triggers.
void platformManager::RemovePassengerFromThings(myPassengers* passengers) {
    for (std::size_t i = 0; i < things.size(); ++i)
        if (removeFrom(things[i].allPassengers, passengers)) disablePlatformPassenger(static_cast<int>(i));
}

void platformManager::RemoveGoodsFromThings(Goods* _goods) {
    for (std::size_t i = 0; i < things.size(); ++i)
        if (removeFrom(things[i].allGoods, _goods)) disablePlatformGoods(static_cast<int>(i));
}

void platformManager::disablePlatformPassenger(int _i) {
    // This is also bound as a scene operation, so the index may come from level data and is
    // checked here.
    if (_i < 0 || _i >= static_cast<int>(things.size())) return;
    ExportThings& p = things[static_cast<std::size_t>(_i)];
    if (p.allPassengers.empty() && p.platformTriggers) p.platformTriggers->setActive(false);
}

void platformManager::disablePlatformGoods(int _i) {
    if (_i < 0 || _i >= static_cast<int>(things.size())) return;
    ExportThings& p = things[static_cast<std::size_t>(_i)];
    // The carrier and the triggers stay for as long as one item is listed, including goods dropped
    // at a drop point.
    if (!p.allGoods.empty()) return;
    if (p.platformTriggers) p.platformTriggers->setActive(false);
    if (p.goodsGuy) p.goodsGuy->gameObject().setActive(false);
}

void platformManager::ResetAllEmoji() {
    for (ExportThings& p : things)
        for (const Ref<myPassengers>& passenger : p.allPassengers)
            if (passenger) passenger->resetEmoji();
}

void platformManager::ResetAllGoods() {
    for (ExportThings& p : things)
        for (const Ref<Goods>& item : p.allGoods)
            if (item) item->resetGoods();
    // resetEmoji leaves the active flag alone, so a carrier hidden by disablePlatformGoods stays
    // hidden.
    for (ExportThings& p : things)
        if (p.goodsGuy) p.goodsGuy->resetEmoji();
}

void platformManager::ResetPin() {
    const bool goodsLevel = inGoodsLevel();
    for (ExportThings& p : things) {
        // Load of the other kind does not count: in a goods level, a platform listing only
        // passengers gets no pin back.
        const bool holdsLoad = goodsLevel ? !p.allGoods.empty() : !p.allPassengers.empty();
        if (holdsLoad && p.pin) p.pin->resetPin();
    }
}

// The first item stays where it is and anchors the row. With it at x = 2 and addPos.x = 1.5, the
// next two stand at 3.5 and 5. Without a first item nothing is moved.
void platformManager::placeGoods() {
    if (platformInt < 0 || platformInt >= static_cast<int>(things.size())) return;
    const std::vector<Ref<Goods>>& row = things[static_cast<std::size_t>(platformInt)].allGoods;
    if (row.empty() || !row[0]) return;
    currentPos = row[0]->transform().position();
    for (std::size_t i = 1; i < row.size(); ++i) {
        // Stepped before the null test, so a missing item leaves its gap and the later ones keep
        // their places.
        currentPos += addPos;
        if (row[i]) row[i]->transform().setPosition(currentPos);
    }
}

void platformManager::awake() { instance = this; }

void platformManager::start() {
    // Room for every platform's load, so that boarding grows no list.
    std::size_t load = 0;
    for (const ExportThings& p : things) load += p.allPassengers.size() + p.allGoods.size();
    inTrain.reserve(load);
    // The report service is optional. The callback reads the live members when it is called, not
    // their values at scene start.
    if (auto* report = scene().findService<StateReport>())
        report->add(*this, "platforms", [this](nlohmann::ordered_json& s) {
            s["platformInt"] = platformInt;
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const ExportThings& p : things)
                list.push_back({{"waitingPassengers", p.allPassengers.size()},
                                {"waitingGoods", p.allGoods.size()},
                                {"triggersActive", p.platformTriggers && p.platformTriggers->activeSelf()}});
            s["things"] = std::move(list);
            s["inTrain"] = inTrain.size();
        });
}

void platformManager::onDestroy() {
    // Cleared only if it still points here, so that destroying an older manager does not
    // unregister a newer one.
    if (instance == this) instance = nullptr;
}

void platformManager::checkSceneEntry(const ComponentEntryCheck& check) {
    const auto step = check.entry.find("goodsBoardingTime");
    // An entry without the field keeps the default of 0.5 s, which passes; a value that is not a
    // number is not judged here.
    if (step == check.entry.end() || !step->is_number()) return;
    // The limit itself is allowed: 0.5 + 1.7 just covers the 2.2 s journey, while 0.4 gives 2.1
    // and is reported.
    if (step->get<double>() < kShortestBoardingStep)
        check.error("goodsBoardingTime: " + step->dump() + " s is below 0.5 s: the train would leave before the " +
                    "last passenger has landed in the seat");
}

void platformManager::describe(TypeBuilder<platformManager>& t) {
    t.field("WagonDoor", &platformManager::WagonDoor);
    t.field("ExitDoor", &platformManager::ExitDoor);
    t.field("platformInt", &platformManager::platformInt);
    t.field("things", &platformManager::things);
    t.field("currentPos", &platformManager::currentPos);
    t.field("addPos", &platformManager::addPos);
    t.field("currentPin", &platformManager::currentPin);
    t.field("goodsBoardingTime", &platformManager::goodsBoardingTime);
    t.field("inTrain", &platformManager::inTrain);
    t.field("currentWagon", &platformManager::currentWagon);
    // Operations that scene events call by name; renaming one here breaks the scenes that use it.
    t.op("setPlatformInt", &platformManager::setPlatformInt);
    t.op("setCurrentPin", &platformManager::setCurrentPin);
    t.op("StartTheBoarding", &platformManager::StartTheBoarding);
    t.op("setExitDoorAndDrop", &platformManager::setExitDoorAndDrop);
    t.op("addToTrain", &platformManager::addToTrain);
    t.op("RemovePassengerFromThings", &platformManager::RemovePassengerFromThings);
    t.op("RemoveGoodsFromThings", &platformManager::RemoveGoodsFromThings);
    t.op("disablePlatformPassenger", &platformManager::disablePlatformPassenger);
    t.op("disablePlatformGoods", &platformManager::disablePlatformGoods);
    t.op("ResetAllEmoji", &platformManager::ResetAllEmoji);
    t.op("ResetAllGoods", &platformManager::ResetAllGoods);
    t.op("ResetPin", &platformManager::ResetPin);
    t.op("placeGoods", &platformManager::placeGoods);
}

}  // namespace railhop
