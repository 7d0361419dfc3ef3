/*
 * Runs a pool of tweens that drive transforms, or values through a setter, over time. Starting one
 * takes a record, stores its goal and captures its start value; each pass then adds time, waits
 * out the delay and writes eased values until the end value is written and the callbacks run. A
 * handle names its record by index and generation and is checked through live(), so a stale handle
 * does nothing. Ending a tween only marks its record; the sweep that closes a pass returns it to
 * the pool, so indices and references stay good while callbacks run.
 */
#include "platform/tween/tween.h"

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/tween/tween_curves.h"

namespace railhop {
namespace {

// The change from `from` to `to` in degrees, the shorter way round: in (−180, 180], so a
// half turn goes forward.
float shortestDegrees(float from, float to) {
    // fmod keeps the sign of the difference, so both sides need folding. From 350 to 10 the
    // difference is -340, which becomes +20; from 180 to 0 it is -180, which becomes +180.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

// There is no clamp on t, so an eased value outside [0, 1] carries on past either end.
Vec3 lerp3(const Vec4& a, const Vec4& b, float t) { return Vec3(a) + (Vec3(b) - Vec3(a)) * t; }

}  // namespace

// ---------------------------------------------------------------------------
// The pool's records

enum class TweenSystem::Kind : std::uint8_t {
    // The kind picks the branch in capture(), write() and writeEnd(), so a new kind needs a case
    // in all three.
    Position, LocalPosition, PositionAxis, LocalPositionAxis,
    Rotation, LocalRotation, Euler, LocalEuler, Scale,
    PunchPosition, PunchScale, PunchRotation, PunchRotationBlendable, ShakeRotation, Jump,
    Value,  // through the get/set pair, as a Vec4 (float in x, colour in rgba, vector in xyz)
};
// An Ended record stays in order_ with its callables intact until the sweep in runPass() makes it
// Free. That lets a callback end its own tween while it is still executing.
enum class TweenSystem::State : std::uint8_t { Free, Running, Ended };

// One pooled tween. Plain data first (reset with one assignment), callables after.
struct TweenSystem::Params {
    Kind kind = Kind::Position;
    Ease ease = kDefaultEase;
    bool captured = false;     // start value read
    // Keeps the tween running through a scene unload and after its owner component is gone.
    bool global = false;
    // When set, capture() replaces the `from` given at the start with the getter's value.
    bool hasGetter = false;
    std::uint8_t axis = 0;
    float amplitude = 0, period = 0;
    double elapsed = 0;        // seconds since start, delay included
    double delay = 0;
    double duration = 0;
    std::uint64_t bornInPass = 0;  // pass number when started inside a pass, else 0
    Transform* transform = nullptr;
    Vec4 from{0.0f}, to{0.0f};     // positions, scales, Euler angles, values
    Vec3 delta{0.0f};              // Euler: the shortest change per axis
    Vec3 strength{0.0f};           // punch and shake
    Quat qFrom{1, 0, 0, 0}, qTo{1, 0, 0, 0};  // rotations; blendable punch keeps its last offset in qTo
    // Full count of half sine waves for a punch, or of path segments for a shake.
    int swings = 1;
    float elasticity = 1;
    float height = 0;              // jump
    int jumps = 1;
    std::uint64_t shakeSeed = 0;
    float randomness = 0;
    bool fadeOut = true;
};
struct TweenSystem::Record {
    // Raised on each release, so handles to the previous tween in this slot no longer match.
    std::uint32_t generation = 1;
    State state = State::Free;
    Params p;
    Ref<GameObject> owner;   // the transform's object (transform tweens)
    Ref<GameObject> target;  // set by setTarget
    Ref<Component> component;  // the owner of a value tween
    ShakePath shake;
    ValueGetter get;
    ValueSetter set;
    TweenCallback onUpdate;
    TweenCallback onComplete;
};

namespace {
// Records live in fixed blocks that are not moved when the pool grows. A Record& held by step() or
// finish() therefore stays valid when a callback starts more tweens. Index 300 is slot 44 of block
// 1.
constexpr std::uint32_t kChunkSize = 256;
}  // namespace

TweenSystem::Record& TweenSystem::record(std::uint32_t index) { return chunks_[index / kChunkSize][index % kChunkSize]; }

const TweenSystem::Record& TweenSystem::record(std::uint32_t index) const {
    return chunks_[index / kChunkSize][index % kChunkSize];
}

// ---------------------------------------------------------------------------
// Tween handle

bool Tween::alive() const {
    if (!system_) return false;
    // A tween whose target is gone counts as dead here even though its record is still marked
    // Running until a pass or a complete call notices.
    const auto* r = system_->live(*this);
    return r && !system_->targetLost(*r);
}

void Tween::kill() {
    if (!system_) return;
    // No end value is written and no callback runs; the target stays where the last write left it.
    if (auto* r = system_->live(*this)) system_->markEnded(*r);
}

void Tween::complete() {
    if (!system_) return;
    auto* r = system_->live(*this);
    if (!r) return;
    // This check comes before capture() and finish(), since both would reach through the
    // transform.
    if (system_->targetLost(*r)) {
        system_->markEnded(*r);
        return;
    }
    // A tween still waiting out its delay may have no start value yet, and punches and shakes end
    // on exactly that value.
    if (!r->p.captured) system_->capture(*r);
    system_->finish(*r, 0.0, false);
}

Tween Tween::setEase(Ease ease, float amplitude, float period) {
    if (auto* r = system_ ? system_->live(*this) : nullptr) {
        r->p.ease = ease;
        r->p.amplitude = amplitude;
        r->p.period = period;
    }
    return *this;
}

Tween Tween::setDelay(double seconds) {
    if (auto* r = system_ ? system_->live(*this) : nullptr) {
        // Elapsed time includes the delay, so the wait counts from the start of the tween and not
        // from this call.
        r->p.delay = std::max(0.0, seconds);
        // Still waiting: read the start value when the wait is over, not now.
        if (r->p.elapsed < r->p.delay) r->p.captured = false;
    }
    return *this;
}

Tween Tween::setTarget(GameObject& object) {
    // The target only ties the tween's lifetime to another object and lets killTweensOf() find it;
    // the values written are unaffected.
    if (auto* r = system_ ? system_->live(*this) : nullptr) r->target = Ref<GameObject>(&object);
    return *this;
}

Tween Tween::setGlobal(bool global) {
    if (auto* r = system_ ? system_->live(*this) : nullptr) r->p.global = global;
    return *this;
}

Tween Tween::onUpdate(TweenCallback callback) {
    if (auto* r = system_ ? system_->live(*this) : nullptr) r->onUpdate = std::move(callback);
    return *this;
}

Tween Tween::onComplete(TweenCallback callback) {
    if (auto* r = system_ ? system_->live(*this) : nullptr) r->onComplete = std::move(callback);
    return *this;
}

double Tween::duration() const {
    const auto* r = system_ ? system_->live(*this) : nullptr;
    // The delay is not included, and a handle that is no longer live reports zero.
    return r ? r->p.duration : 0.0;
}

// ---------------------------------------------------------------------------
// Starting

TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

// Takes a record from the free list, or the next unused one, and puts it at the end of order_.
// Callers fill in the goal and then call capture(), because some captures depend on the goal.
Tween TweenSystem::start(Kind kind, Transform* transform, double duration) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = recordCount_++;
        if (index / kChunkSize >= chunks_.size()) {
            chunks_.push_back(std::make_unique<Record[]>(kChunkSize));
            // Keep room to release every record at once without growing inside a frame.
            free_.reserve(chunks_.size() * kChunkSize);
        }
    }
    Record& r = record(index);
    r.state = State::Running;
    // Clears the plain data only. The callables and the other references were already emptied by
    // release(), or are still fresh in a new block.
    r.p = Params{};
    r.p.kind = kind;
    r.p.transform = transform;
    r.p.duration = std::max(0.0, duration);
    // Nonzero only while finish() is running a completion callback that inherits time, so a
    // follow-up tween begins with the time its predecessor did not use.
    r.p.elapsed = carry_;
    // Lets the running pass recognise a tween born in it, which must not receive the full frame
    // time as well.
    r.p.bornInPass = inPass_ ? pass_ : 0;
    r.owner = transform ? Ref<GameObject>(&transform->gameObject()) : Ref<GameObject>();
    order_.push_back(index);
    return Tween(this, index, r.generation);
}

