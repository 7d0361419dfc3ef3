/*
 * Keeps two things side by side for each kind of load: a counter for the HUD and a list of
 * objects. Boarding raises both, a hit lowers both from the back, and the unloading routines lower
 * the counter item by item while the list keeps its entries, because they address it by index. The
 * end-platform routines share dropCounter as a cursor and add to thisLevelThings, which
 * checkForWinCondition weighs against totalThings. ResetTrainCounter readies the load for another
 * run.
 */
#include "stations/train_manager.h"

#include <algorithm>
#include <string>

#include "flow/game_manager.h"
#include "flow/upgrade_system.h"
#include "hazards/triggers.h"
#include "platform/core/scene.h"
#include "platform/core/state_report.h"
#include "platform/core/types.h"
#include "platform/spline/spline_follower.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/camera_manger.h"
#include "presentation/canvas_manager.h"
#include "stations/goods.h"
#include "stations/level_kind.h"
#include "stations/my_passengers.h"
#include "stations/platform_manager.h"
#include "stations/ref_lists.h"
#include "stations/sit_manager.h"
#include "train/speed_manager.h"

namespace railhop {

TrainManager* TrainManager::instance = nullptr;

namespace {

std::string countText(int count, int capacity) { return std::to_string(count) + "/" + std::to_string(capacity); }

void refreshUpgradePanel() {
    if (UpgradeSystem::instance) UpgradeSystem::instance->setUpgradeUI();
}

}  // namespace

void TrainManager::setGoodCounterText() {
    if (goodsCounterText) goodsCounterText->setText(countText(goods, TotalGoodsForTrain));
}

void TrainManager::setPassengerCounterText() {
    if (PassengerCounterText) PassengerCounterText->setText(countText(passengers, TotalPassengersForTrain));
}

void TrainManager::addPassenger(GameObject* g) {
    // The count rises on each call but the list takes an object only once, so call this once per
    // boarder or the two drift apart.
    ++passengers;
    addPassengersInTrain(g);
    setPassengerCounterText();
}

void TrainManager::addGoods(GameObject* g) {
    ++goods;
    addGoodsInTrain(g);
    setGoodCounterText();
}

void TrainManager::addPassengersInTrain(GameObject* g) { appendOnce(allPassengerInTrain, g); }
void TrainManager::addGoodsInTrain(GameObject* g) { appendOnce(allGoodsInTrain, g); }
void TrainManager::RemovePassengersInTrain(GameObject* g) { removeFrom(allPassengerInTrain, g); }
void TrainManager::RemoveGoodsInTrain(GameObject* g) { removeFrom(allGoodsInTrain, g); }

// The level's kind picks the component to look for, and an item without it is not thrown, though
// the trace still records its name.
void TrainManager::throwOut(GameObject& item, bool onCamera) {
    if (inGoodsLevel()) {
        if (auto* g = item.getComponent<Goods>()) g->throwThisGood(onCamera);
    } else {
        if (auto* p = item.getComponent<myPassengers>()) p->throwThisPassenger(onCamera);
    }
    if (scene().trace().enabled()) scene().trace().record("throw", {{"who", item.name()}});
}

void TrainManager::mythrow() {
    const auto& onBoard = inGoodsLevel() ? allGoodsInTrain : allPassengerInTrain;
    for (const Ref<GameObject>& item : onBoard)
        if (item) throwOut(*item, false);
}

void TrainManager::mythrowOne() {
    const bool goodsLevel = inGoodsLevel();
    auto& onBoard = goodsLevel ? allGoodsInTrain : allPassengerInTrain;
    if (onBoard.empty()) return;
    // A single item needs its own case, since range(1, 1) would have no value to draw; the upper
    // bound is left out, so 5 on board gives 1 to 4.
    const int count = static_cast<int>(onBoard.size());
    // Never the whole load of a train of two or more: from 1 up to count - 1.
    const int n = count == 1 ? 1 : scene().random().range(1, count);
    scene().log().write("HHh " + std::to_string(n));
    // Works from the back: with 5 on board and n = 3, indices 4, 3 and 2 go, leaving the two
    // earliest boarders. Taking the latest first matches counterMinus, which can only give back
    // the last place handed out.
    for (int i = 0; i < n && !onBoard.empty(); ++i) {
        Ref<GameObject> latest = onBoard.back();
        if (latest) throwOut(*latest, true);
        onBoard.pop_back();
        // An empty reference counts as well: its entry, its count and its place all go together,
        // which keeps the three in step.
        if (goodsLevel) {
            --goods;
            setGoodCounterText();
        } else {
            --passengers;
            setPassengerCounterText();
        }
        if (SitManager::instance) SitManager::instance->counterMinus();
    }
}

void TrainManager::startUnBoarding() {
    if (SpeedManager::instance) SpeedManager::instance->endSeq();
    // Both routines start whatever the level's kind; each works on its own list, and the passenger
    // one alone goes on to the win check.
    startRoutine(startingUnboardingGoods());
    startRoutine(startingUnboardingPassengers());
}

void TrainManager::startingEndUnBoarding(GameObject* g) {
    LastTrigger = g;
    if (cameraManger::instance) cameraManger::instance->GotoEndPlatformCam();
    if (inGoodsLevel())
        startRoutine(startEndUnBoardingGoods());
    else
        startRoutine(startEndUnBoardingPassenger());
}

Routine TrainManager::startingUnboardingGoods() {
    // Last boarded first; these stay listed and do not count toward the win.
    for (std::size_t i = 0; i < allGoodsInTrain.size(); ++i) {
        // With three items this reads indices 2, 1, 0. The size is read again after each wait, so
        // a list cleared in the meantime ends the loop.
        const Ref<GameObject> item = allGoodsInTrain[allGoodsInTrain.size() - 1 - i];
        if (item)
            if (auto* g = item->getComponent<Goods>()) g->Exit();
        --goods;
        setGoodCounterText();
        co_await WaitSeconds{0.5};
    }
}

Routine TrainManager::startingUnboardingPassengers() {
    co_await WaitSeconds{0.2};
    // Boarding order here, each leaving 0.2 s before it is counted: with three on board the last
    // is counted at about 0.8 s, and the list is cleared and the result checked at about 1.8 s.
    for (std::size_t i = 0; i < allPassengerInTrain.size(); ++i) {
        const Ref<GameObject> item = allPassengerInTrain[i];
        if (item)
            if (auto* p = item->getComponent<myPassengers>()) {
                p->Exit();
                if (platformManager::instance) platformManager::instance->RemovePassengerFromThings(p);
            }
        co_await WaitSeconds{0.2};
        --passengers;
        ++thisLevelThings;
        setPassengerCounterText();
    }
    co_await WaitSeconds{1.0};
    allPassengerInTrain.clear();
    checkForWinCondition();
    refreshUpgradePanel();
}

Routine TrainManager::startEndUnBoardingPassenger() {
    if (SpeedManager::instance) SpeedManager::instance->endSeq();
    // With three on board and dropCounter 0, the first trigger takes indices 0 and 1; the second
    // takes 2, then finds 3 past the end and sets LastTriggerNotComplete. No entry is erased here,
    // since that would shift the indices dropCounter relies on.
    for (int k = dropCounter; k < dropCounter + 2; ++k) {
        if (k >= static_cast<int>(allPassengerInTrain.size())) {
            LastTriggerNotComplete = true;
            continue;
        }
        if (GameObject* item = allPassengerInTrain[k].get())
            if (auto* p = item->getComponent<myPassengers>()) {
                p->Exit();
                if (platformManager::instance) platformManager::instance->RemovePassengerFromThings(p);
            }
        --passengers;
        ++thisLevelThings;
        setPassengerCounterText();
    }
    // This can follow the loop because nothing in it waits, so no second unloading can start from
    // the old value.
    dropCounter += 2;
    co_await WaitFrame{};
    // With nothing on board this holds as well, so a trigger passed by an empty train still leads
    // to the win check.
    if (passengers <= 0) {
        allPassengerInTrain.clear();
        checkForWinCondition();
    }
    refreshUpgradePanel();
}

Routine TrainManager::startEndUnBoardingGoods() {
    if (SpeedManager::instance) SpeedManager::instance->endSeq();
    // The two items are taken at once: a second end trigger passed while these are still
    // leaving gets the next two, never the same ones again.
    const int first = dropCounter;
    dropCounter += 2;
    // Unlike the passenger routine this one waits inside the loop, so it counts from its own copy,
    // first, while dropCounter may already have moved on for a later trigger.
    for (int k = first; k < first + 2; ++k) {
        if (k >= static_cast<int>(allGoodsInTrain.size())) {
            LastTriggerNotComplete = true;
            continue;
        }
        if (GameObject* item = allGoodsInTrain[k].get())
            if (auto* g = item->getComponent<Goods>()) {
                g->Exit();
                if (platformManager::instance) platformManager::instance->RemoveGoodsFromThings(g);
            }
        --goods;
        ++thisLevelThings;
        setGoodCounterText();
        co_await WaitSeconds{0.1};
    }
    co_await WaitFrame{};
    // The counter covers overlapping unloadings, so the list is not cleared while another routine
    // still has items to take from it.
    if (goods <= 0) {
        allGoodsInTrain.clear();
        checkForWinCondition();
    }
    refreshUpgradePanel();
}

void TrainManager::checkForWinCondition() {
    if (SpeedManager::instance) SpeedManager::instance->setSpeed();
    // A level with totalThings at 0 counts as completed at once.
    const bool completed = thisLevelThings >= totalThings;
    if (scene().trace().enabled())
        scene().trace().record("outcome", {{"completed", completed},
                                           {"delivered", thisLevelThings},
                                           {"total", totalThings}});
    canvasManager* hud = canvasManager::instance;
    if (!hud) return;
    // A run that was lost on the way (out of fuel while unloading) has had its one end.
    gameManager* game = gameManager::instance;
    // The claim comes before either panel, so a run whose end was already taken shows no second
    // one; without a gameManager the panel is shown unclaimed.
    if (game && !game->claimRunEnd(completed ? gameManager::runEnd::Completed : gameManager::runEnd::PassengersLeft))
        return;
    if (completed) {
        hud->showWinPanelCompleted(3);
        return;
    }
    // With 6 in the level and 4 delivered, leftPassenger becomes 2.
    hud->leftPassenger = totalThings - thisLevelThings;
    hud->showWinPanelPassengerLeft(3);
    if (hud->msgText) hud->msgText->setText("Bring All Passenger... \n FYI - Upgrade Capacity");
}

void TrainManager::ResetTrainCounter() {
    allPassengerInTrain.clear();
    allGoodsInTrain.clear();
    dropCounter = 0;
    passengers = 0;
    goods = 0;
    setGoodCounterText();
    setPassengerCounterText();
    // Only after an unloading that came up short is LastTrigger switched on and its Trigger flag
    // lowered, so that it can fire on the next run; the mark is cleared even when LastTrigger is
    // empty.
    if (LastTriggerNotComplete) {
        LastTriggerNotComplete = false;
        if (LastTrigger) {
            LastTrigger->setActive(true);
            if (auto* trigger = LastTrigger->getComponent<Triggers>()) trigger->Trigger = false;
        }
    }
}

void TrainManager::showInTrainEmoji() {
    for (const Ref<GameObject>& item : allPassengerInTrain)
        if (item)
            if (auto* p = item->getComponent<myPassengers>()) p->startAngry();
}

void TrainManager::awake() { instance = this; }

void TrainManager::start() {
    // Room for the whole load, so that boarding grows no list.
    allPassengerInTrain.reserve(static_cast<std::size_t>(std::max(totalThings, 0)));
    // Both calls raise a negative totalThings to 0 first, because cast to size_t it would turn
    // into a huge number and reserve would throw.
    allGoodsInTrain.reserve(static_cast<std::size_t>(std::max(totalThings, 0)));
    setGoodCounterText();
    setPassengerCounterText();
    if (auto* report = scene().findService<StateReport>())
        report->add(*this, "load", [this](nlohmann::ordered_json& s) {
            s["passengers"] = passengers;
            s["TotalPassengersForTrain"] = TotalPassengersForTrain;
            s["goods"] = goods;
            s["TotalGoodsForTrain"] = TotalGoodsForTrain;
            s["allPassengerInTrain"] = namesOf(allPassengerInTrain);
            s["allGoodsInTrain"] = namesOf(allGoodsInTrain);
            s["dropCounter"] = dropCounter;
            s["thisLevelThings"] = thisLevelThings;
            s["totalThings"] = totalThings;
            s["LastTriggerNotComplete"] = LastTriggerNotComplete;
        });
}

void TrainManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void TrainManager::describe(TypeBuilder<TrainManager>& t) {
    t.field("goodsCounterText", &TrainManager::goodsCounterText);
    t.field("PassengerCounterText", &TrainManager::PassengerCounterText);
    t.field("goods", &TrainManager::goods);
    t.field("TotalGoodsForTrain", &TrainManager::TotalGoodsForTrain);
    t.field("passengers", &TrainManager::passengers);
    t.field("TotalPassengersForTrain", &TrainManager::TotalPassengersForTrain);
    t.field("allGoodsInTrain", &TrainManager::allGoodsInTrain);
    t.field("allPassengerInTrain", &TrainManager::allPassengerInTrain);
    t.field("LastTrigger", &TrainManager::LastTrigger);
    t.field("LastTriggerNotComplete", &TrainManager::LastTriggerNotComplete);
    t.field("dropCounter", &TrainManager::dropCounter);
    t.field("totalThings", &TrainManager::totalThings);
    t.field("thisLevelThings", &TrainManager::thisLevelThings);
    t.op("setGoodCounterText", &TrainManager::setGoodCounterText);
    t.op("setPassengerCounterText", &TrainManager::setPassengerCounterText);
    t.op("addPassenger", &TrainManager::addPassenger);
    t.op("addGoods", &TrainManager::addGoods);
    t.op("addPassengersInTrain", &TrainManager::addPassengersInTrain);
    t.op("addGoodsInTrain", &TrainManager::addGoodsInTrain);
    t.op("RemovePassengersInTrain", &TrainManager::RemovePassengersInTrain);
    t.op("RemoveGoodsInTrain", &TrainManager::RemoveGoodsInTrain);
    t.op("mythrow", &TrainManager::mythrow);
    t.op("mythrowOne", &TrainManager::mythrowOne);
    t.op("startUnBoarding", &TrainManager::startUnBoarding);
    t.op("startingEndUnBoarding", &TrainManager::startingEndUnBoarding);
    t.op("checkForWinCondition", &TrainManager::checkForWinCondition);
    t.op("ResetTrainCounter", &TrainManager::ResetTrainCounter);
    t.op("showInTrainEmoji", &TrainManager::showInTrainEmoji);
}

}  // namespace railhop
