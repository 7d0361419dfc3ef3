#include "app/headless_runner.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "flow/progress_keys.h"
#include "platform/audio/audio.h"
#include "platform/core/state_report.h"
#include "platform/prefs/pref_store.h"

namespace railhop {

nlohmann::ordered_json stateSnapshot(Runtime& runtime) {
    Scene& scene = runtime.scene();
    nlohmann::ordered_json state;
    state["scene"] = {{"index", scene.buildIndex()}, {"name", scene.sceneName()}};
    state["frame"] = scene.time().frameCount();
    state["time"] = scene.time().time();
    state["real"] = scene.time().unscaledTime();
    state["timeScale"] = scene.time().timeScale();
    // Every stored key, and the game's own keys as null while they are absent.
    nlohmann::ordered_json progress = nlohmann::ordered_json::object();
    if (auto* prefs = scene.findService<PrefStore>()) {
        for (const SavedKey& key : savedKeys()) progress[std::string(key.key)] = nullptr;
        for (const PrefEntry& entry : prefs->entries()) {
            if (entry.type() == PrefType::Int)
                progress[entry.key] = std::get<std::int64_t>(entry.value);
            else
                progress[entry.key] = std::get<float>(entry.value);
        }
    }
    state["progress"] = progress;
    if (auto* audio = scene.findService<Audio>()) state["audio"] = audio->state();
    // The game's own sections, from the components alive at the end of the run.
    if (auto* report = scene.findService<StateReport>()) report->write(state);
    return state;
}

int runHeadless(Runtime& runtime, const HeadlessOptions& options, std::ostream& err) {
    Scene& scene = runtime.scene();
    try {
        if (!options.scenePath.empty())
            runtime.loadSceneFile(options.scenePath);
        else
            runtime.startLevel(options.level.value_or(0));

        const auto frames = static_cast<long long>(std::llround(options.seconds / options.dt));
        for (long long i = 0; i < frames && !scene.quitRequested(); ++i) scene.step(options.dt);
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return 1;
    }
    int code = 0;
    if (const AutoPlayer* player = runtime.autoPlayer()) {
        // The report's lines are on stdout; how the player ended decides the exit code.
        if (player->result() == AutoPlayer::Result::gaveUp) {
            err << "autoplay: " << player->summary() << '\n';
            code = 1;
        } else if (player->result() == AutoPlayer::Result::playing) {
            err << "autoplay: the run's " << options.seconds << " s ran out at " << player->summary() << '\n';
            code = 1;
        }
    }
    if (!runtime.finishTrace(err)) code = 1;
    if (!options.statePath.empty()) {
        std::ofstream out(options.statePath, std::ios::binary | std::ios::trunc);
        if (out) {
            // Replace bytes that are not UTF-8 (a scene named after its file) rather than fail.
            out << stateSnapshot(runtime).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
            out.close();  // a full disk shows only once the last bytes go out
        }
        if (!out) {
            err << "cannot write state file " << options.statePath << ": " << std::strerror(errno) << '\n';
            return 1;
        }
    }
    return code;
}

}  // namespace railhop
