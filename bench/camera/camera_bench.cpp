// Per-frame cost of the camera director and of world-to-screen projections.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/camera/camera.h"
#include "platform/camera/camera_director.h"
#include "platform/camera/camera_types.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace railhop {
namespace {

// The level's set-up: five views, two of them riding on the train.
struct LevelCameras {
    LevelCameras() : types(makeTypes()), scene(types) {
        director = &scene.addService(std::make_unique<CameraDirector>());
        director->setBlend({2.0, Ease::InOutSine});
        main = &scene.createObject("Main Camera").addComponent<Camera>();
        train = &scene.createObject("train");
        const char* names[] = {"gameCam", "LossCam", "boardingCam", "EndPlatformCam", "vfxCam"};
        for (int i = 0; i < 5; ++i) {
            GameObject& o = scene.createObject(names[i], i < 2 ? train : nullptr);
            o.transform().setLocalPosition({static_cast<float>(i), 3.0f, -8.0f});
            views.push_back(&o.addComponent<VirtualCamera>());
        }
        scene.runPendingStarts();
    }
    static ComponentTypes makeTypes() {
        ComponentTypes t;
        registerCameraTypes(t);
        return t;
    }
    ComponentTypes types;
    Scene scene;
    CameraDirector* director = nullptr;
    Camera* main = nullptr;
    GameObject* train = nullptr;
    std::vector<VirtualCamera*> views;
};

// One frame of the director while the train moves, switching view every 60 frames so
// that most frames blend.
void BM_DirectorFrameWhileBlending(benchmark::State& state) {
    LevelCameras level;
    int frame = 0;
    for (auto _ : state) {
        level.train->transform().translate({0, 0, 0.1f});
        if (frame % 60 == 0) level.views[static_cast<std::size_t>((frame / 60) % 5)]->setPriority(1);
        level.scene.time().beginFrame(1.0 / 60.0);
        level.director->evaluate(level.scene);
        ++frame;
    }
    benchmark::DoNotOptimize(level.main->transform().position());
}
BENCHMARK(BM_DirectorFrameWhileBlending);

// A hundred pop-up positions projected to the screen, as the HUD does in a busy frame.
void BM_WorldToScreen100(benchmark::State& state) {
    LevelCameras level;
    level.main->transform().setPositionAndRotation({0, 5, -10}, quatFromEuler({15, 10, 0}));
    std::vector<Vec3> points;
    for (int i = 0; i < 100; ++i) points.emplace_back(static_cast<float>(i % 10), 1.0f, static_cast<float>(i));
    for (auto _ : state) {
        for (const Vec3& p : points) benchmark::DoNotOptimize(level.main->worldToScreenPoint(p));
    }
}
BENCHMARK(BM_WorldToScreen100);

}  // namespace
}  // namespace railhop
