// The three controllers on their own: each report's service, event name, keys and values;
// one controller of each surviving every scene load; the app-events activation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/apps_flyer_controller.h"
#include "analytics/facebook_controller.h"
#include "analytics/game_analytics_controller.h"
#include "analytics/register_types.h"
#include "game_test.h"
#include "platform/prefs/pref_store.h"

namespace railhop {
namespace {

// One object each: a duplicate destroys its own object, and an object destroyed in one
// component's awake does not wake the others on it.
constexpr const char* kControllers = R"({"objects": [
  {"id": "attribution", "components": [{"type": "AppsFlyerController"}]},
  {"id": "appEvents", "components": [{"type": "FacebookController"}]},
  {"id": "progression", "components": [{"type": "GameAnalyticsController"}]}]})";

// Registers the analytics components and reads their calls back from the trace. Tests note the
// trace length before they act and pass it to calls(), so that they compare only what their own
// step added.
class ControllersTest : public GameTest {
protected:
    // The types must be known before a test loads kControllers, whose JSON names its components by
    // type.
    ControllersTest() { registerAnalyticsTypes(types()); }

    /// The analytics calls after the first `skip`, without their frame and time.
    std::vector<Json> calls(std::size_t skip = 0) {
        // Only service, op and args are copied, so that whole calls can be compared for equality
        // whatever frame they fell in.
        std::vector<Json> out;
        const auto lines = traceLines("analytics");
        for (std::size_t i = skip; i < lines.size(); ++i)
            out.push_back({{"service", lines[i]["service"]}, {"op", lines[i]["op"]}, {"args", lines[i]["args"]}});
        return out;
    }
};

// Goes through the nine reports one at a time and compares the whole call, so that a renamed key,
// a number sent in place of text or an additional argument fails the test.
TEST_F(ControllersTest, EachReportSendsItsOwnEventWithTheLevelAsText) {
    // Stored before the load, so that the reports find level 3. Attribution sends it as the text
    // "3" and progression as "Level3".
    service<PrefStore>().setInt("_onLevel", 3);
    load(kControllers);
    frames(1);
    struct Case {
        // A plain function pointer is enough, since the lambdas capture nothing. They read
        // Instance when called, which is after the scene has loaded.
        void (*report)();
        Json sent;
    };
    const Case cases[] = {
        {[] { AppsFlyerController::Instance->OnLevelStart(); },
         {{"service", "attribution"}, {"op", "sendEvent"}, {"args", {{"event", "LevelStart"}, {"values", {{"LevelStart", "3"}}}}}}},
        {[] { AppsFlyerController::Instance->OnLevelComplete(); },
         {{"service", "attribution"}, {"op", "sendEvent"}, {"args", {{"event", "LevelComplete"}, {"values", {{"LevelComplete", "3"}}}}}}},
        {[] { AppsFlyerController::Instance->OnLevelFail(); },
         {{"service", "attribution"}, {"op", "sendEvent"}, {"args", {{"event", "LevelFail"}, {"values", {{"LevelFail", "3"}}}}}}},
        {[] { GameAnalyticsController::Instance->OnLevelStart(); },
         {{"service", "progression"}, {"op", "addProgressionEvent"}, {"args", {{"status", "start"}, {"progression", "Level3"}}}}},
        {[] { GameAnalyticsController::Instance->OnLevelComplete(); },
         {{"service", "progression"}, {"op", "addProgressionEvent"}, {"args", {{"status", "complete"}, {"progression", "Level3"}}}}},
        {[] { GameAnalyticsController::Instance->OnLevelFail(); },
         {{"service", "progression"}, {"op", "addProgressionEvent"}, {"args", {{"status", "fail"}, {"progression", "Level3"}}}}},
        {[] { FacebookController::Instance->FbStartLevel(); },
         {{"service", "appEvents"}, {"op", "logAppEvent"}, {"args", {{"event", "Level Start"}, {"parameters", {{"Level", "3"}}}}}}},
        {[] { FacebookController::Instance->FbLevelComplete(); },
         {{"service", "appEvents"}, {"op", "logAppEvent"}, {"args", {{"event", "Level Complete 3"}}}}},
        {[] { FacebookController::Instance->FbLevelFail(); },
         {{"service", "appEvents"}, {"op", "logAppEvent"}, {"args", {{"event", "Level Fail"}, {"parameters", {{"Level", "3"}}}}}}},
    };
    for (const Case& c : cases) {
        // Taken for each case anew, because the trace keeps growing; the calls made at creation
        // are skipped in the same way.
        const std::size_t before = traceLines("analytics").size();
        c.report();
        const auto sent = calls(before);
        // Exactly one call per report. This has to be an ASSERT, because the next line reads the
        // first element.
        ASSERT_EQ(sent.size(), 1u) << c.sent.dump();
        EXPECT_EQ(sent[0], c.sent);
    }
}

