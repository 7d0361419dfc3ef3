#include "stations/train_manager.h"

#include "platform/ui/ui_graphics.h"

namespace railhop {

TrainManager* TrainManager::instance = nullptr;
void TrainManager::setGoodCounterText() {}
void TrainManager::setPassengerCounterText() {}
void TrainManager::addPassenger(GameObject*) {}
void TrainManager::addGoods(GameObject*) {}
void TrainManager::addPassengersInTrain(GameObject*) {}
void TrainManager::addGoodsInTrain(GameObject*) {}
void TrainManager::RemovePassengersInTrain(GameObject*) {}
void TrainManager::RemoveGoodsInTrain(GameObject*) {}
void TrainManager::mythrow() {}
void TrainManager::mythrowOne() {}
void TrainManager::startUnBoarding() {}
void TrainManager::startingEndUnBoarding(GameObject*) {}
Routine TrainManager::startingUnboardingGoods() { co_return; }
Routine TrainManager::startingUnboardingPassengers() { co_return; }
Routine TrainManager::startEndUnBoardingGoods() { co_return; }
Routine TrainManager::startEndUnBoardingPassenger() { co_return; }
void TrainManager::checkForWinCondition() {}
void TrainManager::ResetTrainCounter() {}
void TrainManager::showInTrainEmoji() {}
void TrainManager::throwOut(GameObject&, bool) {}
void TrainManager::awake() { instance = this; }
void TrainManager::start() {}
void TrainManager::onDestroy() { if (instance == this) instance = nullptr; }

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
