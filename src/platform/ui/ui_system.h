#pragma once
// The UI service: routes touches to buttons and hold controls, and lists what to draw.
//
// Routing, every frame in beforeUpdate (the app adds UiSystem right after Input):
// - A touch that begins goes to the topmost object under it that catches touches: one with a
//   raycast-target Image or Text, a Button or a HoldControl (enabled, active, and no canvas
//   group above with blocksRaycasts off). Draw order decides "topmost": canvases by sortOrder,
//   then each tree depth first, so later siblings and children lie on top of earlier ones.
// - The caught touch goes to the nearest enabled Button or HoldControl on that object or a
//   parent. A button that is not interactable swallows it; an object with neither (a panel's
//   background) swallows it too. A touch outside every object reaches nobody.
// - A button clicks when the touch that pressed it ends over it again. A cancelled touch never
//   clicks. A hold control gets the press of every touch begun on it and the release of each of
//   them when it ends or is cancelled, wherever the finger is by then.
// - Clicks by name (input scripts) go straight to the first active object of that name with a
//   Button (clicked if interactable) or a HoldControl (pressed and released), with no hit test.
//   Each click is recorded in the trace as kind "ui": {"click": name}, or {"click": name,
//   "missed": why} when nothing could take it.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/service.h"

namespace railhop {

class Button;
class Canvas;
class GameObject;
class HoldControl;
class Image;
class Input;
class Text;
class UiRect;
struct Touch;

/// One thing to draw, in draw order.
struct UiDrawItem {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    const GameObject* object = nullptr;
    const Image* image = nullptr;  ///< for Kind::Image
    const Text* text = nullptr;    ///< for Kind::Text
    Vec3 corners[4];               ///< screen pixels: bottom-left, top-left, top-right, bottom-right
    Color color;                   ///< the graphic's colour with its canvas groups' alpha applied
    float scale = 1;               ///< screen pixels per canvas pixel of this object (font sizes)
};

class UiSystem : public Service {
public:
    UiSystem();
    ~UiSystem() override;

    /// Routes this frame's touches and clicks by name (see the top of this file).
    void beforeUpdate(Scene& scene) override;
    /// Losing the player drops every touch held on a control (hold controls release themselves).
    void onPause(Scene& scene, bool paused) override;
    void onSceneUnloading(Scene& scene) override;

    /// The topmost object that catches a touch at `canvasPoint` (canvas pixels), or null.
    GameObject* hitTest(Scene& scene, Vec2 canvasPoint);
    /// The Button or HoldControl that a touch beginning at `canvasPoint` would reach (the
    /// nearest one on the hit object or a parent), or null when it would reach nobody or a
    /// panel without either would swallow it.
    Component* controlAt(Scene& scene, Vec2 canvasPoint);
    /// Clicks the object named `objectName` as a script click does; false when nothing took it.
    bool clickNamed(Scene& scene, std::string_view objectName);
    /// The centre, in canvas pixels, of the first active object named `objectName` that has a
    /// UiRect, or nothing (what input scripts' `"on": NAME` and the test fixture touch).
    std::optional<Vec2> elementCentre(const Scene& scene, std::string_view objectName) const;
    /// Appends every shown Image and Text (enabled, active, visible alpha or not) in draw order,
    /// after bringing slider fills up to date.
    void buildDrawList(Scene& scene, std::vector<UiDrawItem>& out);
    /// Touches currently held on a button or hold control.
    int capturedTouchCount() const { return static_cast<int>(captures_.size()); }
    /// Canvas components call this when they wake; canvases that woke before the service was
    /// added are found on its first frame.
    void addCanvas(Canvas& canvas);

private:
    struct Target {
        GameObject* object;
        UiRect* rect;
    };
    struct Capture {
        std::int64_t fingerId;
        Ref<Button> button;
        Ref<HoldControl> hold;
    };
    void refreshTargets(Scene& scene);
    void collectTargets(GameObject& object, bool raycastsAllowed);
    void collectCanvases(Scene& scene);
    void touchBegan(Scene& scene, const Touch& touch);
    void touchOver(Scene& scene, const Touch& touch, bool cancelled);
    Component* receiverOf(GameObject& hit) const;

    std::vector<Ref<Canvas>> known_;  // every canvas that woke; dead ones are dropped as met
    std::vector<Canvas*> canvases_;   // this frame's active root canvases, by sortOrder
    bool scanned_ = false;
    std::vector<Target> targets_;   // catching objects in draw order
    std::vector<Capture> captures_;
    bool targetsFresh_ = false;
};

}  // namespace railhop
