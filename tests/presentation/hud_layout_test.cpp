// The HUD of the real levels laid out on phone and tablet screens: every text whole, on the
// screen, readable and clear of the others; while driving the HUD keeps to the edges and a
// press anywhere but on a button drives; pop-up words show whole and apart; the upgrade
// handle only shows with its panel; health and the load readout where they belong.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "level_test.h"
#include "platform/core/game_object.h"
#include "platform/render/font_atlas.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"
#include "presentation/canvas_manager.h"
#include "presentation/shield_timer.h"
#include "presentation/text_effects.h"

namespace railhop {
namespace {

struct ScreenSize {
    int width, height;
};
// Two phones, the reference screen and a tablet.
constexpr ScreenSize kScreens[] = {{540, 960}, {390, 844}, {1080, 1920}, {1536, 2048}};
// The tests load these as level1.json to level5.json, so a new level is checked once its number is
// added here.
constexpr int kLevels[] = {1, 2, 3, 4, 5};
// 14 screen pixels at 540 x 960, where one canvas pixel is half a screen pixel.
constexpr float kSmallestFont = 28.0f;

// An upright rectangle in screen pixels with y growing upwards, so y0 is the bottom edge.
struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Negative sides count as zero, so an inside-out box has no area instead of a positive one
    // from two negative sides.
    float area() const { return std::max(0.0f, x1 - x0) * std::max(0.0f, y1 - y0); }
    bool contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
    // Boxes overlap when they share more than slack along both axes. With slack 0.5, boxes
    // reaching from 0 to 10 and from 9.8 to 20 in x share 0.2 and count as apart, however much
    // they share in y.
    bool overlaps(const Box& o, float slack) const {
        return std::min(x1, o.x1) - std::max(x0, o.x0) > slack && std::min(y1, o.y1) - std::max(y0, o.y0) > slack;
    }
};

/// What one frame shows, in screen pixels.
struct Shown {
    struct Label {
        std::string name, text;
        Box ink;
        float canvasFont;  // the font size in canvas pixels of the reference screen
    };
    std::vector<Label> labels;  // texts not under a full-screen panel
    // Kept in draw order. Unlike labels, this list is not emptied by a full-screen panel.
    std::vector<std::pair<const GameObject*, Box>> graphics;  // every visible image and text
};

// For failure messages only. Coordinates are cut to whole pixels, so a text that leaves the screen
// by a fraction may read as if it sat on the edge.
std::string describe(const Box& b) {
    std::string text = "[";
    text += std::to_string(int(b.x0)) + ", " + std::to_string(int(b.y0)) + " .. ";
    text += std::to_string(int(b.x1)) + ", " + std::to_string(int(b.y1)) + "]";
    return text;
}

// Measures the HUD from the draw list and not from the scene's settings: shown() turns the drawn
// items into boxes, and the checks compare those. Sizes must be changed through setScreen, as
// shown() and expectReadable judge by screen_ while the canvas lays itself out by its own copy of
// the size.
class HudLayoutTest : public LevelTest {
protected:
    static FontAtlas& font() {
        // Loaded on first use and shared by the tests of this run, so a failure to load is
        // reported in the test that asks first.
        static FontAtlas atlas = [] {
            FontAtlas a;
            std::string error;
            EXPECT_TRUE(a.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error)) << error;
            return a;
        }();
        return atlas;
    }

    void loadLevel(int level, bool tutorialsSeen = true) {
        // A stored 0 under these keys means that the tutorial has been seen. They are written
        // before the scene loads so that the level starts without its tutorials.
        if (tutorialsSeen) {
            store().setInt("tut1", 0);
            store().setInt("tut2", 0);
        }
        loadFile(std::string(RAILHOP_SOURCE_DIR) + "/assets/scenes/level" + std::to_string(level) + ".json");
    }
    GameObject& hudObject(const std::string& id) { return object("hud/" + id); }
    canvasManager& hud() { return component<canvasManager>("hud"); }
    Canvas& canvas() { return component<Canvas>("hud"); }
    ScreenSize screen_{1080, 1920};
    void setScreen(ScreenSize s) {
        screen_ = s;
        canvas().setScreenSize(s.width, s.height);
        // One frame passes so that the new size has reached the layout before anything is
        // measured.
        frames(1);
    }

