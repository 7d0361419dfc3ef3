#pragma once
// Animation controller: named parameters and a set of named states, one of which
// plays; a cross-fade blends from the state playing to another over part of the
// target's length. A state may play clips of the animator's clip set
// (docs/animation-clips.md): the controller then poses the objects below its own.
//
// Contents
//   AnimatorState      one state: name, length, loop, its clips (scene record)
//   Animator           the component
//   registerAnimTypes  registers "Animator" and the clip-set folder "animations"
//
// Scene fields of "Animator":
//   "states":       [{ "name": "Idle", "length": 1.0, "loop": true, "clips": ["idle"] }, ...]
//   "defaultState": the state entered at scene start (default: the first state)
//   "bools":        names of bool parameters, false at start
//   "floats":       names of float parameters, 0 at start
//   "clipSet":      the clip set its states' clips come from (assets/animations/NAME.json);
//                   empty: no clips, the controller only keeps time and weights
// A parameter that is not declared is created on its first write; reading one that
// does not exist gives false / 0.
//
// Time: states advance in update() by the frame's game time, so slow motion slows
// them. A disabled controller (setEnabled(false), as a ragdoll does) ignores every
// write, does not advance and poses nothing; it resumes where it was when enabled again.
//
// Poses: the set comes from the scene's ClipLibrary service (addEngineServices adds it);
// the objects its tracks name are found once, at start (a name missing there is logged
// and its track skipped). Each frame the state playing is sampled at its
// normalized time (its clips are stretched to the state's length), blended with the
// faded-from state by the fade weight, and written as local position, rotation and
// scale; properties no clip keys are never written. A state without clips holds the pose
// the objects have when it is entered.
//
// A state name that does not exist is a set-up error of the scene: the call changes
// nothing and the name is kept in lastUnknownState() for tests and tools.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace railhop {

/// One state of a controller.
struct AnimatorState {
    std::string name;
    float length = 1.0f;  ///< seconds of one play-through; 0 or less counts as finished at once
    bool loop = true;     ///< a looping state repeats; a non-looping one holds its last pose
    /// Clips of the clip set this state plays; none: the state holds the pose. Several are
    /// variants: float parameter `pickBy` = i plays clips[i], a value between i and i + 1
    /// blends the two (clamped to the list).
    std::vector<std::string> clips;
    std::string pickBy;
    /// A clip added on top: its change from the rest pose, times float parameter `addBy`
    /// divided by `addFull`, held within -1 to 1 (negative values turn the other way).
    /// Empty: nothing added.
    std::string add;
    std::string addBy;
    float addFull = 1.0f;  ///< the value of `addBy` at which `add` shows in full; not 0

    static void describe(TypeBuilder<AnimatorState>& t);
};

class Animator : public Component {
public:
    // ---- Set-up (scene fields; code may fill them too, before start).
    std::vector<AnimatorState> states;
    std::string defaultState;
    std::vector<std::string> bools;
    std::vector<std::string> floats;
    std::string clipSet;

    /// Appends a state (for code-built controllers and tests).
    void addState(std::string name, float length, bool loop = true);

