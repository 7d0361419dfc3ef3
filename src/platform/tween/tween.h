#pragma once
// Tweens: values animated over a duration of game time.
//
// Index
//   Tween          the handle of one tween: options (ease, delay, target, callbacks), kill, complete
//   TweenSystem    the scene service that starts and advances tweens
//     transforms     move, localMove, moveX/Y/Z, localMoveX/Y/Z, moveAxis, localMoveAxis
//                    rotate, localRotate, rotateEuler, localRotateEuler (shortest way), scale
//     effects        punchPosition, punchScale, punchRotation, punchRotationBlendable,
//                    shakeRotation, jump
//     values         floatTo, floatFromTo, colorTo, vec3To, slowMotionRamp
//     all at once    completeAll, killTweensOf, killAll, runningCount
//
// Rules
// - Tweens advance after the delayed calls of each frame, by the frame's game time
//   (`scene.time().deltaTime()`), in the order they were started. A tween started during
//   a frame, before the tween pass, already moves in that frame.
// - The start value is read when the tween starts: at once, or when its delay runs out.
// - Every write goes through the target's own setter (transform, getter/setter pair); the
//   update callback runs after each write, the completion callback after the last one,
//   which writes the end value exactly.
// - A transform tween dies with its object; a value tween dies with the component that owns
//   it (its first parameter) unless it is global; any tween can be tied to an object with
//   `setTarget` too. Dying this way, or by `kill`, runs no callback.
// - Tweens keep running on inactive objects.
// - Chains: a tween started from a completion callback inherits the time the finished tween
//   overshot in that frame, so a chain of legs keeps to its planned schedule with no drift.
// - A scene load kills every tween except the global ones (`setGlobal`), with no callback.
// - No heap allocation per tween once the pool is warm: records are reused and callbacks
//   are stored inline (see inline_function.h for the capture limit).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/service.h"
#include "platform/time/ease.h"
#include "platform/tween/inline_function.h"

namespace railhop {

class Component;
class GameClock;
class GameObject;
class Transform;
class TweenSystem;

/// Callback of a tween: update (after each write) or completion (after the last).
using TweenCallback = InlineFunction<void()>;

/// Handle of one tween. Cheap to copy; a handle whose tween has ended (or whose slot was
/// reused by a later tween) is stale: it reports not alive and ignores every call.
/// The option setters return the handle, so they chain:
///   tweens.move(t, to, 1.0).setEase(Ease::Flash).onComplete([this] { nextStep(); });
class Tween {
public:
    Tween() = default;

    /// True while the tween runs (or waits out its delay).
    bool alive() const;
    /// Stops the tween where it is; no callback runs.
    void kill();
    /// Jumps to the end value (the setter and update callback see it), then runs the
    /// completion callback. Tweens that callback starts run normally.
    void complete();

    /// Ease of the progress; `amplitude` and `period` shape Flash, Back and Elastic (0 = default).
    Tween setEase(Ease ease, float amplitude = 0.0f, float period = 0.0f);
    /// Waits `seconds` of game time before starting; the start value is read then.
    Tween setDelay(double seconds);
    /// Ties the tween to `object`: when the object is destroyed the tween dies, silently.
    Tween setTarget(GameObject& object);
    /// A global tween survives scene loads and its owning component (the slow-motion ramp of
    /// the time scale); what its callbacks capture must live as long.
    Tween setGlobal(bool global = true);
    /// Runs after every write of the value, the last one included.
    Tween onUpdate(TweenCallback callback);
    /// Runs once, after the end value was written.
    Tween onComplete(TweenCallback callback);

    /// Seconds of game time the tween lasts, delay not included (0 for a stale handle).
    double duration() const;

    friend bool operator==(const Tween&, const Tween&) = default;

private:
    friend class TweenSystem;
    Tween(TweenSystem* system, std::uint32_t index, std::uint32_t generation)
        : system_(system), index_(index), generation_(generation) {}

    TweenSystem* system_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

class TweenSystem : public Service {
public:
    TweenSystem();
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // ---- Transforms. Every transform tween dies with the transform's object. ----
    // The default ease is kDefaultEase (out-quad). Durations are seconds of game time.

