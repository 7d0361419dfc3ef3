// The other Parts' calls into the presentation, each seen end to end on a level with the
// director, the words and the haptics in place: pickups and walls ask for the effects view,
// their words and their patterns; the last good of a platform shows "yeyy" over its carrier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "presentation/text_effects.h"
#include "presentation_level.h"
#include "train/speed_manager.h"

namespace railhop {
namespace {

class Wiring : public PresentationTest {
protected:
    /// "camera X", "word W", "label $N", "haptic P" in trace order.
    std::vector<std::string> story() {
        std::vector<std::string> out;
        for (const Json& line : traceLines({"camera", "effect", "haptic"})) {
            const std::string kind = line["kind"];
            if (kind == "camera" && line["live"].is_string()) out.push_back("camera " + line["live"].get<std::string>());
            if (kind == "effect")
                out.push_back(line.contains("word") ? "word " + line["word"].get<std::string>()
                                                    : "label " + line["label"].get<std::string>());
            if (kind == "haptic") out.push_back("haptic " + line["preset"].get<std::string>());
        }
        return out;
    }
    /// Drives until the engine has passed world z `z` (at most 20 s).
    void driveTo(float z) {
        press("HoldPad");
        for (int i = 0; i < 60 * 20 && object("engine").transform().position().z < z; ++i) frames(1);
        release("HoldPad");
    }
    static std::string level(const char* path) { return std::string(RAILHOP_SOURCE_DIR) + path; }
};

TEST_F(Wiring, PickupsAskForTheEffectsViewTheirWordsAndTheirPatterns) {
    loadLevelFile(level("/tests/hazards/scenes/pickups-level.json"));
    frames(1);
    driveTo(29.0f);  // past the fuel can (z 20), the coin (z 24) and the shield (z 28)
    // A view asked for in a frame goes live in that frame's camera pass, after its word and pattern.
    EXPECT_EQ(story(), (std::vector<std::string>{"camera Chase camera",
                                                 "word refuel", "haptic medium", "camera Effects camera",  // fuel
                                                 "haptic medium", "label $1",                               // coin
                                                 "haptic medium"}))                                         // shield
        << "the shield's effects view is already live";
    EXPECT_EQ(liveCamera(), "Effects camera");
    simulate(2.1);
    EXPECT_EQ(liveCamera(), "Chase camera");
}

Json sideWall(const char* type, float z) {
    Json fields = {{"type", type}, {"Blast", "template:test-effect"}, {"explosionPos", "@wall"}, {"radius", 3},
                   {"power", 10},  {"BoxLayer", 2048}};
    if (std::string(type) == "wallCenter") fields["BlastPoint"] = "@wall";
    return {{"id", "wall"},
            {"name", "Wall"},
            {"position", {0, 0, z}},
            {"components", Json::array({Json{{"type", "BoxCollider"}, {"size", {4, 4, 1}}, {"isTrigger", true}}, fields})}};
}

TEST_F(Wiring, WallsAskForTheEffectsViewTheirWordsAndTheirPatterns) {
    struct Case {
        const char* wall;
        bool shielded;
        std::vector<std::string> story;  // after the chase view of the start
    };
    const Case cases[] = {
        {"wallSide", false, {"haptic medium", "word Ouch", "camera Effects camera"}},
        {"wallCenter", true, {"word Boom", "haptic heavy", "camera Effects camera"}},
    };
    for (const Case& c : cases) {
        setSeed(1);
        const std::size_t before = story().size();
        loadLevel([&](Json& scene) { scene["objects"].push_back(sideWall(c.wall, 12.0f)); });
        if (c.shielded) component<gameManager>("game").shieldPower = true;
        frames(1);
        driveTo(14.0f);
        std::vector<std::string> expected{"camera Chase camera"};
        expected.insert(expected.end(), c.story.begin(), c.story.end());
        auto all = story();
        std::vector<std::string> got(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        // The side wall's word is the coin toss's: either word may come.
        for (auto& s : got)
            if (s == "word carefull") s = "word Ouch";
        EXPECT_EQ(got, expected) << c.wall;
    }
}

TEST_F(Wiring, EachPurchaseShowsItsWordAndPlaysMedium) {
    store().setInt("_Money", 100);
    store().setInt("tut1", 0);
    loadLevelFile(level("/tests/presentation/scenes/hud-level.json"));
    frames(1);
    const std::size_t before = story().size();
    for (const char* button : {"FuelButton", "TicketButton", "CapacityButton"}) tap(button);
    const auto all = story();
    std::vector<std::string> got(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    EXPECT_EQ(got, (std::vector<std::string>{"word refuel", "haptic medium", "word Money", "haptic medium",
                                             "word trainTruck", "haptic medium"}));
}

TEST_F(Wiring, TheLastGoodOfAPlatformShowsYeyyOverItsCarrier) {
    loadLevelFile(level("/tests/stations/scenes/goods-level.json"));
    frames(1);
    SpeedManager& speed = component<SpeedManager>("game");
    press("HoldPad");
    for (int i = 0; i < 60 * 20 && speed.canMove; ++i) frames(1);
    ASSERT_FALSE(speed.canMove) << "the train never stopped";
    for (int i = 0; i < 60 * 20 && traceLines("effect").empty(); ++i) frames(1);
    const auto effect = traceLines("effect");
    ASSERT_EQ(effect.size(), 1u);
    EXPECT_EQ(effect[0]["word"], "yeyy");
    EXPECT_EQ(component<TextEffects>("words").TransporterPos.get(), &object("carrier").transform())
        << "placed over the platform's goods carrier";
    // The platform's boarding view came first and each stowed good played medium.
    const auto s = story();
    EXPECT_EQ(s[1], "camera Boarding camera");
    EXPECT_GE(std::count(s.begin(), s.end(), "haptic medium"), 1);
}

}  // namespace
}  // namespace railhop
