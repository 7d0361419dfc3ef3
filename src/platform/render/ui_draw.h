#pragma once
// Turns the UI system's draw list into one UI batch: images (colour, linear and radial fill)
// and text labels, faded by their canvas groups, in the UI's draw order (sliders' fills are
// brought up to date by the draw list itself).
//
// Looks of controls: a button that is not interactable is greyed; a hold control that is held,
// and a button with a finger on it, are darkened.
#include <vector>

#include "platform/render/ui_batch.h"

namespace railhop {

class Scene;
class FontAtlas;
class GameObject;
class Input;
class UiSystem;
struct UiDrawItem;

class UiDrawList {
public:
    UiDrawList();
    ~UiDrawList();
    /// Appends to `batch` everything `ui` lists for `scene`, in screen pixels. `input` (may be
    /// null) tells which buttons have a finger on them.
    void build(Scene& scene, UiSystem& ui, const Input* input, const FontAtlas& font, UiBatch& batch);

private:
    std::vector<UiDrawItem> items_;          // kept between frames
    std::vector<const GameObject*> touched_;  // objects under a finger that is down
};

}  // namespace railhop
