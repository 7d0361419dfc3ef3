// `railhop validate` on broken presentation data: the director's views and the pool's kinds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "platform/core/types.h"
#include "platform/engine/engine.h"
#include "platform/scene_io/scene_file.h"
#include "rule_outcome.h"

namespace railhop {
namespace {

std::vector<std::string> validate(const std::string& objects) {
    ComponentTypes types;
    registerEngineTypes(types);
    registerGameTypes(types);
    // Other checkouts run these tests at the same time: the process id keeps the file ours.
    const std::string path = ::testing::TempDir() + "presentation-rules-" + std::to_string(::getpid()) + ".json";
    std::ofstream(path) << R"({"name": "rules", "objects": [
      {"id": "cam", "components": [{"type": "VirtualCamera"}]}, {"id": "puff"}, )" << objects << "]}";
    return validateFiles(types, {path}, std::string(RAILHOP_SOURCE_DIR) + "/assets/templates");
}

TEST(PresentationSceneRules, BrokenDataIsReportedAndSoundDataPasses) {
    struct Case {
        const char* name;
        std::string objects;
        const char* message;  // a part of the one expected message; null: no problem
    };
    const std::vector<Case> cases = {
        {"a director without its effects view",
         R"({"id": "d", "components": [{"type": "cameraManger", "gameCam": "@cam:VirtualCamera", "LossCam": "@cam:VirtualCamera",
            "boardingCam": "@cam:VirtualCamera", "EndPlatformCam": "@cam:VirtualCamera"}]})",
         "component cameraManger: field \"vfxCam\": the director needs all five views"},
        {"a director with all five views",
         R"({"id": "d", "components": [{"type": "cameraManger", "gameCam": "@cam:VirtualCamera", "LossCam": "@cam:VirtualCamera",
            "boardingCam": "@cam:VirtualCamera", "EndPlatformCam": "@cam:VirtualCamera", "vfxCam": "@cam:VirtualCamera"}]})",
         nullptr},
        {"a pooled kind without its template",
         R"({"id": "p", "components": [{"type": "ObjectPooler", "itemsToPool": [{"objectToPool": "@puff", "amountToPool": 2},
            {"amountToPool": 3}]}]})",
         "component ObjectPooler: field \"itemsToPool\"[1].objectToPool: a kind needs a template"},
        {"a negative amount",
         R"({"id": "p", "components": [{"type": "ObjectPooler", "itemsToPool": [{"objectToPool": "@puff", "amountToPool": -1}]}]})",
         "field \"itemsToPool\"[0].amountToPool: expected 0 or more copies, got -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        railhop::expectRuleOutcome(validate(c.objects), c.message);
    }
}

}  // namespace
}  // namespace railhop
