#include "stations/sit_manager.h"

#include "stations/my_wagon.h"

namespace railhop {

SitManager* SitManager::instance = nullptr;
void SitManager::getAllWagonData() {}
void SitManager::getAllSitPos() {}
void SitManager::getAllGoodsPos() {}
void SitManager::addToMainAllSitPos(Transform*) {}
void SitManager::addToMainAllGoodsPos(Transform*) {}
void SitManager::addToAllMyWagon(myWagon*) {}
Transform* SitManager::getWagon() { return nullptr; }
Transform* SitManager::getWalkPoint() { return nullptr; }
Transform* SitManager::getSitPos() { return nullptr; }
Transform* SitManager::getSitPoint() { return nullptr; }
void SitManager::counterMinus() {}
void SitManager::PopEffect() {}
void SitManager::awake() { instance = this; }
void SitManager::start() {}
void SitManager::onDestroy() { if (instance == this) instance = nullptr; }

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
