/*
 * Drives a train along connected splines and lets wagons trail it on the path it really took.
 * `update` turns the hold control into a follow speed and swipes into a branch choice, which
 * `onNodes` applies when the follower passes a junction node. Each change of spline adds a `Leg`,
 * so `legs_` is the route in order of rising odometer. Wagons call `pointBehind`, which searches
 * those legs backwards, and `reset` cuts the route back to one leg. The sign works apart from
 * this, from trigger contacts alone.
 */
#include "sandbox/sandbox_train.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_follower.h"
#include "platform/spline/spline_node.h"

namespace railhop {

// ---- SandboxTrain ----

void SandboxTrain::awake() { follower_ = getComponent<SplineFollower>(); }

void SandboxTrain::start() {
    if (!follower_) {
        scene().log().write("SandboxTrain needs a SplineFollower on its object");
        return;
    }
    home_ = follower_->spline();
    homePercent_ = follower_->percent();
    // The first leg must exist before the listener is added, because `onNodes` and `odometer` read
    // `legs_.back()`.
    legs_.assign(1, Leg{home_, follower_->splinePercent(), 0.0});
    // Owned by this component: the listener goes when the train does, so `this` is always alive in it.
    follower_->nodePassed.add(*this, [this](const std::vector<PassedNode>& nodes) { onNodes(nodes); });
}

void SandboxTrain::update() {
    if (!follower_) return;
    // A swipe of the first finger picks the branch of the next junction, and the choice stays.
    if (const Input* input = scene().findService<Input>(); input && input->touchCount() > 0) {
        const Touch& touch = input->getTouch(0);
        if (touch.phase == TouchPhase::Moved) {
            // The comparison is strict: at a `swipePixels` of 5, a move of exactly 5 pixels
            // changes nothing.
            if (touch.deltaPosition.x < -swipePixels) steer_ = Steer::Left;
            if (touch.deltaPosition.x > swipePixels) steer_ = Steer::Right;
        }
    }
    const auto dt = static_cast<float>(scene().time().deltaTime());
    // The limits stop overshoot: at 5 units/s², 7.95 plus a 0.02 s frame would be 8.05 and becomes
    // 8. Braking likewise ends at 0 and never reverses the train.
    speed_ = driving_ ? std::min(maxSpeed, speed_ + acceleration * dt) : std::max(0.0f, speed_ - braking * dt);
    follower_->setFollowSpeed(speed_);
}

void SandboxTrain::onNodes(const std::vector<PassedNode>& nodes) {
    Spline* target = (steer_ == Steer::Left ? left : right).get();
    Spline* current = follower_ ? follower_->spline() : nullptr;
    // Already being on the chosen branch means there is nothing to switch.
    if (!target || !current || target == current) return;
    for (const PassedNode& passed : nodes) {
        const NodeConnection* onTarget = passed.node ? passed.node->connectionOn(*target) : nullptr;
        if (!onTarget) continue;
        // The path so far ends at the node; the new leg starts where the node sits on the branch.
        const Leg& leg = legs_.back();
        // Measured on the old spline, before `setSpline` changes it. A leg entered at odometer 10
        // with 30 units to the node makes the next leg begin at 40. It is also computed before
        // `push_back`, which may move the vector and leave `leg` dangling.
        const double atNode = leg.odometer + current->calculateLength(leg.fromPercent, current->getPointPercent(passed.pointIndex));
        const double entry = target->getPointPercent(onTarget->pointIndex);
        legs_.push_back(Leg{target, entry, atNode});
        follower_->setSpline(target);
        follower_->setPercent(entry);
        // One switch per call: the remaining nodes belong to the spline just left.
        return;
    }
}

double SandboxTrain::odometer() const {
    const Leg& leg = legs_.back();
    const Spline* spline = leg.spline.get();
    // If the current spline is gone, the distance stops at the point where this leg was entered.
    if (!spline || !follower_) return leg.odometer;
    return leg.odometer + spline->calculateLength(leg.fromPercent, follower_->splinePercent());
}

Spline* SandboxTrain::currentSpline() const { return follower_ ? follower_->spline() : nullptr; }

void SandboxTrain::pointBehind(float behind, Vec3& position, Vec3& forward) const {
    if (legs_.empty() || !legs_.front().spline || !legs_.back().spline) {
        position = transform().position();
        forward = transform().forward();
        return;
    }
    const double wanted = odometer() - static_cast<double>(behind);
    // Finds the latest leg begun at or before the wanted distance. With legs at 0 and 40 and the
    // engine at 42, a gap of 3 wants 39, so the wagon is still on the first leg.
    std::size_t i = legs_.size() - 1;
    while (i > 0 && legs_[i].odometer > wanted) --i;
    const Leg& leg = legs_[i];
    const Spline* spline = leg.spline.get();
    if (!spline) {
        position = transform().position();
        forward = transform().forward();
        return;
    }
    const double into = wanted - leg.odometer;
    // `into` is negative only on the first leg, when the gap reaches back past the start; the walk
    // then goes backwards from the starting point.
    const double percent = into >= 0 ? spline->travel(leg.fromPercent, into, TravelDirection::Forward)
                                     : spline->travel(leg.fromPercent, -into, TravelDirection::Backward);
    const SplineSample s = spline->evaluate(percent);
    position = s.position;
    forward = s.forward;
}

void SandboxTrain::reset() {
    speed_ = 0;
    driving_ = false;
    steer_ = Steer::Right;
    if (!follower_ || !home_) return;
    follower_->setFollowSpeed(0);
    follower_->setSpline(home_.get());
    follower_->setPercent(homePercent_);
    // Read after `setPercent`, so the single new leg begins where the follower now stands.
    legs_.assign(1, Leg{home_, follower_->splinePercent(), 0.0});
}

void SandboxTrain::describe(TypeBuilder<SandboxTrain>& t) {
    t.field("maxSpeed", &SandboxTrain::maxSpeed);
    t.field("acceleration", &SandboxTrain::acceleration);
    t.field("braking", &SandboxTrain::braking);
    t.field("swipePixels", &SandboxTrain::swipePixels);
    t.field("left", &SandboxTrain::left);
    t.field("right", &SandboxTrain::right);
    t.op("press", &SandboxTrain::press);
    t.op("release", &SandboxTrain::release);
    t.op("reset", &SandboxTrain::reset);
}

// ---- SandboxWagon ----

void SandboxWagon::lateUpdate() {
    if (!train) return;
    Vec3 position, forward;
    // The wagon keeps no path state of its own, so after a train reset it takes its new place at
    // its next `lateUpdate`.
    train->pointBehind(gap, position, forward);
    transform().setPositionAndRotation(position, lookRotation(forward));
}

void SandboxWagon::describe(TypeBuilder<SandboxWagon>& t) {
    t.field("train", &SandboxWagon::train);
    t.field("gap", &SandboxWagon::gap);
}

// ---- SandboxSign ----

void SandboxSign::start() {
    if (sign) sign->setActive(false);
}

// Entering counts as a first stay, so the sign shows on first contact.
void SandboxSign::onTriggerEnter(Collider& other) { onTriggerStay(other); }

void SandboxSign::onTriggerStay(Collider& other) {
    if (!sign || !other.gameObject().compareTag("Engine")) return;
    sign->setActive(true);
    // Each contact replaces the pending hide, so `linger` counts from the last one: contact until
    // 10 s with a linger of 1.5 hides the sign at 11.5 s.
    cancelInvoke("hideSign");
    invoke("hideSign", linger, [this] {
        // Checked again because the sign may have been destroyed during the delay.
        if (sign) sign->setActive(false);
    });
}

void SandboxSign::describe(TypeBuilder<SandboxSign>& t) {
    t.field("sign", &SandboxSign::sign);
    t.field("linger", &SandboxSign::linger);
}

void registerSandboxTypes(ComponentTypes& types) {
    types.add<SandboxTrain>("SandboxTrain");
    types.add<SandboxWagon>("SandboxWagon");
    types.add<SandboxSign>("SandboxSign");
}

}  // namespace railhop
