// What one mixed block costs (256 frames, 5.8 ms of sound): a level's usual load of voices
// (the music and a few effects) and a pile of coins that keeps the limiter busy.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/mixer.h"

namespace railhop {
namespace {

SoundClip tone(int frames, int rate) {
    SoundClip clip;
    clip.name = "tone";
    clip.sampleRate = rate;
    clip.samples.resize(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) clip.samples[static_cast<std::size_t>(i)] = (i / 25) % 2 ? 0.8f : -0.8f;
    return clip;
}

void MixBlock(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    const SoundClip music = tone(22050 * 8, 22050);
    const SoundClip effect = tone(22050, 22050);
    Mixer mixer(44100);
    mixer.playMusic(&music, 0.0);
    for (int i = 0; i < voices; ++i) mixer.play(effect, {.volume = 0.6f, .pitch = 1.0f + 0.05f * i, .loop = true});
    std::vector<float> out(2 * 256);
    for (auto _ : state) {
        mixer.mix(out.data(), 256);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(std::to_string(voices + 1) + " voices");
}
BENCHMARK(MixBlock)->Arg(3)->Arg(40);

void SkipBlock(benchmark::State& state) {
    const SoundClip music = tone(22050 * 8, 22050);
    Mixer mixer(44100);
    mixer.playMusic(&music, 0.0);
    for (auto _ : state) mixer.skip(256);
}
BENCHMARK(SkipBlock);

}  // namespace
}  // namespace railhop
