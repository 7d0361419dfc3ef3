/*
 * Puts a run together and loads its scenes. The constructor works in a fixed order: component
 * types, the scene built on them, trace and log sinks, engine services, the parts that use those
 * services, and last the build list with its loader. Afterwards scenes are loaded by index, by
 * level or by file path, and each way ends in scene_->loadScene with an index into buildList_. The
 * scene and buildList_ must therefore agree whenever the list changes.
 */
#include "app/runtime.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "app/game_types.h"
#include "app/sample_components.h"
#include "autoplay/random_player.h"
#include "autoplay/run_report.h"
#include "flow/splash_screen.h"
#include "platform/audio/audio.h"
#include "platform/audio/wav_file.h"
#include "platform/core/loaded_scene.h"
#include "platform/core/types.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/prefs/pref_store.h"
#include "platform/scene_io/scene_file.h"
#include "sandbox/sandbox_train.h"

namespace railhop {
namespace {

/// The analytics log's folder: the save folder when one is given, else $XDG_STATE_HOME/railhop
/// (or ~/.local/state/railhop); empty when neither can be found.
std::string analyticsDir(const std::string& saveDir) {
    if (!saveDir.empty()) return saveDir;
    const char* state = std::getenv("XDG_STATE_HOME");
    // Only an absolute path counts: with XDG_STATE_HOME set to "state" the choice falls through to
    // HOME.
    if (state && state[0] == '/') return std::string(state) + "/railhop";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/railhop";
    return {};
}

}  // namespace

Runtime::Runtime(const RunOptions& options, Mode mode) : options_(options) {
    types_ = std::make_unique<ComponentTypes>();
    registerEngineTypes(*types_);
    registerGameTypes(*types_);
    registerSampleTypes(*types_);
    registerSandboxTypes(*types_);
    // The scene is built on *types_, so the types come first. types_ is also declared before
    // scene_, so it is destroyed after it.
    scene_ = std::make_unique<Scene>(*types_, options_.seed);
    // In this mode buildList_ and saveDir_ stay empty, so loadBuildIndex throws for every index.
    if (mode == Mode::ToolsOnly) return;

    Scene& scene = *scene_;
    if (!options_.tracePath.empty()) {
        // The sink is shared with the scene's trace, and the pointer kept here lets finishTrace
        // close it and learn whether writing failed.
        traceFile_ = std::make_shared<TraceFileSink>(options_.tracePath);
        scene.trace().addSink(traceFile_);
    }
    if (options_.logToStderr) scene.log().addSink([](std::string_view line) { std::cerr << line << '\n'; });

    // A broken script is refused before anything runs (and before the save store opens).
    std::unique_ptr<InputScript> script;
    if (!options_.inputScriptPath.empty())
        script = std::make_unique<InputScript>(InputScript::load(options_.inputScriptPath));
    saveDir_ = options_.saveDir.empty() ? defaultSaveDir() : options_.saveDir;
    EngineServiceOptions services;
    services.screenWidth = options_.screenWidth;
    services.screenHeight = options_.screenHeight;
    services.saveDir = saveDir_;
    // Passes the option, not saveDir_: when no folder was given, the analytics log goes to the
    // state folder and not to the default save folder.
    services.analyticsDir = analyticsDir(options_.saveDir);
    services.clipsDir = options_.assetsDir + "/animations";
    services.soundsDir = options_.assetsDir + "/sounds";
    addEngineServices(scene, services);
    if (script) scene.service<Input>().addSource(std::move(script));
    if (!options_.audioOutPath.empty())
        scene.service<Audio>().addOutput(std::make_shared<WavFileOutput>(options_.audioOutPath, Audio::kSampleRate));
    // The automatic player wins when both players are asked for. Its report is added to the trace
    // before the player is attached.
    if (options_.autoplay) {
        scene.trace().addSink(std::make_shared<RunReport>(std::cout, options_.autoplayProgress));
        autoPlayer_ = &AutoPlayer::attach(scene, *options_.autoplay);
    } else if (options_.randomPlayer) {
        RandomPlayer::attach(scene, options_.seed);
    }

    buildList_ = readBuildListFile(options_.assetsDir);
    scene.setBuildList(buildList_);
    const std::string templates = templatesDir();
    scene.setSceneLoader([this, templates](Scene& s, int index) {
        // The railhop:: is needed because the member loadSceneFile hides the free function of that
        // name. buildList_ is read through this at each call, so paths added later are found,
        // while templates is a copy held by the loader.
        return railhop::loadSceneFile(s, buildList_.at(static_cast<std::size_t>(index)), templates);
    });
}

Runtime::~Runtime() {
    // Saves are synced while the store still exists; a ToolsOnly scene was given no services. The
    // explicit reset tears the scene down while the other members are alive, since traceFile_ is
    // declared later and would otherwise be released first.
    if (scene_)
        if (auto* prefs = scene_->findService<PrefStore>()) prefs->sync();
    scene_.reset();
}

bool Runtime::finishTrace(std::ostream& err) {
    if (!traceFile_) return true;
    const std::string problem = traceFile_->close();
    if (problem.empty()) return true;
    err << problem << '\n';
    return false;
}

void Runtime::loadBuildIndex(int index) {
    if (index < 0 || index >= static_cast<int>(buildList_.size()))
        throw std::runtime_error("no scene with build index " + std::to_string(index) + " (the build list has " +
                                 std::to_string(buildList_.size()) + ")");
    scene_->loadScene(index);
}

// Loads build index 0, then asks its loader to play the level. Level 0 stops after the load and
// leaves the loader as it is. The checks on the list come after that load, so index 0 is already
// loaded when they throw.
void Runtime::startLevel(int level) {
    if (level < 0) throw std::runtime_error("no level " + std::to_string(level));
    loadBuildIndex(0);
    if (level == 0) return;
    // The loader has woken but not started: it plays `level` as the game would, past the last
    // scene too (a scene of the five drawn from the run's seed).
    const int scenes = static_cast<int>(buildList_.size());
    const bool drawn = level > splashScreen::kLastLevelScene;
    // A level past kLastLevelScene borrows one of the earlier scenes, so the list must reach
    // kLastLevelScene itself. Any other level needs its own entry: with 4 scenes, level 3 passes
    // and level 4, if not drawn, is refused.
    if (drawn ? scenes <= splashScreen::kLastLevelScene : level >= scenes)
        throw std::runtime_error("no scene for level " + std::to_string(level) + " (the build list has " +
                                 std::to_string(scenes) + ")");
    if (startLoaderOnLevel(level)) return;
    // Without a loader the level is used as a plain build index. A drawn level can pass the check
    // above and still lie beyond the list, so the size is tested again.
    if (level >= scenes)
        throw std::runtime_error("no scene with build index " + std::to_string(level) + " (the build list has " +
                                 std::to_string(buildList_.size()) + ", and its first scene has no level loader)");
    loadBuildIndex(level);
}

void Runtime::loadSceneFile(const std::string& path) {
    // A file outside the build list joins it, so that reloading the active scene works for it too.
    std::error_code ec;
    // Canonical paths let different spellings of one file match, such as "a/../b.json" and
    // "b.json". The weak form also accepts a path whose last parts do not exist.
    const auto wanted = std::filesystem::weakly_canonical(path, ec);
    for (std::size_t i = 0; i < buildList_.size(); ++i) {
        if (std::filesystem::weakly_canonical(buildList_[i], ec) == wanted) {
            scene_->loadScene(static_cast<int>(i));
            return;
        }
    }
    // The new path takes the next index: in a list of 8 it becomes 8. It must be in buildList_
    // before loadScene, because the loader looks the index up there.
    buildList_.push_back(path);
    scene_->setBuildList(buildList_);
    scene_->loadScene(static_cast<int>(buildList_.size() - 1));
}

}  // namespace railhop
