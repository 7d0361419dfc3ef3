#pragma once
// JSON text as the loaders read it. Compared with a plain parse it
//   - reports every problem with a line and column (numbers too large for a double included),
//   - notes keys written twice in one object (the later value holds), without slowing the parse,
//   - refuses nesting deeper than a limit, so that nothing later walks a value recursively
//     into a stack overflow.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace railhop {

/// Deepest nesting of lists and objects a loader accepts (scene files use about ten).
inline constexpr std::size_t kMaxJsonDepth = 128;

/// Where in the text something is, from 1.
struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};

/// The outcome of parseJsonText.
struct JsonTextResult {
    bool ok = false;             ///< false: the text is not JSON (or nests too deep); `error` says why
    TextPosition errorAt;        ///< where the parse stopped, when !ok
    std::string error;           ///< e.g. "syntax error while parsing value - invalid literal; last read: 'tru,'"
    /// Keys written twice in one object, each as "the key \"k\" appears twice in one object (at objects[2])".
    std::vector<std::string> duplicateKeys;

    /// "invalid JSON at line L, column C: <error>", for messages that put the file in front.
    std::string describeError() const;
};

/// Parses `text` into `out` (left null when !ok). Objects keep the later of two equal keys.
JsonTextResult parseJsonText(std::string_view text, nlohmann::json& out, std::size_t maxDepth = kMaxJsonDepth);

/// The line and column of byte `offset` of `text` (columns count bytes).
TextPosition positionOf(std::string_view text, std::size_t offset);

}  // namespace railhop