Tween TweenSystem::startToward(Kind kind, Transform& transform, const Vec4& to, double duration, int axis) {
    Tween t = start(kind, &transform, duration);
    Record& r = record(t.index_);
    // The goal has to be stored before capture(), which works out the shortest Euler change from
    // it.
    r.p.to = to;
    r.p.axis = static_cast<std::uint8_t>(std::clamp(axis, 0, 2));
    capture(r);
    return t;
}

Tween TweenSystem::startTurn(Kind kind, Transform& transform, const Quat& to, double duration) {
    Tween t = start(kind, &transform, duration);
    Record& r = record(t.index_);
    // The goal is brought to unit length because it is both interpolated and written as it stands
    // at the end.
    r.p.qTo = glm::normalize(to);
    capture(r);
    return t;
}

Tween TweenSystem::move(Transform& transform, const Vec3& to, double duration) {
    return startToward(Kind::Position, transform, Vec4(to, 0), duration);
}

Tween TweenSystem::localMove(Transform& transform, const Vec3& to, double duration) {
    return startToward(Kind::LocalPosition, transform, Vec4(to, 0), duration);
}

Tween TweenSystem::moveAxis(Transform& transform, int axis, float to, double duration) {
    // Single-axis tweens keep their goal in x whatever the axis; capture() likewise puts the start
    // value in x.
    return startToward(Kind::PositionAxis, transform, Vec4(to, 0, 0, 0), duration, axis);
}

