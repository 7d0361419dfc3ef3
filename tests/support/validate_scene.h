#pragma once
// `railhop validate` as the scene-rule tests call it: every engine and game component type with
// its rules, a scene written to the temporary folder, and the problems reported.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_types.h"
#include "platform/core/types.h"
#include "platform/engine/engine.h"
#include "platform/scene_io/scene_file.h"
#include "temp_path.h"

namespace railhop {

/// Every engine and game component type, as `railhop validate` knows them.
inline const ComponentTypes& validatorTypes() {
    static ComponentTypes types;
    static const bool registered = [] {
        registerEngineTypes(types);
        registerGameTypes(types);
        return true;
    }();
    (void)registered;
    return types;
}

/// The problems `railhop validate` reports for the scene file text `scene`, with the templates
/// of `templatesDir`. The file is named after the running test and removed afterwards.
inline std::vector<std::string> validateSceneText(const std::string& scene, const std::string& templatesDir) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string path = testTempPath(std::string(test ? test->name() : "rules") + ".json");
    std::ofstream(path) << scene;
    std::vector<std::string> errors = validateFiles(validatorTypes(), {path}, templatesDir);
    std::remove(path.c_str());
    return errors;
}

/// The same for a scene whose objects are `objects`: object entries joined by commas.
inline std::vector<std::string> validateObjects(const std::string& objects, const std::string& templatesDir) {
    return validateSceneText(R"({"name": "rules", "objects": [)" + objects + "]}", templatesDir);
}

}  // namespace railhop
