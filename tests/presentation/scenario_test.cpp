// A whole goods level with the presentation in place: the trace shows the camera switches,
// the words, the haptic patterns and the level reports in the order the run makes them.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "presentation_level.h"
#include "train/speed_manager.h"

namespace railhop {
namespace {

class PresentationScenario : public PresentationTest {
protected:
    static std::string goodsLevel() { return std::string(RAILHOP_SOURCE_DIR) + "/tests/stations/scenes/goods-level.json"; }

    /// One entry per trace line of the kinds this scenario follows, e.g. "camera Boarding camera".
    std::vector<std::string> story() {
        std::vector<std::string> out;
        for (const Json& line : traceLines({"camera", "effect", "haptic", "analytics"})) {
            const std::string kind = line["kind"];
            if (kind == "camera") out.push_back("camera " + line["live"].get<std::string>());
            if (kind == "effect" && line.contains("word")) out.push_back("word " + line["word"].get<std::string>());
            if (kind == "haptic") out.push_back("haptic " + line["preset"].get<std::string>());
            if (kind == "analytics" && line["op"] == "sendEvent") out.push_back("attribution " + line["args"]["event"].get<std::string>());
            if (kind == "analytics" && line["op"] == "addProgressionEvent")
                out.push_back("progression " + line["args"]["status"].get<std::string>());
        }
        return out;
    }
};

TEST_F(PresentationScenario, AGoodsLevelFromStartToCompletion) {
    loadLevelFile(goodsLevel());
    press("HoldPad");
    SpeedManager& speed = component<SpeedManager>("game");
    bool stopped = false;
    for (int i = 0; i < 60 * 30 && !object("winCompleted").activeSelf() && !object("winLeft").activeSelf(); ++i) {
        frames(1);
        if (!speed.canMove) stopped = true;
    }
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(object("winCompleted").activeSelf() || object("winLeft").activeSelf());
    for (const auto& s : story()) std::cout << s << "\n";
}

}  // namespace
}  // namespace railhop
