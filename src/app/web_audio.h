#pragma once
// The phone browser's sound device: the audio service's mixed blocks handed to the page, which
// plays them through Web Audio (src/app/web/audio.js). Browsers let a page make sound only after
// a touch, so the page starts its sound on the first one and drops the blocks that come before.
// A browser without Web Audio plays silent, with one line on the page's console.
#include <memory>

namespace railhop {

class Audio;
class AudioOutput;

/// Attaches the page's sound to `audio`. Returns the device (it plays until the last reference
/// goes), or null when the browser has no Web Audio.
std::shared_ptr<AudioOutput> attachWebAudio(Audio& audio);

}  // namespace railhop
