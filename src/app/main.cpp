// railhop: the command line. Plays the game in a window, runs it headless, and
// offers the tools (saved progress, scene validation, benchmarks).
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/bench_s1.h"
#include "app/headless_runner.h"
#include "app/option_values.h"
#include "app/prefixed_lines.h"
#include "app/progress_command.h"
#include "app/runtime.h"
#include "app/validate_command.h"
#include "platform/render/renderer.h"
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
/// Headless runs of the automatic player: the default limit of game time, seconds.
constexpr double kAutoplaySeconds = 7200.0;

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
    std::string audioOutPath;
    bool logToStderr = false;
    // window
    railhop::WindowSize window{540, 960};
    bool fullscreen = false;
    bool showFps = false;
    bool unpaced = false;
    float worldScale = 0.0f;
    std::string screenshot;
    double screenshotAt = 0.0;
    int maxFrames = 0;
    // the automatic player
    bool autoplay = false;
    bool randomPlayer = false;
    int attempts = 5;
    bool noUpgrades = false;
    bool hazardTour = false;
    std::string policy = "careful";
    bool progress = false;
    // 0 stands for "not given", since --last-level starts at 1.
    int lastLevel = 0;
};

// Numbers are taken as text and read by our own strict readers (option_values.h), so
// that NaN, overflow and trailing junk get a clear message instead of a silent value.
struct NumberTexts {
    std::string level, seconds, dt, seed, window, scale, at, frames, attempts, lastLevel;
    std::string wagons, dynamicBoxes, benchFrames, solverIterations;
};

void readNumbers(const NumberTexts& t, CommandLine& cl, railhop::S1Options& s1) {
    using namespace railhop;
    if (!t.level.empty()) cl.level = readWholeNumber("--level", t.level, 0, 99);
    if (!t.seconds.empty()) cl.seconds = readNumber("--seconds", t.seconds, 0.0, kMaxRunSeconds, true);
    if (!t.dt.empty()) cl.dt = readNumber("--dt", t.dt, 1e-4, 1.0);
    if (!t.seed.empty()) cl.seed = readSeed("--seed", t.seed);
    if (!t.window.empty()) cl.window = readWindowSize("--window", t.window);
    if (!t.scale.empty())
        cl.worldScale = static_cast<float>(readNumber("--scale", t.scale, railhop::Renderer::kMinWorldScale, 1.0));
    if (!t.at.empty()) cl.screenshotAt = readNumber("--at", t.at, 0.0, kMaxRunSeconds);
    if (!t.frames.empty()) cl.maxFrames = readWholeNumber("--frames", t.frames, 1, 10000000);
    if (!t.attempts.empty()) cl.attempts = readWholeNumber("--attempts", t.attempts, 1, 1000);
    if (!t.lastLevel.empty()) cl.lastLevel = readWholeNumber("--last-level", t.lastLevel, 1, 99);
    if (!t.wagons.empty()) s1.wagons = readWholeNumber("--wagons", t.wagons, 0, 1000);
    if (!t.dynamicBoxes.empty()) s1.dynamicBoxes = readWholeNumber("--dynamic", t.dynamicBoxes, 0, 50);
    if (!t.benchFrames.empty()) s1.frames = readWholeNumber("--frames", t.benchFrames, 1, 10000000);
    if (!t.solverIterations.empty())
        s1.solverIterations = readWholeNumber("--solver-iterations", t.solverIterations, 1, 100);
}

// The automatic player's way of playing. The hold-only player never steers, so it cannot
// make the hazard tour: asking for both is refused rather than one quietly ignored.
railhop::AutoPlayOptions::Policy autoplayPolicy(const CommandLine& cl, const CLI::App& app) {
    using Policy = railhop::AutoPlayOptions::Policy;
    if (cl.policy == "careful") return Policy::careful;
    if (cl.policy != "hold")
        throw railhop::OptionError("--autoplay-policy: \"" + cl.policy + "\" is not a policy (careful or hold)");
    if (app.count("--hazard-tour") > 0) throw railhop::OptionError("--hazard-tour is not for --autoplay-policy hold");
    return Policy::holdOnly;
}

// A value option given an empty value ("--seed ''") is refused like any other bad value,
// never taken as not given.
void refuseEmptyValues(const CLI::App& app) {
    for (const CLI::Option* option : app.get_options()) {
        if (option->count() == 0 || option->get_type_size_max() == 0) continue;  // not given, or a flag
        for (const std::string& value : option->results())
            if (value.empty()) throw railhop::OptionError(option->get_name() + " was given an empty value");
    }
    for (const CLI::App* sub : app.get_subcommands())
        if (sub->parsed()) refuseEmptyValues(*sub);
}

