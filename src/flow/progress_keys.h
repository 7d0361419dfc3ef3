#pragma once
// The game's saved keys: name, type, default and meaning of each, in one table.
// Readers pass the default from here; "tut1" and "tut2" only matter by their presence.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/prefs/pref_value.h"

namespace railhop {

class PrefStore;

/// The key names, as the game reads and writes them.
namespace keys {
inline constexpr std::string_view Money = "_Money";
inline constexpr std::string_view onLevel = "_onLevel";
inline constexpr std::string_view TrainSpeed = "_TrainSpeed";
inline constexpr std::string_view amountForUpgradeSpeed = "_amountForUpgradeSpeed";
inline constexpr std::string_view fuelLevel = "_fuelLevel";
inline constexpr std::string_view CapacityForGoods = "_CapacityForGoods";
inline constexpr std::string_view CapacityForPassenger = "_CapacityForPassenger";
inline constexpr std::string_view amountForUpgradeCapacity = "_amountForUpgradeCapacity";
inline constexpr std::string_view capacityLevel = "_capacityLevel";
inline constexpr std::string_view coach = "_coach";
inline constexpr std::string_view PriceForGoods = "_PriceForGoods";
inline constexpr std::string_view PriceForPassenger = "_PriceForPassenger";
inline constexpr std::string_view amountForUpgradePrice = "_amountForUpgradePrice";
inline constexpr std::string_view ticketLevel = "_ticketLevel";
inline constexpr std::string_view tut1 = "tut1";
inline constexpr std::string_view tut2 = "tut2";
}  // namespace keys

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

/// The saved integer `key`, or its default from the table while it is absent.
int readSavedInt(PrefStore& store, std::string_view key);
/// The saved integer `key` in full 64 bits (the balance), or its default while it is absent.
std::int64_t readSavedInt64(PrefStore& store, std::string_view key);
/// The saved float `key`, or its default from the table while it is absent.
float readSavedFloat(PrefStore& store, std::string_view key);

}  // namespace railhop
