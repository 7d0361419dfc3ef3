#pragma once
// The game's saved keys: name, type, default and meaning of each, in one table.
// Readers pass the default from here; "tut1" and "tut2" only matter by their presence.
#include <optional>
#include <span>
#include <string_view>

#include "platform/prefs/pref_value.h"

namespace railhop {

struct SavedKey {
    std::string_view key;
    PrefType type;
    /// Value used while the key is absent; none for the presence-only tutorial flags.
    std::optional<double> defaultValue;
    std::string_view meaning;
};

/// The sixteen saved keys, in the order the tools list them.
std::span<const SavedKey> savedKeys();

/// The entry for `key`, or null when the game saves no such key.
const SavedKey* findSavedKey(std::string_view key);

}  // namespace railhop
