// Which element a touch reaches, when buttons click, and how the hold control counts fingers.
#include "platform/core/types.h"
#include "ui_fixture.h"

namespace railhop::testing {
namespace {

using RoutingTest = UiTest;

// The points are chosen where boxes overlap. (170, 170) lies in both Under (100 to 200) and Over
// (150 to 250) and goes to the later sibling; (320, 320) lies in Label too, yet reaches Card.
TEST_F(RoutingTest, TouchesGoToTheTopmostCatchingObject) {
    GameObject& back = panel("Back", {0, 0}, {500, 500});
    button("Under", {100, 100}, {100, 100}, &back);
    button("Over", {150, 150}, {100, 100}, &back);  // later sibling: drawn on top
    GameObject& card = panel("Card", {300, 300}, {150, 150}, &back);
    box("Label", {0, 0}, {150, 150}, &card).addComponent<Text>();  // text lets touches through
    // Card spans 300 to 450 and Popup 400 to 450, so (420, 420) lies in both. The second canvas,
    // with sortOrder 1, has to win there.
    GameObject& late = scene.createObject("LateCanvas");
    late.addComponent<Canvas>().sortOrder = 1;
    GameObject& popup = scene.createObject("Popup", &late);
    UiRect& pr = popup.addComponent<UiRect>();
    pr.anchorMin = pr.anchorMax = pr.pivot = {0, 0};
    pr.sizeDelta = {50, 50};
    pr.setAnchoredPosition({400, 400});
    popup.addComponent<Image>();
    // Hidden and Ghost both cover (50, 50) and come after Back among the siblings, so either would
    // take that touch if it weren't ruled out, one for being inactive, the other for having
    // raycastTarget off.
    GameObject& hidden = panel("Hidden", {0, 0}, {100, 100});
    hidden.setActive(false);
    box("Ghost", {0, 0}, {100, 100}).addComponent<Image>().raycastTarget = false;

    struct Case {
        Vec2 at;
        const char* hit;
    } cases[] = {
        {{120, 120}, "Under"}, {{170, 170}, "Over"},  {{220, 220}, "Over"},  {{320, 320}, "Card"},
        {{420, 420}, "Popup"}, {{50, 50}, "Back"},    {{600, 600}, ""},      {{499, 10}, "Back"},
    };
    for (const Case& c : cases) EXPECT_EQ(hitName(c.at), c.hit) << c.at.x << "," << c.at.y;
}

TEST_F(RoutingTest, AClickIsAPressAndAReleaseOnTheSameButton) {
    button("Buy", {100, 100}, {200, 100});
    tap(0, {150, 150});
    EXPECT_EQ(journal, "Buy.click ");

    journal.clear();
    // Three presses that must not click, each with its own finger: let go outside, cancelled, and
    // begun outside. Afterwards no finger may still be captured, even though two of them went down
    // on the button.
    input.pressFinger(1, {150, 150});
    frame();
    input.releaseFinger(1, {600, 600});  // slid off before lifting
    frame();
    input.pressFinger(2, {150, 150});
    frame();
    input.cancelFinger(2);
    frame();
    input.pressFinger(3, {600, 600});  // pressed elsewhere, lifted on the button
    frame();
    input.releaseFinger(3, {150, 150});
    frame();
    EXPECT_EQ(journal, "");
    EXPECT_EQ(ui.capturedTouchCount(), 0);
}

// Locked lies on top of Behind. A tap on it has to end there without a click; falling through
// would put Behind.click in the journal.
TEST_F(RoutingTest, AButtonThatIsNotInteractableSwallowsTheTouch) {
    button("Behind", {0, 0}, {400, 400});
    Button& locked = button("Locked", {100, 100}, {100, 100});
    locked.interactable = false;
    tap(0, {150, 150});
    EXPECT_EQ(journal, "");
    tap(0, {50, 50});
    EXPECT_EQ(journal, "Behind.click ");

    // A group that is not interactable locks the buttons under it the same way.
    journal.clear();
    // The button's own flag goes back on, so that the group alone locks it in the next tap.
    locked.interactable = true;
    CanvasGroup& group = locked.gameObject().addComponent<CanvasGroup>();
    group.interactable = false;
    tap(0, {150, 150});
    EXPECT_EQ(journal, "");
    // A group that does not block raycasts lets the touch through to what lies behind.
    group.blocksRaycasts = false;
    tap(0, {150, 150});
    EXPECT_EQ(journal, "Behind.click ");
}

// Retry's corner is given within the panel, so on screen it spans (400, 200) to (600, 300). The
// panel covers (100, 100) to (980, 1100), so (540, 600) meets only its background: controlAt gives
// null there, not the Drive underneath.
TEST_F(RoutingTest, APanelBlocksTheHoldControlBehindIt) {
    HoldControl& drive = hold("Drive", {0, 0}, {1080, 1920});
    GameObject& lossPanel = panel("LossPanel", {100, 100}, {880, 1000});
    Button& retry = button("Retry", {300, 100}, {200, 100}, &lossPanel);
    // What a touch at each point would reach, before any touch is made.
    EXPECT_EQ(ui.controlAt(scene, {540, 600}), nullptr);
    EXPECT_EQ(ui.controlAt(scene, {450, 250}), &retry);
    EXPECT_EQ(ui.controlAt(scene, {540, 1500}), &drive);

    tap(0, {540, 600});   // the panel's background
    tap(0, {450, 250});   // a button on the panel
    EXPECT_EQ(journal, "Retry.click ");
    tap(0, {540, 1500});  // above the panel: the hold control
    EXPECT_EQ(journal, "Retry.click Drive.press Drive.release ");

    journal.clear();
    lossPanel.setActive(false);
    tap(0, {540, 600});
    EXPECT_EQ(journal, "Drive.press Drive.release ");
}

// The control counts the fingers on it and reports only the change from none to one and from one
// to none, so the second finger going down and the first one lifting add nothing to the journal.
TEST_F(RoutingTest, HoldControlPressesOnTheFirstFingerAndReleasesOnTheLast) {
    HoldControl& drive = hold("Drive", {0, 0}, {1080, 1920});
    input.pressFinger(0, {100, 100});
    frame();
    EXPECT_TRUE(drive.pressed());
    input.pressFinger(1, {900, 100});
    frame();
    input.releaseFinger(0);
    frame();
    EXPECT_EQ(journal, "Drive.press ");
    EXPECT_EQ(drive.pointerCount(), 1);
    input.moveFinger(1, {5000, 5000});  // off the control and off the screen: still held
    frame();
    input.releaseFinger(1);
    frame();
    EXPECT_EQ(journal, "Drive.press Drive.release ");
    EXPECT_FALSE(drive.pressed());
}

// For a hold control a cancel counts as a lift, whereas a button drops its click. Without this
// release the control would stay pressed with no finger left to end it.
TEST_F(RoutingTest, ACancelledFingerReleasesTheHoldControl) {
    hold("Drive", {0, 0}, {1080, 1920});
    input.pressFinger(0, {100, 100});
    frame();
    input.cancelFinger(0);
    frame();
    EXPECT_EQ(journal, "Drive.press Drive.release ");
}

TEST_F(RoutingTest, LosingTheFocusReleasesTheHoldControlOnce) {
    HoldControl& drive = hold("Drive", {0, 0}, {1080, 1920});
    input.pressFinger(0, {100, 100});
    input.pressFinger(1, {200, 100});
    frame();
    // The journal is read before another frame runs, so the release has to come from setPaused
    // itself, and only once although two fingers are down.
    scene.setPaused(true);
    EXPECT_EQ(journal, "Drive.press Drive.release ");
    EXPECT_FALSE(drive.pressed());
    scene.setPaused(false);
    frame();  // the fingers show as cancelled now; nothing is released twice
    input.releaseFinger(0);
    frame();
    EXPECT_EQ(journal, "Drive.press Drive.release ");
}

// The finger stays tied to the control it pressed. If the lift were matched to a control by
// position again, the hidden one would not be found and its press would have no release.
TEST_F(RoutingTest, AHoldControlKeepsItsFingerWhenItIsHiddenAndReleasesWhenItLifts) {
    HoldControl& drive = hold("Drive", {0, 0}, {1080, 1920});
    input.pressFinger(0, {100, 100});
    frame();
    drive.gameObject().setActive(false);
    frame();
    input.releaseFinger(0);
    frame();
    EXPECT_EQ(journal, "Drive.press Drive.release ");
}

// At 1/60 s a frame, the third frame reaches t = 0.05 and runs the four lines in script order.
// Each leaves a ui trace event, with a missed field giving the reason when no click was made. A
// click by name on a hold control gives a press and a release within the one frame.
TEST_F(RoutingTest, ScriptClicksByNameReachTheirButtonInTheirFrame) {
    button("UpgradeButton", {0, 0}, {10, 10});
    panel("Cover", {0, 0}, {1080, 1920});  // a click by name ignores what covers the button
    button("Locked", {0, 0}, {10, 10}).interactable = false;
    hold("Drive", {500, 500}, {10, 10});
    input.addSource(std::make_unique<InputScript>(InputScript::parse(
        R"({"t": 0.05, "click": "UpgradeButton"}
{"t": 0.05, "click": "Nobody"}
{"t": 0.05, "click": "Locked"}
{"t": 0.05, "click": "Drive"})",
        "clicks.jsonl")));
    frame();
    frame();
    EXPECT_EQ(journal, "");
    frame();  // t = 0.05
    EXPECT_EQ(journal, "UpgradeButton.click Drive.press Drive.release ");
    const auto events = trace->ofKind("ui");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].fields, (nlohmann::json{{"click", "UpgradeButton"}}));
    EXPECT_EQ(events[0].frame, 3u);
    EXPECT_EQ(events[1].fields, (nlohmann::json{{"click", "Nobody"}, {"missed", "no active object of that name"}}));
    EXPECT_EQ(events[2].fields, (nlohmann::json{{"click", "Locked"}, {"missed", "the button is not interactable"}}));
    frame();
    EXPECT_EQ(journal, "UpgradeButton.click Drive.press Drive.release ");
}