    /// The rectangle a text's lines take, drawn as the renderer draws them.
    Box inkOf(const UiDrawItem& item) {
        const Text& t = *item.text;
        // Corner 0 is the origin of the item, corner 3 lies along its width and corner 1 along its
        // height. Working from these edges keeps the result right for turned items.
        const Vec2 origin(item.corners[0]);
        const Vec2 across = Vec2(item.corners[3]) - origin, up = Vec2(item.corners[1]) - origin;
        // Dividing by the item's scale gives the width and height in the units of the font size;
        // the scale comes back in when the corners are mapped to the screen.
        const float w = glm::length(across) / item.scale, h = glm::length(up) / item.scale;
        const float s = t.fontSize / FontAtlas::kBakeSize;
        float width = 0;
        int lines = 0;
        // The test is <= so that a line break at the end still opens an empty last line. For "a"
        // and a line break the size is 2: the first pass leaves start at 2, the second measures an
        // empty line and sets start to 3, which ends the loop with two lines.
        for (std::size_t start = 0; start <= t.text.size(); ++lines) {
            std::size_t end = t.text.find('\n', start);
            if (end == std::string::npos) end = t.text.size();
            width = std::max(width, font().lineWidth(std::string_view(t.text).substr(start, end - start), t.fontSize));
            start = end + 1;
        }
        const float height = font().lineHeight() * s * static_cast<float>(lines);
        // The alignment counts row by row through a grid of three by three: the remainder picks
        // left, centre or right, the quotient top, middle or bottom. For example, 5 gives
        // remainder 2 and quotient 1, so right and middle.
        const int a = static_cast<int>(t.alignment);
        const float left = a % 3 == 0 ? 0 : (a % 3 == 1 ? (w - width) * 0.5f : w - width);
        const float bottom = a / 3 == 0 ? h - height : (a / 3 == 1 ? (h - height) * 0.5f : 0);
        // Local canvas pixels to screen pixels along the item's edges (rotations included).
        const Vec2 ax = across / glm::length(across) * item.scale, ay = up / glm::length(up) * item.scale;
        // Starts inside out so that the first corner sets all four sides.
        Box b{1e9f, 1e9f, -1e9f, -1e9f};
        for (const Vec2 corner : {Vec2(left, bottom), Vec2(left + width, bottom), Vec2(left, bottom + height),
                                  Vec2(left + width, bottom + height)}) {
            const Vec2 p = origin + ax * corner.x + ay * corner.y;
            b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
        }
        return b;
    }
    // The upright bounds of the four corners; for a turned image this is larger than the image
    // itself.
    static Box boxOf(const UiDrawItem& item) {
        Box b{1e9f, 1e9f, -1e9f, -1e9f};
        for (const Vec3& c : item.corners) b = {std::min(b.x0, c.x), std::min(b.y0, c.y), std::max(b.x1, c.x), std::max(b.y1, c.y)};
        return b;
    }

    Shown shown() {
        std::vector<UiDrawItem> items;
        // Items come in the order they are drawn, which the handling of full-screen panels below
        // depends on.
        service<UiSystem>().buildDrawList(scene(), items);
        Shown out;
        const float canvasScale = canvas().scaleFactor();
        for (const UiDrawItem& item : items) {
            // Nearly transparent items are left out, or faded texts would be reported as covering
            // others.
            if (item.color.a < 0.02f) continue;
            if (item.kind == UiDrawItem::Kind::Image) {
                const Box b = boxOf(item);
                // A panel over the whole screen hides what is under it.
                if (item.color.a > 0.75f && b.x0 <= 0.5f && b.y0 <= 0.5f && b.x1 >= screen_.width - 0.5f &&
                    b.y1 >= screen_.height - 0.5f)
                    out.labels.clear();
                // The panel's own image is recorded here, and texts drawn after it go into the
                // emptied list, so a panel is judged by its own texts.
                out.graphics.emplace_back(item.object, b);
            } else if (item.text && !item.text->text.empty()) {
                const Box ink = inkOf(item);
                // Gives the size as it appears, scaling included. With a font of 40, an item scale
                // of 0.35 and a canvas scale of 0.5 it is 40 * 0.35 / 0.5 = 28, just large enough
                // for kSmallestFont.
                out.labels.push_back({item.object->name(), item.text->text, ink, item.text->fontSize * item.scale / canvasScale});
                out.graphics.emplace_back(item.object, ink);
            }
        }
        return out;
    }

