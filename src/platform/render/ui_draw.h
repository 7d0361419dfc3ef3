#pragma once
// Turns the UI system's draw list into one UI batch: images (colour or picture, nine slices,
// linear and radial fill) and text labels, faded by their canvas groups, in the UI's draw
// order (sliders' fills are brought up to date by the draw list itself).
//
// Pictures are read from the assets folder into the picture atlas: every image's picture of a
// scene when the scene is first drawn (templates' too, so pop-ups cost nothing later), and any
// other the first time it shows. A picture that cannot be read (the scene check catches that
// for files; code may set any path) is said once in the scene's log and drawn as its rectangle.
//
// Looks of controls: a button that is not interactable is greyed; a hold control that is held,
// and a button with a finger on it, are darkened.
#include <string>
#include <vector>

#include "platform/render/ui_batch.h"

namespace railhop {

class Scene;
class FontAtlas;
class GameObject;
class PictureAtlas;
class Input;
class UiSystem;
struct UiDrawItem;

class UiDrawList {
public:
    UiDrawList();
    ~UiDrawList();
    /// The folder pictures are read from (the assets folder); default: the current one.
    void setAssetsDir(std::string dir) { assetsDir_ = std::move(dir); }

    /// Appends to `batch` everything `ui` lists for `scene`, in screen pixels. `input` (may be
    /// null) tells which buttons have a finger on them. New pictures go to `pictures`.
    void build(Scene& scene, UiSystem& ui, const Input* input, const FontAtlas& font, PictureAtlas& pictures,
               UiBatch& batch);

private:
    const AtlasPicture* pictureOf(Scene& scene, PictureAtlas& pictures, const std::string& path);
    void preload(Scene& scene, PictureAtlas& pictures);

    std::string assetsDir_ = ".";
    std::vector<UiDrawItem> items_;          // kept between frames
    std::vector<const GameObject*> touched_;  // objects under a finger that is down
    std::vector<std::string> unreadable_;     // pictures that failed once, not tried again
    int preloadedScene_ = -2;                 // the build index whose pictures were last gathered
};

}  // namespace railhop
