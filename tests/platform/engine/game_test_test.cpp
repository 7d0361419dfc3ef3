// The game fixture itself: what a timeline of taps, holds and swipes does to a small scene.
#include "game_test.h"
#include "platform/core/types.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/scene_io/scene_file.h"
#include "platform/ui/ui_controls.h"

namespace railhop {
namespace {

// Counts what the UI and the fingers do, and logs each of it.
struct Panel : Component {
    int clicks = 0;
    int presses = 0;
    int releases = 0;
    float swipedX = 0;  // sum of the first touch's movement, canvas pixels
    void click() {
        ++clicks;
        scene().log().write("clicked");
    }
    void press() { ++presses; }
    void release() { ++releases; }
    // Adds up the per-frame movement, so after a whole gesture the sum is the finger's total
    // sideways travel. It sees only what happens in frames that run.
    void update() override {
        Input& input = scene().service<Input>();
        if (input.touchCount() > 0) swipedX += input.getTouch(0).deltaPosition.x;
    }
    // These names are what the "op" entries in the scene text below refer to.
    static void describe(TypeBuilder<Panel>& t) {
        t.op("click", &Panel::click);
        t.op("press", &Panel::press);
        t.op("release", &Panel::release);
    }
};

// Play sits in the top-left corner and the pedal fills the full width of the bottom 300 pixels.
// The tests rely on this layout: (100, 100) hits the pedal and the screen centre hits neither
// control.
constexpr const char* kScene = R"({"objects": [
    {"id": "panel", "components": [{"type": "Panel"}]},
    {"id": "canvas", "components": [{"type": "Canvas"}]},
    {"id": "play", "name": "Play", "parent": "@canvas", "components": [
        {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [300, 100]},
        {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "@panel:Panel", "op": "click"}]}]},
    {"id": "pedal", "name": "Pedal", "parent": "@canvas", "components": [
        {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 300]},
        {"type": "Image"},
        {"type": "HoldControl", "onPress": [{"target": "@panel:Panel", "op": "press"}],
                                "onRelease": [{"target": "@panel:Panel", "op": "release"}]}]}
]})";

class GameFixture : public GameTest {
protected:
    // The type must be registered before a scene that names it is loaded, since load throws on an
    // unknown type.
    GameFixture() { types().add<Panel>("Panel"); }
    Panel& panel() { return component<Panel>("panel"); }
};

