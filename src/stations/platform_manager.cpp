#include "stations/platform_manager.h"

#include "stations/my_passengers.h"
#include "stations/goods.h"
#include "stations/pin_anim.h"
#include "stations/sit_manager.h"

namespace railhop {

platformManager* platformManager::instance = nullptr;
void platformManager::ExportThings::describe(TypeBuilder<ExportThings>& t) {
    t.field("allPassengers", &ExportThings::allPassengers);
    t.field("allGoods", &ExportThings::allGoods);
    t.field("platformTriggers", &ExportThings::platformTriggers);
    t.field("pin", &ExportThings::pin);
    t.field("goodsGuy", &ExportThings::goodsGuy);
}
void platformManager::setPlatformInt(int) {}
void platformManager::setCurrentPin(pinAnim*) {}
void platformManager::StartTheBoarding() {}
Routine platformManager::startBoarding() { co_return; }
void platformManager::setExitDoorAndDrop(Transform*) {}
void platformManager::addToTrain(GameObject*) {}
void platformManager::RemovePassengerFromThings(myPassengers*) {}
void platformManager::RemoveGoodsFromThings(Goods*) {}
void platformManager::disablePlatformPassenger(int) {}
void platformManager::disablePlatformGoods(int) {}
void platformManager::ResetAllEmoji() {}
void platformManager::ResetAllGoods() {}
void platformManager::ResetPin() {}
void platformManager::placeGoods() {}
bool platformManager::FullForPassenger(myPassengers&) { return false; }
bool platformManager::FullForGoods(Goods&, myPassengers*) { return false; }
void platformManager::awake() { instance = this; }
void platformManager::onDestroy() { if (instance == this) instance = nullptr; }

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
