#pragma once
// Small building blocks of the hazards' scene rules (what `railhop validate` reports beyond
// the fields' own checks).
#include <string>
#include <typeindex>

#include "platform/core/describe.h"

namespace railhop {

/// Reports `why` unless the entry sets `field` to something other than null.
void requireField(const ComponentEntryCheck& check, const char* field, const std::string& why);
/// Reports `why` unless the object also carries a component of `type` (or one derived from it).
void requireSibling(const ComponentEntryCheck& check, const std::type_index& type, const std::string& why);

}  // namespace railhop
