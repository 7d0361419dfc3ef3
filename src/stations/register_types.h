#pragma once
// Registers the components of src/stations under their scene names.
namespace railhop {

class ComponentTypes;

void registerStationsTypes(ComponentTypes& types);

}  // namespace railhop
