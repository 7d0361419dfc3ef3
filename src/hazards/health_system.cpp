#include "hazards/health_system.h"

namespace railhop {

healthSystem* healthSystem::instance = nullptr;

void healthSystem::setHealth(float) {}
void healthSystem::awake() { instance = this; }
void healthSystem::start() {}
void healthSystem::onDestroy() {
    if (instance == this) instance = nullptr;
}
void healthSystem::onCollisionEnter(const Collision&) {}

void healthSystem::describe(TypeBuilder<healthSystem>& t) {
    t.field("maxHealth", &healthSystem::maxHealth);
    t.op("setHealth", &healthSystem::setHealth);
}

}  // namespace railhop
