/*
 * Forwards a component's operations to its object and scene; the component itself holds little
 * more than flags, its id and its pointers. Timers and routines are kept by the scene under id_,
 * which is how one call can cancel everything this component owns. Apart from typeName, isA and
 * setEnabled, the methods go through object_ without a null test, so they need a component already
 * attached to an object.
 */
#include "platform/core/component.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace railhop {

Transform& Component::transform() const {
    return object_->transform();
}

Scene& Component::scene() const {
    return object_->scene();
}

std::string_view Component::typeName() const {
    return type_ ? std::string_view(type_->name) : std::string_view("unregistered");
}

bool Component::isA(const std::type_index& type) const {
    if (type_) return type_->isA(type);
    return type == std::type_index(typeid(Component));
}

void Component::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // A component not yet attached may be switched too. The scene hears of real changes only,
    // since an equal value returned above.
    if (object_) object_->scene().noteStateChange();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyRequested_ && object_->activeInHierarchy();
}

void Component::invoke(std::string_view name, double delay, std::function<void()> call) {
    if (destroyRequested_) return;
    Scene& s = scene();
    // Due times are absolute game time: at time 12.5 a delay of 2 falls due at 14.5. The period of
    // 0 marks a single call.
    s.timers().schedule(id_, name, s.time().time() + delay, 0.0, std::move(call));
}

void Component::invokeRepeating(std::string_view name, double delay, double period, std::function<void()> call) {
    if (destroyRequested_) return;
    Scene& s = scene();
    s.timers().schedule(id_, name, s.time().time() + delay, period, std::move(call));
}

void Component::cancelInvoke() {
    scene().timers().cancelAll(id_);
}

void Component::cancelInvoke(std::string_view name) {
    scene().timers().cancel(id_, name);
}

bool Component::isInvoking(std::string_view name) const {
    return scene().timers().isPending(id_, name);
}

bool Component::isInvoking() const {
    return scene().timers().isPending(id_);
}

RoutineId Component::startRoutine(Routine routine) {
    // Like a routine of a deactivated object, one started on an inactive or dying object never runs.
    if (destroyRequested_ || !object_->activeInHierarchy() || object_->isTemplate()) return 0;
    // enabled_ is not tested, so a disabled component on an active object can still start a
    // routine.
    return scene().routines().start(id_, std::move(routine));
}

void Component::stopRoutine(RoutineId id) {
    scene().routines().stop(id);
}

void Component::stopAllRoutines() {
    scene().routines().stopAll(id_);
}

bool Component::isRoutineRunning(RoutineId id) const {
    return scene().routines().isRunning(id);
}

}  // namespace railhop