    void expectReadable(const std::string& what) {
        SCOPED_TRACE(what + " at " + std::to_string(screen_.width) + "x" + std::to_string(screen_.height));
        const Shown s = shown();
        // Without this, a screen with no texts at all would pass the loops below unnoticed.
        ASSERT_FALSE(s.labels.empty());
        const Box screen{0, 0, float(screen_.width), float(screen_.height)};
        for (std::size_t i = 0; i < s.labels.size(); ++i) {
            const Shown::Label& l = s.labels[i];
            // Half a pixel is allowed at each edge for rounding.
            EXPECT_TRUE(l.ink.x0 >= -0.5f && l.ink.y0 >= -0.5f && l.ink.x1 <= screen.x1 + 0.5f && l.ink.y1 <= screen.y1 + 0.5f)
                << l.name << " \"" << l.text << "\" leaves the screen: " << describe(l.ink);
            EXPECT_GE(l.canvasFont, kSmallestFont - 1e-3f) << l.name << " \"" << l.text << "\" is too small";
            // Starting at i + 1 compares each pair once and no label with itself.
            for (std::size_t j = i + 1; j < s.labels.size(); ++j)
                EXPECT_FALSE(l.ink.overlaps(s.labels[j].ink, 0.5f))
                    << l.name << " \"" << l.text << "\" " << describe(l.ink) << " covers " << s.labels[j].name << " \""
                    << s.labels[j].text << "\" " << describe(s.labels[j].ink);
        }
    }

    /// Everything that may show while driving, at once: a full load counter, the low-fuel sign,
    /// the shield countdown; a large balance.
    void busyDrive() {
        // The counter is switched on by hand because it stays hidden until a station needs it, and
        // it may be null.
        if (GameObject* counter = hud().modeCounter()) counter->setActive(true);
        hud().lowFuelIndicate();
        hud().shieldTimer->showShieldTimer();
        component<Text>("hud/moneyText").setText("$1234567");
        // Gives the sign and the countdown time to appear before anything is measured.
        simulate(1.2);
    }
    // The walk starts at the object itself, so the top bar counts as being under the top bar.
    bool underTopBar(const GameObject* o) {
        for (const Transform* t = &o->transform(); t; t = t->parent())
            if (&t->gameObject() == &hudObject("topBar")) return true;
        return false;
    }
};

TEST_F(HudLayoutTest, EveryScreenShowsItsTextsWholeReadableAndApart) {
    for (const int level : kLevels) {
        SCOPED_TRACE("level " + std::to_string(level));
        loadLevel(level, false);
        for (const ScreenSize size : kScreens) {
            setScreen(size);
            expectReadable("the first tutorial");
        }
        // Loads the level again, now with the tutorials marked as seen, since their panel would
        // hide the driving HUD.
        loadLevel(level);
        busyDrive();
        hud().showLevelObjective();
        simulate(0.6);
        for (const ScreenSize size : kScreens) {
            setScreen(size);
            expectReadable("driving with the objective card");
        }
        // The end panels, with the longest texts the game writes into them.
        component<Text>("hud/msgText").setText("Bring All Passenger... \n FYI - Upgrade Capacity");
        hud().thisGameEarned = 1234567;
        hud().setEarnedMoneyText();
        component<Text>("hud/leftCount").setText("12");
        for (const char* panel : {"lossPanel", "winCompleted", "winLeft", "rewardPanel"}) {
            hudObject(panel).setActive(true);
            for (const ScreenSize size : kScreens) {
                setScreen(size);
                expectReadable(panel);
            }
            // Switched off again so that the next panel is measured alone.
            hudObject(panel).setActive(false);
        }
        // Every cause the loss panel can give.
        hudObject("lossPanel").setActive(true);
        using C = gameManager::lossCause;
        // The loss panel stays active through this loop and only its cause text changes; the next
        // level's load clears it away. A new cause has to be added to this list to be checked.
        for (const C cause : {C::fuel, C::wall, C::car, C::otherTrain, C::obstacle}) {
            component<Text>("hud/lossCause").setText(gameManager::lossCauseText(cause));
            for (const ScreenSize size : kScreens) {
                setScreen(size);
                expectReadable(gameManager::lossCauseText(cause));
            }
        }
    }
}

