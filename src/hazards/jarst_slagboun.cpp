/*
 * Drives a barrier that keeps itself going. Each swing first switches the lamps and, with
 * forSignal, the blocks, then tweens the arm; when the tween completes, a delayed call starts the
 * opposite swing. start() sets off the first one, so the chain runs on without any per-frame
 * update. state_ is written at both ends of a swing, and the hazard report reads it.
 */
#include "hazards/jarst_slagboun.h"

#include "hazards/hazard_state.h"
#include "platform/core/entry_rules.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/tween/tween.h"

namespace railhop {

void jarst_slagboun::setTrafficLight(bool b) {
    const Material& lamp = b ? greenLight : redLight;
    for (const Ref<MeshRenderer>& light : SignalLight)
        if (light) light->setMaterial(lamp);
}

void jarst_slagboun::car(bool b) {
    for (const Ref<GameObject>& block : Blocks)
        if (block) block->setActive(b);
}

void jarst_slagboun::GoUpStick() {
    state_ = ArmState::Rising;
    setTrafficLight(true);
    // Without forSignal the arm never touches Blocks; they then change only through the bindable
    // car operation.
    if (forSignal) car(true);
    swing(true);
}

void jarst_slagboun::GoDownStick() {
    state_ = ArmState::Lowering;
    setTrafficLight(false);
    if (forSignal) car(false);
    swing(false);
}

// With upTime 3 and downTime 2, a rise begun at 0 s ends at 0.5, lowering runs from 2.5 to 3.0,
// and the next rise begins at 6.0.
void jarst_slagboun::swing(bool rising) {
    Transform* arm = stick.get();
    if (!arm) return;  // no arm: the lamps and blocks have switched, the cycle stops here
    // Tied to the barrier too, so the callback never outlives it.
    scene()
        .service<TweenSystem>()
        .localRotateEuler(*arm, rising ? endRot : startRot, kSwingTime)
        .setTarget(gameObject())
        .onComplete([this, rising] {
            if (rising) {
                state_ = ArmState::Up;
                // The field is named after the move it delays: downTime is the wait before going
                // down, so it is spent with the arm up.
                invoke("GoDownStick", downTime, [this] { GoDownStick(); });
            } else {
                state_ = ArmState::Down;
                invoke("GoUpStick", upTime, [this] { GoUpStick(); });
            }
        });
}

void jarst_slagboun::awake() {
    reportHazard(*this, "crossings", [this](nlohmann::ordered_json& s) {
        static constexpr const char* kNames[] = {"rising", "up", "lowering", "down"};
        // The enum value indexes kNames, so the names must stay in the order of ArmState.
        s["arm"] = kNames[static_cast<int>(state_)];
    });
}

void jarst_slagboun::start() { GoUpStick(); }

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

void jarst_slagboun::checkSceneEntry(const ComponentEntryCheck& check) {
    requireField(check, "stick", "a crossing barrier needs its arm");
}

}  // namespace railhop