Tween TweenSystem::localMoveAxis(Transform& transform, int axis, float to, double duration) {
    return startToward(Kind::LocalPositionAxis, transform, Vec4(to, 0, 0, 0), duration, axis);
}

Tween TweenSystem::rotate(Transform& transform, const Quat& to, double duration) {
    return startTurn(Kind::Rotation, transform, to, duration);
}

Tween TweenSystem::localRotate(Transform& transform, const Quat& to, double duration) {
    return startTurn(Kind::LocalRotation, transform, to, duration);
}

Tween TweenSystem::rotateEuler(Transform& transform, const Vec3& degrees, double duration) {
    return startToward(Kind::Euler, transform, Vec4(degrees, 0), duration);
}

Tween TweenSystem::localRotateEuler(Transform& transform, const Vec3& degrees, double duration) {
    return startToward(Kind::LocalEuler, transform, Vec4(degrees, 0), duration);
}

Tween TweenSystem::scale(Transform& transform, const Vec3& to, double duration) {
    return startToward(Kind::Scale, transform, Vec4(to, 0), duration);
}

namespace {
constexpr int kMinPunchSwings = 1;
constexpr int kMinShakeSwings = 2;
}  // namespace

Tween TweenSystem::startPunch(Kind kind, Transform& transform, const Vec3& strength, double duration, int vibrato,
                              float elasticity) {
    Tween t = start(kind, &transform, duration);
    Record& r = record(t.index_);
    // Linear by default, so the swings are evenly spaced in time; setEase() can still replace it
    // afterwards.
    r.p.ease = Ease::Linear;
    r.p.strength = strength;
    r.p.swings = swingCount(vibrato, duration, kMinPunchSwings);
    r.p.elasticity = elasticity;
    capture(r);
    return t;
}

Tween TweenSystem::punchPosition(Transform& transform, const Vec3& strength, double duration, int vibrato,
                                 float elasticity) {
    return startPunch(Kind::PunchPosition, transform, strength, duration, vibrato, elasticity);
}

Tween TweenSystem::punchScale(Transform& transform, const Vec3& strength, double duration, int vibrato,
                              float elasticity) {
    return startPunch(Kind::PunchScale, transform, strength, duration, vibrato, elasticity);
}

Tween TweenSystem::punchRotation(Transform& transform, const Vec3& strengthDegrees, double duration, int vibrato,
                                 float elasticity) {
    return startPunch(Kind::PunchRotation, transform, strengthDegrees, duration, vibrato, elasticity);
}

Tween TweenSystem::punchRotationBlendable(Transform& transform, const Vec3& strengthDegrees, double duration,
                                          int vibrato, float elasticity) {
    return startPunch(Kind::PunchRotationBlendable, transform, strengthDegrees, duration, vibrato, elasticity);
}

Tween TweenSystem::shakeRotation(Transform& transform, double duration, const Vec3& strengthDegrees, int vibrato,
                                 float randomnessDegrees, bool fadeOut) {
    Tween t = start(Kind::ShakeRotation, &transform, duration);
    Record& r = record(t.index_);
    r.p.ease = Ease::Linear;
    r.p.strength = strengthDegrees;
    // At least two segments, because both ends of the path are zero and a single segment would
    // have no waypoint to move through.
    r.p.swings = swingCount(vibrato, duration, kMinShakeSwings);
    r.p.randomness = randomnessDegrees;
    r.p.fadeOut = fadeOut;
    // Seeded once from the scene's numbers, so the shake is part of the reproducible run
    // but does not interleave its draws with other users of the scene's random source.
    r.p.shakeSeed = transform.gameObject().scene().random().next();
    // Must follow the settings above, as capture() builds the shake path from them.
    capture(r);
    return t;
}

