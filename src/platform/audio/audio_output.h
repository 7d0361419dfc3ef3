#pragma once
// Where mixed sound goes: the audio service hands every block it mixes, as 16-bit stereo
// frames, to each output in the order they were added. A device plays them; a WAV file keeps
// them. Outputs never shape the mix: it is the same whichever are attached.
#include <cstdint>
#include <span>

namespace railhop {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    /// One mixed block: left, right, left, right, ... Called on the game's thread.
    virtual void write(std::span<const std::int16_t> frames) = 0;
    /// A device stops drawing sound (the game is paused or its page hidden) or starts again.
    /// Blocks still arrive meanwhile; a device may drop them.
    virtual void setSuspended(bool /*suspended*/) {}
};

}  // namespace railhop
