#pragma once
// A character of a level: a passenger waiting on a platform, a platform's goods carrier,
// or one of the end crowd. It owns its body (animated, standing on its own capsule, or a
// limp ragdoll whose limbs are jointed to it), its animation states and its angry emoji,
// and a passenger's two journeys:
//   boarding (GoToTrain, 2.2 s): walk to the wagon's walk point (1.0), jump into the seat
//     (1.0), settle (0.2); counted aboard and the HUD counter pops at the start;
//   exit (Exit, 1.7 s): detach, pay the ticket at once, jump to the next end place (1.5),
//     then stand in "Win" and settle (0.2).
// Each journey is a chain of tweens: every step starts the next from its completion.
//
// Animation vocabulary (cross-fades on layer 0, transition 0.1 of the target's length
// unless given): states "walk", "Floating", "Sitting Idle", "Idle", "sitToJump", "Win",
// "Angry", "Wave"; float parameters "SitFloat" (0 or 1), "bendSit" (the lean while
// seated), "angryFloat" (0 to 3).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/enum_names.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace railhop {

class Animator;
class Collider;
class Rigidbody;
class SitManager;
class Tilt;

class myPassengers : public Component {
public:
    /// The character's phase as set in the scene; nothing in the game reads or changes it.
    enum class pMode { idle = 0, Walking = 1, waiting = 2, OnTrain = 3 };

    pMode PassengerMode = pMode::idle;
    // Saved at scene start: the platform pose the reset comes back to.
    Vec3 pos{0, 0, 0};
    Quat rot{1, 0, 0, 0};
    Ref<Transform> parent;
    Ref<Rigidbody> rb;             ///< the character's own (root) rigid body, taken at scene start
    Ref<Transform> currentDoor;    ///< the point walked to when boarding (the wagon's walk point)
    Ref<railhop::Tilt> tilt;       ///< tilt of the wagon body ridden in, taken when boarding
    Ref<Animator> anim;            ///< the character's own animation controller, taken at scene start
    /// The emoji above the head, hidden (scale 0) until angry; absent on characters that
    /// never get angry (the end crowd).
    Ref<GameObject> angryEmoji;

    /// Boarding journey into the next free seat of `_currentWagon`; `t` (the platform's
    /// door) is replaced by the wagon's walk point.
    void GoToTrain(Transform* t, SitManager* _currentWagon);
    /// Exit journey to the next end place; pays PriceForPassenger × the multiplier at once.
    void Exit();
    /// Limp ragdoll, detached: falls off the train as one jointed figure. `onCamera` changes nothing.
    void throwThisPassenger(bool onCamera);
    /// Emoji up to full size over 0.5 s, a random "angryFloat", "Angry" (again each call).
    void startAngry();
    void startWave();
    void startWin();
    /// A random "SitFloat" (0 or 1), then "Sitting Idle".
    void startSit();
    /// "Floating" with transition `intime`.
    void startFloating(float intime);
    // Animation events (bindable; no clip of ours calls them).
    void startIdle();
    void sitToJump();
    void setBendFloat(float a);
    void startWalk();
    void parentNull();
    /// Run restart: emoji hidden, animated body, back at the saved platform pose, "Idle".
    /// Scale and active flag are left alone.
    void resetEmoji();

    void start() override;
    static void describe(TypeBuilder<myPassengers>& t);

private:
    /// true: animated (limbs kinematic at their rest pose with their colliders off, root
    /// dynamic on its capsule, animator on); false: limp (limbs dynamic with their colliders
    /// on, held by their joints; root kinematic, capsule and animator off).
    void Ragdoll(bool b);
    void crossFade(const char* state, float transition = 0.1f);
    // The journeys' later steps, each started by the tween before it.
    void jumpIntoSeat();
    void landInSeat();
    void landOnEndPlatform();

    // A limb of the ragdoll: its pose on the character, held while the body is animated, and
    // its collider, on only while limp (animated limbs would shove the character's own capsule).
    struct Limb {
        Ref<Transform> transform;
        Vec3 position;
        Quat rotation;
        Ref<Collider> collider;
    };
    std::vector<Limb> limbs_;      // captured at scene start
    Ref<Collider> capsule_;        // the character's own capsule, found at scene start
    Ref<Transform> wagonBody_;     // the wagon body ridden in (the current boarding's)
    Ref<Transform> seat_;          // the seat taken by the current boarding
    Ref<Transform> endPlace_;      // the place taken by the current exit
};

template <>
struct EnumNames<myPassengers::pMode> {
    using M = myPassengers::pMode;
    static constexpr EnumName<M> list[] = {
        {M::idle, "idle"}, {M::Walking, "Walking"}, {M::waiting, "waiting"}, {M::OnTrain, "OnTrain"}};
};

}  // namespace railhop
