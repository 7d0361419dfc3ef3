#pragma once
// What kind of asset file a path is, decided in one place for every check that reads files
// one by one (`railhop validate`).
//
// An assets folder is a folder that holds a build.json. A file inside one is known by where it
// lies and how its name ends:
//   build.json                  the build list
//   palette.json                the palette of named materials
//   templates/NAME.json         a template, checked alone and again in each scene that uses it
//   a registered kind's folder  that kind (animations/NAME.json: a clip set)
//   a registered kind's ending  that kind (.gltf/.glb: a model, .png: a picture, .jsonl: an input
//                               script, .ogg: a sound)
//   any other .json             a scene
// A file in no assets folder is judged the same way against the templates folder the caller
// names (the one the game runs with) and the folder that holds it.
#include <string>

#include "platform/core/types.h"

namespace railhop {

struct RecognisedAssetFile {
    enum class Kind { Scene, Template, BuildList, Palette, Registered, Unknown };
    Kind kind = Kind::Unknown;
    const AssetKind* registered = nullptr;  ///< the kind, for Registered
    AssetFile file;                         ///< the path, its assets folder and its place inside it
    std::string templatesDir;               ///< where the templates a scene names are read from
};

/// The nearest folder holding `path` (or `path` itself, for a folder) that has a build.json;
/// empty when there is none.
std::string assetsFolderOf(const std::string& path);

/// What `path` is. `defaultTemplatesDir` (and the folder holding it) stand in for a file that
/// lies in no assets folder.
RecognisedAssetFile recogniseAssetFile(const ComponentTypes& types, const std::string& path,
                                       const std::string& defaultTemplatesDir);

/// The file kinds a folder check looks for, for a message: ".json (scene, template, ...), .png (picture), ...".
std::string knownAssetFileKinds(const ComponentTypes& types);

}  // namespace railhop