TEST_F(HudLayoutTest, WhileDrivingTheHudKeepsToTheEdgesAndAnyPressOffAButtonDrives) {
    for (const int level : kLevels) {
        SCOPED_TRACE("level " + std::to_string(level));
        loadLevel(level);
        busyDrive();
        for (const ScreenSize size : kScreens) {
            setScreen(size);
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
            const Shown s = shown();
            // Gives an empty box if the bar was not drawn, which the check on its area below then
            // catches.
            const Box bar = [&] {
                for (const auto& [o, b] : s.graphics)
                    if (o == &hudObject("topBar")) return b;
                return Box{};
            }();
            ASSERT_GT(bar.area(), 0.0f) << "the top bar shows";
            // The share of the screen below the top bar that the HUD covers, on a grid of points.
            std::vector<Box> below;
            for (const auto& [o, b] : s.graphics)
                if (!underTopBar(o)) below.push_back(b);
            // Puts 135 points across the screen whatever its width: 4 pixels apart at 540, 8 at
            // 1080. The share is then measured equally finely on all the screens.
            const float step = size.width / 135.0f;
            int covered = 0, total = 0;
            // Points sit in the middle of their cells and stop at the bottom edge of the bar.
            for (float y = step / 2; y < bar.y0; y += step)
                for (float x = step / 2; x < size.width; x += step) {
                    ++total;
                    // A point under several graphics counts once, which adding up their areas
                    // would not do.
                    if (std::any_of(below.begin(), below.end(), [&](const Box& b) { return b.contains({x, y}); })) ++covered;
                }
            EXPECT_LE(double(covered) / total, 0.15) << "of the screen outside the top bar is HUD";

            // Presses on a grid of canvas points: the hold pad takes every one that no button shows at.
            std::vector<Box> buttons;
            for (const auto& [o, b] : s.graphics)
                if (o->getComponent<Button>()) buttons.push_back(b);
            const float scale = canvas().scaleFactor();
            const Vec2 canvasSize = canvas().size();
            // This grid is in canvas pixels and covers the top bar too, since a press between the
            // bar's buttons must also drive.
            for (float y = 10; y < canvasSize.y; y += 40)
                for (float x = 10; x < canvasSize.x; x += 40) {
                    // The button boxes are in screen pixels but controlAt takes canvas pixels, so
                    // both forms are needed. At a scale of 0.5 the canvas point (10, 50) is (5,
                    // 25) on the screen.
                    const Vec2 onScreen{x * scale, y * scale};
                    if (std::any_of(buttons.begin(), buttons.end(), [&](const Box& b) { return b.contains(onScreen); })) continue;
                    const Component* control = service<UiSystem>().controlAt(scene(), {x, y});
                    // A press that meets no control gives null and fails, just like one that meets
                    // a control of another kind.
                    EXPECT_TRUE(control && dynamic_cast<const HoldControl*>(control))
                        << "a press at canvas (" << x << ", " << y << ") does not drive";
                }
        }
    }
}

TEST_F(HudLayoutTest, PopUpWordsShowWholeOnTheScreenAndApartWhenTheyComeTogether) {
    using W = TextEffects::texts;
    // The words that can come at once: the three purchases in a row, a hit with a fuel can.
    const std::vector<std::vector<W>> together = {{W::Money, W::refuel, W::trainTruck}, {W::Ouch, W::refuel},
                                                   {W::carefull, W::refuel}, {W::Boom, W::refuel}};
    loadLevel(1);
    for (const ScreenSize size : kScreens) {
        setScreen(size);
        for (const std::vector<W>& words : together) {
            // Shown with no frame in between, the closest together they can come.
            for (const W w : words) component<TextEffects>("words").showTextEffect(w);
            // Ten looks, six frames apart, because a word that fits at rest may leave the screen
            // or touch its neighbour while the punch enlarges it.
            for (int step = 0; step < 10; ++step) {  // across the punch, until they fade
                frames(6);
                std::vector<Shown::Label> live;
                // Words are picked by their text, which keeps the rest of the HUD out of the
                // comparison.
                for (const Shown::Label& l : shown().labels)
                    for (const char* word : {"MONEY!", "REFUEL!", "ALL ABOARD!", "OUCH!", "CAREFUL!", "BOOM!"})
                        if (l.text == word) live.push_back(l);
                // The exact count matters: a word that is missing or hidden by a panel would
                // otherwise drop out of the checks below.
                ASSERT_EQ(live.size(), words.size());
                for (std::size_t i = 0; i < live.size(); ++i) {
                    EXPECT_TRUE(live[i].ink.x0 >= 0 && live[i].ink.x1 <= size.width && live[i].ink.y0 >= 0 &&
                                live[i].ink.y1 <= size.height)
                        << live[i].text << " " << describe(live[i].ink) << " at " << size.width << "x" << size.height;
                    for (std::size_t j = i + 1; j < live.size(); ++j)
                        EXPECT_FALSE(live[i].ink.overlaps(live[j].ink, 0.5f)) << live[i].text << " covers " << live[j].text;
                }
            }
            // Lets these words end before the next group, or they would be counted with it.
            simulate(1.0);
        }
    }
}

