// Analytics calls become exact log lines and trace events; initialisation completes a frame later.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/log/log.h"
#include "platform/services/analytics.h"

namespace railhop::testing {
namespace {

using Json = nlohmann::json;

// Drives the analytics service inside a real scene and compares what it leaves in two places: a
// JSON-lines file on disk and the scene's trace, captured in memory. Calls go through the
// attribution, progression and app-events clients, and stepping the scene moves the frame number
// and completes pending initialisations. The later tests cover appending to an existing log and
// carrying on when the log cannot be written.
class AnalyticsTest : public ::testing::Test {
protected:
    std::string dir = ::testing::TempDir() + "/railhop_analytics_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ComponentTypes types;
    // Declared after the registry because members are built in order and the scene takes the
    // registry in its constructor.
    Scene scene{types};
    std::shared_ptr<TraceMemorySink> trace = std::make_shared<TraceMemorySink>();
    std::ostringstream warnings;
    Analytics* analytics = nullptr;

    void SetUp() override {
        // The log is appended to, so a file left by an earlier run would add its lines to this
        // one.
        std::filesystem::remove_all(dir);
        scene.trace().addSink(trace);
        // The "nested" folder does not exist yet; the service has to create it for the log to be
        // readable later.
        analytics = &scene.addService(std::make_unique<Analytics>(scene, dir + "/nested", warnings));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Reads the file again on each call while the service is still alive, so lines must reach the
    // disk as they are logged. A missing file gives an empty list, and a malformed line throws.
    std::vector<Json> logLines() const {
        std::ifstream in(dir + "/nested/analytics.jsonl");
        std::vector<Json> out;
        for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
        return out;
    }
};

TEST_F(AnalyticsTest, EachCallIsOneLineWithItsArgumentsUnchanged) {
    // One step of half a second puts all the calls below in frame 1 at time 0.5, the values the
    // line helper fills in.
    scene.step(0.5);
    analytics->attribution().sendEvent("LevelStart", {{"LevelStart", "3"}});
    analytics->progression().initialize();
    analytics->progression().addProgressionEvent(ProgressionStatus::Start, "Level3");
    analytics->appEvents().logAppEvent("Level Start", std::nullopt, {{"Level", "3"}});
    analytics->appEvents().logAppEvent("Level Complete 3");
    analytics->appEvents().logAppEvent("Score", 2.5);
    analytics->appEvents().activateApp();

    auto line = [](const char* service, const char* op, Json args) {
        return Json{{"frame", 1}, {"time", 0.5}, {"service", service}, {"op", op}, {"args", std::move(args)}};
    };
    // Optional arguments that were not passed must be absent rather than null: "value" appears
    // only for the score, "parameters" only for the first app event.
    const std::vector<Json> expected = {
        line("attribution", "sendEvent", {{"event", "LevelStart"}, {"values", {{"LevelStart", "3"}}}}),
        line("progression", "initialize", Json::object()),
        line("progression", "addProgressionEvent", {{"status", "start"}, {"progression", "Level3"}}),
        line("appEvents", "logAppEvent", {{"event", "Level Start"}, {"parameters", {{"Level", "3"}}}}),
        line("appEvents", "logAppEvent", {{"event", "Level Complete 3"}}),
        line("appEvents", "logAppEvent", {{"event", "Score"}, {"value", 2.5}}),
        line("appEvents", "activateApp", Json::object()),
    };
    EXPECT_EQ(logLines(), expected);

    const auto events = trace->ofKind("analytics");
    ASSERT_EQ(events.size(), expected.size());
    // The trace event's fields hold just the service, operation and arguments, so frame and time
    // are taken out before comparing.
    Json first = expected[0];
    first.erase("frame");
    first.erase("time");
    EXPECT_EQ(events[0].fields, first);
    EXPECT_TRUE(warnings.str().empty());
}

TEST_F(AnalyticsTest, InitialisationCompletesOnTheNextFrameNotInsideTheCall) {
    AppEventsClient& app = analytics->appEvents();
    scene.step(1.0 / 60);
    int activations = 0;
    // The query is itself a logged call, which is why it shows up in the list of operations below.
    EXPECT_FALSE(app.isInitialized());
    app.init([&] {
        ++activations;
        app.activateApp();
    });
    EXPECT_EQ(activations, 0);
    EXPECT_FALSE(app.isInitialized());
    scene.step(1.0 / 60);
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(app.isInitialized());
    // A further step checks that the callback is not run a second time.
    scene.step(1.0 / 60);
    EXPECT_EQ(activations, 1);

    std::vector<std::string> ops;
    std::vector<std::uint64_t> frames;
    for (const Json& line : logLines()) {
        ops.push_back(line["op"]);
        frames.push_back(line["frame"]);
    }
    // "initialized" comes before "activateApp", so completion is logged before the callback runs.
    // The first three lines belong to frame 1, where init was called, and the other three to frame
    // 2; the third step adds none.
    EXPECT_EQ(ops, (std::vector<std::string>{"isInitialized", "init", "isInitialized", "initialized", "activateApp",
                                             "isInitialized"}));
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(logLines()[0]["args"]["result"], false);
    EXPECT_EQ(logLines()[5]["args"]["result"], true);
}

// The outer init is called before any step and completes in frame 1. The init made inside its
// callback must wait for frame 2 instead of completing in the same pass, and the third step shows
// that nothing runs again.
TEST_F(AnalyticsTest, AnInitialisationStartedByACallbackCompletesAFrameLater) {
    AppEventsClient& app = analytics->appEvents();
    std::vector<std::uint64_t> completedIn;
    app.init([&] {
        completedIn.push_back(scene.time().frameCount());
        app.init([&] { completedIn.push_back(scene.time().frameCount()); });
    });
    scene.step(0.1);
    scene.step(0.1);
    scene.step(0.1);
    EXPECT_EQ(completedIn, (std::vector<std::uint64_t>{1, 2}));
}

TEST_F(AnalyticsTest, TheLogIsAppendedAcrossRuns) {
    analytics->attribution().sendEvent("LevelFail", {{"LevelFail", "1"}});
    {
        // A second scene and service open the same file while the fixture's own service still
        // exists. The first line must survive, and the new one must come after it.
        ComponentTypes otherTypes;
        Scene second(otherTypes);
        Analytics again(second, dir + "/nested", warnings);
        again.progression().addProgressionEvent(ProgressionStatus::Fail, "Level1");
    }
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["op"], "sendEvent");
    EXPECT_EQ(lines[1]["args"]["status"], "fail");
}

// Builds its own scene instead of using the fixture, because the log folder has to be one that
// cannot be made: Linux does not allow new directories directly under /proc.
TEST(AnalyticsFile, AnUnwritableFolderWarnsOnceAndKeepsTheTrace) {
    ComponentTypes types;
    Scene scene(types);
    auto trace = std::make_shared<TraceMemorySink>();
    scene.trace().addSink(trace);
    std::ostringstream warnings;
    Analytics analytics(scene, "/proc/railhop-cannot-be-here", warnings);
    // An empty path is how the service shows that it has no log file; the warning still names the
    // full path it tried.
    EXPECT_TRUE(analytics.logPath().empty());
    EXPECT_NE(warnings.str().find("cannot write the analytics log /proc/railhop-cannot-be-here/analytics.jsonl"),
              std::string::npos);
    // The trace does not depend on the file, so this call must still produce its event.
    analytics.progression().addProgressionEvent(ProgressionStatus::Complete, "Level2");
    ASSERT_EQ(trace->ofKind("analytics").size(), 1u);
    EXPECT_EQ(trace->ofKind("analytics")[0].fields["args"]["progression"], "Level2");
}

}  // namespace
}  // namespace railhop::testing
