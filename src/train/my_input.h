#pragma once
// myInput: horizontal swipes turned into the steering direction (left, none, right), which the
// junction switches read, and, every frame, into the lean of the train's wagon bodies (the Tilt
// list TrainVFX). Also the effects that act on every body at once: the hit shake, the crash
// tumble, the effect wave after an upgrade or pickup, and the reset for a new run.
//
// Steering step (update): with `End` or the train unable to move the direction is none;
// otherwise the first touch decides: moved more than 5 screen pixels left or right since the last
// frame sets left or right, its end sets none, anything else keeps the direction. Unless the
// game state is UI, the tilt value `a` (degrees) then runs up (left) or down (right) at
// rotateSpeed, or eases back to 0 (none), is clamped to ±rotVal and leans every body.
//
// Units: degrees, degrees per second, seconds of game time; touch movement in pixels.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/enum_names.h"
#include "platform/core/ref.h"

namespace railhop {

class Tilt;

class myInput : public Component {
public:
    /// The steering direction.
    enum class dir { left = 0, none = 1, right = 2 };

    /// The level scene's input; null outside a level scene.
    static myInput* instance;

    // ---- Scene fields ----
    /// The current steering direction.
    dir TrainTiltDirection = dir::none;
    /// The tilt value in degrees, positive towards the left pivot (runtime state).
    float a = 0;
    /// Change of the tilt value per second while a direction is held, degrees per second.
    float rotateSpeed = 60;
    /// Largest tilt value either way, degrees.
    float rotVal = 10;
    /// The train's leaning bodies, front to back; one more for each coach added.
    std::vector<Ref<Tilt>> TrainVFX;
    float wobbleDuration = 0.5f;
    /// Shake strength on every axis, degrees.
    float wobbleStrength = 10;
    /// Shake randomness, degrees.
    float wobbleRandomness = 90;
    int wobblevibrato = 10;

    /// Shakes the rotation of every body.
    void wobble();
    /// Lets every body tumble under physics, once per run.
    void BreakTrain();
    /// Puts every body back, leans briefly left (a = 30) and re-enables steering.
    void ResetVFX();
    /// inTime 0.5 for the first body, half of the one in front for each further body.
    void changeTiltVar();
    /// Starts the effect wave (UpDownVFX) and keeps it as the current one.
    void callUpDown(bool b);
    /// The effect wave along the train: stops the previous wave, then per body, front to back,
    /// `capacityUE` and a little hop (b) or `FuelUE` (not b), destroyed after 3 s.
    Routine UpDownVFX(bool b);

    /// True from the crash tumble until the reset.
    bool isEnded() const { return End; }

    void awake() override;
    void update() override;
    void onDestroy() override;
    static void describe(TypeBuilder<myInput>& t);

private:
    bool End = false;
    RoutineId currentEnumerator = 0;
};

template <>
struct EnumNames<myInput::dir> {
    static constexpr EnumName<myInput::dir> list[] = {
        {myInput::dir::left, "left"}, {myInput::dir::none, "none"}, {myInput::dir::right, "right"}};
};

}  // namespace railhop
