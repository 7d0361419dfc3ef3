/*
 * Keeps the health value and mirrors it on the HUD slider. start fills both, and a collision with
 * an "Obs" object goes through setHealth, which lowers the value at once while a tween lets the
 * slider catch up.
 */
#include "hazards/health_system.h"

#include "platform/core/scene.h"
#include "platform/core/state_report.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_controls.h"
#include "presentation/canvas_manager.h"

namespace railhop {

namespace {
// Looked up on each use; without a canvas manager it gives null and the callers leave the bar
// alone.
Slider* healthBar() { return canvasManager::instance ? canvasManager::instance->healthSlider.get() : nullptr; }
}  // namespace

healthSystem* healthSystem::instance = nullptr;

void healthSystem::awake() {
    instance = this;
    if (auto* report = scene().findService<StateReport>())
        report->add(*this, "health", [this](nlohmann::ordered_json& s) {
            s["health"] = Heath;
            s["maxHealth"] = maxHealth;
        });
}

void healthSystem::onDestroy() {
    // If a newer instance has already taken over in awake, destroying the older one must not clear
    // its pointer.
    if (instance == this) instance = nullptr;
}

void healthSystem::start() {
    Heath = maxHealth;
    if (Slider* bar = healthBar()) {
        bar->setMaxValue(maxHealth);
        bar->setValue(maxHealth);
    }
}

void healthSystem::onCollisionEnter(const Collision& collision) {
    if (collision.gameObject && collision.gameObject->compareTag("Obs")) setHealth(kObsDamage);
}

void healthSystem::setHealth(float _health) {
    // The tween's starting value, saved before the subtraction: two hits of 10 from 100 animate
    // 100 to 90 and 90 to 80.
    const float before = Heath;
    Heath -= _health;
    Scene& s = scene();
    if (s.trace().enabled()) s.trace().record("health", {{"health", Heath}, {"damage", _health}});
    // Two hits close together each count from the health before them; the later tween writes
    // after the earlier one in every frame, so the bar follows the latest hit.
    s.service<TweenSystem>().floatFromTo(*this, before, Heath, [](float v) {
        // The tween fetches the slider at each step instead of holding a pointer to it.
        if (Slider* bar = healthBar()) bar->setValue(v);
    }, kBarTime);
}

void healthSystem::describe(TypeBuilder<healthSystem>& t) {
    t.field("maxHealth", &healthSystem::maxHealth);
    t.op("setHealth", &healthSystem::setHealth);
}

}  // namespace railhop
