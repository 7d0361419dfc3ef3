// Plays a scene file in a window with every engine service, for checking the renderer and the
// sandbox on their own: render_preview SCENE [--window WxH] [--screenshot FILE --at SECONDS]
// [--input SCRIPT] [--fps] [--frames N]. The program itself (railhop) runs the same window loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "app/window_runner.h"
#include "platform/anim/animator.h"
#include "platform/camera/camera_director.h"
#include "platform/camera/camera_types.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene_io/scene_file.h"
#include "platform/services/services_types.h"
#include "platform/spline/spline_types.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"
#include "sandbox/sandbox_train.h"

// GL drivers keep a few allocations until the process ends; they are not ours to free.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
    using namespace railhop;
    if (argc < 2) {
        std::cerr << "usage: render_preview SCENE [--window WxH] [--screenshot FILE --at S] [--input FILE] [--fps] [--frames N]\n";
        return 2;
    }
    WindowOptions window;
    window.scenePath = argv[1];
    std::string inputPath;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--window" && hasValue) std::sscanf(argv[++i], "%dx%d", &window.width, &window.height);
        else if (a == "--screenshot" && hasValue) window.screenshotPath = argv[++i];
        else if (a == "--at" && hasValue) window.screenshotAt = std::atof(argv[++i]);
        else if (a == "--input" && hasValue) inputPath = argv[++i];
        else if (a == "--frames" && hasValue) window.maxFrames = std::atoi(argv[++i]);
        else if (a == "--fps") window.showFps = true;
        else {
            std::cerr << "unknown option " << a << '\n';
            return 2;
        }
    }
    try {
        ComponentTypes types;
        registerPhysicsTypes(types);
        registerSplineTypes(types);
        registerCameraTypes(types);
        registerAnimTypes(types);
        registerRenderTypes(types);
        registerUiTypes(types);
        registerServiceTypes(types);
        registerSandboxTypes(types);
        Scene scene(types, 1);
        auto& input = scene.addService(std::make_unique<Input>());
        if (!inputPath.empty()) input.addSource(std::make_unique<InputScript>(InputScript::load(inputPath)));
        scene.addService(std::make_unique<UiSystem>());
        scene.addService(std::make_unique<PhysicsWorld>());
        scene.addService(std::make_unique<TweenSystem>());
        scene.addService(std::make_unique<CameraDirector>());
        const std::string templates = std::string(RAILHOP_ASSETS_DIR) + "/templates";
        return runSceneWindow(
            scene, [&](Scene& s) { loadSceneFile(s, window.scenePath, templates); }, window, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
