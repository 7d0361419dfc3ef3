#pragma once
// A scratch file per fuzzing process: the loaders read files, so each input is written to one.
#include <cstddef>
#include <cstdint>
#include <string>

namespace railhop::fuzz {

/// Writes `data` to this process's scratch file (in /dev/shm when there is one, so no disk
/// is touched) and returns its path, which stays the same for every input.
const std::string& writeScratchFile(const std::uint8_t* data, std::size_t size, const char* extension);

}  // namespace railhop::fuzz
