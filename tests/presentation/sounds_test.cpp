// The sound board: the sounds it watches for (the engine's chuff, the crossing bells) and, on
// the real levels played by the automatic player, a sound for every event that vibrates or pops
// a word, in the frame of the event.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "autoplay_test.h"
#include "hazards/jarst_slagboun.h"
#include "platform/audio/audio.h"
#include "platform/scene_io/scene_file.h"
#include "presentation/game_sounds.h"

namespace railhop {
namespace {

// Checks the sound board from two sides: the trace tells in which frame a sound started, and the
// mixer tells what is sounding at this moment. Small hand-written scenes cover the chuff rate and
// the crossing bell; a full automatic run then matches the game's events with the sounds of the
// same frame. The last test plays nothing and validates the file names a board is given. Sound
// lines stay in the trace across loads within a test, so counts after a second load are totals or
// differences.
class SoundsTest : public AutoPlayTest {
protected:
    /// The `sound` lines of `file`, by the frames they were in.
    std::vector<std::uint64_t> framesOf(const std::string& file) {
        std::vector<std::uint64_t> out;
        for (const Json& line : traceLines("sound"))
            if (line["name"] == file) out.push_back(line["frame"].get<std::uint64_t>());
        return out;
    }
    // Asks the mixer and not the trace, so a sound that started earlier and still plays counts,
    // while one that has ended does not.
    bool sounding(const std::string& file) {
        bool found = false;
        service<Audio>().mixer().forEachVoice([&](const Mixer::VoiceInfo& v) { found = found || v.clip->name == file; });
        return found;
    }
};

/// A straight track 2000 units long, the engine on it, the speed control holding at `speed`.
std::string drivingScene(float speed, bool held) {
    // The track is long enough for the fastest run: 12 s at 12 units per second cover about 144 of
    // its 2000 units.
    Json scene = Json::parse(R"({"objects": [
      {"id": "track", "components": [{"type": "Spline", "closed": false, "points": [[0, 0, 0], [0, 0, 2000]]}]},
      {"id": "engine", "components": [{"type": "SplineFollower", "spline": "@track:Spline", "followSpeed": 0},
        {"type": "BoxCollider", "size": [1, 1, 1]}]},
      {"id": "control", "components": [{"type": "SpeedManager", "Engine": "@engine:SplineFollower",
        "accelerationRate": 1000, "canMove": true}]},
      {"id": "sounds", "components": [{"type": "GameSounds"}]}]})");
    // Found by position: the control must stay the third object, with SpeedManager as its first
    // component.
    Json& control = scene["objects"][2]["components"][0];
    control["maxSpeed"] = speed;
    control["Touch"] = held;
    return scene.dump();
}

TEST_F(SoundsTest, TheChuffComesFasterAsTheTrainGoesFaster) {
    std::vector<double> rates;
    std::size_t whistles = 0;
    for (float speed : {2.0f, 6.0f, 12.0f}) {
        load(drivingScene(speed, true));  // a load replaces the scene before: a new board
        simulate(2.0);
        // The first 2 s are left out so that the start does not distort the rate; the subtraction
        // also drops the chuffs of the slower runs before.
        const std::size_t before = framesOf("chuff.ogg").size();
        simulate(10.0);
        const double rate = static_cast<double>(framesOf("chuff.ogg").size() - before) / 10.0;
        // A 10 s window can catch one chuff more or less than the exact rate gives, which is 0.1
        // per second; 0.11 allows just that.
        EXPECT_NEAR(rate, GameSounds::chuffRate(speed), 0.11) << "speed " << speed;
        // The expected total grows by one with each load: 1, 2, then 3.
        EXPECT_EQ(framesOf("whistle.ogg").size(), ++whistles) << "one whistle as the train first moves";
        rates.push_back(rate);
    }
    EXPECT_LT(rates[0], rates[1]);
    EXPECT_LT(rates[1], rates[2]);

    // Both totals are taken before the load, so a single new chuff or whistle from the standing
    // train shows.
    const std::size_t chuffs = framesOf("chuff.ogg").size();
    load(drivingScene(12.0f, false));
    simulate(5.0);
    EXPECT_EQ(framesOf("chuff.ogg").size(), chuffs) << "a standing train is quiet";
    EXPECT_EQ(framesOf("whistle.ogg").size(), whistles);
}

