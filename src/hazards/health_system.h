#pragma once
// healthSystem: the health bar. It sits on a body that collides physically (in our engine
// a kinematic body that pushes dynamic crates): every collision that begins with an object
// tagged "Obs" costs 10 health, animated on the HUD's health slider over 0.5 s. Health may
// drop below 0; nothing happens there, and nothing restores it during a scene.
//
// Scene fields
//   maxHealth  float  health at scene start; default 100
// Bindable operation: setHealth(float).
#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace railhop {

class healthSystem : public Component {
public:
    /// The single instance of the level scene; set at creation, cleared when it is destroyed.
    static healthSystem* instance;
    /// Health lost per collision with an "Obs" object.
    static constexpr float kObsDamage = 10.0f;
    /// Seconds the health slider takes to show a loss.
    static constexpr double kBarTime = 0.5;

    float maxHealth = 100.0f;

    /// Lowers the health by `_health` (the damage) and animates the slider from the old value.
    void setHealth(float _health);

    /// The current health.
    float health() const { return Heath; }

    void awake() override;
    void start() override;
    void onDestroy() override;
    void onCollisionEnter(const Collision& collision) override;

    static void describe(TypeBuilder<healthSystem>& t);

private:
    float Heath = 0.0f;
};

}  // namespace railhop
