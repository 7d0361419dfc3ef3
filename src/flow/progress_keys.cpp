/*
 * Keeps the names, types, defaults and meanings of the saved values in one constant table and
 * routes typed reads through it. A read finds the key's entry, converts its default to the
 * requested type and hands both key and default to the store. The table never changes, so lookups
 * share no mutable state.
 */
#include "flow/progress_keys.h"

#include <array>

#include "platform/prefs/pref_store.h"

namespace railhop {

namespace {

using T = PrefType;

// Each key text must equal its constant in the header, because entries are found by comparing
// text; a mismatch would silently turn the default into 0.
constexpr std::array<SavedKey, 16> kSavedKeys{{
    {"_Money", T::Int, 10, "balance in whole money units"},
    {"_onLevel", T::Int, 1, "1-based level number; above 5 the loader picks a level at random"},
    {"_TrainSpeed", T::Float, 9.0, "fuel given at every refill (not a speed)"},
    {"_amountForUpgradeSpeed", T::Int, 5, "price of the fuel upgrade"},
    {"_fuelLevel", T::Int, 1, "level shown on the fuel upgrade button"},
    {"_CapacityForGoods", T::Int, 6, "goods the whole train carries"},
    {"_CapacityForPassenger", T::Int, 4, "passengers the whole train carries"},
    {"_amountForUpgradeCapacity", T::Int, 10, "price of the capacity upgrade"},
    {"_capacityLevel", T::Int, 1, "level shown on the capacity upgrade button"},
    {"_coach", T::Int, 1, "coaches behind the engine at level start"},
    {"_PriceForGoods", T::Int, 2, "base money paid per good delivered"},
    {"_PriceForPassenger", T::Int, 5, "base money paid per passenger delivered"},
    {"_amountForUpgradePrice", T::Int, 7, "price of the ticket upgrade"},
    {"_ticketLevel", T::Int, 1, "ticket upgrade level, also the money multiplier"},
    {"tut1", T::Int, std::nullopt, "present once the first tutorial has been shown"},
    {"tut2", T::Int, std::nullopt, "present once the second tutorial has been shown"},
}};

}  // namespace

std::span<const SavedKey> savedKeys() { return kSavedKeys; }

// A linear search, enough for sixteen entries. The returned pointer refers to the static table, so
// it stays valid and must not be freed.
const SavedKey* findSavedKey(std::string_view key) {
    for (const SavedKey& entry : kSavedKeys)
        if (entry.key == key) return &entry;
    return nullptr;
}

namespace {
// An unknown key and a key without a default, such as "tut1", both give 0.0.
double defaultOf(std::string_view key) {
    const SavedKey* entry = findSavedKey(key);
    return entry && entry->defaultValue ? *entry->defaultValue : 0.0;
}
}  // namespace

// The entry's type is not checked against the read. The cast drops any fraction: the 2 of
// "_PriceForGoods" passes through the table as 2.0 and comes back as 2.
int readSavedInt(PrefStore& store, std::string_view key) {
    return store.getInt(key, static_cast<int>(defaultOf(key)));
}

std::int64_t readSavedInt64(PrefStore& store, std::string_view key) {
    return store.getInt64(key, static_cast<std::int64_t>(defaultOf(key)));
}

float readSavedFloat(PrefStore& store, std::string_view key) {
    return store.getFloat(key, static_cast<float>(defaultOf(key)));
}

}  // namespace railhop
