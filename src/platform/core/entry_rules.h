#pragma once
// Small building blocks of component types' scene rules (what `railhop validate` reports
// beyond the fields' own checks).
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/core/describe.h"

namespace railhop {

/// Reports `why` unless the entry sets `field` to something other than null.
void requireField(const ComponentEntryCheck& check, const char* field, const std::string& why);
/// Reports `why` unless the object also carries a component of `type` (or one derived from it).
void requireSibling(const ComponentEntryCheck& check, const std::type_index& type, const std::string& why);
/// The object id of a reference as written ("@pinA:pinAnim" and "@pinA" both give "pinA");
/// empty for anything that is not a reference.
std::string_view referencedId(const Json& value);

}  // namespace railhop