TEST_F(ControllersTest, StartsAndAppEventReportsWriteALogLineFirst) {
    load(kControllers);
    frames(1);
    // The unary plus turns each lambda into a function pointer. Lambdas have distinct types, and
    // the braced list needs a single one to be looped over.
    for (auto report : {+[] { AppsFlyerController::Instance->OnLevelStart(); },
                        +[] { GameAnalyticsController::Instance->OnLevelStart(); },
                        +[] { FacebookController::Instance->FbStartLevel(); },
                        +[] { FacebookController::Instance->FbLevelComplete(); },
                        +[] { FacebookController::Instance->FbLevelFail(); }}) {
        const std::size_t logs = traceLines("log").size();
        report();
        const auto lines = traceLines("log");
        // One more line than before the report: neither none nor two.
        ASSERT_EQ(lines.size(), logs + 1);
        // Compares frames only: the log line's frame may not be later than that of the analytics
        // call. The order within one frame is not covered by this check.
        EXPECT_LE(lines.back()["frame"], traceLines("analytics").back()["frame"]);
    }
    // Completion and failure of the other two write none.
    const std::size_t logs = traceLines("log").size();
    // Two reports are made with no log line between them, so the count taken above must still hold
    // after both.
    AppsFlyerController::Instance->OnLevelComplete();
    GameAnalyticsController::Instance->OnLevelFail();
    EXPECT_EQ(traceLines("log").size(), logs);
}

TEST_F(ControllersTest, OneOfEachSurvivesEveryLoadAndDuplicatesStillInitialise) {
    load(kControllers);
    // The second frame leaves time for the app-events library to answer: `initialized` and
    // `activateApp` come after the calls made at creation.
    frames(2);
    // Kept across the second load, to show that the very same objects are still the instances and
    // not just equal ones.
    AppsFlyerController* attribution = AppsFlyerController::Instance;
    FacebookController* appEvents = FacebookController::Instance;
    GameAnalyticsController* progression = GameAnalyticsController::Instance;
    // Stops the test here if a controller is missing, as comparing null with null further down
    // would pass.
    ASSERT_TRUE(attribution && appEvents && progression);
    // First creation: the app-events library is initialised first, then activated when it answers.
    EXPECT_EQ(calls(), (std::vector<Json>{
                           {{"service", "appEvents"}, {"op", "isInitialized"}, {"args", {{"result", false}}}},
                           {{"service", "appEvents"}, {"op", "init"}, {"args", Json::object()}},
                           {{"service", "progression"}, {"op", "initialize"}, {"args", Json::object()}},
                           {{"service", "appEvents"}, {"op", "initialized"}, {"args", Json::object()}},
                           {{"service", "appEvents"}, {"op", "activateApp"}, {"args", Json::object()}},
                       }));
    const std::size_t before = traceLines("analytics").size();
    load(kControllers);  // the next scene has its own copies
    frames(1);
    EXPECT_EQ(AppsFlyerController::Instance, attribution);
    EXPECT_EQ(FacebookController::Instance, appEvents);
    EXPECT_EQ(GameAnalyticsController::Instance, progression);
    // Counts the components left in the scene, since an unchanged Instance alone would not show
    // that the copy is gone.
    std::vector<FacebookController*> all;
    scene().findComponents(all);
    EXPECT_EQ(all.size(), 1u) << "the duplicates destroyed themselves";
    // The copies have still made their calls before going. The library now answers true, so
    // activation follows at once with no `init`, and progression is initialised a second time.
    // Attribution makes no call at either creation.
    EXPECT_EQ(calls(before), (std::vector<Json>{
                                 {{"service", "appEvents"}, {"op", "isInitialized"}, {"args", {{"result", true}}}},
                                 {{"service", "appEvents"}, {"op", "activateApp"}, {"args", Json::object()}},
                                 {{"service", "progression"}, {"op", "initialize"}, {"args", Json::object()}},
                             }));
}

TEST_F(ControllersTest, ReturningFromTheBackgroundActivatesTheAppAgain) {
    load(kControllers);
    frames(2);
    // Leaves out the calls of the first creation, which end with an activation of their own.
    const std::size_t before = traceLines("analytics").size();
    scene().setPaused(true);
    EXPECT_TRUE(calls(before).empty()) << "going into the background reports nothing";
    scene().setPaused(false);
    // The same two calls as for a duplicate on a later load: ask, then activate. They are expected
    // straight after the resume, with no frame run in between.
    EXPECT_EQ(calls(before), (std::vector<Json>{
                                 {{"service", "appEvents"}, {"op", "isInitialized"}, {"args", {{"result", true}}}},
                                 {{"service", "appEvents"}, {"op", "activateApp"}, {"args", Json::object()}},
                             }));
}

}  // namespace
}  // namespace railhop
