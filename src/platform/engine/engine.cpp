/*
 * Fills a type registry and equips a scene with the engine's services. The first function hands
 * one registry to each module in turn, then adds what no module covers here: a check for sound
 * files and the Lifetime component. The second gives each service to the scene and uses the
 * returned references to wire some together: input asks the UI where an element is, and settings
 * pass their values on to haptics and audio. Both callbacks capture plain references, so what they
 * refer to must live as long as they can be called.
 */
#include "platform/engine/engine.h"

#include <memory>

#include "platform/anim/animator.h"
#include "platform/anim/clip_library.h"
#include "platform/audio/audio.h"
#include "platform/audio/sound_clip.h"
#include "platform/camera/camera_director.h"
#include "platform/camera/camera_types.h"
#include "platform/core/scene.h"
#include "platform/core/state_report.h"
#include "platform/core/types.h"
#include "platform/engine/lifetime.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/pref_store.h"
#include "platform/prefs/settings.h"
#include "platform/render/mesh_renderer.h"
#include "platform/services/analytics.h"
#include "platform/services/haptics.h"
#include "platform/services/screen_wake.h"
#include "platform/services/services_types.h"
#include "platform/spline/spline_types.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"

namespace railhop {

void registerEngineTypes(ComponentTypes& types) {
    registerPhysicsTypes(types);
    registerSplineTypes(types);
    registerCameraTypes(types);
    registerAnimTypes(types);
    registerRenderTypes(types);
    registerUiTypes(types);
    registerInputScriptFiles(types);
    // Sound files decode as the audio service will decode them.
    types.addAssetKind({"sound", "", {".ogg"}, [](const AssetFile& file, std::vector<std::string>& errors) {
                            try {
                                // Only the failure matters here: a runtime_error becomes one entry
                                // in the list, while other exception types pass through to the
                                // caller.
                                readSoundFile(file.path);
                            } catch (const std::runtime_error& e) {
                                errors.push_back(e.what());
                            }
                        }});
    registerServiceTypes(types);
    registerParticleTypes(types);
    // Adding a name or C++ type twice throws std::logic_error, so a second call on the same
    // registry fails here at the latest.
    types.add<Lifetime>("Lifetime");
}

void addEngineServices(Scene& scene, const EngineServiceOptions& options) {
    // A null pointer falls back to std::cerr, which lets the services below take a plain
    // reference.
    std::ostream& warnings = options.warnings ? *options.warnings : std::cerr;
    // Services run in the order they are added: input first, then the UI's routing of it,
    // physics, tweens, cameras.
    Input& input = scene.addService(std::make_unique<Input>());
    UiSystem& ui = scene.addService(std::make_unique<UiSystem>());
    // Input scripts and tests put fingers on UI elements by name.
    input.setElementLocator([&scene, &ui](std::string_view name) { return ui.elementCentre(scene, name); });
    scene.addService(std::make_unique<PhysicsWorld>());
    scene.addService(std::make_unique<TweenSystem>());
    scene.addService(std::make_unique<CameraDirector>()).setScreenSize(options.screenWidth, options.screenHeight);
    scene.addService(std::make_unique<ParticleSystem>(scene.seed()));
    Haptics& haptics = scene.addService(std::make_unique<Haptics>(scene.trace()));
    scene.addService(std::make_unique<ScreenWake>());
    Audio& audio = scene.addService(std::make_unique<Audio>(scene.trace(), scene.time(), options.soundsDir, warnings));
    scene.addService(std::make_unique<Analytics>(scene, options.analyticsDir, warnings));
    scene.addService(std::make_unique<StateReport>());
    // The settings below test the same saveDir, so both use that folder or both stay in memory.
    if (options.saveDir.empty())
        scene.addService(PrefStore::inMemory(warnings));
    else
        scene.addService(PrefStore::open(options.saveDir, warnings));
    Settings& settings = scene.addService(options.saveDir.empty() ? Settings::inMemory(warnings)
                                                                  : Settings::open(options.saveDir, warnings));
    // Settings come after haptics and audio because this listener needs both references. With
    // soundEffects true and music false, only the Music bus is switched off.
    settings.addListener([&haptics, &audio](const SettingValues& values) {
        haptics.setDeviceEnabled(values.vibration);
        audio.setBusEnabled(AudioBus::Effects, values.soundEffects);
        audio.setBusEnabled(AudioBus::Music, values.music);
    });
    scene.addService(std::make_unique<ClipLibrary>(options.clipsDir));
}

}  // namespace railhop