TEST_F(SoundsTest, ACrossingBellRingsExactlyWhileItsBarrierIsNotUp) {
    // With this step the 500 frames below make 10 s.
    setTimeStep(0.02);
    load(R"({"objects": [
      {"id": "crossing", "position": [4, 0, 30], "components": [{"type": "jarst_slagboun", "stick": "@arm",
        "startRot": [0, 0, 0], "endRot": [0, 0, 80], "upTime": 1, "downTime": 2}]},
      {"id": "arm", "parent": "@crossing"},
      {"id": "sounds", "components": [{"type": "GameSounds"}]}]})");
    const jarst_slagboun& barrier = component<jarst_slagboun>("crossing");
    std::set<jarst_slagboun::ArmState> seen;
    int rings = 0;
    bool wasRinging = false;
    for (int frame = 0; frame < 500; ++frame) {  // 10 s: three cycles and more
        frames(1);
        const auto state = barrier.armState();
        seen.insert(state);
        // The bell belongs to two of the four arm states; in the other two it must be silent.
        const bool down = state == jarst_slagboun::ArmState::Lowering || state == jarst_slagboun::ArmState::Down;
        // Compared after every frame, so the bell has to start and stop in the very frame in which
        // the arm changes state.
        ASSERT_EQ(sounding("bell.ogg"), down) << "frame " << frame;
        // Counts the changes from silent to ringing, not the ringing frames; a barrier already
        // lowering in the first frame counts too.
        rings += down && !wasRinging ? 1 : 0;
        wasRinging = down;
    }
    EXPECT_EQ(seen.size(), 4u) << "every part of the cycle was seen";
    // A bell started again during one lowering would pass the check in the loop, but adds a trace
    // line and fails here.
    EXPECT_EQ(framesOf("bell.ogg").size(), static_cast<std::size_t>(rings)) << "one ring started per lowering";
}

