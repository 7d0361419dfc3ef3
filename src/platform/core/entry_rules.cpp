/*
 * Helpers for scene rules: two report a missing field or sibling through the entry's check, and
 * one cuts the object id out of a written reference.
 */
#include "platform/core/entry_rules.h"

#include "platform/core/types.h"

namespace railhop {

void requireField(const ComponentEntryCheck& check, const char* field, const std::string& why) {
    const auto value = check.entry.find(field);
    if (value == check.entry.end() || value->is_null()) check.error("field " + inQuotes(field) + ": " + why);
}

void requireSibling(const ComponentEntryCheck& check, const std::type_index& type, const std::string& why) {
    if (!check.sibling(type)) check.error(why);
}

std::string_view referencedId(const Json& value) {
    if (!value.is_string()) return {};
    std::string_view text = value.get_ref<const std::string&>();
    if (text.empty() || text.front() != '@') return {};
    text.remove_prefix(1);
    // Without a colon find gives npos and the rest is kept. The view points into value's string.
    return text.substr(0, text.find(':'));
}

}  // namespace railhop
