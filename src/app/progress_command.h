#pragma once
// `railhop progress show|set|reset`: look at and edit the saved progress from a shell.
#include <iosfwd>
#include <string>

namespace railhop {

/// Runs one progress action on the store in `saveDir` (empty: the default save folder).
///   show            prints the game's sixteen saved keys in table order, "KEY VALUE" or "KEY absent"
///   set KEY VALUE   saves one key with its type from the table; the value must parse exactly
///   reset           removes every saved key
/// Messages carry no program prefix (the program adds one to every line on stderr).
/// Returns 0 on success, 2 on bad usage (unknown action or key, bad value: nothing is
/// written), 1 when the store cannot be used or a write did not reach it (the reason is on
/// `err`; the file keeps its old values). Messages go to `err`, results to `out`.
int runProgressCommand(const std::string& action, const std::string& key, const std::string& value,
                       const std::string& saveDir, std::ostream& out, std::ostream& err);

}  // namespace railhop