Tween TweenSystem::jump(Transform& transform, const Vec3& to, float height, int jumps, double duration) {
    Tween t = start(Kind::Jump, &transform, duration);
    Record& r = record(t.index_);
    r.p.to = Vec4(to, 0);
    r.p.height = height;
    // Kept at one or more, so even a request for zero jumps makes a single arc.
    r.p.jumps = std::max(1, jumps);
    capture(r);
    return t;
}

Tween TweenSystem::startValue(Component* owner, ValueGetter get, ValueSetter set, const Vec4& from, const Vec4& to,
                              double duration) {
    Tween t = start(Kind::Value, nullptr, duration);
    Record& r = record(t.index_);
    // With no owner the reference stays unset, and targetLost() then does not look for a component
    // at all.
    if (owner) r.component = Ref<Component>(owner);
    r.p.hasGetter = static_cast<bool>(get);
    r.p.from = from;
    r.p.to = to;
    r.get = std::move(get);
    r.set = std::move(set);
    // Runs after the getter has been moved into the record, because capture() calls it there.
    capture(r);
    return t;
}

Tween TweenSystem::slowMotionRamp(GameClock& clock, double duration, double from) {
    // Applied at once, so the slow motion begins now and not at the first pass. The setter keeps
    // the clock's address, so the clock must outlive the tween.
    clock.setTimeScale(from);
    const float start = static_cast<float>(from);
    return startValue(
               nullptr, nullptr, [clock = &clock](const Vec4& v) { clock->setTimeScale(v.x); }, Vec4(start, 0, 0, 0),
               Vec4(1, 0, 0, 0), duration)
        .setGlobal();
}

// ---------------------------------------------------------------------------
// Running

TweenSystem::Record* TweenSystem::live(const Tween& handle) {
    // The index is checked before record() uses it. The generation then rejects a reused slot, and
    // the state rejects a tween that has ended but has not yet been swept.
    if (handle.system_ != this || handle.index_ >= recordCount_) return nullptr;
    Record& r = record(handle.index_);
    return (r.generation == handle.generation_ && r.state == State::Running) ? &r : nullptr;
}

const TweenSystem::Record* TweenSystem::live(const Tween& handle) const {
    return const_cast<TweenSystem*>(this)->live(handle);
}

bool TweenSystem::targetLost(const Record& r) const {
    // An unset reference means there was nothing to lose; one that was set but is now empty means
    // the object is gone. This applies to global tweens too, whose exemption covers only the
    // component below.
    if ((!r.owner.unset() && !r.owner) || (!r.target.unset() && !r.target)) return true;
    if (r.component.unset() || r.p.global) return false;
    const Component* c = r.component.get();
    return !c || c->destroyed();
}

// Reads the start value for the tween's kind. It runs when the tween starts, and again once the
// delay is over if setDelay() cleared `captured`, so movement during the wait is taken into
// account.
void TweenSystem::capture(Record& r) {
    Params& p = r.p;
    Transform* tr = p.transform;
    switch (p.kind) {
        case Kind::Position: p.from = Vec4(tr->position(), 0); break;
        case Kind::LocalPosition: p.from = Vec4(tr->localPosition(), 0); break;
        case Kind::PositionAxis: p.from.x = tr->position()[p.axis]; break;
        case Kind::LocalPositionAxis: p.from.x = tr->localPosition()[p.axis]; break;
        case Kind::Rotation: p.qFrom = tr->rotation(); break;
        case Kind::LocalRotation: p.qFrom = tr->localRotation(); break;
        case Kind::Euler:
        case Kind::LocalEuler: {
            const Vec3 now = p.kind == Kind::Euler ? tr->eulerAngles() : tr->localEulerAngles();
            p.from = Vec4(now, 0);
            // Each axis turns the shorter way on its own, so write() can add a fraction of this
            // change without passing through a jump at 360.
            for (int i = 0; i < 3; ++i) p.delta[i] = shortestDegrees(now[i], p.to[i]);
            break;
        }
        case Kind::Scale:
        case Kind::PunchScale: p.from = Vec4(tr->localScale(), 0); break;
        case Kind::PunchPosition: p.from = Vec4(tr->localPosition(), 0); break;
        case Kind::PunchRotation: p.qFrom = tr->localRotation(); break;
        // Identity means no offset has been applied yet, so the first write has nothing to take
        // back.
        case Kind::PunchRotationBlendable: p.qTo = Quat(1, 0, 0, 0); break;
        case Kind::ShakeRotation:
            p.qFrom = tr->localRotation();
            // Rebuilding from the stored seed restarts the same path from its beginning, so a
            // second capture after a delay does not alter the shake.
            r.shake = ShakePath(p.shakeSeed, p.strength, p.swings, p.randomness, p.fadeOut);
            break;
        case Kind::Jump: p.from = Vec4(tr->position(), 0); break;
        case Kind::Value:
            if (p.hasGetter) p.from = r.get();
            break;
    }
    p.captured = true;
}

