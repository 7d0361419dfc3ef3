#pragma once
// Names of files under the assets folder, as scene fields and model files write them: always
// relative to that folder, and never able to leave it, so a file handed to us cannot make the
// game read elsewhere on the machine.
#include <string>
#include <string_view>

namespace railhop {

/// What is wrong with `relative` as a path inside the assets folder, or empty when it is fine.
/// Refused: an empty path, an absolute one, a `..` part, a backslash, a NUL byte, and a first
/// part with a colon (a URI scheme such as "http:" or "file:"). Checks the text only, not the disk.
std::string assetPathProblem(std::string_view relative);

/// `folder`/`relative`, with one slash between them (`folder` may end in one or be empty).
std::string joinAssetPath(std::string_view folder, std::string_view relative);

}  // namespace railhop
