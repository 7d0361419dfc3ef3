// Route hints: the branch each run takes, the swipe the player makes before the junction, and
// the rule that a hint sits on a junction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoplay/route_hint.h"
#include "autoplay_test.h"
#include "rule_outcome.h"
#include "validate_scene.h"

namespace railhop {
namespace {

using dir = myInput::dir;

// choose takes the run number, counted from 1, and whether the train is full. The cases pin its
// order of precedence: a whenFull other than usual wins on a full train, then the onAttempt entry
// for the run, then take. With entries right and left, run 1 gets right, and run 7, past the end
// of the list, stays on left.
TEST(RouteHintChoice, EachRunAndTheFullTrainGetTheirBranch) {
    struct Case {
        const char* name;
        dir take;
        std::vector<dir> onAttempt;
        // Here usual means "no special branch, fall through to the other fields", while none is a
        // real choice: a full train then gets dir::none even when the run's entry says right.
        RouteHint::Full whenFull;
        int attempt;
        bool full;
        dir expected;
    };
    const std::vector<Case> cases = {
        {"the usual branch", dir::left, {}, RouteHint::Full::usual, 3, false, dir::left},
        {"the first run's entry", dir::none, {dir::right, dir::left}, RouteHint::Full::usual, 1, false, dir::right},
        {"later runs keep the last entry", dir::none, {dir::right, dir::left}, RouteHint::Full::usual, 7, false, dir::left},
        {"full: its own branch", dir::left, {}, RouteHint::Full::right, 1, true, dir::right},
        {"full but usual", dir::left, {}, RouteHint::Full::usual, 1, true, dir::left},
        {"not full: the usual one", dir::left, {}, RouteHint::Full::none, 1, false, dir::left},
        {"full beats the run's entry", dir::left, {dir::right}, RouteHint::Full::none, 1, true, dir::none},
    };
    for (const Case& c : cases) {
        RouteHint hint;
        hint.take = c.take;
        hint.onAttempt = c.onAttempt;
        hint.whenFull = c.whenFull;
        EXPECT_EQ(hint.choose(c.attempt, c.full), c.expected) << c.name;
    }
}

// The pair holds the hint's take value and the name of the spline the train must be on after the
// junction.
class HintedJunctionTest : public AutoPlayTest, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(HintedJunctionTest, ThePlayerSwipesBeforeTheJunctionAndTheTrainTakesTheHintedBranch) {
    const auto [take, spline] = GetParam();
    // The drive test level: the junction at z 40 sends "left" to the branch, the rest on the trunk.
    Json level = levelJson("tests/train/scenes/test-level.json");
    // The hint is added to the junction object itself, beside its existing components, because the
    // rule tested below accepts it only there.
    objectIn(level, "junction")["components"].push_back({{"type", "RouteHint"}, {"take", take}});
    attachPlayer();
    load(level.dump());
    ASSERT_TRUE(runUntil([&] { return !traceLines("junction").empty(); }, 20.0));
    EXPECT_EQ(traceLines("junction")[0]["spline"], spline);
    const std::vector<Json> swipes = decisions("swipe");
    // take is a plain character pointer, so it is wrapped in a string to compare the text and not
    // the addresses.
    if (std::string(take) == "none") {
        EXPECT_TRUE(swipes.empty());
    } else {
        ASSERT_EQ(swipes.size(), 1u);
        EXPECT_EQ(swipes[0]["direction"], take);
        EXPECT_EQ(swipes[0]["junction"], "Junction");
        // Both "right" and "none" end on the trunk, so the spline name alone cannot show that a
        // right swipe arrived; the steering recorded at the junction does.
        EXPECT_EQ(traceLines("junction")[0]["steering"], take);
    }
}

INSTANTIATE_TEST_SUITE_P(Branches, HintedJunctionTest,
                         ::testing::Values(std::make_pair("left", "Branch"), std::make_pair("none", "Trunk"),
                                           std::make_pair("right", "Trunk")),
                         [](const auto& param) { return std::string(param.param.first); });

// The first case expects no message, since the hint shares its object with a SplineNode. The last
// gives just the quoted bad value, so the wording around it is left open.
TEST(RouteHintRule, AHintBelongsOnAJunctionNode) {
    const std::vector<RuleCase> cases = {
        {"on a node", R"({"id": "j", "components": [{"type": "SplineNode"}, {"type": "RouteHint", "take": "left"}]})",
         nullptr},
        {"alone", R"({"id": "j", "components": [{"type": "RouteHint", "take": "left"}]})",
         "object \"j\" (j): component RouteHint: a route hint goes on a junction"},
        {"a bad branch name", R"({"id": "j", "components": [{"type": "SplineNode"}, {"type": "RouteHint", "take": "up"}]})",
         "\"up\""},
    };
    expectRuleCases(cases, [](const std::string& objects) {
        return validateObjects(objects, std::string(RAILHOP_SOURCE_DIR) + "/assets/templates");
    });
}

}  // namespace
}  // namespace railhop
