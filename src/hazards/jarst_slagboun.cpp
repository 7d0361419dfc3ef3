#include "hazards/jarst_slagboun.h"

namespace railhop {

void jarst_slagboun::setTrafficLight(bool) {}
void jarst_slagboun::car(bool) {}
void jarst_slagboun::GoUpStick() {}
void jarst_slagboun::GoDownStick() {}
void jarst_slagboun::start() {}

void jarst_slagboun::describe(TypeBuilder<jarst_slagboun>& t) {
    t.field("stick", &jarst_slagboun::stick);
    t.field("startRot", &jarst_slagboun::startRot);
    t.field("endRot", &jarst_slagboun::endRot);
    t.field("upTime", &jarst_slagboun::upTime);
    t.field("downTime", &jarst_slagboun::downTime);
    t.field("forSignal", &jarst_slagboun::forSignal);
    t.field("Blocks", &jarst_slagboun::Blocks);
    t.field("SignalLight", &jarst_slagboun::SignalLight);
    t.field("redLight", &jarst_slagboun::redLight);
    t.field("greenLight", &jarst_slagboun::greenLight);
    t.op("setTrafficLight", &jarst_slagboun::setTrafficLight);
    t.op("car", &jarst_slagboun::car);
}

}  // namespace railhop
