#include "hazards/npc_train.h"

namespace railhop {

NPCTrain* NPCTrain::instance = nullptr;

void NPCTrain::restartNPC() {}
void NPCTrain::awake() { instance = this; }
void NPCTrain::onDestroy() {
    if (instance == this) instance = nullptr;
}
void NPCTrain::onTriggerEnter(Collider&) {}

void NPCTrain::describe(TypeBuilder<NPCTrain>& t) {
    t.field("explosionEffect", &NPCTrain::explosionEffect);
    t.op("restartNPC", &NPCTrain::restartNPC);
}

}  // namespace railhop
