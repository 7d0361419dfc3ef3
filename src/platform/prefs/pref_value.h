#pragma once
// The two kinds of value the saved progress store holds, and one stored row as the
// tools see it. Kept apart from pref_store.h so that game data (the table of saved
// keys) can name the types without pulling in the store.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace railhop {

/// The type a saved key is written and read with; a key keeps it for life.
enum class PrefType { Int, Float };

/// "int" or "float", as stored in the file and printed by the tools.
constexpr std::string_view prefTypeName(PrefType type) {
    return type == PrefType::Int ? "int" : "float";
}

/// One stored key with its value (for listings; the game reads single keys).
struct PrefEntry {
    std::string key;
    std::variant<std::int64_t, float> value;

    PrefType type() const { return value.index() == 0 ? PrefType::Int : PrefType::Float; }
};

}  // namespace railhop