TEST_F(RoutingTest, AClickThatOpensAPanelBlocksTheNextTouchOfTheSameFrame) {
    Button& open = button("Open", {0, 0}, {100, 100});
    hold("Drive", {200, 0}, {880, 1920});
    GameObject& shop = panel("Shop", {0, 0}, {1080, 1920});
    shop.setActive(false);
    open.onClick.addListener([&] { shop.setActive(true); });
    input.pressFinger(0, {50, 50});
    frame();
    input.releaseFinger(0);
    // Lifting finger 0 and pressing finger 1 fall in the same frame. The lift is handled first and
    // opens Shop, which then covers Drive at (500, 500). If both targets were looked up before
    // either touch was handled, Drive.press would follow in the journal.
    input.pressFinger(1, {500, 500});
    frame();
    EXPECT_EQ(journal, "Open.click ");
}

}  // namespace
}  // namespace railhop::testing

namespace railhop::testing {
namespace {

// Builds its own scene because UiTest adds UiSystem before its canvas, and here the order is the
// other way round. A system that only took note of canvases waking after it would miss this one,
// and the press would reach nothing.
TEST(UiSystemSetUp, FindsCanvasesThatWokeBeforeItWasAdded) {
    UiTypes types;
    Scene scene(types);
    Input& input = scene.addService(std::make_unique<Input>());
    GameObject& canvas = scene.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& o = scene.createObject("Drive", &canvas);
    o.addComponent<UiRect>().sizeDelta = {1080, 1920};
    o.getComponent<UiRect>()->setAnchoredPosition({0, 0});
    HoldControl& hold = o.addComponent<HoldControl>();
    scene.addService(std::make_unique<UiSystem>());
    input.pressFinger(0, {540, 960});
    scene.step(0.1);
    EXPECT_TRUE(hold.pressed());
}

}  // namespace
}  // namespace railhop::testing

