// The level reports as the game sends them: the start at scene start, the completion before
// the level is raised, the failure once per loss panel, and no new start on a restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "presentation/canvas_manager.h"
#include "presentation_level.h"

namespace railhop {
namespace {

// Flattens the analytics trace into short strings, so that a test can compare the content and the
// order of both services' reports in one expectation.
class LevelReportsTest : public PresentationTest {
protected:
    /// "service:event-or-status:level" of every attribution and progression event so far.
    std::vector<std::string> reports() {
        std::vector<std::string> out;
        for (const Json& line : traceLines("analytics")) {
            const Json& args = line["args"];
            if (line["op"] == "sendEvent") {
                const std::string event = args["event"];
                // The level sits under a key equal to the event's own name: LevelStart with the
                // value "3" under "LevelStart" becomes "attribution:LevelStart:3".
                out.push_back("attribution:" + event + ":" + args["values"][event].get<std::string>());
            } else if (line["op"] == "addProgressionEvent") {
                out.push_back("progression:" + args["status"].get<std::string>() + ":" +
                              args["progression"].get<std::string>());
            }
        }
        return out;
    }
    /// Loads the level as a level run on its own, with `level` saved as the running level.
    void loadAtLevel(int level) {
        // Saved before the load, because the start report goes out at scene start and reads the
        // level by then.
        store().setInt("_onLevel", level);
        loadLevel();
    }
    canvasManager& hud() { return component<canvasManager>("hud"); }
};

TEST_F(LevelReportsTest, TheSceneStartReportsTheStartToAttributionThenProgression) {
    loadAtLevel(3);
    EXPECT_EQ(reports(), (std::vector<std::string>{"attribution:LevelStart:3", "progression:start:Level3"}));
}

TEST_F(LevelReportsTest, ACompletedLevelReportsItsOwnNumberBeforeItIsRaised) {
    loadAtLevel(3);
    hud().showWinPanelCompleted(3.0f);
    // The stored level is already 4 here while both reports below say 3, which shows that they
    // took the number before the raise.
    EXPECT_EQ(store().getInt("_onLevel", 0), 4);
    const auto sent = reports();
    // Two start reports plus two completion reports; the assertion also guards the indexing below.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2], "attribution:LevelComplete:3");
    EXPECT_EQ(sent[3], "progression:complete:Level3");
}

TEST_F(LevelReportsTest, PassengersLeftBehindReportAFailureAndTheLevelStays) {
    loadAtLevel(2);
    hud().showWinPanelPassengerLeft(3.0f);
    EXPECT_EQ(store().getInt("_onLevel", 0), 2);
    const auto sent = reports();
    // Leaves out the two start reports from the load. Comparing the whole remainder means that a
    // repeated failure report would fail the test too.
    EXPECT_EQ(std::vector<std::string>(sent.begin() + 2, sent.end()),
              (std::vector<std::string>{"attribution:LevelFail:2", "progression:fail:Level2"}));
}

TEST_F(LevelReportsTest, ACrashAndRunningOutOfFuelEachReportOneFailure) {
    for (const char* loss : {"crash", "fuel"}) {
        loadAtLevel(4);
        // The trace keeps growing over both rounds of the loop, so the count is taken after the
        // load: what follows it belongs to this loss alone.
        const std::size_t before = reports().size();
        if (std::string(loss) == "crash") {
            component<gameManager>("game").LossCondition(gameManager::lossCause::wall, "Wall");
        } else {
            // Almost empty, so that holding the pad uses up the rest within the simulated time
            // below.
            component<gameManager>("game").Fuel = 0.05f;
            press("HoldPad");
        }
        simulate(4.0);
        const auto sent = reports();
        EXPECT_EQ(std::vector<std::string>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()),
                  (std::vector<std::string>{"attribution:LevelFail:4", "progression:fail:Level4"}))
            << loss;
        for (const Json& line : traceLines("analytics"))
            EXPECT_NE(line["op"], "logAppEvent") << "the app-events level reports have no caller";
    }
}

TEST_F(LevelReportsTest, ARestartInPlaceSendsNoNewStart) {
    store().setInt("tut1", 0);
    loadLevelFile(std::string(RAILHOP_SOURCE_DIR) + "/tests/presentation/scenes/hud-level.json");
    component<gameManager>("game").LossCondition(gameManager::lossCause::wall, "Wall");
    // Advances one frame at a time and stops as soon as the panel shows, with a bound of 480
    // frames so that a panel that stays hidden cannot hang the test.
    for (int i = 0; i < 60 * 8 && !object("lossPanel").activeInHierarchy(); ++i) frames(1);  // slow motion
    ASSERT_TRUE(object("lossPanel").activeInHierarchy());
    tap("RestartButton");
    simulate(1.0);
    EXPECT_EQ(component<gameManager>("game").gameState, gameManager::gstate::Game);
    // The full list is compared, so a second LevelStart after the restart would show up as an
    // extra entry.
    EXPECT_EQ(reports(), (std::vector<std::string>{"attribution:LevelStart:1", "progression:start:Level1",
                                                   "attribution:LevelFail:1", "progression:fail:Level1"}));
}

}  // namespace
}  // namespace railhop
