// The mixer's arithmetic: sums, pitch, loops, the limiter, fades and buses.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/mixer.h"

namespace railhop::testing {
namespace {

constexpr int kRate = 44100;

SoundClip monoClip(std::vector<float> samples, int rate = kRate, const char* name = "clip") {
    SoundClip clip;
    clip.name = name;
    clip.sampleRate = rate;
    clip.channels = 1;
    clip.samples = std::move(samples);
    return clip;
}

SoundClip constantClip(float value, std::size_t frames, int rate = kRate) {
    return monoClip(std::vector<float>(frames, value), rate);
}

/// Mixes `frames` frames and returns the left channel.
std::vector<float> mixLeft(Mixer& mixer, int frames) {
    std::vector<float> out(2 * static_cast<std::size_t>(frames));
    mixer.mix(out.data(), frames);
    std::vector<float> left(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) left[i] = out[2 * i];
    return left;
}

TEST(Mixer, TwoVoicesSumSampleBySample) {
    std::vector<float> ramp(64);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 256.0f;
    const SoundClip a = monoClip(ramp);
    const SoundClip b = constantClip(0.125f, 64);
    Mixer mixer(kRate);
    mixer.play(a);
    mixer.play(b, {.volume = 0.5f});
    const std::vector<float> out = mixLeft(mixer, 64);
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], ramp[i] + 0.0625f) << "frame " << i;
}

TEST(Mixer, PitchAndRateSetHowLongAClipPlays) {
    struct Case {
        int clipRate;
        float pitch;
        int expectedFrames;
    } cases[] = {
        {kRate, 1.0f, 1000},
        {kRate, 2.0f, 500},       // pitch 2 halves the length
        {kRate, 0.5f, 2000},
        {kRate / 2, 1.0f, 2000},  // a clip at half the rate is stretched to its own duration
        {kRate / 2, 2.0f, 1000},
    };
    for (const Case& c : cases) {
        const SoundClip clip = constantClip(0.25f, 1000, c.clipRate);
        Mixer mixer(kRate);
        const VoiceHandle voice = mixer.play(clip, {.pitch = c.pitch});
        const std::vector<float> out = mixLeft(mixer, 4000);
        const auto sounding = std::count_if(out.begin(), out.end(), [](float s) { return s != 0.0f; });
        EXPECT_EQ(sounding, c.expectedFrames) << "rate " << c.clipRate << " pitch " << c.pitch;
        EXPECT_FALSE(mixer.playing(voice));
    }
}

TEST(Mixer, ALoopWrapsOnTheExactSampleAcrossMixCalls) {
    const SoundClip clip = monoClip({0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f, 0.7f});
    Mixer mixer(kRate);
    mixer.play(clip, {.loop = true});
    std::vector<float> all;
    for (int chunk : {3, 50, 1, 46}) {  // calls that end anywhere inside the loop
        const std::vector<float> part = mixLeft(mixer, chunk);
        all.insert(all.end(), part.begin(), part.end());
    }
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], clip.samples[i % 7]) << "frame " << i;
}

TEST(Mixer, TheLimiterHoldsAPileOfFullScaleVoicesUnderTheCeilingAndLetsGo) {
    std::vector<float> square(441);
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 20) % 2 ? 1.0f : -1.0f;
    const SoundClip loud = monoClip(square);
    Mixer mixer(kRate);
    for (int i = 0; i < 40; ++i) mixer.play(loud, {.volume = 1.0f, .pan = (i % 3 - 1) * 0.5f});
    std::vector<float> out(2 * 441);
    mixer.mix(out.data(), 441);
    float loudest = 0.0f;
    for (float s : out) loudest = std::max(loudest, std::fabs(s));
    EXPECT_LE(loudest, Mixer::kCeiling);
    EXPECT_GT(loudest, 0.9f) << "limited, not silenced";
    EXPECT_LT(mixer.limiterGain(), 0.1f);

    // Once the pile is over, the gain comes back within a second.
    mixLeft(mixer, kRate);
    EXPECT_EQ(mixer.limiterGain(), 1.0f);
}

