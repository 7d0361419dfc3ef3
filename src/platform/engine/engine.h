#pragma once
// How an engine scene is put together, in one place: the program, the sandbox, the tools and
// every test build their scenes through these two functions, so they all run the same engine.
//
//   ComponentTypes types;
//   registerEngineTypes(types);        // then the program's own: registerGameTypes(types), ...
//   Scene scene(types, seed);
//   addEngineServices(scene, {.saveDir = dir});
#include <iostream>
#include <string>

namespace railhop {

class ComponentTypes;
class Scene;

/// Registers every engine component type (physics, splines, cameras, animation, mesh
/// renderers, UI, device services) into `types`. Call it once per registry, before the
/// program's own types.
void registerEngineTypes(ComponentTypes& types);

struct EngineServiceOptions {
    /// Screen size in pixels that the cameras lay out for; default the 1080×1920 reference.
    int screenWidth = 1080;
    int screenHeight = 1920;
    /// Folder of the saved progress store; empty: a store in memory only (tests).
    std::string saveDir;
    /// Folder of the analytics log; empty: analytics events go to the trace only.
    std::string analyticsDir;
    /// Folder of the animators' clip-set files (assets/animations); empty: only sets added in code.
    std::string clipsDir;
    /// Folder of the sound files (assets/sounds); empty: only sounds added in code.
    std::string soundsDir;
    /// Where the store, the analytics log and the sound files report trouble; must outlive the scene.
    std::ostream* warnings = &std::cerr;
};

/// Adds the engine services to `scene` in their frame order: input, UI routing, physics,
/// tweens, cameras, particles, haptics, audio, analytics, the state report, the saved progress store, the clip library. Call it once, on a scene
/// that has no services yet; reach them afterwards with scene.service<T>().
void addEngineServices(Scene& scene, const EngineServiceOptions& options = {});

}  // namespace railhop
