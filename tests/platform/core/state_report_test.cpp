// The state snapshot's sections that components add: written in order, merged by name, and
// gone with their owner.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "platform/core/state_report.h"

namespace railhop::testing {
namespace {

// Gives each test a report beside the scene of the base fixture. Being a member of the derived
// class, the report is destroyed before the scene and its components. written() collects the
// sections into a fresh object whose keys keep insertion order, so a test can compare the exact
// text.
class StateReportTest : public CoreTest {
protected:
    StateReport report;
    nlohmann::ordered_json written() {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        report.write(out);
        return out;
    }
};

TEST_F(StateReportTest, SectionsAreWrittenInOrderAndSharedNamesMerge) {
    GameObject& a = scene.createObject("a");
    GameObject& b = scene.createObject("b");
    report.add(recorder(a, "a"), "train", [](nlohmann::ordered_json& s) { s["speed"] = 3; });
    report.add(recorder(b, "b"), "hud", [](nlohmann::ordered_json& s) { s["text"] = "$10"; });
    // The recorder attached above is the object's first component, so this adds a second writer
    // for the same owner. Its section name is already taken: "coaches" joins "speed", and "train"
    // keeps its place ahead of "hud".
    report.add(*a.components()[0], "train", [](nlohmann::ordered_json& s) { s["coaches"] = 2; });
    const nlohmann::ordered_json out = written();
    EXPECT_EQ(out.dump(), R"({"train":{"speed":3,"coaches":2},"hud":{"text":"$10"}})");
}

TEST_F(StateReportTest, ASectionGoesWithItsOwner) {
    GameObject& a = scene.createObject("a");
    GameObject& b = scene.createObject("b");
    report.add(recorder(a, "a"), "kept", [](nlohmann::ordered_json& s) { s["x"] = 1; });
    int calls = 0;
    report.add(recorder(b, "b"), "gone", [&calls](nlohmann::ordered_json& s) { s["x"] = ++calls; });
    // Outside a frame this destroys at once, so the live count drops without a step or a write in
    // between.
    scene.destroy(b);
    EXPECT_EQ(report.liveCount(), 1u);
    const nlohmann::ordered_json out = written();
    EXPECT_FALSE(out.contains("gone"));
    EXPECT_EQ(calls, 0) << "a dead owner's writer never runs";
    EXPECT_EQ(out["kept"]["x"], 1);
}

}  // namespace
}  // namespace railhop::testing
