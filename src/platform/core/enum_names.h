#pragma once
// The names an enumeration's values have in scene files and state snapshots. Specialise
// EnumNames beside the enum, listing every value once:
//
//   template <> struct EnumNames<HapticPreset> {
//       static constexpr EnumName<HapticPreset> list[] = {{HapticPreset::Light, "light"}, ...};
//   };
//
// A field of an enumeration without its names does not compile (see FieldCodec in types.h).
// The game's own enums register the same way.
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

namespace railhop {

template <class E>
struct EnumName {
    E value;
    std::string_view name;
};

template <class E>
struct EnumNames;  // specialised per enumeration

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::list; };

/// Lookups over EnumNames<E>::list.
template <NamedEnum E>
struct EnumText {
    /// The value named `name`, or null.
    static const E* find(std::string_view name) {
        for (const EnumName<E>& n : EnumNames<E>::list)
            if (n.name == name) return &n.value;
        return nullptr;
    }
    /// The value's name; empty for a value the list does not have.
    static std::string_view nameOf(E value) {
        for (const EnumName<E>& n : EnumNames<E>::list)
            if (n.value == value) return n.name;
        return {};
    }
    /// "a, b or c", for messages.
    static std::string allowed() {
        std::string out;
        const std::size_t count = std::size(EnumNames<E>::list);
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) out += i + 1 == count ? " or " : ", ";
            out += EnumNames<E>::list[i].name;
        }
        return out;
    }
};

}  // namespace railhop
