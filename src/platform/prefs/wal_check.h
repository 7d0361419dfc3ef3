#pragma once
// Checks a store's write-ahead log (<store>-wal) before SQLite opens it.
//
// SQLite replays the log's frames up to the first one whose checksum or salt does not
// match and then throws the log away, silently losing every commit after a damaged frame
// (or the whole log when its header is garbage). Looking first lets the store keep a copy
// of such a log before it is dropped.
//
// What is normal and not damage: no log or an empty one; frames left over from an
// earlier pass through the log (another salt); a torn last transaction after a kill
// (frames of the current pass that stop checking out at the end, with nothing of the
// current pass after them).
#include <string>

namespace railhop {

/// Why the log at `walPath` does not check out, or "" when it does (or there is none).
/// Reads the file only.
std::string findWalDamage(const std::string& walPath);

}  // namespace railhop
