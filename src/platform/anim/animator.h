#pragma once
// Animation controller: named parameters and a set of named states, one of which
// plays; a cross-fade blends from the state playing to another over part of the
// target's length. The controller only keeps time and weights; the renderer turns
// the current and faded-from states, their normalized times and the fade weight
// into a pose.
//
// Contents
//   AnimatorState      one state: name, length, loop (scene record)
//   Animator           the component
//   registerAnimTypes  registers "Animator"
//
// Scene fields of "Animator":
//   "states":       [{ "name": "Idle", "length": 1.0, "loop": true }, ...]
//   "defaultState": the state entered at scene start (default: the first state)
//   "bools":        names of bool parameters, false at start
//   "floats":       names of float parameters, 0 at start
// A parameter that is not declared is created on its first write; reading one that
// does not exist gives false / 0.
//
// Time: states advance in update() by the frame's game time, so slow motion slows
// them. A disabled controller (setEnabled(false), as a ragdoll does) ignores every
// write and does not advance; it resumes where it was when enabled again.
//
// A state name that does not exist is a set-up error of the scene: the call changes
// nothing and the name is kept in lastUnknownState() for tests and tools.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/types.h"

namespace railhop {

/// One state of a controller.
struct AnimatorState {
    std::string name;
    float length = 1.0f;  ///< seconds of one play-through; 0 or less counts as finished at once
    bool loop = true;     ///< a looping state repeats; a non-looping one holds its last pose

    static void describe(TypeBuilder<AnimatorState>& t);
};

class Animator : public Component {
public:
    // ---- Set-up (scene fields; code may fill them too, before start).
    std::vector<AnimatorState> states;
    std::string defaultState;
    std::vector<std::string> bools;
    std::vector<std::string> floats;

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
};

/// Adds Animator to `types` as "Animator".
void registerAnimTypes(ComponentTypes& types);

}  // namespace railhop
