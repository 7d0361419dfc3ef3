// The audio service: the mix follows the game clock in whole blocks, plays are traced, sound
// files that cannot be used are reported once, and the WAV file holds exactly what was mixed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/audio/wav_file.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/log/log.h"
#include "temp_path.h"

namespace railhop::testing {
namespace {

/// Keeps every block it is given.
struct RecordingOutput : AudioOutput {
    // Interleaved stereo: two values per frame, so this grows twice as fast as mixedFrames().
    std::vector<std::int16_t> samples;
    int blocks = 0;
    // The calls in order, repeats included, so a test can tell one notice from two.
    std::vector<bool> suspensions;
    void write(std::span<const std::int16_t> frames) override {
        samples.insert(samples.end(), frames.begin(), frames.end());
        ++blocks;
    }
    void setSuspended(bool suspended) override { suspensions.push_back(suspended); }
};

// Joins a scene, its audio service, a recording output and sinks for trace events and warnings.
// Members are built in declaration order, and audio's initializer uses scene and warnings, so both
// must stay above it.
struct AudioScene {
    ComponentTypes types;
    Scene scene{types};
    std::shared_ptr<TraceMemorySink> trace = std::make_shared<TraceMemorySink>();
    std::ostringstream warnings;
    Audio& audio;
    std::shared_ptr<RecordingOutput> output = std::make_shared<RecordingOutput>();

    /// Without `listened`, no output: the service skips its blocks instead of mixing them.
    explicit AudioScene(std::string soundsDir = "", bool listened = true)
        : audio(scene.addService(std::make_unique<Audio>(scene.trace(), scene.time(), std::move(soundsDir), warnings))) {
        scene.trace().addSink(trace);
        if (listened) audio.addOutput(output);
    }
    void run(int frames, double dt = 1.0 / 60) {
        for (int i = 0; i < frames; ++i) scene.step(dt);
    }
};

// A flat sound: with the same value throughout, a mixed sample is predictable wherever it falls.
// 4410 samples at 44100 per second last 0.1 s.
SoundClip beep(const char* name, float value = 0.5f, std::size_t frames = 4410) {
    SoundClip clip;
    clip.name = name;
    clip.sampleRate = Audio::kSampleRate;
    clip.samples.assign(frames, value);
    return clip;
}

TEST(AudioService, MixesWholeBlocksUpToTheGameClockWhateverTheFrameTime) {
    for (double dt : {1.0 / 60, 1.0 / 30, 0.001}) {
        AudioScene s;
        // Rounded, since 1.0 / dt may fall a hair below the whole number and a cast alone would
        // lose a frame.
        const int frames = static_cast<int>(std::lround(1.0 / dt));
        s.run(frames, dt);
        const std::uint64_t due = static_cast<std::uint64_t>(s.scene.time().unscaledTime() * Audio::kSampleRate);
        // The integer division drops the unfinished block: if blocks were 100 frames, 250 due
        // would give 200 mixed.
        EXPECT_EQ(s.audio.mixedFrames(), due / Audio::kBlockFrames * Audio::kBlockFrames) << "dt " << dt;
        EXPECT_EQ(s.output->samples.size(), 2 * s.audio.mixedFrames());
    }
}

TEST(AudioService, SlowMotionMixesInRealTime) {
    AudioScene s;
    s.audio.add(beep("tone.ogg"));
    // The beep lasts 0.1 s and the run 0.5 s, so it has to loop to be heard at the end.
    s.audio.play("tone.ogg", {.loop = true});
    s.scene.time().setTimeScale(0.0);  // slow motion at its deepest: sound goes on in real time
    s.run(30);
    EXPECT_GT(s.audio.mixedFrames(), 0u);
    // 0.5 x 32767 is 16383.5, which lround() takes to 16384.
    EXPECT_EQ(s.output->samples.back(), static_cast<std::int16_t>(std::lround(0.5f * 32767.0f)));
}

TEST(AudioService, TheGamesPauseHoldsEveryVoiceWhereItWas) {
    for (const bool listened : {true, false}) {  // without an output the voices are skipped, not mixed
        AudioScene s("", listened);
        s.audio.add(beep("coin.ogg", 0.5f, 4410));  // 0.1 s
        s.audio.add(beep("level.ogg"));
        s.audio.play("coin.ogg");
        s.audio.playMusic("level.ogg", 0.0);
        s.audio.duckMusic(0.5f, 0.2);
        s.run(3);  // 0.05 s: the coin half played
        const std::uint64_t mixed = s.audio.mixedFrames();
        const auto before = s.audio.state().dump();

        s.scene.time().setPaused(true);
        // Ten seconds of frames, a hundred times the coin's length, during which neither the mixed
        // count nor the reported state may move.
        s.run(600);
        EXPECT_EQ(s.audio.mixedFrames(), mixed) << "listened " << listened;
        EXPECT_EQ(s.audio.state().dump(), before) << "the coin still plays, the music still ducked";

        s.scene.time().setPaused(false);
        s.run(6);  // 0.1 s more: the rest of the coin
        // The music's clip is just as short as the coin's, but music loops and so keeps its voice.
        EXPECT_EQ(s.audio.state()["voices"].size(), 1u) << "only the music is left";
        // Nine unpaused frames make 0.15 s, or 6615 audio frames; the count may be off by up to a
        // block because the mix moves in whole blocks.
        EXPECT_NEAR(static_cast<double>(s.audio.mixedFrames()), 0.15 * Audio::kSampleRate, Audio::kBlockFrames);
    }
}

TEST(AudioService, PlaysAreTracedWithNameBusAndVolume) {
    AudioScene s;
    s.audio.add(beep("coin.ogg"));
    s.audio.add(beep("level.ogg"));
    s.audio.play("coin.ogg", {.volume = 0.75f});
    s.audio.playMusic("level.ogg", 0.5);
    s.audio.playMusic("level.ogg", 0.5);  // already playing: nothing new
    const auto events = s.trace->ofKind("sound");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].fields, (nlohmann::json{{"name", "coin.ogg"}, {"bus", "effects"}, {"volume", 0.75}}));
    EXPECT_EQ(events[1].fields, (nlohmann::json{{"name", "level.ogg"}, {"bus", "music"}, {"volume", 1.0}}));