    // ---- Parameters. Names are compared exactly (case matters).
    void setBool(std::string_view name, bool value);
    /// False for a parameter that does not exist.
    bool getBool(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    /// 0 for a parameter that does not exist.
    float getFloat(std::string_view name) const;
    bool hasBool(std::string_view name) const;
    bool hasFloat(std::string_view name) const;

    // ---- Playback.
    /// Cross-fades to `state` over `normalizedTransition` × the target state's length
    /// (seconds of game time). The target starts from its beginning; fading to the state
    /// that plays restarts it (the old play-through fades out). A transition of 0 or less
    /// switches at once, and so does the first state entered. A new fade during a fade
    /// that is less than half way fades out the older source; otherwise the state playing
    /// fades out. Only layer 0 exists; a call on another layer finds no state and is
    /// recorded like an unknown state.
    void crossFade(std::string_view state, float normalizedTransition, int layer = 0);
    /// Switches to `state` at once, from its beginning.
    void play(std::string_view state);

    /// Name of the state playing; empty before the first state is entered.
    std::string_view currentState() const;
    /// Play-throughs of the current state so far: 0 at its start, 1 at the end of the
    /// first; it keeps growing (looping states repeat, others hold their last pose).
    double normalizedTime() const { return normalizedTimeOf(current_); }
    /// The state being faded from; empty when no fade runs.
    std::string_view previousState() const;
    /// Normalized time of the state being faded from (0 when no fade runs).
    double previousNormalizedTime() const { return normalizedTimeOf(previous_); }
    /// Weight of the current state, 0 to 1; the faded-from state has 1 − weight. 1 when no fade runs.
    float fadeWeight() const;
    bool isFading() const { return previous_.state >= 0; }
    /// Number of objects the clips pose (0 without clips or before start).
    std::size_t posedObjectCount() const { return channels_.size(); }

    /// The last state name that could not be found (empty if none); cleared by nothing.
    const std::string& lastUnknownState() const { return lastUnknownState_; }
    /// How many calls named a state that could not be found.
    int unknownStateCount() const { return unknownStateCount_; }

    void awake() override;
    void start() override;
    void update() override;

    static void describe(TypeBuilder<Animator>& t);

private:
    struct Playback {
        int state = -1;       // index into `states`, -1 for none
        double seconds = 0.0;  // game time since this play-through began
    };
    struct BoolParameter {
        std::string name;
        bool value = false;
    };
    struct FloatParameter {
        std::string name;
        float value = 0.0f;
    };

    // One object the clips pose, with its pose at start (what unkeyed properties return to).
    struct Channel {
        Ref<Transform> target;
        Vec3 restPosition{0.0f};
        Quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 restScale{1.0f};
        Vec3 pivot{0.0f};  // turned about, in the object's frame
        bool position = false, rotation = false, scale = false;  // written by some clip
    };
    // A clip as the channels see it: for each channel, its track or null.
    struct BoundClip {
        const Clip* clip = nullptr;
        std::vector<const ClipTrack*> trackOf;
    };
    struct BoundState {
        std::vector<int> clips;  // into bound_
        int pickBy = -1;         // into floatValues_
        int add = -1;            // into bound_
        int addBy = -1;          // into floatValues_
        float addFull = 1.0f;
    };
    struct Pose {
        std::vector<Vec3> position;
        std::vector<Quat> rotation;
        std::vector<Vec3> scale;
        void resize(std::size_t n);
    };

    void bindClips();
    int bindClip(const ClipSet& set, std::string_view name);
    int floatIndex(std::string_view name);
    bool hasClips(int state) const;
    void samplePose(const Playback& p, Pose& out) const;
    void addClip(const BoundClip& clip, double seconds, float stateLength, float weight, Pose& out) const;
    void holdPose();
    void writePose();

    int findState(std::string_view name) const;
    void recordUnknown(std::string_view name);
    double normalizedTimeOf(const Playback& p) const;
    void enter(int state);
    void declareParameters();

    Playback current_;
    Playback previous_;
    double fadeSeconds_ = 0.0;  // length of the running fade
    double fadeElapsed_ = 0.0;
    std::vector<BoolParameter> boolValues_;
    std::vector<FloatParameter> floatValues_;
    std::string lastUnknownState_;
    int unknownStateCount_ = 0;

    std::vector<Channel> channels_;
    std::vector<BoundClip> bound_;
    std::vector<BoundState> boundStates_;  // one per state once bound; empty without clips
    Pose currentPose_, previousPose_, heldPose_;
};

/// Adds Animator to `types` as "Animator", with its check of clip sets and of the objects
/// its tracks name, and the asset kind of clip sets (the .json files in "animations").
void registerAnimTypes(ComponentTypes& types);

}  // namespace railhop
