#pragma once
// Lists of checked references as the stations keep them: each entry once, in the order added.
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace railhop {

/// Appends `item` unless it is listed already; a null item is not listed.
template <class T>
void appendOnce(std::vector<Ref<T>>& list, T* item) {
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.emplace_back(item);
}

/// Removes every entry of `item`; true when one was there.
template <class T>
bool removeFrom(std::vector<Ref<T>>& list, const T* item) {
    const auto before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(), [item](const Ref<T>& r) { return r.get() == item; }), list.end());
    return list.size() != before;
}

/// The names of the listed objects' scene objects, for the state snapshot ("" for one gone).
template <class T>
nlohmann::ordered_json namesOf(const std::vector<Ref<T>>& list) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const Ref<T>& r : list) {
        if constexpr (std::is_same_v<T, GameObject>)
            out.push_back(r ? r->name() : std::string());
        else
            out.push_back(r ? r->gameObject().name() : std::string());
    }
    return out;
}

}  // namespace railhop
