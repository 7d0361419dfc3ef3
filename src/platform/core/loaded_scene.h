#pragma once
// What a scene loader (Scene::setSceneLoader) hands back for one build index.
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/describe.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace railhop {

/// The loaded scene's name, its "settings" object and its objects by file id.
struct LoadedScene {
    std::string name;
    Json settings;
    /// Every object of the file by its path: "id", and "instance/id" inside template instances.
    std::map<std::string, Ref<GameObject>, std::less<>> objects;
};

}  // namespace railhop
