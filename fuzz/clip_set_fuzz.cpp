// The clip-set reader on any bytes: it refuses what is wrong with a message, never crashes,
// and a set it accepts samples at any time without trouble.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_file.h"
#include "platform/anim/clip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace railhop;
    const std::string& path = fuzz::writeScratchFile(data, size, ".json");
    std::vector<std::string> errors;
    const std::optional<ClipSet> set = readClipSetFile(path, errors);
    if (!set) {
        if (errors.empty()) __builtin_trap();  // refused without a word
        return 0;
    }
    for (const Clip& clip : set->clips)
        for (const ClipTrack& track : clip.tracks)
            for (float time : {0.0f, clip.length * 0.5f, clip.length, clip.length * 3.5f}) {
                if (!track.position.empty()) sampleKeys(track.position, time, clip.length, clip.loop, clip.interpolation);
                if (!track.rotation.empty()) sampleKeys(track.rotation, time, clip.length, clip.loop, clip.interpolation);
            }
    return 0;
}