TEST(Mixer, MusicCrossFadesOnEqualPowerCurves) {
    const SoundClip first = constantClip(0.25f, 100);
    const SoundClip second = constantClip(0.5f, 100);
    Mixer mixer(kRate);
    mixer.playMusic(&first, 0.0);
    EXPECT_EQ(mixLeft(mixer, 10)[5], 0.25f) << "a cut starts at full volume";

    const int fade = 1000;
    mixer.playMusic(&second, static_cast<double>(fade) / kRate);
    EXPECT_EQ(mixer.music(), &second);
    const std::vector<float> out = mixLeft(mixer, fade + 10);
    for (int k : {0, 250, 500, 750, 999}) {
        const auto [falling, rising] = Mixer::crossFadeGains(static_cast<float>(k) / fade);
        EXPECT_NEAR(out[k], 0.25f * falling + 0.5f * rising, 1e-6f) << "frame " << k;
    }
    EXPECT_EQ(out[fade + 5], 0.5f) << "the old track is gone, the new one at full";
    EXPECT_EQ(mixer.voiceCount(), 1);

    const auto [atHalfOut, atHalfIn] = Mixer::crossFadeGains(0.5f);
    EXPECT_NEAR(atHalfOut * atHalfOut + atHalfIn * atHalfIn, 1.0f, 1e-6f) << "power stays level through the fade";

    mixer.playMusic(&second, 1.0);
    EXPECT_EQ(mixer.voiceCount(), 1) << "the track already playing is not started again";
}

TEST(Mixer, BusesMuteAndRampTheirVoicesOnly) {
    const SoundClip effect = constantClip(0.25f, 10000);
    const SoundClip track = constantClip(0.125f, 10000);
    Mixer mixer(kRate);
    mixer.play(effect);
    mixer.playMusic(&track, 0.0);
    EXPECT_EQ(mixLeft(mixer, 8)[7], 0.375f);

    mixer.setBusEnabled(AudioBus::Music, false);
    std::vector<float> out = mixLeft(mixer, 100);
    EXPECT_GT(out[0], 0.25f) << "the change ramps over the call, without a click";
    EXPECT_EQ(mixLeft(mixer, 8)[0], 0.25f) << "music muted, effects play on";
    EXPECT_TRUE(mixer.music()) << "a muted track keeps its place";

    mixer.setBusEnabled(AudioBus::Music, true);
    mixer.setBusVolume(AudioBus::Effects, 0.5f);
    mixLeft(mixer, 100);
    EXPECT_EQ(mixLeft(mixer, 8)[0], 0.125f + 0.125f);
}

TEST(Mixer, DuckingLowersTheMusicForAWhileThenBringsItBack) {
    const SoundClip track = constantClip(0.5f, 100);
    Mixer mixer(kRate);
    mixer.playMusic(&track, 0.0);
    const auto blocks = [&mixer](double seconds) {  // mixed as the audio service does
        for (int i = 0; i < static_cast<int>(seconds * kRate / 256); ++i) mixLeft(mixer, 256);
    };
    mixer.duckMusic(0.25f, 0.5);
    blocks(Mixer::kDuckRamp + 0.01);
    EXPECT_NEAR(mixLeft(mixer, 8)[0], 0.125f, 1e-6f);
    blocks(0.3);
    EXPECT_NEAR(mixLeft(mixer, 8)[0], 0.125f, 1e-6f) << "held for its time";
    blocks(0.2 + Mixer::kDuckRamp + 0.01);
    EXPECT_NEAR(mixLeft(mixer, 8)[0], 0.5f, 1e-6f);
}