void TweenSystem::write(Record& r, float t) {
    Params& p = r.p;
    // Extra easing applies to every kind, and the eased e, not the raw t, feeds the curves below
    // except the height of a jump.
    const float e = evaluateEase(p.ease, t, p.amplitude, p.period);
    Transform* tr = p.transform;
    switch (p.kind) {
        case Kind::Position: tr->setPosition(lerp3(p.from, p.to, e)); break;
        case Kind::LocalPosition: tr->setLocalPosition(lerp3(p.from, p.to, e)); break;
        case Kind::PositionAxis: {
            // The position is read afresh so that only one axis is overwritten. Tweens on x and y
            // of the same transform can thus run together.
            Vec3 pos = tr->position();
            pos[p.axis] = p.from.x + (p.to.x - p.from.x) * e;
            tr->setPosition(pos);
            break;
        }
        case Kind::LocalPositionAxis: {
            Vec3 pos = tr->localPosition();
            pos[p.axis] = p.from.x + (p.to.x - p.from.x) * e;
            tr->setLocalPosition(pos);
            break;
        }
        case Kind::Rotation: tr->setRotation(slerpUnclamped(p.qFrom, p.qTo, e)); break;
        case Kind::LocalRotation: tr->setLocalRotation(slerpUnclamped(p.qFrom, p.qTo, e)); break;
        case Kind::Euler: tr->setRotation(quatFromEuler(Vec3(p.from) + p.delta * e)); break;
        case Kind::LocalEuler: tr->setLocalRotation(quatFromEuler(Vec3(p.from) + p.delta * e)); break;
        case Kind::Scale: tr->setLocalScale(lerp3(p.from, p.to, e)); break;
        case Kind::PunchPosition:
            tr->setLocalPosition(Vec3(p.from) + p.strength * punchFactor(e, p.swings, p.elasticity));
            break;
        case Kind::PunchScale:
            tr->setLocalScale(Vec3(p.from) + p.strength * punchFactor(e, p.swings, p.elasticity));
            break;
        case Kind::PunchRotation:
            // The offset multiplies on the right, so it turns about the object's own axes as they
            // stood at capture.
            tr->setLocalRotation(p.qFrom * quatFromEuler(p.strength * punchFactor(e, p.swings, p.elasticity)));
            break;
        case Kind::PunchRotationBlendable: {
            // Take back last frame's offset and put on this frame's, leaving other writers' work.
            const Quat offset = quatFromEuler(p.strength * punchFactor(e, p.swings, p.elasticity));
            // If another writer has set the rotation to R * old, this gives R * inverse(old) * old
            // * offset, which is R * offset. Normalising stops rounding errors from building up
            // over many frames.
            tr->setLocalRotation(glm::normalize(tr->localRotation() * glm::inverse(p.qTo) * offset));
            p.qTo = offset;
            break;
        }
        case Kind::ShakeRotation: tr->setLocalRotation(p.qFrom * quatFromEuler(r.shake.offsetAt(e))); break;
        case Kind::Jump: {
            Vec3 pos = lerp3(p.from, p.to, e);
            // The arc follows raw t while the travel follows e, so easing changes the speed across
            // the ground but not the rhythm of the hops.
            pos.y += p.height * jumpArc(t, p.jumps);
            tr->setPosition(pos);
            break;
        }
        case Kind::Value: r.set(p.from + (p.to - p.from) * e); break;
    }
}