TEST_F(HudLayoutTest, TheUpgradeHandleShowsOnlyWithItsPanelAndStaysReachableWhenTheStripIsDown) {
    loadLevel(1, false);  // a first run sends the panel away for good
    simulate(0.6);
    EXPECT_FALSE(hudObject("upgradeToggle").activeInHierarchy()) << "no handle that turns for nothing";
    // Taps go by the object's name, while hudObject goes by its id in the scene.
    tap("Tutorial 1");
    tap("Tutorial 2");
    hud().Restart();  // the run restart brings the panel back
    simulate(0.6);
    EXPECT_TRUE(hudObject("upgradeToggle").activeInHierarchy());
    tap("UpgradeToggle");
    simulate(0.6);
    // The centre is in canvas pixels, as controlAt below expects.
    const Vec2 handle = centreOf("UpgradeToggle");
    EXPECT_GT(handle.y, 0.0f) << "the handle stays on the screen with the strip down";
    // Asks for the handle's own button and not just any control, so something lying over the
    // handle would fail here.
    EXPECT_EQ(service<UiSystem>().controlAt(scene(), handle), hudObject("upgradeToggle").getComponent<Button>());
    EXPECT_LT(component<UiRect>("hud/upgradePanel").anchoredPosition().y + 80.0f, 0.0f) << "the strip is off the screen";
    // The second tap must bring the strip back to exactly upPos, so that it does not drift with
    // use.
    tap("UpgradeToggle");
    simulate(0.6);
    EXPECT_FLOAT_EQ(component<UiRect>("hud/upgradePanel").anchoredPosition().y, hud().upPos);
}

TEST_F(HudLayoutTest, HealthShowsInTheLevelWhoseHazardsCostHealthAndTheLoadIsAlwaysInView) {
    for (const int level : kLevels) {
        SCOPED_TRACE("level " + std::to_string(level));
        loadLevel(level);
        frames(1);
        EXPECT_EQ(hudObject("health").activeInHierarchy(), level == 5);
        // Levels 2 and 4 carry goods and the others passengers; the two readouts must never show
        // together.
        const bool goods = level == 2 || level == 4;
        EXPECT_EQ(hudObject("loadReadoutGoods").activeInHierarchy(), goods);
        EXPECT_EQ(hudObject("loadReadoutPassenger").activeInHierarchy(), !goods);
        Text& counter = component<Text>(goods ? "hud/goodsCount" : "hud/passengerCount");
        EXPECT_FALSE(hud().modeCounter()->activeInHierarchy()) << "the counter itself waits for a station";
        // The readout takes its text from the counter even while the counter itself is inactive.
        EXPECT_EQ(component<Text>("hud/loadReadoutText").text, counter.text);
        // A text the level would not start with, set on the counter alone, shows that the readout
        // follows changes within a frame and does not just copy once at the start.
        counter.setText("3/7");
        frames(1);
        EXPECT_EQ(component<Text>("hud/loadReadoutText").text, "3/7");
        EXPECT_TRUE(hudObject("loadReadoutText").activeInHierarchy());
    }
}

TEST_F(HudLayoutTest, NothingBlinksOverAnEndPanel) {
    struct Case {
        const char* panel;
        // A pointer to the method that shows the panel; its argument is the delay in seconds.
        void (canvasManager::*show)(float);
    };
    for (const Case c : {Case{"lossPanel", &canvasManager::showLossPanel}, Case{"winCompleted", &canvasManager::showWinPanelCompleted},
                         Case{"winLeft", &canvasManager::showWinPanelPassengerLeft}}) {
        SCOPED_TRACE(c.panel);
        loadLevel(1);
        // Both effects are started before the panel is asked for, so showing the panel has to stop
        // effects that are already running.
        hud().lowFuelIndicate();
        hud().BlinkPainEffect();
        frames(1);
        // Makes sure the sign was really on, or its absence later would prove nothing.
        EXPECT_TRUE(hudObject("lowFuel").activeInHierarchy());
        (hud().*c.show)(0.5f);
        // Runs just past the panel's delay of 0.5 s.
        simulate(0.6);
        EXPECT_TRUE(hudObject(c.panel).activeInHierarchy());
        EXPECT_FALSE(hudObject("lowFuel").activeInHierarchy());
        EXPECT_FALSE(hudObject("tint").activeInHierarchy());
    }
}

}  // namespace
}  // namespace railhop