    const nlohmann::ordered_json state = s.audio.state();
    EXPECT_EQ(state["music"], "level.ogg");
    // No time has passed, so both voices are still there, in the order they were started.
    ASSERT_EQ(state["voices"].size(), 2u);
    EXPECT_EQ(state["voices"][0]["name"], "coin.ogg");
    EXPECT_EQ(state["voices"][1]["loop"], true);
}

TEST(AudioService, ASoundThatCannotBeUsedIsReportedOnceAndPlaysNothing) {
    const std::string dir = testTempPath("sounds");
    std::filesystem::create_directories(dir);
    // The stream is a temporary, closed at the end of the statement, so the text is written out
    // before play() looks for the file.
    std::ofstream(dir + "/broken.ogg") << "not a sound";
    struct Case {
        const char* file;
        const char* problem;
    } cases[] = {
        {"missing.ogg", "no such file"},
        {"broken.ogg", "not an Ogg Vorbis sound"},
        {"../escape.ogg", ".."},
    };
    for (const Case& c : cases) {
        // A fresh service per case, so the warnings counted below belong to one file.
        AudioScene s(dir);
        EXPECT_FALSE(s.audio.playing(s.audio.play(c.file)));
        // A second try must fail quietly; the newline count below would be 2 otherwise.
        s.audio.play(c.file);
        EXPECT_NE(s.audio.problemOf(c.file).find(c.problem), std::string::npos) << s.audio.problemOf(c.file);
        EXPECT_NE(s.audio.problemOf(c.file).find(c.file), std::string::npos) << "names the file";
        const std::string warned = s.warnings.str();
        EXPECT_EQ(std::count(warned.begin(), warned.end(), '\n'), 1) << warned;
        EXPECT_TRUE(s.trace->ofKind("sound").empty());
    }
    std::filesystem::remove_all(dir);
}

TEST(AudioService, ALoadEndsTheEffectsAndKeepsTheMusic) {
    AudioScene s;
    s.audio.add(beep("bell.ogg"));
    s.audio.add(beep("level.ogg"));
    // Looping, so the bell cannot have ended by itself when the unload is checked.
    const VoiceHandle bell = s.audio.play("bell.ogg", {.loop = true});
    s.audio.playMusic("level.ogg", 0.0);
    s.audio.onSceneUnloading(s.scene);
    EXPECT_FALSE(s.audio.playing(bell));
    EXPECT_NE(s.audio.mixer().music(), nullptr);
}

TEST(AudioService, DevicesSleepWhileTheGamesPauseOrTheApplicationPauseHolds) {
    AudioScene s;
    // The second call changes nothing and must not reach the output. Two holds are kept apart,
    // this one and the scene's pause, and a device wakes when both are gone.
    s.audio.setSuspended(true);
    s.audio.setSuspended(true);
    s.scene.setPaused(true);   // the window loses focus during the game's pause
    s.audio.setSuspended(false);
    EXPECT_EQ(s.output->suspensions, (std::vector<bool>{true})) << "still asleep: the application pause holds";
    s.scene.setPaused(false);
    EXPECT_EQ(s.output->suspensions, (std::vector<bool>{true, false}));

    s.audio.setSuspended(true);
    auto late = std::make_shared<RecordingOutput>();
    s.audio.addOutput(late);
    EXPECT_EQ(late->suspensions, (std::vector<bool>{true})) << "a device attached while suspended starts suspended";
}

TEST(AudioService, TheWavFileHoldsTheMixBehindAValidHeader) {
    const std::string path = testTempPath("mix.wav");
    std::vector<std::int16_t> mixed;
    {
        // The inner scope destroys the scene and with it the last reference to the WAV output, so
        // the file is finished before it is read back. The recording output gets the same blocks;
        // its samples are copied out before they go.
        AudioScene s;
        s.audio.addOutput(std::make_shared<WavFileOutput>(path, Audio::kSampleRate));
        s.audio.add(beep("tone.ogg", 0.25f));
        s.audio.play("tone.ogg");
        s.run(20);
        mixed = s.output->samples;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44 + 2 * mixed.size());
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    // The header's numbers are little-endian. The cast through unsigned char keeps bytes from 0x80
    // up from spreading their sign: 44100 is stored as 44 AC 00 00, and AC would turn negative
    // where char is signed.
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(40), 2 * mixed.size());
    // The RIFF size leaves out the first 8 bytes of the file: 44 + data - 8.
    EXPECT_EQ(u32(4), 36 + 2 * mixed.size());
    EXPECT_EQ(std::memcmp(bytes.data() + 44, mixed.data(), 2 * mixed.size()), 0);
    std::remove(path.c_str());
}

TEST(AudioService, AWavFileThatCannotBeWrittenIsNamed) {
    try {
        // The file is opened in the constructor, so the error comes before anything is mixed; the
        // next line is reached only if nothing was thrown.
        WavFileOutput out("/nonexistent-folder/mix.wav", Audio::kSampleRate);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/mix.wav"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace railhop::testing
