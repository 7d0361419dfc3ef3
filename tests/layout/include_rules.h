#pragma once
// The include rules of src/, as docs/game-layer.md writes them down, and their check.
//
// The page's tables are the one list of what may include what: "The folders" gives each folder
// of src/ its kind, "The single instances" the hub headers any game folder may include, and
// "Named callees" the other headers a game folder's sources may include from another one, with
// the folders allowed to. Only `#include "..."` lines count; <...> is the standard library and
// the Debian libraries.
//
//   engine   (platform)  includes only engine headers
//   demo     (sandbox)   engine headers and its own folder
//   game                 headers: engine, own folder, forward declarations;
//                        sources: also the hubs' headers, and the named callees listed for it
//   player   (autoplay)  engine and game headers and its own folder, never the program's
//   program  (app)       anything
#include <filesystem>
#include <istream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace railhop::layout {

enum class FolderKind { engine, demo, game, player, program };

/// What the page allows, read from its tables.
struct IncludeRules {
    std::string page;                           ///< the page's name, for messages
    std::map<std::string, FolderKind> folders;  ///< every folder of src/ by name
    std::set<std::string> hubs;                 ///< "flow/game_manager.h", ...
    /// A named callee's header and the game folders whose sources may include it.
    std::map<std::string, std::set<std::string>> callees;
};

/// Reads the three tables of the page `doc` (named `docName` in messages); every problem, such
/// as a missing table or an unknown kind, goes to `errors`.
IncludeRules readIncludeRules(std::istream& doc, const std::string& docName, std::vector<std::string>& errors);

/// Checks every .h and .cpp file below `srcDir` against `rules`: one message per include that
/// breaks them ("src/x/y.h:5: ..."), per folder the page does not list, and per row of the page
/// that no longer holds (a header that is gone, a callee its folder no longer includes).
/// `files` counts the files read.
std::vector<std::string> checkIncludes(const std::filesystem::path& srcDir, const IncludeRules& rules,
                                       std::size_t* files = nullptr);

}  // namespace railhop::layout
