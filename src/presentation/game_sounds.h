#pragma once
// GameSounds: the game's sound board, one per scene. It names every sound by file (scene fields,
// relative to assets/sounds, defaulting to the files scripts/make-sounds writes), plays the
// scene's music, and plays the sounds of the game's events in two ways:
//
// - Events that happen at one place in the code call GameSounds::play(GameSound::Coin), a no-op
//   in scenes without a board (tests' small scenes).
// - What the board can see for itself it watches every frame: the engine's chuff (its rate
//   follows the train's speed), the whistle when the train first moves, the brakes at a station
//   stop, the end-station fanfare, the shield running out, the crossing bells (each rings
//   exactly while its barrier is not up: lowering or down), the horns of the cars and the other
//   train as they come near, explosions, the low-fuel sign, and the loss and win panels.
//
// The fanfares (end station, win, loss) duck the music while they play.
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"
#include "presentation/text_effects.h"

namespace railhop {

class Audio;
class carObstacle;
class jarst_slagboun;

/// The sounds of the game's events, in the order of their scene fields.
enum class GameSound {
    Coin, Money, Board, Stow, Cheer, Angry, Unload, Fanfare, Fuel, ShieldOn, ShieldOff,
    UpgradeFuel, UpgradeCapacity, UpgradeTicket, WallHit, Crash, Explosion, Boom, Bell, CarHorn,
    TrainHorn, Whistle, Chuff, Brakes, LowFuel, Lose, Win, Warning, Ouch, Coach,
};
inline constexpr std::size_t kGameSoundCount = static_cast<std::size_t>(GameSound::Coach) + 1;

class GameSounds : public Component {
public:
    /// The scene's board, set at creation; null in scenes without one.
    static GameSounds* instance;

    /// Plays `sound` on the scene's board; nothing when there is none.
    static void play(GameSound sound);
    /// Plays the sound of a word that pops up (Boom, Ouch, refuel, ...).
    static void playWord(TextEffects::texts word);
    /// The sound of each word.
    static GameSound soundOfWord(TextEffects::texts word);

    // ---- Scene fields ----
    /// The scene's music loop (empty: none; the music playing fades out).
    std::string music;
    float musicVolume = 0.32f;
    /// Each GameSound's file, by its own field (files relative to assets/sounds).
    std::string coin = "coin.ogg";
    std::string money = "money.ogg";
    std::string board = "board.ogg";
    std::string stow = "stow.ogg";
    std::string cheer = "cheer.ogg";
    std::string angry = "angry.ogg";
    std::string unload = "unload.ogg";
    std::string fanfare = "fanfare.ogg";
    std::string fuel = "fuel.ogg";
    std::string shieldOn = "shield-on.ogg";
    std::string shieldOff = "shield-off.ogg";
    std::string upgradeFuel = "upgrade-fuel.ogg";
    std::string upgradeCapacity = "upgrade-capacity.ogg";
    std::string upgradeTicket = "upgrade-ticket.ogg";
    std::string wallHit = "wall-hit.ogg";
    std::string crash = "crash.ogg";
    std::string explosion = "explosion.ogg";
    std::string boom = "boom.ogg";
    std::string bell = "bell.ogg";
    std::string carHorn = "car-horn.ogg";
    std::string trainHorn = "train-horn.ogg";
    std::string whistle = "whistle.ogg";
    std::string chuff = "chuff.ogg";
    std::string brakes = "brakes.ogg";
    std::string lowFuel = "low-fuel.ogg";
    std::string lose = "lose.ogg";
    std::string win = "win.ogg";
    std::string warning = "warning.ogg";
    std::string ouch = "ouch.ogg";
    std::string coach = "coach.ogg";

    /// The scene field naming `sound`'s file ("coin", "shieldOn", ...).
    static const char* soundField(GameSound sound);
    /// The file this board plays for `sound`.
    const std::string& fileOf(GameSound sound) const;
    /// Chuffs per second at `speed` world units per second (0 when standing).
    static float chuffRate(float speed);

    /// Plays `sound` now at its own volume (`gain` times it, `pitch` on top).
    void playSound(GameSound sound, float gain = 1.0f, float pitch = 1.0f);

    void awake() override;
    void start() override;
    /// Watches after the frame's timers and tweens, so a sound starts in the frame its cause did.
    void lateUpdate() override;
    void onDestroy() override;
    static void describe(TypeBuilder<GameSounds>& t);
    /// Asset rules: every sound the board would play exists under assets/sounds and decodes.
    static void checkAssets(const ComponentAssetCheck& check);

private:
    struct Watched {
        bool on = false;  // the state seen last frame
    };
    struct Bell {
        Ref<jarst_slagboun> barrier;
        VoiceHandle voice;
    };
    struct Car {
        Ref<carObstacle> car;
        bool near = false;
        bool crashed = false;
    };
    void watchTrain();
    void watchBells();
    void watchHorns();
    void watchPanels();
    /// True on the frame `now` turns on.
    static bool risen(Watched& w, bool now);
    float distanceToEngine(const GameObject& object) const;

    Audio* audio_ = nullptr;
    std::vector<Bell> bells_;
    std::vector<Car> cars_;
    float chuffPhase_ = 0.0f;
    float lastSpeed_ = 0.0f;
    bool whistled_ = false;
    bool trainHornArmed_ = true;
    Watched canMove_, end_, shield_, npcCrash_, lowFuel_, loss_, win_;
    double lastCoinAt_ = -1e9;
    int coinStreak_ = 0;
};

}  // namespace railhop
