/*
 * Builds a scene with one canvas and drives the UI in it with simulated fingers. The members are
 * initialised in the order they stand in, and that order matters: the scene needs the types, and
 * the services and the canvas need the scene. The helpers build on one another: a box gains an
 * image to become a panel, and a panel gains a Button to become a button. Their listeners write to
 * one shared journal, which tests compare after stepping frames.
 */
#pragma once
// A canvas with Input and UiSystem, and helpers that place boxes by their bottom-left corner.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/log/log.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"

namespace railhop::testing {

struct UiTypes : ComponentTypes {
    UiTypes() { registerUiTypes(*this); }
};

class UiTest : public ::testing::Test {
protected:
    UiTypes types;
    Scene scene{types};
    Input& input = scene.addService(std::make_unique<Input>());
    UiSystem& ui = scene.addService(std::make_unique<UiSystem>());
    GameObject& canvasObject = scene.createObject("Canvas");
    Canvas& canvas = canvasObject.addComponent<Canvas>();
    std::shared_ptr<TraceMemorySink> trace = std::make_shared<TraceMemorySink>();

    UiTest() { scene.trace().addSink(trace); }

    /// The rectangle of a box whose bottom-left corner is at `corner` in its parent's rectangle.
    UiRect& boxRect(const std::string& name, Vec2 corner, Vec2 size, GameObject* parent = nullptr) {
        GameObject& o = scene.createObject(name, parent ? parent : &canvasObject);
        UiRect& r = o.addComponent<UiRect>();
        // With anchors and pivot at (0, 0), the anchored position is the corner itself and
        // sizeDelta is the plain size.
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.sizeDelta = size;
        r.setAnchoredPosition(corner);
        return r;
    }
    GameObject& box(const std::string& name, Vec2 corner, Vec2 size, GameObject* parent = nullptr) {
        return boxRect(name, corner, size, parent).gameObject();
    }
    /// A panel: a box with a raycast-target image.
    GameObject& panel(const std::string& name, Vec2 corner, Vec2 size, GameObject* parent = nullptr) {
        GameObject& o = box(name, corner, size, parent);
        o.addComponent<Image>();
        return o;
    }
    /// A button that counts its clicks in `clicks[name]`.
    Button& button(const std::string& name, Vec2 corner, Vec2 size, GameObject* parent = nullptr) {
        GameObject& o = panel(name, corner, size, parent);
        Button& b = o.addComponent<Button>();
        // Takes name by value, since the parameter is a reference that may be gone by the time of
        // a click. The entry ends in a space, so expected journals do too.
        b.onClick.addListener([this, name] { journal += name + ".click "; });
        return b;
    }
    // Starts from a box, not a panel: the control takes touches without an image.
    HoldControl& hold(const std::string& name, Vec2 corner, Vec2 size, GameObject* parent = nullptr) {
        GameObject& o = box(name, corner, size, parent);
        HoldControl& h = o.addComponent<HoldControl>();
        h.onPress.addListener([this, name] { journal += name + ".press "; });
        h.onRelease.addListener([this, name] { journal += name + ".release "; });
        return h;
    }
    void frame() { scene.step(1.0 / 60.0); }
    // Press and lift go into separate frames, so the UI sees the finger down before it goes up.
    void tap(std::int64_t finger, Vec2 at) {
        input.pressFinger(finger, at);
        frame();
        input.releaseFinger(finger);
        frame();
    }
    std::string hitName(Vec2 at) {
        GameObject* o = ui.hitTest(scene, at);
        return o ? o->name() : "";
    }

    std::string journal;  // "name.click name.press ..." in the order things happened
};

}  // namespace railhop::testing