TEST_F(SoundsTest, EveryEventThatVibratesOrPopsAWordSoundsInItsFrame) {
    const std::string assets = std::string(RAILHOP_SOURCE_DIR) + "/assets/scenes/";
    setBuildList({assets + "loader.json", assets + "level1.json", assets + "level2.json"});
    AutoPlayOptions options;
    options.lastLevel = 2;
    AutoPlayer& player = attachPlayer(options);
    loadBuildIndex(0);
    ASSERT_TRUE(runUntil([&] { return player.result() != AutoPlayer::Result::playing; }, 900));

    // The sounds of each frame, and what each kind of event asks for.
    std::map<std::uint64_t, std::multiset<std::string>> soundsIn;
    // All sounds are gathered before any event is looked at, so within a frame it does not matter
    // whether the sound or its event was traced first.
    for (const Json& line : traceLines("sound")) soundsIn[line["frame"]].insert(line["name"].get<std::string>());
    const auto expect = [&](const Json& line, const std::string& file, const std::string& what) {
        const auto& heard = soundsIn[line["frame"].get<std::uint64_t>()];
        std::string all;
        for (const std::string& h : heard) all += h + " ";
        EXPECT_TRUE(heard.count(file)) << what << " in frame " << line["frame"] << " without " << file << ": " << all;
    };
    std::set<std::string> events;
    // Looked up with at(), which throws for a missing key: a word that appears in the run without
    // a row here fails the test.
    const std::map<std::string, std::string> wordSounds = {
        {"Boom", "boom.ogg"},   {"carefull", "warning.ogg"}, {"Money", "money.ogg"}, {"Ouch", "ouch.ogg"},
        {"refuel", "fuel.ogg"}, {"trainTruck", "coach.ogg"}, {"yeyy", "cheer.ogg"}};
    const std::map<std::string, std::string> pickupSounds = {
        {"money", "coin.ogg"}, {"fuel", "fuel.ogg"}, {"shield", "shield-on.ogg"}};
    for (const Json& line : traceLines({"haptic", "effect", "upgrade", "crash", "depart", "panel", "unload"})) {
        const std::string kind = line["kind"];
        events.insert(kind);
        if (kind == "haptic") {
            // A haptic names no particular sound, so any sound in its frame will do.
            EXPECT_TRUE(soundsIn.count(line["frame"])) << "a haptic in a silent frame " << line["frame"];
        }
        if (kind == "effect" && line.contains("word")) expect(line, wordSounds.at(line["word"]), "the word " + line["word"].get<std::string>());
        if (kind == "effect" && line.contains("label")) expect(line, "money.ogg", "a money label");
        if (kind == "upgrade") expect(line, "upgrade-" + line["which"].get<std::string>() + ".ogg", "an upgrade");
        // A crash line without endsRun counts as one that ends the run.
        if (kind == "crash" && line.value("endsRun", true)) expect(line, "crash.ogg", "a crash that ends the run");
        if (kind == "depart") expect(line, "whistle.ogg", "a departure");
        if (kind == "panel" && line["shown"] == true && line["name"] == "LossPanel") expect(line, "lose.ogg", "the loss panel");
        if (kind == "panel" && line["shown"] == true && line["name"] == "winPanelCompleted") expect(line, "win.ogg", "the win panel");
    }
    // A pickup's line carries its own "kind" (money, fuel, shield), which hides the line's.
    for (const Json& line : traceLines("pickup")) {
        events.insert("pickup");
        expect(line, pickupSounds.at(line["kind"]), "a pickup");
    }
    // Without this the loops above would pass on a run in which nothing happened. Upgrades and
    // crashes are checked when they occur but are not required.
    for (const char* kind : {"haptic", "effect", "pickup", "depart", "panel", "unload"}) {
        EXPECT_TRUE(events.count(kind)) << kind;
    }
    // These need to be heard just once somewhere in the run, whatever the frame.
    for (const char* file : {"music-menu.ogg", "music-level.ogg", "chuff.ogg", "board.ogg", "unload.ogg", "fanfare.ogg",
                             "brakes.ogg", "coin.ogg"}) {
        EXPECT_FALSE(framesOf(file).empty()) << file << " never played";
    }
}

TEST_F(SoundsTest, ValidationChecksEverySoundABoardWouldPlay) {
    const std::string templates = std::string(RAILHOP_SOURCE_DIR) + "/assets/templates";
    struct Case {
        // Pasted straight after the type and its comma, so it must hold at least one JSON member
        // and no leading comma.
        const char* fields;
        std::vector<std::string> problems;  // empty: the file passes
    } cases[] = {
        {R"("music": "music-level.ogg")", {}},  // the defaults name the files the script makes
        {R"("coin": "nope.ogg", "music": "gone.ogg")", {"coin: sound file", "nope.ogg: no such file", "music: sound file"}},
        {R"("bell": "../bell.ogg")", {"bell: sound \"../bell.ogg\"", ".."}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = writeScene(
            Json::parse(std::string(R"({"objects": [{"id": "sounds", "components": [{"type": "GameSounds", )") + c.fields + "}]}]}"),
            "sounds-" + std::to_string(n++));
        // The messages are joined, so each expected piece may stand in any of them. A faulty case
        // tolerates further messages; a sound one tolerates none.
        const std::vector<std::string> errors = validateFiles(types(), {path}, templates);
        std::string all;
        for (const std::string& e : errors) all += e + "\n";
        if (c.problems.empty()) {
            EXPECT_EQ(all, "") << c.fields;
        }
        for (const std::string& problem : c.problems) {
            EXPECT_NE(all.find(problem), std::string::npos) << problem << " in " << all;
        }
    }
}

}  // namespace
}  // namespace railhop
