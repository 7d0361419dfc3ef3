#pragma once
// The automatic player: plays the game through the same input a finger gives, from what the
// screen and the scene show, so a level can be played to its end headless (tests, CI, tuning)
// or watched in the window.
//
//   AutoPlayer& player = AutoPlayer::attach(scene, options);   // before the first frame
//   ... run frames ...
//   player.result(), player.summary()
//
// What it does, every frame, in this order:
//   - A tap it started last frame is lifted (a tap is a finger down, one frame, up).
//   - The game paused (the window lost the player): the pause panel's resume is tapped.
//   - Panels: the reward panel's button is tapped; the completed panel's button is tapped
//     (the level counts as completed); a retry or restart button after a lost run is tapped,
//     unless the level has had `attemptsPerLevel` runs: then it gives up and says so.
//   - Between runs: cards that cover the hold control are tapped away; upgrades are bought by
//     their buttons when they are lit, one of each per pause: a coach (capacity) only after a
//     run that left load behind, then fuel, then the ticket price (the upgrade panel's toggle
//     first when its buttons are out of sight); then the screen is held and a run begins.
//   - During a run: the screen stays held unless the look-ahead (track_look_ahead.h) sees a
//     closed crossing, a car or the other train in the way, or the train stands at a platform
//     (boarding) or runs its end sequence; then the finger lifts to wait. Before a junction
//     with a RouteHint the holding finger swipes to the hinted side and stays down there, and
//     lifts and presses again when the hint is "none" and a swipe is still in force.
//   - A wait that would let the train coast over a hinted junction unsteered starts after that
//     junction instead, when the train can still stop after it.
//   - It waits at most kPatience seconds for one thing; then it drives on regardless.
// Every decision is a trace line of kind "autoplay" (docs/trace-and-state.md). Nothing here is
// random: the same seed gives the same run.
//
// The hold-only policy (`AutoPlayOptions::policy`) plays like a player who has only learnt to
// hold: it taps the panels and cards as above, but buys nothing, never swipes, and never lifts
// the finger during a run, whatever stands ahead or however long a platform takes. Levels are
// tuned so that this alone does not finish the later ones.
//
// It reads the screen (which buttons a touch would reach, which panels show) and the scene's
// visible state (where the train and the hazards are, how fast they move, the load counter, the
// fuel gauge for the report); it never calls a game component's operation.
#include <cstdint>
#include <map>
#include <string>

#include "autoplay/hazard_tour.h"
#include "autoplay/screen_controls.h"
#include "autoplay/track_look_ahead.h"
#include "platform/core/math.h"
#include "platform/core/service.h"
#include "train/my_input.h"

namespace railhop {

class Input;
class Scene;

struct AutoPlayOptions {
    enum class Policy {
        careful,   ///< waits for hazards, swipes as the route hints say, buys upgrades
        holdOnly,  ///< holds through every run: no waiting, no swipes, no upgrades
    };
    Policy policy = Policy::careful;
    /// Runs of one level before the player gives up on it; 1 or more.
    int attemptsPerLevel = 5;
    /// Buy upgrades between runs when the buttons allow it.
    bool buyUpgrades = true;
    /// Build index of the last level to complete; 0: the last scene of the build list.
    int lastLevel = 0;
    /// Ask the scene to quit once the player has finished or given up (headless runs).
    bool quitWhenOver = true;
    /// Drive into every hazard of each level first (autoplay/hazard_tour.h), then finish it.
    /// The tour's runs do not count against attemptsPerLevel.
    bool hazardTour = false;
};

class AutoPlayer : public Service {
public:
    enum class Result { playing, done, gaveUp };

    /// Seconds the player waits for one thing before it drives on regardless.
    static constexpr double kPatience = 20.0;
    /// A hinted junction closer than this (world units along the track) gets its swipe.
    static constexpr double kSwipeRange = 30.0;
    /// Seconds the way must stay clear after a wait before the finger goes down again.
    static constexpr double kResumeDelay = 0.25;
    /// Seconds after a tap before the next decision, so a panel can slide in or out.
    static constexpr double kSettle = 0.4;

    /// Adds a player to `scene` (as a service, and as an input source of its Input service,
    /// which must be there already) and returns it; it lives as long as the scene.
    static AutoPlayer& attach(Scene& scene, AutoPlayOptions options);
    AutoPlayer(Scene& scene, AutoPlayOptions options);

