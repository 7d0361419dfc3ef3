#pragma once
// jarst_slagboun: a level-crossing barrier whose arm swings up and down for as long as the
// scene lives. Rising: lamps green, blocks on (with forSignal), the arm turns to endRot in
// 0.5 s, stays up downTime s; lowering: lamps red, blocks off, the arm turns to startRot in
// 0.5 s, stays down upTime s. One cycle lasts 1 s + upTime + downTime of game time.
//
// Scene fields
//   stick        transform              the arm
//   startRot     vector3, degrees       the arm's local rotation when down
//   endRot       vector3, degrees       the arm's local rotation when up
//   upTime       float, seconds         how long the arm stays down before rising; default 0
//   downTime     float, seconds         how long the arm stays up before lowering; default 0
//   forSignal    bool                   the arm also switches Blocks; default false
//   Blocks       list of objects        on while the arm is up, off while down (forSignal)
//   SignalLight  list of "@id:MeshRenderer"  the signal lamps
//   redLight, greenLight  material      lamp materials
// Bindable operations: setTrafficLight(bool), car(bool).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/render/mesh_renderer.h"

namespace railhop {

class jarst_slagboun : public Component {
public:
    /// Seconds each swing of the arm takes.
    static constexpr double kSwingTime = 0.5;

    /// Where the arm is in its cycle.
    enum class ArmState { Rising, Up, Lowering, Down };

    Ref<Transform> stick;
    Vec3 startRot{0, 0, 0};
    Vec3 endRot{0, 0, 0};
    float upTime = 0.0f;
    float downTime = 0.0f;
    bool forSignal = false;
    std::vector<Ref<GameObject>> Blocks;
    std::vector<Ref<MeshRenderer>> SignalLight;
    Material redLight;
    Material greenLight;

    /// Every lamp gets greenLight (true) or redLight (false).
    void setTrafficLight(bool b);
    /// Every block switched on (true) or off (false).
    void car(bool b);
    /// The rising swing (first at scene start; then delayed call "GoUpStick").
    void GoUpStick();
    /// The lowering swing (delayed call "GoDownStick").
    void GoDownStick();

    ArmState armState() const { return state_; }

    void awake() override;
    void start() override;

    static void describe(TypeBuilder<jarst_slagboun>& t);
    /// Scene rules: a crossing barrier needs its arm.
    static void checkSceneEntry(const ComponentEntryCheck& check);

private:
    /// Turns the arm up (to endRot) or down (to startRot); on arrival the next swing is scheduled.
    void swing(bool rising);

    ArmState state_ = ArmState::Down;
};

}  // namespace railhop
