// Per-frame cost of input and UI routing over a HUD-sized canvas, and heap allocations counted
// by replacing the global operator new in this executable.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "platform/core/types.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"


namespace railhop {
namespace {

constexpr double kFrame = 1.0 / 60;

struct UiTypes : ComponentTypes {
    UiTypes() { registerUiTypes(*this); }
};

// A level's HUD: the full-screen hold control under 8 panels of 10 labelled icons each
// (about 180 UI objects), plus a row of buttons.
struct Hud {
    UiTypes types;
    Scene scene{types};
    Input& input = scene.addService(std::make_unique<Input>());
    UiSystem& ui = scene.addService(std::make_unique<UiSystem>());
    GameObject& canvas = scene.createObject("Canvas");
    int clicks = 0;

    GameObject& box(GameObject& parent, Vec2 corner, Vec2 size) {
        GameObject& o = scene.createObject("box", &parent);
        UiRect& r = o.addComponent<UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.sizeDelta = size;
        r.setAnchoredPosition(corner);
        return o;
    }

    Hud() {
        canvas.addComponent<Canvas>();
        box(canvas, {0, 0}, {1080, 1920}).addComponent<HoldControl>();
        for (int p = 0; p < 8; ++p) {
            GameObject& panel = box(canvas, {0, 1400.0f + 60.0f * static_cast<float>(p)}, {1080, 50});
            panel.addComponent<Image>().raycastTarget = false;
            for (int i = 0; i < 10; ++i) {
                GameObject& icon = box(panel, {100.0f * static_cast<float>(i), 0}, {90, 50});
                icon.addComponent<Image>().raycastTarget = false;
                box(icon, {0, 0}, {90, 50}).addComponent<Text>().text = "42";
            }
        }
        for (int i = 0; i < 3; ++i) {
            GameObject& b = box(canvas, {100.0f + 300.0f * static_cast<float>(i), 100}, {250, 120});
            b.addComponent<Image>();
            b.addComponent<Button>().onClick.addListener([this] { ++clicks; });
        }
        scene.runPendingStarts();
        scene.step(kFrame);
    }
};

// Steering frames: one finger held on the hold control and sliding (Moved every frame).
void BM_FrameWithFingerSliding(benchmark::State& state) {
    Hud hud;
    hud.input.pressFinger(0, {540, 800});
    hud.scene.step(kFrame);
    float x = 540;
    for (int i = 0; i < 100; ++i) hud.scene.step(kFrame);  // warm
    const std::size_t before = railhop::testing::allocationCount();
    std::size_t frames = 0;
    for (auto _ : state) {
        x = x > 900 ? 200 : x + 3;
        hud.input.moveFinger(0, {x, 800});
        hud.scene.step(kFrame);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(railhop::testing::allocationCount() - before) / static_cast<double>(frames ? frames : 1);
}
BENCHMARK(BM_FrameWithFingerSliding);

// A tap on a button: the press frame and the release frame, each with a hit test over the HUD.
void BM_TapOnButton(benchmark::State& state) {
    Hud hud;
    for (int i = 0; i < 10; ++i) {
        hud.input.pressFinger(1, {200, 150});
        hud.scene.step(kFrame);
        hud.input.releaseFinger(1);
        hud.scene.step(kFrame);
    }
    const std::size_t before = railhop::testing::allocationCount();
    std::size_t taps = 0;
    for (auto _ : state) {
        hud.input.pressFinger(1, {200, 150});
        hud.scene.step(kFrame);
        hud.input.releaseFinger(1);
        hud.scene.step(kFrame);
        ++taps;
    }
    if (hud.clicks < static_cast<int>(taps)) state.SkipWithError("the taps did not click");
    state.counters["allocs_per_tap"] = static_cast<double>(railhop::testing::allocationCount() - before) / static_cast<double>(taps ? taps : 1);
}
BENCHMARK(BM_TapOnButton);

// The renderer's list of what to draw, rebuilt into a kept buffer.
void BM_DrawList(benchmark::State& state) {
    Hud hud;
    std::vector<UiDrawItem> items;
    hud.ui.buildDrawList(hud.scene, items);
    const std::size_t before = railhop::testing::allocationCount();
    std::size_t builds = 0;
    for (auto _ : state) {
        items.clear();
        hud.ui.buildDrawList(hud.scene, items);
        benchmark::DoNotOptimize(items.data());
        ++builds;
    }
    state.counters["items"] = static_cast<double>(items.size());
    state.counters["allocs_per_build"] =
        static_cast<double>(railhop::testing::allocationCount() - before) / static_cast<double>(builds ? builds : 1);
}
BENCHMARK(BM_DrawList);

}  // namespace
}  // namespace railhop