    Result result() const { return result_; }
    /// One line on how it ended: "completed level 5 after 7 runs" or "gave up on level 3 after
    /// 5 runs (the last one crashed)"; while playing, where it is ("level 2, run 1").
    std::string summary() const;

    /// The frame's decisions; called by the Input service at the start of every frame.
    void play(Input& input, double now);

    void onSceneLoaded(Scene& scene, const Json& settings) override;

private:
    enum class Phase { waitingForLevel, betweenRuns, driving, runOver };
    enum class Decision { none, hold, wait, board, throughJunction };
    using Role = ScreenControls::Role;

    void tap(Input& input, const ScreenControls::Tappable& target, double now, const char* why);
    void press(Input& input, Vec2 at);
    void lift(Input& input);
    void handlePanels(Input& input, double now, bool& acted);
    void betweenRuns(Input& input, double now);
    void drive(Input& input, double now);
    void steer(Input& input, double now);
    void endRun(const char* outcome);
    void finish(Result result, const std::string& why);
    bool runIsOver(const char*& why) const;
    const char* failedOutcome() const;
    bool trainFull() const;
    bool holdThroughJunction(const TrackLookAhead::Train& train, const TrackLookAhead::Verdict& verdict) const;
    void record(const char* what, Json fields);
    int level() const;
    bool holdsOnly() const { return options_.policy == AutoPlayOptions::Policy::holdOnly; }
    // The hazard tour.
    bool startVisit(const char* why);
    void endVisit(const char* how);
    bool tourWantsToWait(Input& input, const TrackLookAhead::Train& train, double now);

    Scene& scene_;
    AutoPlayOptions options_;
    ScreenControls screen_;
    TrackLookAhead look_;
    Result result_ = Result::playing;
    Phase phase_ = Phase::waitingForLevel;
    std::string endedWith_;

    std::map<int, int> runs_;   // runs begun, by build index
    int completed_ = 0;          // levels completed
    bool runEnded_ = false;      // the current run's outcome is recorded
    bool crashed_ = false;       // the current run ended in a crash

    // The fingers.
    bool holding_ = false;
    Vec2 holdAt_{0, 0};      // where the holding finger is now
    Vec2 holdBase_{0, 0};    // where it went down
    bool tapDown_ = false;
    double settleUntil_ = 0;
    myInput::dir steering_ = myInput::dir::none;  // what its swipes have set
    int swipeFrames_ = 0;
    float swipeStep_ = 0;

    // The pause between runs.
    unsigned boughtThisPause_ = 0;  // a bit per buy role tapped
    bool toggled_ = false;
    bool raisedPanel_ = false;      // it brought the upgrade panel up this pause
    std::string lastOutcome_;       // of the level's last run ("" before its first)
    int levelOfLastRun_ = -1;

    // Waiting.
    // Objects are compared by address only, never read: they may be gone by the next frame.
    const GameObject* waitingFor_ = nullptr;  // the thing waited for (null while driving)
    double waitingSince_ = 0;
    double clearSince_ = -1;                  // since when the way is clear again after a wait
    const GameObject* ignored_ = nullptr;     // waited for too long: driven past this run
    Decision lastDecision_ = Decision::none;  // the last traced driving decision, and about what
    const GameObject* lastDecisionAbout_ = nullptr;

    // The hazard tour (options_.hazardTour).
    std::vector<HazardTour::Visit> visits_;  // of the level now loaded, in tour order
    int tourLevel_ = -1;                      // the level the tour is on
    std::size_t nextVisit_ = 0;               // the first visit not made yet
    int visiting_ = -1;                       // the visit this run aims at; -1: none
    int visitTries_ = 0;                      // runs that aimed at it
    bool visitReached_ = false;               // the train came up to its hazard
    bool shieldRaised_ = false;
    std::vector<Vec3> goal_;                  // where the visit meets its hazard
    TrackLookAhead::Route route_;             // the branches to it
    double crossingWaitSince_ = -1;
    bool crossingCommitted_ = false;          // it holds on into the crossing's cars
    std::map<int, int> tourRuns_;             // runs that were the tour's, by build index
};

}  // namespace railhop