TEST_F(GameFixture, TapClicksANamedButtonAndTheTraceShowsIt) {
    load(kScene);
    // y counts up from the bottom, so the button's centre lies 50 below a top edge at 1920, and
    // half its width, 150, from the left.
    EXPECT_EQ(centreOf("Play"), Vec2(150, 1870)) << "the top-left corner, 300 by 100";
    tap("Play");
    EXPECT_EQ(panel().clicks, 1);
    const std::vector<Json> lines = traceLines("log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["text"], "clicked");
    EXPECT_EQ(lines[0]["kind"], "log");
    EXPECT_GT(lines[0]["frame"].get<int>(), 0);
    EXPECT_EQ(traceLines("scene").size(), 1u);
}

TEST_F(GameFixture, PressHoldsUntilReleaseAndHoldForLastsItsTime) {
    load(kScene);
    press("Pedal");
    EXPECT_EQ(panel().presses, 1);
    EXPECT_TRUE(component<HoldControl>("pedal").pressed());
    simulate(1.0);
    EXPECT_EQ(panel().releases, 0);
    // Without this release the press would stay down through any number of frames; the second
    // simulated above shows that time alone does not end it.
    release("Pedal");
    EXPECT_EQ(panel().releases, 1);

    const double before = scene().time().time();
    holdFor("Pedal", 0.5);
    EXPECT_EQ(panel().presses, 2);
    EXPECT_EQ(panel().releases, 2);
    // The call takes two frames more than the hold itself, which matters to a test that counts
    // time around it.
    EXPECT_NEAR(scene().time().time() - before, 0.5 + 2 * timeStep(), 1e-9);
    EXPECT_THROW(release("Pedal"), std::runtime_error) << "nothing holds it any more";
}

TEST_F(GameFixture, SwipeMovesAFingerSideways) {
    load(kScene);
    swipe(-120);
    EXPECT_FLOAT_EQ(panel().swipedX, -120);
    EXPECT_EQ(panel().clicks + panel().presses, 0) << "the screen centre holds no control";
    // Clears the -120 left by the swipe, or the second gesture would end at -90 instead of 30.
    panel().swipedX = 0;
    const auto finger = touchDown({100, 100});
    // Down, move and up each get a frame of their own, because Panel reads the movement in its
    // update and would miss a step that no frame saw.
    frames(1);
    touchMove(finger, {130, 100});
    frames(1);
    touchUp(finger);
    frames(1);
    EXPECT_FLOAT_EQ(panel().swipedX, 30);
    EXPECT_EQ(panel().presses, 1) << "(100, 100) lies on the pedal";
}

TEST_F(GameFixture, SimulateRunsWholeFramesAtTheTimeStep) {
    setTimeStep(0.25);
    load(kScene);
    const auto framesBefore = scene().time().frameCount();
    // 1.1 / 0.25 is 4.4, so the fraction is dropped and the clock advances 1.0 seconds, not 1.1.
    simulate(1.1);  // rounds to four frames
    EXPECT_EQ(scene().time().frameCount() - framesBefore, 4u);
}

TEST_F(GameFixture, BadNamesAndBrokenScenesSayWhatIsWrong) {
    load(kScene);
    EXPECT_THROW(object("nobody"), std::runtime_error);
    // The object exists but carries no Button, a separate case from the unknown id above.
    EXPECT_THROW(component<Button>("panel"), std::runtime_error);
    EXPECT_THROW(tap("Nowhere"), std::runtime_error);
    EXPECT_THROW(load(R"({"objects": [{"id": "x", "components": [{"type": "NoSuchType"}]}]})"), SceneError);
}

TEST_F(GameFixture, AnInputScriptHoldsAControlByItsName) {
    load(kScene);
    // The script's lines play as the clock passes their times: after 0.75 seconds only the press
    // at 0.5 has happened, and after 1.25 the release at 1.0 has too. The release names no
    // control; it ends the touch already down.
    service<Input>().addSource(std::make_unique<InputScript>(InputScript::parse(
        "{\"t\": 0.5, \"touch\": \"down\", \"on\": \"Pedal\"}\n{\"t\": 1.0, \"touch\": \"up\"}", "hold.jsonl")));
    simulate(0.75);
    EXPECT_EQ(panel().presses, 1);
    EXPECT_EQ(panel().releases, 0);
    simulate(0.5);
    EXPECT_EQ(panel().releases, 1);
}

TEST_F(GameFixture, RecordersKeepEachCallWithItsFrameAndStopWithTheirObject) {
    load(kScene);
    GameObject& listener = scene().createObject("listener");
    // The recorder is tied to the listener object, so it ends when that object is destroyed, and
    // the reference must not be used after that.
    Recorder<>& clicks = record(component<Button>("play").onClick, &listener);
    tap("Play");
    ASSERT_EQ(clicks.count(), 1u);
    EXPECT_EQ(clicks.calls()[0].frame, scene().time().frameCount()) << "the release frame";

    Signal<int, const std::string&> said;
    Recorder<int, const std::string&>& words = record(said);
    // The string is a temporary that is gone after this statement, so the recorder has to hold its
    // own copy for args to return it on the next line.
    said.emit(7, "seven");
    EXPECT_EQ(words.args(0), std::make_tuple(7, std::string("seven")));

    scene().destroy(listener);
    tap("Play");  // the click now has no listener left to reach
    // Both taps still count here, because the panel's binding comes from the scene text and does
    // not depend on the listener.
    EXPECT_EQ(component<Panel>("panel").clicks, 2);
}

TEST_F(GameFixture, ARecorderCalledAfterItsEndFailsTheTest) {
    load(kScene);
    Recorder<>& recorder = record(component<Button>("play").onClick);
    // Destroying the recorder would otherwise leave the reference dangling; holding shared
    // ownership makes the direct call below valid.
    const std::shared_ptr<Component> keep = recorder.shared_from_this();  // memory kept to call into
    scene().destroy(recorder);
    // The macro catches the expected failure and checks its text, so this test passes only if the
    // late call is reported.
    EXPECT_NONFATAL_FAILURE(recorder.hear(), "after its onDestroy");
}

}  // namespace
}  // namespace railhop
