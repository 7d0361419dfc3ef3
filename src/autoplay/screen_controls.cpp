/*
 * Finds what a finger could touch at this moment: the buttons that can be clicked and one point
 * that reaches the hold control. Each read drops the last result and rebuilds it from the scene,
 * asking the UI system which control answers at a point rather than working out overlaps itself.
 * Lookups by role search that stored list, so they are only as fresh as the last read.
 */
#include "autoplay/screen_controls.h"

#include <string_view>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"

namespace railhop {
namespace {

// Edges count as inside. A rect without a canvas is measured against the reference size.
bool onScreen(const UiRect& rect, Vec2 point) {
    const Canvas* canvas = rect.canvas();
    const Vec2 size = canvas ? canvas->size() : Vec2(Canvas::kReferenceWidth, Canvas::kReferenceHeight);
    return point.x >= 0 && point.y >= 0 && point.x <= size.x && point.y <= size.y;
}

}  // namespace

const char* ScreenControls::roleName(Role role) {
    switch (role) {
        case Role::next: return "next";
        case Role::reward: return "reward";
        case Role::retry: return "retry";
        case Role::buyFuel: return "buyFuel";
        case Role::buyCapacity: return "buyCapacity";
        case Role::buyTicket: return "buyTicket";
        case Role::toggleUpgrades: return "toggleUpgrades";
        case Role::pause: return "pause";
        case Role::resume: return "resume";
        case Role::restartLevel: return "restartLevel";
        case Role::settingsPanel: return "settingsPanel";
        case Role::toggleSetting: return "toggleSetting";
        case Role::other: return "other";
    }
    return "other";
}

ScreenControls::Role ScreenControls::roleOf(const Button& button) {
    // Bindings are tried in order and the first recognised operation decides; ones without an
    // operation or with an unknown name are passed over. A click bound to an unknown operation and
    // then to Pause is therefore a pause button.
    for (const EventBinding& binding : button.onClick.bindings) {
        if (!binding.op) continue;
        const std::string_view op = binding.op->name;
        if (op == "WinButton") return Role::next;
        if (op == "rewardButton") return Role::reward;
        if (op == "retryButton" || op == "Restart") return Role::retry;
        if (op == "UpgradeSpeed") return Role::buyFuel;
        if (op == "UpgradeCapacity") return Role::buyCapacity;
        if (op == "UpgradePrice") return Role::buyTicket;
        if (op == "ToggleUpgradeSystem") return Role::toggleUpgrades;
        if (op == "Pause") return Role::pause;
        if (op == "Resume") return Role::resume;
        if (op == "RestartLevel") return Role::restartLevel;
        if (op == "ShowSettings" || op == "HideSettings") return Role::settingsPanel;
        if (op == "ToggleSoundEffects" || op == "ToggleMusic" || op == "ToggleVibration") return Role::toggleSetting;
    }
    return Role::other;
}

// The pointer leads into the stored list, so the next read makes it invalid.
const ScreenControls::Tappable* ScreenControls::find(Role role) const {
    for (const Tappable& t : tappable_)
        if (t.role == role) return &t;
    return nullptr;
}

void ScreenControls::read(Scene& scene, UiSystem& ui) {
    tappable_.clear();
    buttons_.clear();
    scene.findComponents(buttons_);
    for (Button* button : buttons_) {
        if (!button->gameObject().activeInHierarchy() || !button->isInteractable()) continue;
        const UiRect* rect = button->gameObject().getComponent<UiRect>();
        if (!rect) continue;
        const Vec2 centre = rect->canvasCentre();
        if (!onScreen(*rect, centre)) continue;               // slid away, like a hidden upgrade panel
        if (ui.controlAt(scene, centre) != button) continue;  // covered by something else
        tappable_.push_back({button, centre, roleOf(*button)});
    }

    // Reset before the search, since a read that finds no hold control must not leave an old point
    // behind.
    holdPoint_.reset();
    holdShown_ = false;
    holds_.clear();
    scene.findComponents(holds_);
    for (HoldControl* hold : holds_) {
        if (!hold->isActiveAndEnabled()) continue;
        const UiRect* rect = hold->gameObject().getComponent<UiRect>();
        if (!rect) continue;
        // Set before the reach tests, so a covered control still counts as shown while the point
        // stays empty.
        holdShown_ = true;
        if (ui.controlAt(scene, rect->canvasCentre()) == hold) {
            holdPoint_ = rect->canvasCentre();
            return;
        }
        // Panels may cover the middle: the lower rows first, where a thumb rests.
        Vec3 corners[4];
        // Corners 0 and 2 serve as the low and high ends of the grid, in canvas pixels like the
        // centres tested above.
        rect->worldCorners(corners);
        const Canvas* canvas = rect->canvas();
        const Vec2 low = canvas ? canvas->toCanvas(corners[0]) : Vec2(corners[0].x, corners[0].y);
        const Vec2 high = canvas ? canvas->toCanvas(corners[2]) : Vec2(corners[2].x, corners[2].y);
        constexpr int kColumns = 5, kRows = 9;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                // The half steps aim at cell middles, away from the rect's edge: over a width of
                // 1000 from x 0, the columns fall at 100, 300, 500, 700 and 900.
                const Vec2 at{low.x + (high.x - low.x) * (column + 0.5f) / kColumns,
                              low.y + (high.y - low.y) * (row + 0.5f) / kRows};
                if (ui.controlAt(scene, at) == hold) {
                    holdPoint_ = at;
                    return;
                }
            }
        }
    }
}

}  // namespace railhop