// Writes the final value directly, without going through the ease or the curves, so a tween lands
// exactly on its goal. Punches and shakes return to the captured start instead.
void TweenSystem::writeEnd(Record& r) {
    Params& p = r.p;
    Transform* tr = p.transform;
    switch (p.kind) {
        case Kind::Position:
        case Kind::Jump: tr->setPosition(Vec3(p.to)); break;
        case Kind::LocalPosition: tr->setLocalPosition(Vec3(p.to)); break;
        case Kind::PositionAxis: {
            Vec3 pos = tr->position();
            pos[p.axis] = p.to.x;
            tr->setPosition(pos);
            break;
        }
        case Kind::LocalPositionAxis: {
            Vec3 pos = tr->localPosition();
            pos[p.axis] = p.to.x;
            tr->setLocalPosition(pos);
            break;
        }
        case Kind::Rotation: tr->setRotation(p.qTo); break;
        case Kind::LocalRotation: tr->setLocalRotation(p.qTo); break;
        // Uses the requested angles, not start plus change, which may differ from them by whole
        // turns or by rounding.
        case Kind::Euler: tr->setRotation(quatFromEuler(Vec3(p.to))); break;
        case Kind::LocalEuler: tr->setLocalRotation(quatFromEuler(Vec3(p.to))); break;
        case Kind::Scale: tr->setLocalScale(Vec3(p.to)); break;
        case Kind::PunchPosition: tr->setLocalPosition(Vec3(p.from)); break;
        case Kind::PunchScale: tr->setLocalScale(Vec3(p.from)); break;
        case Kind::PunchRotation:
        case Kind::ShakeRotation: tr->setLocalRotation(p.qFrom); break;
        case Kind::PunchRotationBlendable:
            // Removes just this tween's last offset, so rotation added by others during the punch
            // survives. The stored offset then returns to identity.
            tr->setLocalRotation(glm::normalize(tr->localRotation() * glm::inverse(p.qTo)));
            p.qTo = Quat(1, 0, 0, 0);
            break;
        case Kind::Value: r.set(p.to); break;
    }
}

// Writes the end value, ends the tween and runs its callbacks in that order. `leftover` is the
// time past the end, and `passesTime` says whether a tween started on completion may have it.
void TweenSystem::finish(Record& r, double leftover, bool passesTime) {
    writeEnd(r);
    // Marked before the callbacks, so one that kills or completes this same tween finds it no
    // longer live and cannot finish it twice.
    markEnded(r);
    // Only tweens started by the completion callback inherit time; anything started from the
    // update callback starts fresh.
    const double saved = carry_;
    carry_ = 0.0;
    if (r.onUpdate) r.onUpdate();
    if (r.onComplete) {
        // A leg that took no time hands on none, so a chain of empty legs moves one leg per
        // frame instead of spinning forever inside one.
        carry_ = (passesTime && r.p.delay + r.p.duration > 0.0) ? leftover : 0.0;
        r.onComplete();
    }
    carry_ = saved;
}

void TweenSystem::step(Record& r, double seconds) {
    Params& p = r.p;
    p.elapsed += seconds;
    const double active = p.elapsed - p.delay;
    // The tolerance keeps rounding in the summed frame times from costing an extra frame at the
    // end of the delay.
    if (active < -kTimeEpsilon) return;
    if (!p.captured) capture(r);
    // A zero duration always ends here once the delay is over, so the division below never sees
    // zero.
    if (active >= p.duration - kTimeEpsilon) {
        finish(r, active - p.duration, true);
        return;
    }
    // Within the tolerance `active` can be slightly negative, which the clamp turns into zero.
    write(r, std::clamp(static_cast<float>(active / p.duration), 0.0f, 1.0f));
    if (r.onUpdate) r.onUpdate();
}

void TweenSystem::markEnded(Record& r) {
    // The record stays in order_, since this may be called while a pass or another loop is walking
    // it; the flag asks the next sweep to remove it.
    r.state = State::Ended;
    anyEnded_ = true;
}

void TweenSystem::release(std::uint32_t index) {
    Record& r = record(index);
    r.state = State::Free;
    // From here on, old handles to this slot fail in live(), even after it is taken again.
    ++r.generation;
    r.owner.reset();
    // Emptying the references and callables now frees whatever the callbacks hold, instead of
    // keeping it until the slot is reused.
    r.target.reset();
    r.component.reset();
    r.get.reset();
    r.set.reset();
    r.onUpdate.reset();
    r.onComplete.reset();
    free_.push_back(index);
}

