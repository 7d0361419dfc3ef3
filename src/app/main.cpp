// railhop: the command line. Plays the game in a window, runs it headless, and
// offers the tools (saved progress, scene validation, benchmarks).
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/bench_s1.h"
#include "app/headless_runner.h"
#include "app/progress_command.h"
#include "app/runtime.h"
#include "app/validate_command.h"
#ifdef RAILHOP_HAS_WINDOW
#include "app/window_runner.h"
#endif

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: the GL driver and the desktop bus keep a few small allocations until exit,
// which the leak checker would turn into a failed window run. Leaks of our own code are caught
// by the test executables, which keep leak checking on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace {

constexpr const char* kVersion = RAILHOP_VERSION;

struct CommandLine {
    bool headless = false;
    std::string scene;
    std::optional<int> level;
    double seconds = 10.0;
    double dt = 1.0 / 60.0;
    std::uint64_t seed = 1;
    std::string saveDir;
    std::string tracePath;
    std::string statePath;
    std::string inputPath;
    bool logToStderr = false;
    // window
    std::string windowSize = "540x960";
    bool fullscreen = false;
    bool showFps = false;
    std::string screenshot;
    double screenshotAt = 0.0;
    int maxFrames = 0;
};

bool parseSize(const std::string& text, int& w, int& h) {
    char extra = 0;
    return std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &extra) == 2 && w > 0 && h > 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"railhop: drive a little train along the tracks, pick the branches, board the passengers."};
    app.set_version_flag("--version", std::string("railhop ") + kVersion);
    CommandLine cl;

    app.add_flag("--headless", cl.headless, "Run without a window (for tests, replays and automated play)");
    auto* sceneOpt = app.add_option("--scene", cl.scene, "Scene file to run")->check(CLI::ExistingFile);
    app.add_option("--level", cl.level, "Build index to run (0 is the loader, 1 to 5 the levels)")
        ->check(CLI::Range(0, 99))
        ->excludes(sceneOpt);
    app.add_option("--seconds", cl.seconds, "Headless: seconds of frame time to run")->check(CLI::PositiveNumber);
    app.add_option("--dt", cl.dt, "Headless: frame duration in seconds")->check(CLI::Range(1e-4, 1.0));
    app.add_option("--seed", cl.seed, "Seed of the run's random numbers");
    app.add_option("--save-dir", cl.saveDir, "Folder of the saved progress (default: $XDG_DATA_HOME/railhop)");
    app.add_option("--trace", cl.tracePath, "Write the run's trace (JSON lines) to this file");
    app.add_option("--state", cl.statePath, "Headless: write the final state snapshot (JSON) to this file");
    app.add_option("--input", cl.inputPath, "Replay this input script (JSON lines)")->check(CLI::ExistingFile);
    app.add_flag("--log", cl.logToStderr, "Also print the debug log on stderr");
    app.add_option("--window", cl.windowSize, "Window size WxH in pixels (default 540x960)");
    app.add_flag("--fullscreen", cl.fullscreen, "Open full screen");
    app.add_flag("--fps", cl.showFps, "Show a frame-time overlay");
    auto* shotOpt = app.add_option("--screenshot", cl.screenshot, "Write the frame at --at SECONDS to this PNG and exit");
    app.add_option("--at", cl.screenshotAt, "Game time of the screenshot in seconds")->needs(shotOpt);
    app.add_option("--frames", cl.maxFrames, "Window runs: stop after N frames (with --fps, print a frame-time summary)")
        ->check(CLI::PositiveNumber);

    // railhop progress show|set|reset
    auto* progress = app.add_subcommand("progress", "Inspect, repair or stage the saved progress");
    std::string progressDir;
    progress->add_option("--save-dir", progressDir, "Folder of the saved progress");
    progress->require_subcommand(1);
    // --save-dir may come after the action too.
    progress->add_subcommand("show", "Print the saved keys and their values")->fallthrough();
    auto* progressSet = progress->add_subcommand("set", "Write one key with its own type")->fallthrough();
    std::string key, value;
    progressSet->add_option("KEY", key, "Key name")->required();
    progressSet->add_option("VALUE", value, "Value")->required();
    progress->add_subcommand("reset", "Clear the saved progress")->fallthrough();

    // railhop validate PATH...
    auto* validate = app.add_subcommand("validate", "Check scene and template files without running them");
    std::vector<std::string> validatePaths;
    validate->add_option("PATH", validatePaths, "Scene or template files")->required();

    // railhop bench s1 --layout FILE [--wagons N] [--dynamic N] [--no-sleep] [--frames N] [--solver-iterations N] [--poses FILE]
    auto* bench = app.add_subcommand("bench", "Run an engine benchmark scenario headless and time it");
    bench->require_subcommand(1);
    auto* s1 = bench->add_subcommand("s1", "The engine stress scene: train, triggers, tweens, timers, boxes");
    railhop::S1Options s1Options;
    s1->add_option("--layout", s1Options.layoutPath, "The scene's layout file (s1-layout.json)")
        ->required()
        ->check(CLI::ExistingFile);
    s1->add_option("--wagons", s1Options.wagons, "Wagons behind the engine")->check(CLI::Range(0, 1000));
    s1->add_option("--dynamic", s1Options.dynamicBoxes, "Dynamic boxes")->check(CLI::Range(0, 50));
    bool noSleep = false;
    s1->add_flag("--no-sleep", noSleep, "Dynamic boxes never go to sleep");
    s1->add_option("--frames", s1Options.frames, "Frames of 1/60 s to run")->check(CLI::Range(1, 10000000));
    s1->add_option("--solver-iterations", s1Options.solverIterations, "Physics solver passes per step (default 10)")
        ->check(CLI::Range(1, 100));
    s1->add_option("--poses", s1Options.posesPath, "Write every 30th frame's counters and poses here (exact floats)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    try {
        if (progress->parsed()) {
            std::string action = progress->get_subcommands().front()->get_name();
            const std::string& dir = progressDir.empty() ? cl.saveDir : progressDir;
            return railhop::runProgressCommand(action, key, value, dir, std::cout, std::cerr);
        }
        if (s1->parsed()) {
            s1Options.allowSleep = !noSleep;
            return railhop::runS1Command(s1Options, std::cout, std::cerr);
        }
        railhop::RunOptions options;
        options.seed = cl.seed;
        options.saveDir = cl.saveDir;
        options.tracePath = cl.tracePath;
        options.inputScriptPath = cl.inputPath;
        options.logToStderr = cl.logToStderr;

        if (validate->parsed()) {
            railhop::Runtime runtime(options, railhop::Runtime::Mode::ToolsOnly);
            return railhop::runValidateCommand(runtime.types(), validatePaths, runtime.templatesDir(), std::cout,
                                               std::cerr);
        }

        int width = 540, height = 960;
        if (!parseSize(cl.windowSize, width, height)) {
            std::cerr << "--window: expected WIDTHxHEIGHT, got \"" << cl.windowSize << "\"\n";
            return 2;
        }

        if (cl.headless) {
            railhop::Runtime runtime(options);
            railhop::HeadlessOptions headless;
            headless.scenePath = cl.scene;
            headless.level = cl.level;
            headless.seconds = cl.seconds;
            headless.dt = cl.dt;
            headless.statePath = cl.statePath;
            return railhop::runHeadless(runtime, headless, std::cerr);
        }
#ifdef RAILHOP_HAS_WINDOW
        railhop::WindowOptions window;
        window.width = width;
        window.height = height;
        window.fullscreen = cl.fullscreen;
        window.showFps = cl.showFps;
        window.screenshotPath = cl.screenshot;
        window.screenshotAt = cl.screenshotAt;
        window.maxFrames = cl.maxFrames;
        window.scenePath = cl.scene;
        window.level = cl.level;
        return railhop::runWindowGame(options, window, std::cerr);
#else
        std::cerr << "this build has no window; run with --headless\n";
        return 2;
#endif
    } catch (const std::exception& e) {
        std::cerr << "railhop: " << e.what() << '\n';
        return 1;
    }
}
