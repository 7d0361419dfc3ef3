// `railhop validate` on broken presentation data: the director's views and the pool's kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rule_outcome.h"
#include "validate_scene.h"

namespace railhop {
namespace {

// Runs small scene fragments through scene validation and checks each outcome against the message
// its case names, or against nullptr where the data is sound. The validate helper is handed to the
// table runner and puts every fragment behind two shared objects, so a case spells out just the
// component under test.
std::vector<std::string> validate(const std::string& objects) {
    // The prefix ends in a comma, so objects must hold at least one JSON object. The cases reach
    // the two shared objects as @cam and @puff.
    return validateObjects(R"({"id": "cam", "components": [{"type": "VirtualCamera"}]}, {"id": "puff"}, )" + objects,
                           std::string(RAILHOP_SOURCE_DIR) + "/assets/templates");
}

TEST(PresentationSceneRules, BrokenDataIsReportedAndSoundDataPasses) {
    // In the template case the first list entry is valid and the second is not, so the expected
    // [1] shows that entries are counted from zero.
    const std::vector<RuleCase> cases = {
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
    expectRuleCases(cases, validate);
}

}  // namespace
}  // namespace railhop
