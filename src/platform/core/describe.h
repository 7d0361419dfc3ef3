#pragma once
// What a component header needs to declare its scene description and its scene rules, and
// nothing of the registry, the codecs or the JSON library behind them:
//
//   #include "platform/core/describe.h"
//   class Wagon : public Component {
//   public:
//       static void describe(TypeBuilder<Wagon>& t);                   // in wagon.cpp
//       static void checkSceneEntry(const ComponentEntryCheck& check);  // a scene rule
//   };
//
// The source file that defines them includes platform/core/types.h (the builder, the registry
// and the field codecs). A field that is a scene event needs platform/core/scene_event.h.
#include <nlohmann/json_fwd.hpp>

namespace railhop {

using Json = nlohmann::json;

template <class Owner>
class TypeBuilder;
class ComponentTypes;
struct ComponentType;
struct ComponentEntryCheck;
struct ComponentAssetCheck;
struct AssetFile;
struct AssetKind;
class FieldChecker;
class FieldReader;
class FieldRemap;

/// How one C++ field type is checked, read, copied and written (platform/core/field_codecs.h).
/// A header may specialise it for a type of its own, declaring the members that need JSON and
/// defining them in its source file.
template <class T, class Enable = void>
struct FieldCodec;

}  // namespace railhop
