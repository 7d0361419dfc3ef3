#pragma once
// Whole-file reads for the loaders (scenes, templates, build lists, input scripts). Only
// regular files are read, and only up to a size cap: a FIFO or a device would otherwise
// block or read without end.
#include <cstdint>
#include <string>

namespace railhop {

/// The largest file a loader reads: far beyond any scene, template or script we write
/// (100,000 objects with a component each are 10 to 45 MiB).
inline constexpr std::uintmax_t kMaxTextFileBytes = 256ull * 1024 * 1024;

/// Reads the regular file at `path` whole into `out`. On failure returns false and sets
/// `why` to the reason, e.g. "no such file", "is a directory", "is not a regular file (a FIFO)",
/// "is 300000000 bytes, more than the 268435456 a file may have". Never blocks on a FIFO.
bool readTextFile(const std::string& path, std::string& out, std::string& why,
                  std::uintmax_t maxBytes = kMaxTextFileBytes);

}  // namespace railhop
