#pragma once
// Registers the components of src/hazards under their scene names.
namespace railhop {

class ComponentTypes;

void registerHazardsTypes(ComponentTypes& types);

}  // namespace railhop