    /// Moves the world position to `to`.
    Tween move(Transform& transform, const Vec3& to, double duration);
    /// Moves the local position to `to`.
    Tween localMove(Transform& transform, const Vec3& to, double duration);
    /// Moves one world axis (0 = x, 1 = y, 2 = z) to `to`; the other two are left to others.
    Tween moveAxis(Transform& transform, int axis, float to, double duration);
    /// Moves one local axis (0 = x, 1 = y, 2 = z) to `to`.
    Tween localMoveAxis(Transform& transform, int axis, float to, double duration);
    /// Moves the world height to `y`.
    Tween moveY(Transform& transform, float y, double duration) { return moveAxis(transform, 1, y, duration); }
    /// Moves the local height to `y`.
    Tween localMoveY(Transform& transform, float y, double duration) { return localMoveAxis(transform, 1, y, duration); }
    /// One-axis shorthands for x and z, world and local.
    Tween moveX(Transform& transform, float x, double duration) { return moveAxis(transform, 0, x, duration); }
    Tween moveZ(Transform& transform, float z, double duration) { return moveAxis(transform, 2, z, duration); }
    Tween localMoveX(Transform& transform, float x, double duration) { return localMoveAxis(transform, 0, x, duration); }
    Tween localMoveZ(Transform& transform, float z, double duration) { return localMoveAxis(transform, 2, z, duration); }

    /// Turns the world rotation to `to` along the shorter arc.
    Tween rotate(Transform& transform, const Quat& to, double duration);
    /// Turns the local rotation to `to` along the shorter arc.
    Tween localRotate(Transform& transform, const Quat& to, double duration);
    /// Turns the world Euler angles (degrees) to `degrees`, each angle by its shorter way
    /// round (at most 180° per axis; an exact half turn goes forward); ends exactly on
    /// quatFromEuler(degrees).
    Tween rotateEuler(Transform& transform, const Vec3& degrees, double duration);
    /// Same with the local Euler angles.
    Tween localRotateEuler(Transform& transform, const Vec3& degrees, double duration);

    /// Scales the local scale to `to`.
    Tween scale(Transform& transform, const Vec3& to, double duration);

    // ---- Effects. Punches and shakes run on linear time unless given an ease. ----

    /// Punches the local position: an offset of up to `strength` (per axis) that swings
    /// `vibrato` times per second, decaying to nothing; swings back past the start go
    /// `elasticity` (0..1) as far as the outward ones. Ends exactly at the start position.
    Tween punchPosition(Transform& transform, const Vec3& strength, double duration, int vibrato = 10,
                        float elasticity = 1.0f);
    /// Same on the local scale; ends exactly at the start scale.
    Tween punchScale(Transform& transform, const Vec3& strength, double duration, int vibrato = 10,
                     float elasticity = 1.0f);
    /// Same on the local rotation, strength in Euler degrees; ends exactly at the start rotation.
    Tween punchRotation(Transform& transform, const Vec3& strengthDegrees, double duration, int vibrato = 10,
                        float elasticity = 1.0f);
    /// A rotation punch that shares the local rotation with other writers: every frame it
    /// applies only the change of its offset since the last frame, on top of whatever the
    /// rotation is now. Over the whole punch the changes cancel out.
    Tween punchRotationBlendable(Transform& transform, const Vec3& strengthDegrees, double duration,
                                 int vibrato = 10, float elasticity = 1.0f);
    /// Shakes the local rotation: straight swings between random offsets of up to
    /// `strengthDegrees` per axis, `vibrato` swings per second; each swing heads back the way
    /// the last came, turned by up to `randomnessDegrees`; with `fadeOut` the swings shrink to
    /// nothing. Draws its seed from the scene's random numbers. Ends exactly at the start rotation.
    Tween shakeRotation(Transform& transform, double duration, const Vec3& strengthDegrees, int vibrato = 10,
                        float randomnessDegrees = 90.0f, bool fadeOut = true);
    /// Jumps the world position to `to`: x and z (and the height's baseline) follow the ease,
    /// while `jumps` arcs of `height` world units rise and land on linear time. Ends exactly on `to`.
    Tween jump(Transform& transform, const Vec3& to, float height, int jumps, double duration);

    // ---- Values through a getter and a setter. ----
    // `owner` is the component the tween belongs to: once the owner's onDestroy has begun the
    // tween is dead (no write, no callback), unless it was made global. `get` is called once,
    // when the tween starts; `set` after every step. Both are stored inline (at most 48 bytes
    // of capture each), so `[this]` captures of the owner are safe.

    /// Animates a float from `get()` to `to`.
    template <class Get, class Set>
    Tween floatTo(Component& owner, Get get, Set set, float to, double duration);
    /// Animates a float from `from` to `to` (no getter).
    template <class Set>
    Tween floatFromTo(Component& owner, float from, float to, Set set, double duration);
    /// Animates a colour from `get()` to `to`, every channel alike.
    template <class Get, class Set>
    Tween colorTo(Component& owner, Get get, Set set, const Color& to, double duration);
    /// Animates a vector from `get()` to `to`.
    template <class Get, class Set>
    Tween vec3To(Component& owner, Get get, Set set, const Vec3& to, double duration);
    /// Slow motion: sets the clock's time scale to `from` at once, then eases it back to 1
    /// over `duration` seconds of game time (so it runs under the scale it writes). Global.
    Tween slowMotionRamp(GameClock& clock, double duration, double from = 0.35);

