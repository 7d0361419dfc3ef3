/*
 * Sounds a level in two ways: other code asks for an effect through the static play and playWord,
 * and lateUpdate polls the train, the barriers, the cars, the other train and the HUD panels for
 * changes that should be heard. Both ways meet in playSound, which takes file, volume and ducking
 * from the kSounds table; the looping bells go to the audio service directly. start loads the
 * files, gathers the barriers and cars and records the first states that the polling compares
 * against. Without an audio service nothing is played.
 */
#include "presentation/game_sounds.h"

#include <algorithm>

#include "flow/game_manager.h"
#include "hazards/car_obstacle.h"
#include "hazards/jarst_slagboun.h"
#include "hazards/npc_train.h"
#include "platform/audio/audio.h"
#include "platform/audio/sound_clip.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/numeric/portable_math.h"
#include "platform/spline/spline_follower.h"
#include "platform/textio/asset_path.h"
#include "presentation/canvas_manager.h"
#include "train/speed_manager.h"

namespace railhop {

GameSounds* GameSounds::instance = nullptr;

namespace {

/// How each sound plays: its field, its volume, and whether the music ducks under it.
struct SoundEntry {
    GameSound sound;
    const char* field;
    // A pointer to the member, not its text, so one constant table serves any instance:
    // this->*entry.file reads the file name held by that component.
    std::string GameSounds::*file;
    float volume;
    bool ducks = false;
};

// The rows must stand in the order of the GameSound values, because entryOf indexes by value; the
// assertion below checks only their number. A row here also makes the sound a scene field, has
// start load it and has checkAssets read it.
constexpr SoundEntry kSounds[] = {
    {GameSound::Coin, "coin", &GameSounds::coin, 0.6f},
    {GameSound::Money, "money", &GameSounds::money, 0.3f},  // every second of driving: kept low
    {GameSound::Board, "board", &GameSounds::board, 0.6f},
    {GameSound::Stow, "stow", &GameSounds::stow, 0.6f},
    {GameSound::Cheer, "cheer", &GameSounds::cheer, 0.7f},
    {GameSound::Angry, "angry", &GameSounds::angry, 0.55f},
    {GameSound::Unload, "unload", &GameSounds::unload, 0.5f},
    {GameSound::Fanfare, "fanfare", &GameSounds::fanfare, 0.8f, true},
    {GameSound::Fuel, "fuel", &GameSounds::fuel, 0.65f},
    {GameSound::ShieldOn, "shieldOn", &GameSounds::shieldOn, 0.6f},
    {GameSound::ShieldOff, "shieldOff", &GameSounds::shieldOff, 0.5f},
    {GameSound::UpgradeFuel, "upgradeFuel", &GameSounds::upgradeFuel, 0.65f},
    {GameSound::UpgradeCapacity, "upgradeCapacity", &GameSounds::upgradeCapacity, 0.65f},
    {GameSound::UpgradeTicket, "upgradeTicket", &GameSounds::upgradeTicket, 0.65f},
    {GameSound::WallHit, "wallHit", &GameSounds::wallHit, 0.8f},
    {GameSound::Crash, "crash", &GameSounds::crash, 0.9f},
    {GameSound::Explosion, "explosion", &GameSounds::explosion, 0.9f},
    {GameSound::Boom, "boom", &GameSounds::boom, 0.85f},
    {GameSound::Bell, "bell", &GameSounds::bell, 0.4f},
    {GameSound::CarHorn, "carHorn", &GameSounds::carHorn, 0.45f},
    {GameSound::TrainHorn, "trainHorn", &GameSounds::trainHorn, 0.7f},
    {GameSound::Whistle, "whistle", &GameSounds::whistle, 0.55f},
    {GameSound::Chuff, "chuff", &GameSounds::chuff, 0.22f},
    {GameSound::Brakes, "brakes", &GameSounds::brakes, 0.5f},
    {GameSound::LowFuel, "lowFuel", &GameSounds::lowFuel, 0.6f},
    {GameSound::Lose, "lose", &GameSounds::lose, 0.8f, true},
    {GameSound::Win, "win", &GameSounds::win, 0.8f, true},
    {GameSound::Warning, "warning", &GameSounds::warning, 0.6f},
    {GameSound::Ouch, "ouch", &GameSounds::ouch, 0.6f},
    {GameSound::Coach, "coach", &GameSounds::coach, 0.6f},
};
static_assert(std::size(kSounds) == kGameSoundCount, "one entry per GameSound");

const SoundEntry& entryOf(GameSound sound) { return kSounds[static_cast<std::size_t>(sound)]; }

// How the watched sounds behave, in world units and seconds.
constexpr float kChuffsStanding = 1.2f;   // chuffs per second as the train starts
constexpr float kChuffsPerSpeed = 0.45f;  // more per unit of speed
constexpr float kMovingSpeed = 0.05f;     // slower than this the train stands
constexpr float kBellReach = 90.0f;       // a bell this far away or more is at its quietest
constexpr float kHornNear = 28.0f;        // a car this close honks once ...
constexpr float kHornFar = 45.0f;         // ... and again only after it was this far
constexpr float kTrainHornNear = 70.0f;
constexpr float kTrainHornFar = 110.0f;
constexpr float kMusicDuck = 0.25f;       // the music's share while a fanfare plays
constexpr double kCoinStreakGap = 1.2;    // coins closer than this climb in pitch
// Every effect at this share of its table volume: headroom over the music, so that a row of coins
// over a horn seldom reaches the limiter.
constexpr float kEffectsLevel = 0.7f;

// A null reference counts as not shown, so a panel the scene leaves unset triggers no sound.
bool shown(const Ref<GameObject>& object) { return object && object->activeSelf(); }

}  // namespace

const char* GameSounds::soundField(GameSound sound) { return entryOf(sound).field; }

const std::string& GameSounds::fileOf(GameSound sound) const { return this->*entryOf(sound).file; }

// Puffs per second: 0 below kMovingSpeed, then a straight line, so speed 10 gives 1.2 + 0.45 * 10
// = 5.7.
float GameSounds::chuffRate(float speed) {
    return speed < kMovingSpeed ? 0.0f : kChuffsStanding + kChuffsPerSpeed * speed;
}

GameSound GameSounds::soundOfWord(TextEffects::texts word) {
    switch (word) {
        case TextEffects::texts::Boom: return GameSound::Boom;
        case TextEffects::texts::carefull: return GameSound::Warning;
        case TextEffects::texts::Money: return GameSound::Money;
        case TextEffects::texts::Ouch: return GameSound::Ouch;
        case TextEffects::texts::refuel: return GameSound::Fuel;
        case TextEffects::texts::trainTruck: return GameSound::Coach;
        case TextEffects::texts::yeyy: return GameSound::Cheer;
    }
    // The switch has no default, so a compiler can report a word added to the enum; this return
    // covers values outside it.
    return GameSound::Warning;
}

void GameSounds::playWord(TextEffects::texts word) { play(soundOfWord(word)); }

// Does nothing while no GameSounds is registered, so callers need no check of their own.
void GameSounds::play(GameSound sound) {
    if (instance) instance->playSound(sound);
}

void GameSounds::playSound(GameSound sound, float gain, float pitch) {
    if (!audio_) return;
    const SoundEntry& entry = entryOf(sound);
    const std::string& file = this->*entry.file;
    if (file.empty()) return;
    if (sound == GameSound::Coin) {
        // A row of coins climbs a semitone a coin, up to an octave.
        const double now = scene().time().time();
        // Streak 0 leaves the pitch alone, 1 multiplies it by 2^(1/12), about 1.06, and 12 doubles
        // it, where further coins stay. A gap of 1.2 s or more starts again at 0.
        coinStreak_ = now - lastCoinAt_ < kCoinStreakGap ? std::min(coinStreak_ + 1, 12) : 0;
        lastCoinAt_ = now;
        pitch *= portable::pow(2.0f, static_cast<float>(coinStreak_) / 12.0f);
    }
    // A coin at gain 1 plays at 0.6 * 1 * 0.7 = 0.42.
    audio_->play(file, {.volume = entry.volume * gain * kEffectsLevel, .pitch = pitch});
    // A higher pitch shortens the clip, hence the division: the music stays down just as long as
    // the effect lasts.
    if (entry.ducks)
        if (const SoundClip* clip = audio_->load(file)) audio_->duckMusic(kMusicDuck, clip->seconds() / pitch);
}

void GameSounds::awake() {
    instance = this;
    audio_ = scene().findService<Audio>();
}

void GameSounds::onDestroy() {
    // The bells loop, so they would ring on after this component is gone.
    for (Bell& b : bells_)
        if (audio_) audio_->stop(b.voice);
    // Another GameSounds may have registered since, and its registration must survive.
    if (instance == this) instance = nullptr;
}

void GameSounds::start() {
    if (!audio_) return;
    // Every file is read now, so no sound is read from disk in the middle of a level.
    for (const SoundEntry& entry : kSounds)
        if (!(this->*entry.file).empty()) audio_->load(this->*entry.file);
    audio_->playMusic(music, 1.0, musicVolume);

    // Barriers and cars are gathered once; one created after this point is not watched.
    std::vector<jarst_slagboun*> barriers;
    scene().findComponents(barriers);
    for (jarst_slagboun* b : barriers) bells_.push_back({Ref<jarst_slagboun>(b), {}});
    std::vector<carObstacle*> cars;
    scene().findComponents(cars);
    for (carObstacle* c : cars) cars_.push_back({Ref<carObstacle>(c)});
    if (SpeedManager* speed = SpeedManager::instance) {
        canMove_.on = speed->canMove;
        // The watch starts from the present state, so an end flag already set at the scene start
        // is not heard as a change. The shield's watch below does the same.
        end_.on = speed->end;
        shield_.on = shown(speed->shieldEffect);
    }
}

// True only on the call where `now` turns true; the watch stores `now` either way. From an off
// watch, the inputs true, true, false, true give true, false, false, true.
bool GameSounds::risen(Watched& w, bool now) {
    const bool rose = now && !w.on;
    w.on = now;
    return rose;
}

float GameSounds::distanceToEngine(const GameObject& object) const {
    const SpeedManager* speed = SpeedManager::instance;
    // Without an engine the distance counts as 90, which keeps bells at their quietest and lies
    // outside the range of both horns (28 for cars, 70 for the train).
    if (!speed || !speed->Engine) return kBellReach;
    return glm::length(object.transform().position() - speed->Engine->gameObject().transform().position());
}

void GameSounds::lateUpdate() {
    if (!audio_) return;
    watchTrain();
    watchBells();
    watchHorns();
    watchPanels();
}

void GameSounds::watchTrain() {
    SpeedManager* speed = SpeedManager::instance;
    if (!speed) return;
    // A disabled follower counts as standing, whatever speed it still reports.
    const float moving = speed->Engine ? speed->Engine->followSpeed() * (speed->Engine->enabled() ? 1.0f : 0.0f) : 0.0f;

    // The chuff: a puff each time the phase comes round, so its rate follows the speed.
    const float rate = chuffRate(moving);
    if (rate <= 0.0f) {
        // At the slowest moving speed the rate is about 1.22, so the remaining 0.2 takes about
        // 0.16 s.
        chuffPhase_ = 0.8f;  // the first puff comes soon after the train starts
    } else {
        chuffPhase_ += rate * static_cast<float>(scene().time().deltaTime());
        if (chuffPhase_ >= 1.0f) {
            // Drops whole turns and keeps the rest: a long frame that brings the phase to 2.3
            // gives one puff and leaves 0.3, so the rhythm carries on.
            chuffPhase_ -= std::floor(chuffPhase_);
            // Puffs grow louder and higher with the share of top speed: half speed gives gain 1.0
            // and pitch 1.025. A maxSpeed of 0 or less counts as a full share, which avoids
            // dividing by zero.
            const float share = speed->maxSpeed > 0.0f ? std::clamp(moving / speed->maxSpeed, 0.0f, 1.0f) : 1.0f;
            playSound(GameSound::Chuff, 0.7f + 0.6f * share, 0.9f + 0.25f * share);
        }
    }
    // Only the first departure whistles; later starts find the flag set.
    if (!whistled_ && moving >= kMovingSpeed) {
        whistled_ = true;
        playSound(GameSound::Whistle);
    }
    // A station stop: the train was rolling and may no longer move.
    const bool stopped = !speed->canMove;
    // risen stands first in the condition because it must record the state even when the speed
    // test fails. lastSpeed_ is still the previous frame's speed here, since the current one may
    // already be 0 when canMove goes off.
    if (risen(canMove_, stopped) && lastSpeed_ > 0.5f) playSound(GameSound::Brakes);
    lastSpeed_ = moving;
    if (risen(end_, speed->end)) playSound(GameSound::Fanfare);
    const bool shieldUp = shown(speed->shieldEffect);
    // This sound needs the falling edge, which risen does not report, so the comparison is written
    // out.
    if (shield_.on && !shieldUp) playSound(GameSound::ShieldOff);
    shield_.on = shieldUp;
}

void GameSounds::watchBells() {
    for (Bell& b : bells_) {
        const jarst_slagboun* barrier = b.barrier.get();
        // A bell rings while its arm is neither up nor rising. A barrier that is gone counts as
        // not ringing, so its voice is stopped below.
        const bool ringing = barrier && barrier->armState() != jarst_slagboun::ArmState::Up &&
                             barrier->armState() != jarst_slagboun::ArmState::Rising;
        if (!ringing) {
            if (audio_->playing(b.voice)) audio_->stop(b.voice);
            continue;
        }
        // Loudness falls in a straight line to a floor of 0.1: 45 units give 0.5, and 81 or more
        // give 0.1.
        const float near = 1.0f - std::clamp(distanceToEngine(barrier->gameObject()) / kBellReach, 0.0f, 0.9f);
        // One voice lasts as long as the bell rings; later frames only adjust its volume as the
        // train moves.
        if (!audio_->playing(b.voice))
            b.voice = audio_->play(bell, {.volume = entryOf(GameSound::Bell).volume * near * kEffectsLevel, .loop = true});
        else
            audio_->mixer().setVolume(b.voice, entryOf(GameSound::Bell).volume * near * kEffectsLevel);
    }
}

void GameSounds::watchHorns() {
    for (std::size_t i = 0; i < cars_.size(); ++i) {
        Car& c = cars_[i];
        const carObstacle* car = c.car.get();
        if (!car) continue;
        const float d = distanceToEngine(car->gameObject());
        // Two thresholds keep a car that hovers around 28 units from honking again and again. A
        // car already touched does not honk.
        if (!c.near && d < kHornNear && !car->touched()) {
            c.near = true;
            // The index spreads the pitch over five steps from 0.9 to 1.1, so neighbours in the
            // list differ: car 7 gets 0.9 + 0.05 * 2 = 1.0.
            playSound(GameSound::CarHorn, 1.0f, 0.9f + 0.05f * static_cast<float>(i % 5));
        } else if (c.near && d > kHornFar) {
            c.near = false;
        }
        // Either flag means the same crash, so when the second follows the first there is still
        // one explosion.
        const bool blast = car->accident || car->touched();
        if (blast && !c.crashed) playSound(GameSound::Explosion);
        c.crashed = blast;
    }
    if (const NPCTrain* other = NPCTrain::instance) {
        const auto* follower = other->gameObject().getComponent<SplineFollower>();
        const bool moving = follower && follower->enabled() && follower->followSpeed() > kMovingSpeed;
        const float d = distanceToEngine(other->gameObject());
        if (trainHornArmed_ && moving && d < kTrainHornNear) {
            trainHornArmed_ = false;
            playSound(GameSound::TrainHorn);
        } else if (!trainHornArmed_ && (d > kTrainHornFar || !moving)) {
            trainHornArmed_ = true;
        }
        if (risen(npcCrash_, other->crashed())) playSound(GameSound::Explosion);
    }
}

// End panels open some time after they are asked for, so watching their active flags makes the
// sound come with the panel itself. Once a panel is hidden its watch falls, and the next showing
// is heard again.
void GameSounds::watchPanels() {
    const canvasManager* hud = canvasManager::instance;
    if (!hud) return;
    if (risen(lowFuel_, shown(hud->LowFuelObj))) playSound(GameSound::LowFuel);
    if (risen(loss_, shown(hud->LossPanel))) playSound(GameSound::Lose);
    // Both win panels share one watch, so going straight from one to the other plays nothing more.
    if (risen(win_, shown(hud->winPanelCompleted) || shown(hud->winPanelPassengerLeft))) playSound(GameSound::Win);
}

void GameSounds::describe(TypeBuilder<GameSounds>& t) {
    t.field("music", &GameSounds::music);
    t.field("musicVolume", &GameSounds::musicVolume);
    for (const SoundEntry& entry : kSounds) t.field(entry.field, entry.file);
}

void GameSounds::checkAssets(const ComponentAssetCheck& check) {
    const auto checkFile = [&check](const std::string& field, const std::string& file) {
        if (file.empty()) return;
        // A bad path is reported and the file is not read, so a field gives one error at most.
        if (const std::string problem = assetPathProblem(file); !problem.empty()) {
            check.error(field + ": sound \"" + file + "\": " + problem);
            return;
        }
        try {
            // Read only to see whether it throws; the sound itself is dropped.
            readSoundFile(joinAssetPath(joinAssetPath(check.assetsDir, "sounds"), file));
        } catch (const std::runtime_error& e) {
            check.error(field + ": " + e.what());
        }
    };
    // The files the scene names, and the defaults of those it leaves out: all of them will play.
    const GameSounds defaults;
    // A field that is absent or not a string yields the default file name.
    const auto written = [&check](const char* field, const std::string& fallback) {
        const auto it = check.entry.find(field);
        return it != check.entry.end() && it->is_string() ? it->get<std::string>() : fallback;
    };
    checkFile("music", written("music", defaults.music));
    for (const SoundEntry& entry : kSounds) checkFile(entry.field, written(entry.field, defaults.*entry.file));
}

}  // namespace railhop
