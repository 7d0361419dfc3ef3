#pragma once
// Everything a run needs, put together once: the component types, the live scene with
// its engine services in frame order, the build list and the scene loader. The
// headless runner, the window runner and the benchmarks all start from here.
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "autoplay/auto_player.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"

namespace railhop {

struct RunOptions {
    std::uint64_t seed = 1;
    /// Folder of the saved progress and the analytics log; empty: the platform's default.
    std::string saveDir;
    /// Folder with build.json, scenes/ and templates/.
    std::string assetsDir = RAILHOP_ASSETS_DIR;
    /// Trace file to write (JSON lines); empty: none.
    std::string tracePath;
    /// WAV file that gets the run's mix (16-bit stereo PCM); empty: none.
    std::string audioOutPath;
    /// Input script to replay (JSON lines); empty: none.
    std::string inputScriptPath;
    /// Print debug log lines on stderr too.
    bool logToStderr = false;
    /// Play with the automatic player (autoplay/auto_player.h); none: the player's own fingers.
    std::optional<AutoPlayOptions> autoplay;
    /// With the automatic player: keep a progress line on stdout below the report's lines.
    bool autoplayProgress = false;
    /// Touches at random from the run's seed instead (autoplay/random_player.h).
    bool randomPlayer = false;
    /// Screen size in pixels that the cameras and the canvas lay out for.
    int screenWidth = 1080;
    int screenHeight = 1920;
};

class Runtime {
public:
    enum class Mode {
        Play,       ///< the scene with every service, the save store and the trace
        ToolsOnly,  ///< the component types and paths only (validation); no store is opened
    };
    /// Builds the scene and its services; throws std::runtime_error with a clear message on bad options.
    explicit Runtime(const RunOptions& options, Mode mode = Mode::Play);
    ~Runtime();

    Scene& scene() { return *scene_; }
    const ComponentTypes& types() const { return *types_; }
    const RunOptions& options() const { return options_; }
    std::string templatesDir() const { return options_.assetsDir + "/templates"; }
    /// The save folder in use (the option, or the platform default).
    const std::string& saveDir() const { return saveDir_; }
    /// The automatic player when the options asked for one (it reports on stdout), else null.
    AutoPlayer* autoPlayer() const { return autoPlayer_; }

    /// Closes the trace file, if the run writes one; false, with the reason on `err`, when
    /// some of it could not be written.
    bool finishTrace(std::ostream& err);

    /// Loads build index `index` now.
    void loadBuildIndex(int index);
    /// Runs level `level` the way the game starts: build index 0 with its loader playing running
    /// level `level` (0: the loader as it is, with the saved level). A first scene without a
    /// loader loads build index `level` directly; std::runtime_error when there is none.
    void startLevel(int level);
    /// Loads the scene file at `path` now (as build index -1 unless it is in the build list).
    void loadSceneFile(const std::string& path);

private:
    RunOptions options_;
    std::string saveDir_;
    std::vector<std::string> buildList_;
    std::unique_ptr<ComponentTypes> types_;
    std::unique_ptr<Scene> scene_;
    AutoPlayer* autoPlayer_ = nullptr;
    std::shared_ptr<TraceFileSink> traceFile_;
};

}  // namespace railhop