    // ---- All tweens. ----

    /// Completes every tween running now, in start order: each jumps to its end value and
    /// runs its completion callback. Tweens those callbacks start are left running, so a chain
    /// that restarts itself advances exactly one leg. Tweens of inactive objects complete too;
    /// killed ones and those whose object was destroyed are skipped.
    void completeAll();
    /// Kills the tweens of `object`'s transform, those tied to it by setTarget and those owned by
    /// its components; no callback runs. Returns how many were killed.
    std::size_t killTweensOf(const GameObject& object);
    /// Kills every tween, global ones included; no callback runs.
    void killAll();
    /// Tweens running or waiting out their delay.
    std::size_t runningCount() const;

    // ---- Service hooks. ----
    void afterTimers(Scene& scene) override;
    void onSceneUnloading(Scene& scene) override;

    /// Advances every tween by `seconds` of game time (what afterTimers does with the frame's
    /// game time); for callers that drive the system without a scene.
    void advance(double seconds);

private:
    friend class Tween;

    // The pool's records, their kinds and states are the implementation's (tween_system.cpp).
    enum class Kind : std::uint8_t;
    enum class State : std::uint8_t;
    struct Params;
    struct Record;

    using ValueGetter = InlineFunction<Vec4()>;
    using ValueSetter = InlineFunction<void(const Vec4&)>;

    Tween start(Kind kind, Transform* transform, double duration);
    Tween startToward(Kind kind, Transform& transform, const Vec4& to, double duration, int axis = 0);
    Tween startTurn(Kind kind, Transform& transform, const Quat& to, double duration);
    Tween startPunch(Kind kind, Transform& transform, const Vec3& strength, double duration, int vibrato,
                     float elasticity);
    Tween startValue(Component* owner, ValueGetter get, ValueSetter set, const Vec4& from, const Vec4& to,
                     double duration);
    Record* live(const Tween& handle);
    const Record* live(const Tween& handle) const;
    bool targetLost(const Record& r) const;
    void capture(Record& r);
    void step(Record& r, double seconds);
    void write(Record& r, float t);
    void writeEnd(Record& r);
    void finish(Record& r, double leftover, bool passesTime);
    void markEnded(Record& r);
    void release(std::uint32_t index);
    void runPass(double seconds);

    Record& record(std::uint32_t index);
    const Record& record(std::uint32_t index) const;

    // Records live in fixed chunks so their addresses never move: callbacks run from inside
    // a record may start tweens that grow the pool.
    std::vector<std::unique_ptr<Record[]>> chunks_;
    std::uint32_t recordCount_ = 0;
    std::vector<std::uint32_t> order_;    // live records in start order
    std::vector<std::uint32_t> free_;     // released records, reused last-in first-out
    std::vector<Tween> snapshot_;         // complete-all; nested calls stack their ranges
    std::uint64_t pass_ = 0;              // counts passes; 0 is never a pass number
    bool inPass_ = false;
    bool anyEnded_ = false;               // some record ended since the last sweep
    double carry_ = 0;                    // time a finished leg hands to tweens its callback starts
};

// ---- template definitions ----

template <class Get, class Set>
Tween TweenSystem::floatTo(Component& owner, Get get, Set set, float to, double duration) {
    return startValue(&owner, [get]() mutable { return Vec4(static_cast<float>(get()), 0, 0, 0); },
                      [set](const Vec4& v) mutable { set(v.x); }, Vec4(0.0f), Vec4(to, 0, 0, 0), duration);
}

template <class Set>
Tween TweenSystem::floatFromTo(Component& owner, float from, float to, Set set, double duration) {
    return startValue(&owner, nullptr, [set](const Vec4& v) mutable { set(v.x); }, Vec4(from, 0, 0, 0), Vec4(to, 0, 0, 0),
                      duration);
}

template <class Get, class Set>
Tween TweenSystem::colorTo(Component& owner, Get get, Set set, const Color& to, double duration) {
    return startValue(
        &owner, [get]() mutable {
            const Color c = get();
            return Vec4(c.r, c.g, c.b, c.a);
        },
        [set](const Vec4& v) mutable { set(Color{v.x, v.y, v.z, v.w}); }, Vec4(0.0f), Vec4(to.r, to.g, to.b, to.a),
        duration);
}

template <class Get, class Set>
Tween TweenSystem::vec3To(Component& owner, Get get, Set set, const Vec3& to, double duration) {
    return startValue(&owner, [get]() mutable { return Vec4(Vec3(get()), 0); },
                      [set](const Vec4& v) mutable { set(Vec3(v)); }, Vec4(0.0f), Vec4(to, 0), duration);
}

}  // namespace railhop
