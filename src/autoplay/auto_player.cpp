#include "autoplay/auto_player.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "autoplay/route_hint.h"
#include "flow/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/spline/spline_follower.h"
#include "platform/spline/spline_node.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_system.h"
#include "presentation/canvas_manager.h"
#include "stations/train_manager.h"
#include "train/speed_manager.h"
#include "train/train_engine.h"

namespace railhop {
namespace {

// Finger ids no window or test hands out.
constexpr std::int64_t kHoldFinger = 70001;
// Separate from the holding finger, so releasing a tap one frame later cannot lift the hold.
constexpr std::int64_t kTapFinger = 70002;
// A swipe: this many frames of this many canvas pixels, well over the steering's 5 screen
// pixels a frame even in a small window.
constexpr int kSwipeFrames = 3;
constexpr float kSwipePixels = 30.0f;

/// Feeds the player's touches in at the start of each frame.
class AutoPlayerInput : public InputSource {
public:
    explicit AutoPlayerInput(AutoPlayer& player) : player_(player) {}
    void poll(Input& input, double sceneTime) override { player_.play(input, sceneTime); }

private:
    // Borrowed: the scene owns the player as one of its services.
    AutoPlayer& player_;
};

const char* directionName(myInput::dir d) {
    switch (d) {
        case myInput::dir::left: return "left";
        case myInput::dir::none: return "none";
        case myInput::dir::right: return "right";
    }
    // Reached only by a value outside the enumerators, which then reads as no steering.
    return "none";
}

// A null reference counts as hidden, so callers need not check that the scene has the panel.
bool shown(const Ref<GameObject>& panel) { return panel && panel->activeInHierarchy(); }

}  // namespace

AutoPlayer& AutoPlayer::attach(Scene& scene, AutoPlayOptions options) {
    // The player must exist before its input source, which keeps a reference to it.
    AutoPlayer& player = scene.addService(std::make_unique<AutoPlayer>(scene, options));
    scene.service<Input>().addSource(std::make_unique<AutoPlayerInput>(player));
    return player;
}

AutoPlayer::AutoPlayer(Scene& scene, AutoPlayOptions options) : scene_(scene), options_(options) {
    options_.attemptsPerLevel = std::max(options_.attemptsPerLevel, 1);
    if (holdsOnly()) {  // a player who only holds has no use for the shop or the tour
        options_.buyUpgrades = false;
        options_.hazardTour = false;
    }
}

int AutoPlayer::level() const { return scene_.buildIndex(); }

std::string AutoPlayer::summary() const {
    if (result_ != Result::playing) return endedWith_;
    // Looked up with find because the method is const and must not add an entry. Before the first
    // run of level 2 this gives "level 2, run 0".
    const auto runs = runs_.find(level());
    return "level " + std::to_string(level()) + ", run " + std::to_string(runs == runs_.end() ? 0 : runs->second);
}

// Writes one trace line, with the decision's name under "do" and the given fields merged in. With
// tracing off it returns before building the line.
void AutoPlayer::record(const char* what, Json fields) {
    Trace& trace = scene_.trace();
    if (!trace.enabled()) return;
    Json line = {{"do", what}};
    line.update(fields);
    trace.record("autoplay", line);
}

void AutoPlayer::onSceneLoaded(Scene& scene, const Json&) {
    look_.scan(scene);
    if (options_.hazardTour) {
        // A reload of the same level goes on with the visits not made yet.
        visits_ = HazardTour::listVisits(scene);
        if (scene.buildIndex() != tourLevel_) {
            tourLevel_ = scene.buildIndex();
            nextVisit_ = 0;
        }
        visiting_ = -1;
    }
    // A load ends whatever was going on: the fingers lift, and the new scene settles first.
    if (Input* input = scene.findService<Input>()) {
        if (holding_) input->releaseFinger(kHoldFinger);
        if (tapDown_) input->releaseFinger(kTapFinger);
    }
    if (scene.buildIndex() != levelOfLastRun_) lastOutcome_.clear();  // a new level starts afresh
    phase_ = Phase::waitingForLevel;
    raisedPanel_ = false;
    holding_ = false;
    tapDown_ = false;
    settleUntil_ = scene.time().time() + kSettle;
    steering_ = myInput::dir::none;
    swipeFrames_ = 0;
    lastDecision_ = Decision::none;
}

// ---- Fingers ----

void AutoPlayer::press(Input& input, Vec2 at) {
    // Puts the holding finger down and makes this point the base that swipes are measured from. A
    // new press starts with no steering in force.
    input.pressFinger(kHoldFinger, at);
    holding_ = true;
    holdAt_ = holdBase_ = at;
    steering_ = myInput::dir::none;
    swipeFrames_ = 0;
}

void AutoPlayer::lift(Input& input) {
    // Does nothing when the finger is already up, so callers can ask for a lift without checking
    // first.
    if (!holding_) return;
    input.releaseFinger(kHoldFinger);
    holding_ = false;
    steering_ = myInput::dir::none;  // the steering forgets a swipe when its finger lifts
    swipeFrames_ = 0;
}

// Starts a tap by putting the finger down; the next call of play releases it. Callers must end
// their frame afterwards, since there is only one tap finger and one pending release.
void AutoPlayer::tap(Input& input, const ScreenControls::Tappable& target, double now, const char* why) {
    record("tap", {{"button", target.button->gameObject().name()},
                   {"role", ScreenControls::roleName(target.role)},
                   {"why", why}});
    input.pressFinger(kTapFinger, target.centre);
    tapDown_ = true;
    settleUntil_ = now + kSettle;
}

// ---- The frame ----

void AutoPlayer::play(Input& input, double now) {
    if (tapDown_) {
        input.releaseFinger(kTapFinger);
        tapDown_ = false;
        return;
    }
    if (result_ != Result::playing) return;
    if (swipeFrames_ > 0) {  // a swipe in progress finishes before anything else
        holdAt_.x += swipeStep_;
        input.moveFinger(kHoldFinger, holdAt_);
        --swipeFrames_;
        return;
    }
    UiSystem* ui = scene_.findService<UiSystem>();
    if (!ui) return;
    screen_.read(scene_, *ui);
    // The game paused under it (the window lost the player): back to the game first. Before the
    // settle wait, which game time, standing still, would never end.
    if (scene_.time().paused()) {
        if (const auto* resume = screen_.find(Role::resume)) tap(input, *resume, now, "the game is paused");
        return;
    }
    if (now < settleUntil_) return;

    bool acted = false;
    handlePanels(input, now, acted);
    if (acted || result_ != Result::playing) return;

    if (phase_ == Phase::waitingForLevel) {
        if (!screen_.holdShown() || !gameManager::instance) return;  // the first scene, a menu
        phase_ = Phase::betweenRuns;
        boughtThisPause_ = 0;
        toggled_ = false;
    }
    if (phase_ == Phase::betweenRuns) betweenRuns(input, now);
    else if (phase_ == Phase::driving) drive(input, now);
}

void AutoPlayer::handlePanels(Input& input, double now, bool& acted) {
    if (const auto* reward = screen_.find(Role::reward)) {
        lift(input);
        tap(input, *reward, now, "the reward panel shows");
        acted = true;
        return;
    }
    if (const auto* next = screen_.find(Role::next)) {
        lift(input);
        endRun("completed");
        // Visits left: play the level again (PLAY AGAIN), and go on with them.
        if (options_.hazardTour && nextVisit_ < visits_.size())
            if (const auto* again = screen_.find(Role::retry)) {
                if (visiting_ >= 0) endVisit("the run is over");
                tap(input, *again, now, "the hazard tour goes on");
                phase_ = Phase::betweenRuns;
                acted = true;
                return;
            }
        ++completed_;
        const int last = options_.lastLevel > 0 ? options_.lastLevel
                                                 : static_cast<int>(scene_.buildList().size()) - 1;
        if (level() >= last) {
            finish(Result::done, "completed level " + std::to_string(level()) + " after " +
                                     std::to_string(runs_[level()]) + (runs_[level()] == 1 ? " run" : " runs"));
            acted = true;
            return;
        }
        tap(input, *next, now, "the level is completed");
        acted = true;
        return;
    }
    // A retry button counts only once the run is over: a level may keep one on screen all along.
    const char* why = nullptr;
    if (phase_ == Phase::driving && runIsOver(why)) {
        lift(input);
        phase_ = Phase::runOver;
        crashed_ = gameManager::instance && gameManager::instance->gameState == gameManager::gstate::UI;
        record("runOver", {{"why", why}});
    }
    if (phase_ != Phase::runOver) return;
    const auto* retry = screen_.find(Role::retry);
    if (!retry) return;
    endRun(failedOutcome());
    if (visiting_ >= 0) endVisit("the run is over");
    const int runs = runs_[level()];
    if (runs - tourRuns_[level()] >= options_.attemptsPerLevel) {
        finish(Result::gaveUp, "gave up on level " + std::to_string(level()) + " after " + std::to_string(runs) +
                                   (runs == 1 ? " run" : " runs") + " (the last one: " + failedOutcome() + ")");
        acted = true;
        return;
    }
    tap(input, *retry, now, "the run is lost: another try");
    phase_ = Phase::betweenRuns;
    boughtThisPause_ = 0;
    toggled_ = false;
    acted = true;
}

// Tells whether the run has ended and, if so, sets why to the reason; otherwise why is left
// untouched. Each return assigns the reason and then yields true through the comma operator.
// Missing managers are skipped.
bool AutoPlayer::runIsOver(const char*& why) const {
    const gameManager* game = gameManager::instance;
    const SpeedManager* speed = SpeedManager::instance;
    const canvasManager* hud = canvasManager::instance;
    if (game && game->gameState == gameManager::gstate::UI) return why = "the train crashed", true;
    if (speed && speed->end) return why = "the end sequence runs", true;
    if (hud && (shown(hud->LossPanel) || shown(hud->winPanelPassengerLeft) || shown(hud->winPanelCompleted)))
        return why = "a panel ends the run", true;
    return false;
}

// The order matters: a panel for load left behind wins over a crash, and a crash wins over the
// loss panel. The first answer is also the text betweenRuns compares with, so the two must stay
// the same.
const char* AutoPlayer::failedOutcome() const {
    const canvasManager* hud = canvasManager::instance;
    if (hud && shown(hud->winPanelPassengerLeft)) return "load left behind";
    if (crashed_) return "crashed";
    if (hud && shown(hud->LossPanel)) return "out of fuel";
    return "lost";
}

void AutoPlayer::endRun(const char* outcome) {
    // The outcome is written once per run, though the panels may be seen for several frames. The
    // flag clears when the next run begins.
    if (runEnded_) return;
    runEnded_ = true;
    lastOutcome_ = outcome;
    levelOfLastRun_ = level();
    const gameManager* game = gameManager::instance;
    record("outcome", {{"level", level()},
                       {"run", runs_[level()]},
                       {"outcome", outcome},
                       {"fuel", game ? game->Fuel : 0.0f},
                       {"money", game ? game->Money : 0}});
}

// Final: once the result is no longer playing, play makes no more decisions, even if the scene
// goes on running.
void AutoPlayer::finish(Result result, const std::string& why) {
    result_ = result;
    endedWith_ = why;
    record(result == Result::done ? "done" : "giveUp", {{"level", level()}, {"why", why}});
    if (options_.quitWhenOver) scene_.requestQuit();
}

// ---- Between runs ----

void AutoPlayer::betweenRuns(Input& input, double now) {
    const std::optional<Vec2> holdAt = screen_.holdPoint();
    if (!holdAt) {
        // Something covers the hold control: a card that closes when tapped.
        if (const auto* card = screen_.find(Role::other)) tap(input, *card, now, "a card covers the screen");
        return;
    }
    if (options_.buyUpgrades) {
        // One of each per pause: a coach only when the last run had to leave load behind (a longer
        // train is slower to fill), then fuel and the ticket price whenever they can be paid.
        const bool needsRoom = lastOutcome_ == "load left behind";
        for (Role role : {Role::buyCapacity, Role::buyFuel, Role::buyTicket}) {
            const unsigned bit = 1u << static_cast<unsigned>(role);
            if ((boughtThisPause_ & bit) || (role == Role::buyCapacity && !needsRoom)) continue;
            if (const auto* buy = screen_.find(role)) {
                boughtThisPause_ |= bit;
                tap(input, *buy, now, role == Role::buyCapacity ? "room for the load left behind" : "it can afford it");
                return;
            }
        }
        const auto* toggle = screen_.find(Role::toggleUpgrades);
        if (toggle && !toggled_ && boughtThisPause_ == 0) {
            toggled_ = raisedPanel_ = true;
            tap(input, *toggle, now, "to see the upgrades");
            return;
        }
    }
    if (raisedPanel_) {  // put away what it brought up, as it found the screen
        raisedPanel_ = false;
        if (const auto* toggle = screen_.find(Role::toggleUpgrades)) {
            tap(input, *toggle, now, "done with the upgrades");
            return;
        }
    }
    const bool touring = options_.hazardTour && startVisit("a new run");
    const int run = ++runs_[level()];
    if (touring) ++tourRuns_[level()];
    runEnded_ = false;
    crashed_ = false;
    ignored_ = nullptr;
    waitingFor_ = nullptr;
    Json began = {{"level", level()}, {"run", run}, {"scene", scene_.sceneName()}};
    if (holdsOnly()) began["policy"] = "hold";
    record("run", began);
    phase_ = Phase::driving;
    press(input, *holdAt);
    lastDecision_ = Decision::hold;
    lastDecisionAbout_ = nullptr;
    record("hold", {{"why", "the run begins"}});
}

// ---- Driving ----

void AutoPlayer::drive(Input& input, double now) {
    // The finger went down as the run began and stays there until the run is over.
    if (holdsOnly()) return;
    const gameManager* game = gameManager::instance;
    const SpeedManager* speed = SpeedManager::instance;
    TrainEngine* engine = game ? game->mainEngine.get() : nullptr;
    SplineTracer* tracer = engine ? engine->tracer() : nullptr;
    if (!speed || !tracer) return;
    // Decisions are traced when they change, not every frame.
    auto changed = [this](Decision d, const GameObject* what) {
        if (d == lastDecision_ && what == lastDecisionAbout_) return false;
        lastDecision_ = d;
        lastDecisionAbout_ = what;
        return true;
    };

    // The platform has the train: it goes on by itself once everyone is aboard.
    if (!tracer->enabled()) {
        lift(input);
        if (changed(Decision::board, nullptr)) record("board", {{"why", "the train stands at a platform"}});
        return;
    }

    auto* follower = dynamic_cast<SplineFollower*>(tracer);
    TrackLookAhead::Train train;
    train.engine = tracer;
    train.speed = follower ? follower->followSpeed() : 0.0;
    train.acceleration = speed->accelerationRate;
    train.maxSpeed = speed->maxSpeed;
    train.run = runs_[level()];
    train.full = trainFull();
    train.steering = steering_;
    train.route = visiting_ >= 0 ? &route_ : nullptr;
    if (visiting_ >= 0 && tourWantsToWait(input, train, now)) return;
    TrackLookAhead::Verdict verdict = look_.judge(train, scene_.time().deltaTime());
    if (verdict.threat != TrackLookAhead::Threat::none && verdict.what == ignored_) verdict = {};
    // On the tour the hazard aimed at is no threat: it is where the train is going.
    if (visiting_ >= 0 && HazardTour::partOf(visits_[static_cast<std::size_t>(visiting_)], verdict.what)) verdict = {};

    if (verdict.threat != TrackLookAhead::Threat::none && holding_ && holdThroughJunction(train, verdict)) {
        if (changed(Decision::throughJunction, verdict.what))
            record("hold", {{"why", "through the junction first: there is room to stop after it"},
                            {"what", verdict.what ? verdict.what->name() : std::string()}});
        steer(input, now);
        return;
    }
    if (verdict.threat != TrackLookAhead::Threat::none) {
        if (waitingFor_ != verdict.what) {
            waitingFor_ = verdict.what;
            waitingSince_ = now;
        }
        if (now - waitingSince_ > kPatience) {
            ignored_ = verdict.what;
            record("driveOn", {{"why", "waited " + std::to_string(static_cast<int>(kPatience)) + " s"},
                               {"what", verdict.what ? verdict.what->name() : std::string()}});
            waitingFor_ = nullptr;
        } else {
            lift(input);
            if (changed(Decision::wait, verdict.what))
                record("wait", {{"why", TrackLookAhead::threatName(verdict.threat)},
                                {"what", verdict.what ? verdict.what->name() : std::string()},
                                {"distance", std::round(verdict.distance * 10.0) / 10.0}});
            return;
        }
    } else {
        waitingFor_ = nullptr;
        // After a wait the way must stay clear a moment, so one frame's gap is not taken for it.
        if (!holding_ && lastDecision_ == Decision::wait) {
            if (clearSince_ < 0) clearSince_ = now;
            if (now - clearSince_ < kResumeDelay) return;
        }
    }
    clearSince_ = -1;

    if (!holding_) {
        const std::optional<Vec2> at = screen_.holdPoint();
        if (!at) {
            if (const auto* card = screen_.find(Role::other)) tap(input, *card, now, "a card covers the screen");
            return;
        }
        press(input, *at);
        if (changed(Decision::hold, nullptr)) record("hold", {{"why", "the track ahead is clear"}});
        return;
    }
    steer(input, now);
}

// True when holding on is better than lifting now: the next junction has a hint that wants a
// swipe, the train would roll over it anyway, and it can still stop before the threat.
bool AutoPlayer::holdThroughJunction(const TrackLookAhead::Train& train, const TrackLookAhead::Verdict& verdict) const {
    // Lifting the finger forgets the swipe: a train that would coast over a hinted junction
    // takes the wrong branch. It keeps holding up to the junction when it can still stop
    // after it, short of what it waits for.
    const TrackLookAhead::Junction next = look_.nextJunction(*train.engine);
    if (!next.node || !next.node->gameObject().getComponent<RouteHint>()) return false;
    if (TrackLookAhead::plannedSteering(*next.node, train) == myInput::dir::none) return false;
    // The floor keeps the divisions below finite when the acceleration is zero.
    const double a = std::max(train.acceleration, 1e-3);
    // Stopping distance is speed squared over twice the rate. At speed 10 and rate 5 that is 10
    // units, so a junction 12 away needs no holding, while one 6 away does.
    if (next.distance >= train.speed * train.speed / (2.0 * a)) return false;  // coasting stops before it
    // Speed on reaching the junction if the finger stays down, capped at the maximum. From speed
    // 10 with rate 5 over 6 units it is the root of 160, about 12.6.
    const double atJunction = std::min(train.maxSpeed, std::sqrt(train.speed * train.speed + 2.0 * a * next.distance));
    constexpr double kMargin = 1.0;
    // In that example the stop takes 16 units more, so 6 + 16 + 1 = 23 must be less than the
    // distance to the threat: 25 allows holding on, 22 does not.
    return next.distance + atJunction * atJunction / (2.0 * a) + kMargin < verdict.alongTrack;
}

bool AutoPlayer::trainFull() const {
    const TrainManager* load = TrainManager::instance;
    const gameManager* game = gameManager::instance;
    // Unknown load counts as not full, and so does a capacity of zero below, where 0 of 0 would
    // otherwise pass as full.
    if (!load || !game) return false;
    // What the load counter on the HUD shows: "count/capacity".
    if (game->gameMode == gameManager::gMode::goodsMode)
        return load->TotalGoodsForTrain > 0 && load->goods >= load->TotalGoodsForTrain;
    return load->TotalPassengersForTrain > 0 && load->passengers >= load->TotalPassengersForTrain;
}

void AutoPlayer::steer(Input& input, double) {
    const gameManager* game = gameManager::instance;
    SplineTracer* tracer = game && game->mainEngine ? game->mainEngine->tracer() : nullptr;
    if (!tracer) return;
    const TrackLookAhead::Junction next = look_.nextJunction(*tracer);
    if (!next.node || next.distance > kSwipeRange) return;
    const bool planned = visiting_ >= 0 && route_.count(next.node) > 0;
    if (!planned && !next.node->gameObject().getComponent<RouteHint>()) return;
    TrackLookAhead::Train plan;
    plan.run = runs_[level()];
    plan.full = trainFull();
    plan.route = planned ? &route_ : nullptr;
    const myInput::dir want = TrackLookAhead::plannedSteering(*next.node, plan);
    if (want == steering_) return;
    record("swipe", {{"direction", directionName(want)},
                     {"junction", next.node->gameObject().name()},
                     {"distance", std::round(next.distance * 10.0) / 10.0}});
    if (want == myInput::dir::none) {
        // Only lifting the finger clears a swipe; the next frame presses again.
        lift(input);
        lastDecision_ = Decision::none;
        return;
    }
    // From where the finger is to the other side of where it went down.
    const float target = holdBase_.x + (want == myInput::dir::left ? -1.0f : 1.0f) * kSwipeFrames * kSwipePixels;
    swipeStep_ = (target - holdAt_.x) / kSwipeFrames;
    swipeFrames_ = kSwipeFrames;
    steering_ = want;
    holdAt_.x += swipeStep_;
    input.moveFinger(kHoldFinger, holdAt_);
    --swipeFrames_;
}

// ---- The hazard tour ----

bool AutoPlayer::startVisit(const char* why) {
    const gameManager* game = gameManager::instance;
    SplineTracer* engine = game && game->mainEngine ? game->mainEngine->tracer() : nullptr;
    visiting_ = -1;
    if (!engine) return false;
    for (; nextVisit_ < visits_.size(); ++nextVisit_, visitTries_ = 0) {
        const HazardTour::Visit& visit = visits_[nextVisit_];
        if (!HazardTour::stillThere(visit)) {
            record("skip", {{"target", visit.name}, {"why", "it is gone"}});
            continue;
        }
        goal_ = HazardTour::meetingPoints(visit);
        TrackLookAhead::Plan plan = TrackLookAhead::planRoute(
            *engine, [this](const Vec3& p) { return HazardTour::reaches(p, goal_); }, HazardTour::kRouteLength);
        if (plan.distance < 0) {
            // Not ahead of the train now; a later run, from the start, may still reach it.
            if (std::string(why) != "a new run") return false;
            record("skip", {{"target", visit.name}, {"why", "no way to it"}});
            continue;
        }
        visiting_ = static_cast<int>(nextVisit_);
        route_ = std::move(plan.route);
        visitReached_ = false;
        shieldRaised_ = false;
        crossingWaitSince_ = -1;
        crossingCommitted_ = false;
        ++visitTries_;
        record("target", {{"target", visit.name},
                          {"hazard", HazardTour::kindName(visit.kind)},
                          {"shielded", visit.shielded},
                          {"distance", std::round(plan.distance)},
                          {"why", why}});
        return true;
    }
    return false;
}

void AutoPlayer::endVisit(const char* how) {
    const HazardTour::Visit& visit = visits_[static_cast<std::size_t>(visiting_)];
    // Without the shield a hazard that ends runs is met only when it ended this one; a car can
    // still slip by (it waits for a train in front of it), so a missed visit gets more runs.
    constexpr int kTries = 4;
    const gameManager* game = gameManager::instance;
    const bool crashed = game && game->gameState == gameManager::gstate::UI;
    const bool met = visit.shielded || !HazardTour::endsRun(visit.kind) ? visitReached_ : visitReached_ && crashed;
    const bool made = met || visitTries_ >= kTries;
    record(met ? "visited" : "missed", {{"target", visit.name},
                                         {"hazard", HazardTour::kindName(visit.kind)},
                                         {"shielded", visit.shielded},
                                         {"reached", visitReached_},
                                         {"how", how}});
    if (made) {
        ++nextVisit_;
        visitTries_ = 0;
    }
    visiting_ = -1;
    route_.clear();
}

bool AutoPlayer::tourWantsToWait(Input& input, const TrackLookAhead::Train& train, double now) {
    const HazardTour::Visit& visit = visits_[static_cast<std::size_t>(visiting_)];
    const double distance = TrackLookAhead::distanceTo(
        train, [this](const Vec3& p) { return HazardTour::reaches(p, goal_); }, HazardTour::kRouteLength);
    if (distance < 0 || !HazardTour::stillThere(visit)) {
        // Met and passed (a shielded hit, a side wall), or gone: on to the next visit from here.
        visitReached_ = visitReached_ || distance < 0;
        endVisit("passed it");
        startVisit("the train drives on");
        return false;
    }
    // Up to it, or up to where the engine's ray (3 units) sees it.
    if (distance < HazardTour::kReach + 4.0) visitReached_ = true;
    gameManager* game = gameManager::instance;
    auto raiseShield = [&] {
        if (!visit.shielded || shieldRaised_ || !game) return;
        shieldRaised_ = true;
        record("shield", {{"target", visit.name}, {"distance", std::round(distance * 10.0) / 10.0}});
        game->activateShield();
    };
    // A shield taken on the way would spoil a visit without one: wait for it to end, short of
    // the hazard.
    if (!visit.shielded && HazardTour::endsRun(visit.kind) && game && game->shieldPower) {
        const double a = std::max(train.acceleration, 1e-3);
        if (distance < train.speed * train.speed / (2.0 * a) + 4.0) {
            if (holding_) {
                lift(input);
                record("wait", {{"why", "for the shield to end"}, {"what", visit.name}});
            }
            return true;
        }
    }
    if (visit.kind != HazardTour::Kind::crossing) {
        if (distance <= HazardTour::kShieldDistance) raiseShield();
        return false;
    }
    // A crossing: come up to it and stand where the engine's ray reaches the road's near lane
    // but the engine does not: without the shield the ray sees the next car that crosses. With
    // the shield the train drives into a car that is on its way (a car waits for a train in
    // front of it, so the train has to come to it).
    if (!crossingCommitted_) {
        const double a = std::max(train.acceleration, 1e-3);
        if (crossingWaitSince_ < 0 && distance > train.speed * train.speed / (2.0 * a) + HazardTour::kCrossingWait)
            return false;
        if (crossingWaitSince_ < 0) crossingWaitSince_ = now;
        if (now - crossingWaitSince_ > kPatience) return false;  // no car comes: drive through
        const TrackLookAhead::Verdict mover = visit.shielded ? look_.moverAhead(train) : TrackLookAhead::Verdict{};
        const bool carComing = mover.threat == TrackLookAhead::Threat::car && HazardTour::partOf(visit, mover.what);
        if (!visit.shielded || (!carComing && !HazardTour::carOnTrack(visit))) {
            if (holding_) {
                lift(input);
                record("wait", {{"why", "for a car at the crossing"}, {"what", visit.name}});
            }
            return true;
        }
        record("hold", {{"why", "into the crossing's car"}, {"what", visit.name}});
        crossingCommitted_ = true;
    }
    raiseShield();
    if (!holding_)
        if (const std::optional<Vec2> at = screen_.holdPoint()) press(input, *at);
    steer(input, now);
    return true;
}

}  // namespace railhop
