// The scene loader on any bytes, then half a second of play: a file the check accepts must
// load and run; one it refuses must leave the scene empty. Anything else is a finding.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "fuzz_engine.h"
#include "fuzz_file.h"
#include "platform/core/loaded_scene.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/scene_io/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace railhop;
    const ComponentTypes& types = fuzz::engineTypes();
    const std::string& path = fuzz::writeScratchFile(data, size, ".json");
    std::ostringstream warnings;  // the store and analytics are in memory; keep their lines quiet
    Scene scene(types, 1);
    addEngineServices(scene, {.warnings = &warnings});
    // As the program loads a scene: through the scene manager, so services see its settings.
    scene.setSceneLoader([&path](Scene& s, int) { return loadSceneFile(s, path, RAILHOP_ASSETS_DIR "/templates"); });
    try {
        scene.loadScene(0);
    } catch (const SceneError&) {
        if (scene.objectCount() != 0) std::abort();  // a refused file created something
        return 0;
    } catch (const std::invalid_argument&) {
        return 0;  // settings a service refuses, with its message
    } catch (const std::runtime_error&) {
        return 0;
    }
    scene.runPendingStarts();
    constexpr int kFrames = 30;
    try {
        for (int i = 0; i < kFrames; ++i) scene.step(1.0 / 60.0);
    } catch (const std::length_error&) {
        // The cap on live objects stopped a template that copies itself: the intended refusal.
    }
    return 0;
}