TEST(Mixer, AFullPoolTakesTheOldestOneShotAndNeverALoop) {
    const SoundClip clip = constantClip(0.01f, 100000);
    Mixer mixer(kRate);
    const VoiceHandle loop = mixer.play(clip, {.loop = true});
    const VoiceHandle oldest = mixer.play(clip);
    const VoiceHandle second = mixer.play(clip);
    for (int i = 3; i < Mixer::kMaxVoices; ++i) mixer.play(clip);
    EXPECT_EQ(mixer.voiceCount(), Mixer::kMaxVoices);

    const VoiceHandle newest = mixer.play(clip);
    EXPECT_TRUE(mixer.playing(newest));
    EXPECT_TRUE(mixer.playing(loop));
    EXPECT_FALSE(mixer.playing(oldest)) << "its handle is stale even though its slot plays again";
    EXPECT_TRUE(mixer.playing(second));
    mixer.stop(oldest);
    EXPECT_TRUE(mixer.playing(newest)) << "a stale handle stops nothing";
    EXPECT_FALSE(mixer.playing(VoiceHandle{}));
}

TEST(Mixer, PanMovesAMonoVoiceBetweenTheSides) {
    const SoundClip clip = constantClip(0.5f, 16);
    struct Case {
        float pan, left, right;
    } cases[] = {{0.0f, 0.5f, 0.5f}, {-1.0f, 0.5f, 0.0f}, {1.0f, 0.0f, 0.5f}, {0.5f, 0.25f, 0.5f}};
    for (const Case& c : cases) {
        Mixer mixer(kRate);
        mixer.play(clip, {.pan = c.pan});
        std::vector<float> out(4);
        mixer.mix(out.data(), 2);
        EXPECT_EQ(out[0], c.left) << "pan " << c.pan;
        EXPECT_EQ(out[1], c.right) << "pan " << c.pan;
    }
}

TEST(Mixer, AFadeOutEndsTheVoice) {
    const SoundClip clip = constantClip(0.5f, 100000);
    Mixer mixer(kRate);
    const VoiceHandle voice = mixer.play(clip, {.loop = true});
    mixer.fadeOut(voice, 100.0 / kRate);
    const std::vector<float> out = mixLeft(mixer, 200);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_LT(out[90], 0.1f);
    EXPECT_EQ(out[150], 0.0f);
    EXPECT_FALSE(mixer.playing(voice));
}

TEST(Mixer, SkippingBlocksLeavesTheVoicesWhereMixingWould) {
    const SoundClip blocks3 = constantClip(0.1f, 768);  // ends exactly on a block's last frame
    const SoundClip odd = constantClip(0.2f, 700);
    std::vector<float> ramp(300);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 600.0f;
    const SoundClip loop = monoClip(ramp);
    const SoundClip track = constantClip(0.05f, 5000, kRate / 2);

    Mixer mixed(kRate);
    Mixer skipped(kRate);
    std::vector<VoiceHandle> handles;
    for (Mixer* m : {&mixed, &skipped}) {
        m->play(blocks3);
        m->play(odd, {.pitch = 1.3f});
        const VoiceHandle looping = m->play(loop, {.pitch = 1.7f, .loop = true});
        m->fadeOut(looping, 2000.0 / kRate);
        m->playMusic(&track, 900.0 / kRate);
        m->duckMusic(0.5f, 0.01);
    }
    std::vector<float> out(2 * 256);
    for (int block = 0; block < 12; ++block) {
        mixed.mix(out.data(), 256);
        skipped.skip(256);
        ASSERT_EQ(mixed.voiceCount(), skipped.voiceCount()) << "block " << block;
        if (block == 5) {
            for (Mixer* m : {&mixed, &skipped}) m->playMusic(&loop, 300.0 / kRate);
        }
    }
    // The positions are the same too: the next block sounds the same from both.
    std::vector<float> fromSkipped(2 * 256);
    mixed.mix(out.data(), 256);
    skipped.mix(fromSkipped.data(), 256);
    EXPECT_EQ(out, fromSkipped);
    EXPECT_NE(out[0], 0.0f);
}

}  // namespace
}  // namespace railhop::testing