namespace railhop::testing {
namespace {

// The drive of a level: a scene binding from the hold control to a component's operations.
struct Throttle : Component {
    std::vector<std::string> calls;
    void accelerate() { calls.push_back("Accelerate@" + std::to_string(scene().time().frameCount())); }
    void deaccelerate() { calls.push_back("Deaccelerate@" + std::to_string(scene().time().frameCount())); }
    static void describe(TypeBuilder<Throttle>& t) {
        t.op("Accelerate", &Throttle::accelerate);
        t.op("Deaccelerate", &Throttle::deaccelerate);
    }
};

// The UiTypes constructor runs first, so the UI components are registered before Throttle is
// added.
struct DriveTypes : UiTypes {
    DriveTypes() { add<Throttle>("Throttle"); }
};

// With steps of 0.1 s, frame n handles time n x 0.1. Finger 1 is still down when the other lifts
// at 0.3, so the first hold runs from frame 1 to frame 5. The second starts at 0.6 and ends with
// the cancel at 0.7: frames 6 and 7.
TEST(ScriptedDrive, TwoFingersOnTheHoldControlDriveOnceFromFirstDownToLastUp) {
    DriveTypes types;
    Scene scene(types);
    Input& input = scene.addService(std::make_unique<Input>());
    scene.addService(std::make_unique<UiSystem>());
    GameObject& canvas = scene.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& control = scene.createObject("HoldControl", &canvas);
    UiRect& rect = control.addComponent<UiRect>();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    rect.setAnchoredPosition({0, 0});
    HoldControl& hold = control.addComponent<HoldControl>();
    GameObject& speed = scene.createObject("SpeedManager");
    Throttle& throttle = speed.addComponent<Throttle>();
    const ComponentType& type = *types.find("Throttle");
    // A binding names the object, the component and the op to call; the op is found under the name
    // that describe gave it.
    hold.onPress.bindings.push_back({&speed, &throttle, type.op("Accelerate"), {}});
    hold.onRelease.bindings.push_back({&speed, &throttle, type.op("Deaccelerate"), {}});

    input.addSource(std::make_unique<InputScript>(InputScript::parse(
        R"({"t": 0.1, "touch": "down", "x": 540, "y": 300}
{"t": 0.2, "touch": "down", "x": 800, "y": 300, "finger": 1}
{"t": 0.3, "touch": "up"}
{"t": 0.5, "touch": "up", "finger": 1}
{"t": 0.6, "touch": "down", "x": 540, "y": 300}
{"t": 0.7, "touch": "cancel"})",
        "drive.jsonl")));
    scene.runPendingStarts();
    // Eight steps run to 0.8 s, one past the last script line, so a stray late call would show in
    // the list.
    for (int i = 0; i < 8; ++i) scene.step(0.1);
    EXPECT_EQ(throttle.calls,
              (std::vector<std::string>{"Accelerate@1", "Deaccelerate@5", "Accelerate@6", "Deaccelerate@7"}));
}

}  // namespace
}  // namespace railhop::testing