void TweenSystem::runPass(double seconds) {
    ++pass_;
    inPass_ = true;
    // Tweens started during the pass are appended to order_ and reached by this loop: those
    // handed time by a finished leg move now, the others wait for the next pass. order_ is
    // only appended to while callbacks may run (complete-all walks it from inside them).
    for (std::size_t i = 0; i < order_.size(); ++i) {
        Record& r = record(order_[i]);
        if (r.state != State::Running) continue;
        // Checked before stepping, so a tween whose object went away earlier in the pass does not
        // touch its transform. It ends without callbacks.
        if (targetLost(r))
            markEnded(r);
        else if (r.p.bornInPass != pass_)
            step(r, seconds);
        else if (r.p.elapsed > 0.0)
            step(r, 0.0);
    }
    inPass_ = false;
    // Ended records go back to the pool only now, after every callback that could still be
    // running from them.
    if (!anyEnded_) return;
    // Cleared before the sweep, which removes every record that is not Running.
    anyEnded_ = false;
    // Compacts in place and keeps the survivors in starting order, so of two tweens writing the
    // same property the later one still has the last word.
    std::size_t kept = 0;
    for (const std::uint32_t index : order_) {
        if (record(index).state == State::Running)
            order_[kept++] = index;
        else
            release(index);
    }
    order_.resize(kept);
}

void TweenSystem::afterTimers(Scene& scene) { runPass(scene.time().deltaTime()); }

// Negative time counts as zero. Such a pass still ends tweens with lost targets and finishes those
// already due.
void TweenSystem::advance(double seconds) { runPass(std::max(0.0, seconds)); }

// Completes the tweens running at the time of the call. Ones started by the callbacks are not in
// the snapshot and keep running, so a tween that restarts itself cannot trap this loop.
void TweenSystem::completeAll() {
    // Nested calls (a completion callback completing all again) stack their snapshot after ours.
    const std::size_t base = snapshot_.size();
    for (const std::uint32_t index : order_) {
        const Record& r = record(index);
        if (r.state == State::Running) snapshot_.push_back(Tween(this, index, r.generation));
    }
    const std::size_t end = snapshot_.size();
    for (std::size_t i = base; i < end; ++i) {
        // Copied out, because a nested call may grow snapshot_ and move its elements.
        const Tween handle = snapshot_[i];
        // An earlier callback may have killed or completed this tween since the snapshot was
        // taken.
        Record* r = live(handle);
        if (!r) continue;
        if (targetLost(*r)) {
            markEnded(*r);
            continue;
        }
        if (!r->p.captured) capture(*r);
        finish(*r, 0.0, false);
    }
    // Drops only our own entries; an outer call still walking the list keeps the ones below
    // `base`.
    snapshot_.resize(base);
}

// Matches the object that owns the transform, the one given to setTarget(), or the one holding the
// owner component. Values stay as they are, no callbacks run, and the result counts only tweens
// that were still running.
std::size_t TweenSystem::killTweensOf(const GameObject& object) {
    std::size_t killed = 0;
    for (const std::uint32_t index : order_) {
        Record& r = record(index);
        const Component* c = r.component.get();
        if (r.state == State::Running &&
            (r.owner == &object || r.target == &object || (c && &c->gameObject() == &object))) {
            markEnded(r);
            ++killed;
        }
    }
    return killed;
}

// Ends global tweens too, unlike a scene unload.
void TweenSystem::killAll() {
    for (const std::uint32_t index : order_) {
        Record& r = record(index);
        if (r.state == State::Running) markEnded(r);
    }
}

void TweenSystem::onSceneUnloading(Scene&) {
    for (const std::uint32_t index : order_) {
        Record& r = record(index);
        // Global tweens are left to carry on into the next scene, though one whose transform
        // belongs to a destroyed object is still ended by targetLost() in a later pass.
        if (r.state == State::Running && !r.p.global) markEnded(r);
    }
}

std::size_t TweenSystem::runningCount() const {
    std::size_t n = 0;
    for (const std::uint32_t index : order_) {
        const Record& r = record(index);
        // Leaves out tweens whose target is gone but which no pass has ended yet, to agree with
        // Tween::alive().
        if (r.state == State::Running && !targetLost(r)) ++n;
    }
    return n;
}

}  // namespace railhop