// Options that only one kind of run uses are refused in the other, never ignored.
void refuseOptionsOfTheOtherRun(const CLI::App& app, bool headless, bool autoplay) {
    if (!autoplay)
        for (const char* name :
             {"--attempts", "--no-upgrades", "--hazard-tour", "--autoplay-policy", "--progress", "--last-level"})
            if (app.count(name) > 0)
                throw railhop::OptionError(std::string(name) + " is an option of the automatic player (add --autoplay)");
    const std::vector<std::string> headlessOnly = {"--seconds", "--dt", "--state"};
    const std::vector<std::string> windowOnly = {"--window", "--fullscreen", "--fps", "--unpaced", "--scale", "--screenshot", "--at", "--frames"};
    for (const std::string& name : headless ? windowOnly : headlessOnly) {
        if (app.count(name) == 0) continue;
        throw railhop::OptionError(name +
                                   (headless ? " is for window runs; a headless run writes --trace and --state"
                                             : " is for headless runs (add --headless); a window run stops with "
                                               "--frames N or --screenshot FILE --at S"));
    }
}

#ifdef RAILHOP_HAS_WINDOW
// With no display server to talk to, SDL still probes Wayland, whose library prints a
// misleading line about XDG_RUNTIME_DIR before SDL falls back to the next driver. Skip
// the probe when it cannot succeed; a driver the user chose is left alone.
void skipImpossibleWaylandProbe() {
    if (std::getenv("SDL_VIDEODRIVER") || std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR")) return;
    ::setenv("SDL_VIDEODRIVER", "x11,kmsdrm,offscreen", 0);
}
#endif


// The tools' own arguments: railhop progress, validate and bench s1.
struct ToolArguments {
    CLI::App* progress = nullptr;
    CLI::App* validate = nullptr;
    CLI::App* bench = nullptr;
    CLI::App* s1 = nullptr;
    std::string progressDir, action, key, value;
    std::vector<std::string> validatePaths;
    railhop::S1Options s1Options;
    bool noSleep = false;
};

// The options of a run, in a window or headless (the help lists them in this order).
void addRunOptions(CLI::App& app, CommandLine& cl, NumberTexts& numbers) {
    app.add_flag("--headless", cl.headless, "Run without a window (for tests, replays and automated play)");
    auto* sceneOpt = app.add_option("--scene", cl.scene, "Scene file to run")->check(CLI::ExistingFile);
    app.add_option("--level", numbers.level, "Build index to run (0 is the loader, 1 to 5 the levels)")
        ->type_name("N")
        ->excludes(sceneOpt);
    app.add_option("--seconds", numbers.seconds, "Headless: seconds of frame time to run (up to 86400)")->type_name("S");
    app.add_option("--dt", numbers.dt, "Headless: frame duration in seconds (0.0001 to 1)")->type_name("D");
    app.add_option("--seed", numbers.seed, "Seed of the run's random numbers (decimal, 0 to 2^64-1)")->type_name("N");
    app.add_option("--save-dir", cl.saveDir, "Folder of the saved progress (default: $XDG_DATA_HOME/railhop)");
    app.add_option("--trace", cl.tracePath, "Write the run's trace (JSON lines) to this file");
    app.add_option("--state", cl.statePath, "Headless: write the final state snapshot (JSON) to this file");
    app.add_option("--audio-out", cl.audioOutPath, "Write the run's sound (16-bit stereo WAV, 44.1 kHz) to this file");
    app.add_option("--input", cl.inputPath, "Replay this input script (JSON lines)")->check(CLI::ExistingFile);
    app.add_flag("--log", cl.logToStderr, "Also print the debug log on stderr");
    app.add_option("--window", numbers.window, "Window size WxH in pixels (default 540x960)")->type_name("WxH");
    app.add_flag("--fullscreen", cl.fullscreen, "Open full screen");
    app.add_flag("--fps", cl.showFps, "Show a frame-time overlay");
    app.add_flag("--unpaced", cl.unpaced,
                 "Window runs: draw frames back to back, without vsync or the game's frame-rate cap (to measure)");
    app.add_option("--scale", numbers.scale, "Window runs: draw the world at S of the window's pixels (0.75 to 1)")
        ->type_name("S");
    auto* shotOpt = app.add_option("--screenshot", cl.screenshot, "Write the frame at --at SECONDS to this PNG and exit");
    app.add_option("--at", numbers.at, "Game time of the screenshot in seconds")->type_name("S")->needs(shotOpt);
    app.add_option("--frames", numbers.frames, "Window runs: stop after N frames (with --fps, print a frame-time summary)")
        ->type_name("N");
}

// The automatic player's options (and the random player, which excludes it).
void addAutoplayOptions(CLI::App& app, CommandLine& cl, NumberTexts& numbers) {
    auto* autoplayOpt =
        app.add_flag("--autoplay", cl.autoplay, "Let the automatic player play (it reports each run on stdout)");
    app.add_flag("--random-player", cl.randomPlayer,
                 "Touch the screen at random instead (taps, holds, swipes; drawn from --seed), for soaks")
        ->excludes(autoplayOpt);
    app.add_option("--attempts", numbers.attempts, "Autoplay: runs of one level before it gives up (default 5)")
        ->type_name("N");
    app.add_flag("--no-upgrades", cl.noUpgrades, "Autoplay: never buy upgrades");
    app.add_flag("--hazard-tour", cl.hazardTour, "Autoplay: drive into every hazard of each level first, then finish it");
    app.add_option("--autoplay-policy", cl.policy,
                   "Autoplay: careful (the default: waits, steers, buys) or hold (only holds, buys nothing)")
        ->type_name("NAME");
    app.add_flag("--progress", cl.progress, "Autoplay: keep a progress line, rewritten in place, on stdout");
    app.add_option("--last-level", numbers.lastLevel,
                   "Autoplay: stop once this level is completed (default: the last of the build list)")
        ->type_name("N");
}

// The tools: railhop progress, validate and bench.
void addToolCommands(CLI::App& app, ToolArguments& tools, NumberTexts& numbers) {
    // railhop progress show|set|reset; --save-dir may come before or after the action.
    tools.progress = app.add_subcommand("progress", "Inspect, repair or stage the saved progress");
    tools.progress->add_option("--save-dir", tools.progressDir, "Folder of the saved progress");
    tools.progress->add_option("ACTION", tools.action, "show, set KEY VALUE, or reset");
    tools.progress->add_option("KEY", tools.key, "set: the key's name");
    tools.progress->add_option("VALUE", tools.value, "set: the value, of the key's own type");

    // railhop validate PATH...
    tools.validate = app.add_subcommand("validate", "Check scene and template files without running them");
    tools.validate->add_option("PATH", tools.validatePaths, "Scene or template files")->required();

    // railhop bench s1 --layout FILE [--wagons N] [--dynamic N] [--no-sleep] [--frames N] [--solver-iterations N] [--poses FILE]
    tools.bench = app.add_subcommand("bench", "Run an engine benchmark scenario headless and time it");
    tools.bench->require_subcommand(1);
    tools.s1 = tools.bench->add_subcommand("s1", "The engine stress scene: train, triggers, tweens, timers, boxes");
    CLI::App* s1 = tools.s1;
    s1->add_option("--layout", tools.s1Options.layoutPath, "The scene's layout file (s1-layout.json)")
        ->required()
        ->check(CLI::ExistingFile);
    s1->add_option("--wagons", numbers.wagons, "Wagons behind the engine (0 to 1000)")->type_name("N");
    s1->add_option("--dynamic", numbers.dynamicBoxes, "Dynamic boxes (0 to 50)")->type_name("N");
    s1->add_flag("--no-sleep", tools.noSleep, "Dynamic boxes never go to sleep");
    s1->add_option("--frames", numbers.benchFrames, "Frames of 1/60 s to run")->type_name("N");
    s1->add_option("--solver-iterations", numbers.solverIterations, "Physics solver passes per step (1 to 100, default 10)")
        ->type_name("N");
    s1->add_option("--poses", tools.s1Options.posesPath, "Write every 30th frame's counters and poses here (exact floats)");
}

// The checks a single option cannot make on its own. Returns the automatic player's policy;
// throws OptionError.
railhop::AutoPlayOptions::Policy checkOptions(const CLI::App& app, ToolArguments& tools, const NumberTexts& numbers,
                                              CommandLine& cl) {
    refuseEmptyValues(app);
    readNumbers(numbers, cl, tools.s1Options);
    const railhop::AutoPlayOptions::Policy policy = autoplayPolicy(cl, app);
    if (!tools.progress->parsed() && !tools.validate->parsed() && !tools.bench->parsed())
        refuseOptionsOfTheOtherRun(app, cl.headless, cl.autoplay);
    if (app.count("--save-dir") > 0) railhop::checkSaveFolder("--save-dir", cl.saveDir);
    if (tools.progress->count("--save-dir") > 0) railhop::checkSaveFolder("--save-dir", tools.progressDir);
    return policy;
}

railhop::RunOptions runOptionsOf(const CommandLine& cl, railhop::AutoPlayOptions::Policy policy) {
    railhop::RunOptions options;
    options.seed = cl.seed;
    options.saveDir = cl.saveDir;
    options.tracePath = cl.tracePath;
    options.inputScriptPath = cl.inputPath;
    options.audioOutPath = cl.audioOutPath;
    options.logToStderr = cl.logToStderr;
    options.randomPlayer = cl.randomPlayer;
    if (cl.autoplay) {
        railhop::AutoPlayOptions autoplay;
        autoplay.attemptsPerLevel = cl.attempts;
        autoplay.buyUpgrades = !cl.noUpgrades;
        autoplay.hazardTour = cl.hazardTour;
        autoplay.policy = policy;
        autoplay.lastLevel = cl.lastLevel;
        autoplay.quitWhenOver = cl.headless;
        options.autoplay = autoplay;
        options.autoplayProgress = cl.progress;
    }
    return options;
}

railhop::HeadlessOptions headlessOptionsOf(const CommandLine& cl, const NumberTexts& numbers) {
    railhop::HeadlessOptions headless;
    headless.scenePath = cl.scene;
    headless.level = cl.level;
    // The automatic player ends the run itself; the limit only stops one that never ends.
    headless.seconds = numbers.seconds.empty() && cl.autoplay ? kAutoplaySeconds : cl.seconds;
    headless.dt = cl.dt;
    headless.statePath = cl.statePath;
    return headless;
}

#ifdef RAILHOP_HAS_WINDOW
railhop::WindowOptions windowOptionsOf(const CommandLine& cl, int argc, char** argv) {
    railhop::WindowOptions window;
    window.width = cl.window.width;
    window.height = cl.window.height;
    window.fullscreen = cl.fullscreen;
    window.showFps = cl.showFps;
    window.unpaced = cl.unpaced;
    window.worldScale = cl.worldScale;
    window.screenshotPath = cl.screenshot;
    window.screenshotAt = cl.screenshotAt;
    window.maxFrames = cl.maxFrames;
    window.scenePath = cl.scene;
    window.level = cl.level;
    if (argc > 0 && argv[0] && argv[0][0]) window.programPath = argv[0];
    return window;
}
#endif

// Runs what the command line asks for: a tool, a headless run or the window.
int runCommand(const CommandLine& cl, const NumberTexts& numbers, ToolArguments& tools,
               railhop::AutoPlayOptions::Policy policy, int argc, char** argv) {
    if (tools.progress->parsed()) {
        const std::string& dir = tools.progress->count("--save-dir") > 0 ? tools.progressDir : cl.saveDir;
        return railhop::runProgressCommand(tools.action, tools.key, tools.value, dir, std::cout, std::cerr);
    }
    if (tools.s1->parsed()) {
        tools.s1Options.allowSleep = !tools.noSleep;
        return railhop::runS1Command(tools.s1Options, std::cout, std::cerr);
    }
    const railhop::RunOptions options = runOptionsOf(cl, policy);
    if (tools.validate->parsed()) {
        railhop::Runtime runtime(options, railhop::Runtime::Mode::ToolsOnly);
        return railhop::runValidateCommand(runtime.types(), tools.validatePaths, runtime.templatesDir(), std::cout,
                                           std::cerr);
    }
    if (cl.headless) {
        railhop::Runtime runtime(options);
        return railhop::runHeadless(runtime, headlessOptionsOf(cl, numbers), std::cerr);
    }
#ifdef RAILHOP_HAS_WINDOW
    const railhop::WindowOptions window = windowOptionsOf(cl, argc, argv);
    skipImpossibleWaylandProbe();
    return railhop::runWindowGame(options, window, std::cerr);
#else
    (void)argc;
    (void)argv;
    std::cerr << "this build has no window; run with --headless\n";
    return 2;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // Every line the program writes on stderr starts with "railhop: ".
    std::streambuf* const stderrBuffer = std::cerr.rdbuf();
    railhop::PrefixedLines prefixed(stderrBuffer, "railhop: ");
    std::cerr.rdbuf(&prefixed);
    struct RestoreStderr {
        std::streambuf* original;
        ~RestoreStderr() { std::cerr.rdbuf(original); }
    } restore{stderrBuffer};

    CLI::App app{"railhop: drive a little train along the tracks, pick the branches, board the passengers."};
    app.set_version_flag("--version", std::string("railhop ") + kVersion);
    app.option_defaults()->disable_flag_override();  // "--headless=yes" is refused, not read as a value
    CommandLine cl;
    NumberTexts numbers;
    ToolArguments tools;
    addRunOptions(app, cl, numbers);
    addAutoplayOptions(app, cl, numbers);
    addToolCommands(app, tools, numbers);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        std::cerr << e.what() << " (see railhop --help)\n";
        return 2;
    }

    railhop::AutoPlayOptions::Policy policy = railhop::AutoPlayOptions::Policy::careful;
    try {
        policy = checkOptions(app, tools, numbers, cl);
    } catch (const railhop::OptionError& e) {
        std::cerr << e.what() << '\n';
        return 2;
    }

    try {
        return runCommand(cl, numbers, tools, policy, argc, argv);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
