// The program as a player or a script sees it: arguments, exit codes, traces, state files.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "temp_path.h"

namespace {

namespace fs = std::filesystem;

// A code of -1 means that no normal exit was seen, so it matches none of the exit codes the tests
// expect.
struct Result {
    int code;
    std::string output;  // stdout and stderr together
};

// Runs the program with `args`; `prefix` goes before it on the shell line (e.g. `env ...`).
Result run(const std::string& args, const std::string& prefix = "") {
    // The line goes through the shell, so quotes in args work as they do for a user: '' arrives as
    // an empty argument. A prefix must end with a space, because nothing is put between it and the
    // program.
    const std::string command = prefix + std::string(RAILHOP_BINARY) + " " + args + " 2>&1";
    Result r{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) r.output += buffer;
    // pclose returns a wait status, not the exit code, so the code has to be taken out with the
    // macros below.
    const int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Binary mode keeps the bytes as they are, which the trace comparisons rely on. A file that cannot
// be opened gives an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test a folder of its own, named after the test, so that saves, traces and scripts of
// one test cannot leak into another. Tests pass explicit paths from at() for the files they want
// to look at afterwards.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(railhop::testTempPath("cli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        // Clears what an earlier run that stopped before TearDown may have left, since an old save
        // would change the results.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string at(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(CommandLine, SameArgumentsGiveByteIdenticalTracesAndTheStateRecordsTheRun) {
    // Everything but the output paths is shared, so the two runs differ only in where they write.
    const std::string common =
        " --headless --seconds 4 --seed 7 --scene " + std::string(RAILHOP_SOURCE_DIR) + "/assets/scenes/sample.json ";
    ASSERT_EQ(run(common + "--save-dir " + at("a") + " --trace " + at("a.jsonl")).code, 0);
    Result second = run(common + "--save-dir " + at("b") + " --trace " + at("b.jsonl") + " --state " + at("state.json"));
    ASSERT_EQ(second.code, 0) << second.output;
    const std::string trace = readFile(at("a.jsonl"));
    // Two missing traces would both read as empty and compare equal, so this check has to come
    // with the comparison.
    EXPECT_FALSE(trace.empty());
    EXPECT_EQ(trace, readFile(at("b.jsonl")));
    EXPECT_NE(trace.find("\"kind\":\"scene\""), std::string::npos);

    const auto state = nlohmann::json::parse(readFile(at("state.json")));
    // 4 seconds at 60 frames per second give 240 frames.
    EXPECT_EQ(state["frame"], 240);
    EXPECT_EQ(state["time"], 4.0);
    EXPECT_EQ(state["timeScale"], 1.0);
    EXPECT_EQ(state["scene"]["name"], "sample");
    // A progress key that was not saved is still listed, with null as its value; a missing key and
    // a null one are different results here.
    EXPECT_TRUE(state["progress"].contains("_Money"));
    EXPECT_TRUE(state["progress"]["_Money"].is_null());
    EXPECT_EQ(state["progress"]["sampleRuns"], 1);

    // The saved counter survives into the next run of the same save folder.
    ASSERT_EQ(run(common + "--save-dir " + at("b") + " --state " + at("state2.json")).code, 0);
    // The first run in folder b left 1, so this one counts to 2. The run in folder a has its own
    // save and does not add to it.
    EXPECT_EQ(nlohmann::json::parse(readFile(at("state2.json")))["progress"]["sampleRuns"], 2);
}

// Every line of `output` starts with the program's prefix.
::testing::AssertionResult everyLinePrefixed(const std::string& output) {
    // Searching backward from position 0 can only match at the start of the line, so this is a
    // prefix test. Output without any lines passes, so whether a message was printed at all has to
    // be checked separately.
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("railhop: ", 0) != 0) return ::testing::AssertionFailure() << "unprefixed line: " << line;
    return ::testing::AssertionSuccess();
}

TEST_F(CommandLine, BadArgumentsExitTwoWithAMessage) {
    // The second member is a fragment to be found anywhere in the output, not the whole message.
    struct Case {
        std::string args;
        std::string says;
    };
    const std::string sample = std::string(RAILHOP_SOURCE_DIR) + "/assets/scenes/sample.json";
    // Several numbers sit just past a type's range: 18446744073709551616 is 2^64, one more than an
    // unsigned 64-bit value holds, and 4294967297 is 2^32 + 1, which would wrap to a width of 1 in
    // 32 bits. The nan rows matter because nan compares false with every bound, so a plain range
    // check could let it through.
    const Case cases[] = {
        {"--headless --seconds -1", "--seconds: \"-1\" is out of range"},
        {"--headless --seconds abc", "--seconds: \"abc\" is not a number"},
        {"--headless --seconds nan", "--seconds: \"nan\" is not a number"},
        {"--headless --seconds 1e18", "--seconds: \"1e18\" is out of range"},
        {"--headless --dt nan", "--dt: \"nan\" is not a number"},
        {"--headless --dt 0", "--dt: \"0\" is out of range"},
        {"--headless --seed -1", "--seed: \"-1\" is not a whole number"},
        {"--headless --seed 18446744073709551616", "--seed: \"18446744073709551616\" is too large"},
        {"--headless --seed 12345678901234567890123", "is too large"},
        {"--headless --level 1e3", "--level: \"1e3\" is not a whole number"},
        {"--screenshot a.png --at nan", "--at: \"nan\" is not a number"},
        {"--screenshot a.png --at -1", "--at: \"-1\" is out of range"},
        {"--screenshot a.png --at 1e308", "--at: \"1e308\" is out of range"},
        {"--window 4294967297x1", "--window: \"4294967297x1\" is out of range"},
        {"--window 100000x100000", "is out of range"},
        {"--window 12by4", "--window: \"12by4\" is not WIDTHxHEIGHT"},
        {"--frames 0", "--frames: \"0\" is out of range"},
        {"--headless --screenshot a.png", "--screenshot is for window runs"},
        {"--headless --frames 10", "--frames is for window runs"},
        {"--headless --unpaced", "--unpaced is for window runs"},
        {"--seconds 3", "--seconds is for headless runs"},
        {"--state s.json", "--state is for headless runs"},
        {"--headless --attempts 3", "--attempts is an option of the automatic player (add --autoplay)"},
        {"--headless --progress", "--progress is an option of the automatic player"},
        {"--headless --autoplay --attempts 0", "--attempts: \"0\" is out of range"},
        {"--headless --autoplay-policy hold", "--autoplay-policy is an option of the automatic player"},
        {"--headless --autoplay --autoplay-policy bold", "--autoplay-policy: \"bold\" is not a policy (careful or hold)"},
        {"--headless --autoplay --autoplay-policy hold --hazard-tour", "--hazard-tour is not for --autoplay-policy hold"},
        {"--headless --level 1 --scene " + sample, "excludes"},
        {"--headless --scene /no/such/file.json", "scene"},
        {"--bogus", "bogus"},
        {"progress", "progress needs an action: show, set KEY VALUE or reset"},
        {"progress frob", "the actions are show, set KEY VALUE and reset"},
        {"progress set", "needs a key and a value"},
        {"bench s1 --layout " + sample + " --wagons nan", "--wagons: \"nan\" is not a whole number"},
        {"--headless --level ''", "--level was given an empty value"},
        {"--headless --seed ''", "--seed was given an empty value"},
        {"--headless --trace ''", "--trace was given an empty value"},
        {"bench s1 --layout " + sample + " --frames ''", "--frames was given an empty value"},
        {"--headless --autoplay --random-player", "excludes"},
        {"--headless=yes", "headless was given a disallowed flag override"},
        {"--headless --autoplay --no-upgrades=false", "no-upgrades was given a disallowed flag override"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The save folder comes before the case's own arguments, so it also stands ahead of a
        // subcommand such as progress or bench.
        const Result r = run("--save-dir " + at("save") + " " + c.args);
        // Exit code 2 is for refused arguments; a run that starts and then fails gives 1 in the
        // tests further down.
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_TRUE(everyLinePrefixed(r.output));
    }
    EXPECT_FALSE(fs::exists(at("a.png")));
}

// The random player plays the game from its first scene, the same touches for the same seed.
TEST_F(CommandLine, TheRandomPlayerTouchesTheSameForTheSameSeed) {
    std::string traces[2];
    for (int i = 0; i < 2; ++i) {
        const std::string trace = at("random" + std::to_string(i) + ".jsonl");
        // Each run gets its own save folder. With a shared one, the second run would start from
        // the progress the first had saved, and the traces could differ for that reason alone.
        const Result r = run("--headless --random-player --seconds 20 --seed 3 --save-dir " + at("save" + std::to_string(i)) +
                             " --trace " + trace);
        ASSERT_EQ(r.code, 0) << r.output;
        traces[i] = readFile(trace);
    }
    // Shows that the random player wrote to the trace, so the equality below is not that of two
    // runs in which it stayed silent.
    EXPECT_NE(traces[0].find("\"kind\":\"random-player\""), std::string::npos);
    EXPECT_EQ(traces[0], traces[1]);
}

// A save folder that is given must be usable: never the player's own save in its place.
TEST_F(CommandLine, AnUnusableSaveFolderIsRefusedAndTheDefaultSaveIsLeftAlone) {
    // HOME points into the test's folder and XDG_DATA_HOME is unset, so the default save lands
    // there and not in the save of whoever runs the tests.
    const std::string home = "env -u XDG_DATA_HOME HOME=" + at("home") + " ";
    // Puts a known value into the default save; the last check of this test looks for it again.
    ASSERT_EQ(run("progress set _Money 42", home).code, 0);
    std::ofstream(at("file")) << "not a folder";
    fs::create_directories(at("locked"));
    // The folder can be listed and entered, but nothing can be created in it.
    fs::permissions(at("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        std::string args;
        std::string says;
    };
    // The reset rows are the costly ones: if an empty folder name fell back to the default save,
    // the reset would wipe the 42 stored above. The last row asks for a folder below a plain file,
    // which cannot be made.
    const Case cases[] = {
        {"progress reset --save-dir ''", "--save-dir was given an empty value"},
        {"--save-dir '' progress reset", "--save-dir was given an empty value"},
        {"--headless --seconds 0.1 --save-dir ''", "--save-dir was given an empty value"},
        {"--headless --seconds 0.1 --save-dir " + at("file"), "--save-dir: " + at("file") + " is not a folder"},
        {"progress show --save-dir " + at("file"), "is not a folder"},
        {"--headless --seconds 0.1 --save-dir " + at("file") + "/below", "--save-dir: cannot make the folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = run(c.args, home);
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_TRUE(everyLinePrefixed(r.output));
    }
    if (::geteuid() != 0) {  // root writes anywhere
        const Result locked = run("--headless --seconds 0.1 --save-dir " + at("locked"), home);
        EXPECT_EQ(locked.code, 2) << locked.output;
        EXPECT_NE(locked.output.find("cannot write to the folder " + at("locked")), std::string::npos) << locked.output;
    }
    // Write permission comes back so that TearDown could also remove anything inside the folder.
    fs::permissions(at("locked"), fs::perms::owner_all);
    EXPECT_NE(run("progress show", home).output.find("_Money 42\n"), std::string::npos) << "the default save is untouched";
}

// A full disk (the full device) loses the trace or the state: the run says so and fails.
TEST_F(CommandLine, ATraceOrStateThatCannotBeWrittenFailsTheRun) {
    const std::string common = "--headless --seconds 0.5 --save-dir " + at("save") + " ";
    // /dev/full opens normally and then fails each write with "no space left", so the error
    // appears only when data is really written out, not when the file is opened.
    const Result trace = run(common + "--trace /dev/full");
    // The code is 1 and not 2: the arguments are valid, and it is the run that failed.
    EXPECT_EQ(trace.code, 1) << trace.output;
    EXPECT_NE(trace.output.find("railhop: cannot write trace file /dev/full: No space left on device"), std::string::npos)
        << trace.output;
    const Result state = run(common + "--state /dev/full");
    EXPECT_EQ(state.code, 1) << state.output;
    EXPECT_NE(state.output.find("railhop: cannot write state file /dev/full: No space left on device"), std::string::npos)
        << state.output;
}

TEST_F(CommandLine, MessagesOfARunThatFailsLateArePrefixedToo) {
    // The script is well-formed JSON, but its event is refused, so the failure comes from reading
    // the script and not from parsing the arguments.
    std::ofstream(at("bad.jsonl")) << "{\"t\": 1, \"touch\": \"press\"}\n";
    const Result r = run("--headless --seconds 1 --save-dir " + at("s") + " --input " + at("bad.jsonl"));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(everyLinePrefixed(r.output));
    // The store's own lines go the same way.
    fs::create_directories(at("damaged"));
    // A file in the store's place that is no SQLite database. The run goes on and exits 0, with a
    // message about the saved progress.
    std::ofstream(at("damaged/progress.sqlite3")) << "not a store";
    const Result damaged = run("--headless --seconds 0.1 --save-dir " + at("damaged"));
    EXPECT_EQ(damaged.code, 0) << damaged.output;
    EXPECT_NE(damaged.output.find("railhop: saved progress: "), std::string::npos) << damaged.output;
    EXPECT_TRUE(everyLinePrefixed(damaged.output));
}

// A seed is decimal whatever its leading zeros.
TEST_F(CommandLine, SeedsWithLeadingZerosAreDecimal) {
    // C-style number parsing would take 010 as octal, that is 8.
    const Result r = run("--headless --seconds 0.1 --seed 010 --save-dir " + at("save"));
    EXPECT_EQ(r.code, 0) << r.output;
}

#ifdef RAILHOP_TEST_WINDOW
// Without any display server the screenshot is taken offscreen, and stderr says only what
// the user needs: no line from a display library about a missing XDG_RUNTIME_DIR.
TEST_F(CommandLine, AScreenshotWithoutAScreenPrintsNoDisplayNoise) {
    // The variables are removed in the prefix so that the desktop session the tests run in cannot
    // lend the program a screen.
    const Result r = run("--screenshot " + at("shot.png") + " --at 0.1 --window 270x480 --save-dir " + at("save") +
                         " --scene " + std::string(RAILHOP_SOURCE_DIR) + "/assets/scenes/sandbox.json",
                         "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER ");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::exists(at("shot.png")));
    EXPECT_EQ(r.output.find("XDG_RUNTIME_DIR"), std::string::npos) << r.output;
    EXPECT_TRUE(everyLinePrefixed(r.output));
}

// A measuring run times the level it ends in, not the splash screen that loaded it; unpaced, its
// game steps 1/60 s a frame, so the splash's two seconds always take the same frames.
TEST_F(CommandLine, TheFrameSummaryTimesTheLevelNotItsSplash) {
    const Result r = run("--level 1 --fps --unpaced --frames 160 --window 135x240 --save-dir " + at("save"),
                         "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR SDL_VIDEODRIVER=offscreen ");
    EXPECT_EQ(r.code, 0) << r.output;
    // The first group captures how many frames were timed, which is the number checked below; the
    // other figures depend on the machine, so only their form is matched.
    const std::regex summary(R"(railhop: frames 160 \((\d+) timed in "level1"\), average [0-9.]+ ms \([0-9.]+ fps\) at 135x240, )"
                             R"(\d+ draw calls per frame \(most \d+\), 99 % of frames within [0-9.]+ ms\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.output, m, summary)) << r.output;
    // The splash takes 2 s at 1/60 s a frame, about 120 of the 160 frames, which leaves about 40
    // for the level. The bounds 20 and 60 allow for some frames of loading, yet a count that
    // included the splash would be far above them.
    EXPECT_GT(std::stoi(m[1]), 20);
    EXPECT_LT(std::stoi(m[1]), 60) << "the splash's frames are not timed";
}

// A window run with no display to open it on says so in one line and names the headless
// command that lets the automatic player play instead.
TEST_F(CommandLine, WithoutADisplayTheWindowRunOffersTheHeadlessAutomaticPlayer) {
    // SDL_VIDEODRIVER is unset as well, so no offscreen driver is chosen from outside in place of
    // the missing display.
    const Result r = run("--save-dir " + at("save"), "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER ");
    EXPECT_EQ(r.code, 1) << r.output;
    // Counting newlines checks both that there is just one line and that it is ended.
    ASSERT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_EQ(r.output.rfind("railhop: no display to open a window on", 0), 0u) << r.output;
    EXPECT_NE(r.output.find(std::string(RAILHOP_BINARY) + " --headless --autoplay --progress\n"), std::string::npos)
        << r.output;
}
#endif

// The game's five levels from a fresh save, as CI plays them: the automatic player completes
// them in order, within its bound of runs per level, and the trace reports each level's start
// and completion.
TEST_F(CommandLine, TheAutomaticPlayerFinishesTheFiveLevelsInOrderFromAFreshSave) {
    // The folder does not exist yet, so the player starts with no progress at all.
    const Result r = run("--headless --autoplay --save-dir " + at("fresh") + " --trace " + at("game.jsonl"));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("autoplay: completed level 5 after "), std::string::npos) << r.output;
    // Level by level: the first start of each, and a completion before the next level starts.
    std::vector<std::string> story;
    std::istringstream trace(readFile(at("game.jsonl")));
    for (std::string line; std::getline(trace, line);) {
        const nlohmann::json event = nlohmann::json::parse(line);
        // Only the progression reports tell the story; attribution events and other trace kinds
        // are passed over.
        if (event["kind"] != "analytics" || event["op"] != "addProgressionEvent") continue;
        const std::string entry = event["args"]["progression"].get<std::string>() + " " + event["args"]["status"].get<std::string>();
        // An entry equal to the one before it is dropped, so a level started twice in a row
        // appears once.
        if (story.empty() || story.back() != entry) story.push_back(entry);
    }
    // Keeps the first appearance of each entry, in order. A story of "Level3 start, Level3 fail,
    // Level3 start, Level3 complete" loses its second start, so the expected list does not depend
    // on how many runs a level took.
    std::vector<std::string> firsts;
    for (const std::string& entry : story)
        if (std::find(firsts.begin(), firsts.end(), entry) == firsts.end()) firsts.push_back(entry);
    // Levels 3 to 5 take a run that leaves load behind first: a failure, not a completion.
    EXPECT_EQ(firsts, (std::vector<std::string>{"Level1 start", "Level1 complete", "Level2 start", "Level2 complete",
                                                "Level3 start", "Level3 fail", "Level3 complete", "Level4 start",
                                                "Level4 fail", "Level4 complete", "Level5 start", "Level5 fail",
                                                "Level5 complete"}));
    // The list above ignores repeats, so it cannot tell how the game ended; the last entry of the
    // full story does.
    EXPECT_EQ(story.back(), "Level5 complete");
}

// The automatic player on the HUD test level: a line per run on stdout, the exit code of a
// finished level, and the same trace for the same seed.
TEST_F(CommandLine, TheAutomaticPlayerReportsEachRunAndTheSameSeedGivesTheSameTrace) {
    const std::string level = " --scene " + std::string(RAILHOP_SOURCE_DIR) + "/tests/presentation/scenes/hud-level.json";
    // The save folder is left out on purpose: each run below adds its own, so that all of them
    // start from a fresh save.
    const std::string common = " --headless --autoplay --seed 5" + level;
    const Result first = run(common + " --save-dir " + at("a") + " --trace " + at("a.jsonl"));
    ASSERT_EQ(first.code, 0) << first.output;
    const Result second = run(common + " --save-dir " + at("b") + " --trace " + at("b.jsonl"));
    ASSERT_EQ(second.code, 0) << second.output;
    EXPECT_EQ(readFile(at("a.jsonl")), readFile(at("b.jsonl")));
    EXPECT_NE(readFile(at("a.jsonl")).find(R"("kind":"autoplay")"), std::string::npos);

    std::vector<std::string> lines;
    std::istringstream out(first.output);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    // Three runs and a closing line. The test stops here on any other number, since the checks
    // below index the lines.
    ASSERT_EQ(lines.size(), 4u) << first.output;
    EXPECT_NE(lines[0].find(", run 1: crashed into Other train after "), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(", run 2: load left behind after "), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("4 of 6 delivered"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(", run 3: completed in "), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("6 of 6 delivered"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3].rfind("autoplay: completed level ", 0), 0u) << lines[3];

    // The bound on runs: one run, and it says why it stopped.
    const Result bounded = run(common + " --attempts 1 --save-dir " + at("c"));
    EXPECT_EQ(bounded.code, 1) << bounded.output;
    EXPECT_NE(bounded.output.find("railhop: autoplay: gave up on level "), std::string::npos) << bounded.output;
}

TEST_F(CommandLine, ABrokenSceneExitsOneWithItsErrorsAndValidateFindsThemAll) {
    {
        // The inner block closes the stream at its end, so the text is on disk before the program
        // reads it. The scene has two separate errors: an unknown component type and a parent that
        // does not exist.
        std::ofstream f(at("broken.json"));
        f << R"({ "name": "broken", "objects": [
  { "id": "a", "components": [ { "type": "NoSuchThing" } ] },
  { "id": "b", "parent": "@missing" } ] })";
    }
    Result r = run("--headless --seconds 1 --save-dir " + at("s") + " --scene " + at("broken.json"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("NoSuchThing"), std::string::npos) << r.output;

    // Validation has to name both errors in one pass, not stop at the first.
    Result v = run("validate " + at("broken.json"));
    EXPECT_EQ(v.code, 1);
    EXPECT_NE(v.output.find("NoSuchThing"), std::string::npos) << v.output;
    EXPECT_NE(v.output.find("missing"), std::string::npos) << v.output;

    // A good scene passes, so the exit code 1 above comes from the errors and not from the command
    // itself.
    Result ok = run("validate " + std::string(RAILHOP_SOURCE_DIR) + "/assets/scenes/sample.json");
    EXPECT_EQ(ok.code, 0) << ok.output;
}

TEST_F(CommandLine, ASceneNamedWithBytesThatAreNotUtf8StillGetsItsTraceAndState) {
    // The bytes 0xFF and 0xFE cannot occur in valid UTF-8. By default nlohmann::json throws when
    // it writes a string holding such bytes, so the name has to be cleaned before it reaches the
    // trace or the state.
    const std::string file = at("level\xff\xfe.json");  // no "name": the scene is named after the file
    std::ofstream(file) << R"({"objects": [{"id": "a"}]})";
    Result r = run("--headless --seconds 0.1 --save-dir " + at("s") + " --scene '" + file + "' --trace " + at("t.jsonl") +
                   " --state " + at("state.json"));
    ASSERT_EQ(r.code, 0) << r.output;
    const nlohmann::json state = nlohmann::json::parse(readFile(at("state.json")));
    EXPECT_EQ(state["scene"]["name"], "level\xef\xbf\xbd\xef\xbf\xbd");  // each stray byte a U+FFFD
    const std::string trace = readFile(at("t.jsonl"));
    EXPECT_NE(trace.find("\"kind\":\"scene\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"name\":\"level\xef\xbf\xbd\xef\xbf\xbd\""), std::string::npos) << trace;
}

TEST_F(CommandLine, ABenchLayoutWithANumberBeyondADoubleSaysWhere) {
    // The largest double is about 1.8e308, so 1e400 is valid JSON grammar but has no finite value.
    // The text before the number is 10 characters long, which puts the number at column 11.
    std::ofstream(at("layout.json")) << "{\"track\": 1e400}";
    Result r = run("bench s1 --layout " + at("layout.json"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("layout.json: invalid JSON at line 1, column 11: number overflow parsing '1e400'"),
              std::string::npos)
        << r.output;
}

TEST_F(CommandLine, ASceneThatIsNoRegularFileIsRefusedAtOnce) {
    ASSERT_EQ(mkfifo(at("pipe.json").c_str(), 0600), 0);  // read without a writer, it would wait for ever
    // /dev/zero never ends, so reading it to the end would not finish. Both the run and the
    // validate command have to refuse it, and the pipe, before they read.
    const struct {
        std::string path, why;
    } cases[] = {{"/dev/zero", "is not a regular file (a device)"}, {at("pipe.json"), "is not a regular file (a FIFO)"}};
    for (const auto& c : cases) {
        Result r = run("--headless --seconds 1 --save-dir " + at("s") + " --scene " + c.path);
        EXPECT_EQ(r.code, 1) << c.path;
        EXPECT_NE(r.output.find(c.path + ": cannot read the file: " + c.why), std::string::npos) << r.output;
        Result v = run("validate " + c.path);
        EXPECT_EQ(v.code, 1) << c.path;
        EXPECT_NE(v.output.find(c.why), std::string::npos) << v.output;
    }
}

TEST_F(CommandLine, AnInputScriptDrivesClicksAndTheHoldControlIntoTheTrace) {
    const std::string assets = std::string(RAILHOP_SOURCE_DIR) + "/assets";
    Result r = run("--headless --seconds 4 --save-dir " + at("s") + " --trace " + at("t.jsonl") + " --scene " + assets +
                   "/scenes/input-demo.json --input " + assets + "/input/input-demo.jsonl");
    ASSERT_EQ(r.code, 0) << r.output;
    std::vector<nlohmann::json> events;
    std::istringstream lines(readFile(at("t.jsonl")));
    for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
    // Returns the first event of that kind whose key has the value, or null. An event without the
    // key counts as an empty string. The pointers stay valid because events is not changed after
    // this.
    auto find = [&](const std::string& kind, const std::string& key, const std::string& value) -> const nlohmann::json* {
        for (const auto& e : events)
            if (e["kind"] == kind && e.value(key, "") == value) return &e;
        return nullptr;
    };
    const auto* click = find("ui", "click", "StartButton");
    ASSERT_NE(click, nullptr);
    // Frame 30 is 0.5 s into the run at 60 frames per second.
    EXPECT_EQ((*click)["frame"], 30);
    ASSERT_NE(find("log", "text", "start pressed"), nullptr);
    // Held from 1 s at 8 units/s: the engine's front reaches the gate's near side (z 10.5) after 1.06 s more.
    const auto* entered = find("log", "text", "Engine entered Gate");
    ASSERT_NE(entered, nullptr);
    // The tolerance is a little more than one frame, 1/60 s or about 0.017 s.
    EXPECT_NEAR((*entered)["time"].get<double>(), 2.07, 0.02);

    std::ofstream(at("bad.jsonl")) << "{\"t\": 1, \"touch\": \"press\"}\n";
    Result bad = run("--headless --seconds 1 --save-dir " + at("s") + " --input " + at("bad.jsonl"));
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.output.find("bad.jsonl:1:"), std::string::npos) << bad.output;
}

// Level 3 has many coins of one name and cars of one name: each keeps its own entry in the state,
// and the trace line of a pickup keeps its kind and says which entry it took.
TEST_F(CommandLine, EveryPickupAndHazardOfARealLevelKeepsItsOwnNameInTraceAndState) {
    // Making level 3 the last level as well ends the automatic player's game there, so the state
    // written at the end still shows this level.
    Result r = run("--headless --level 3 --last-level 3 --autoplay --seconds 300 --save-dir " + at("s") + " --trace " + at("t.jsonl") +
                   " --state " + at("state.json"));
    ASSERT_EQ(r.code, 0) << r.output;
    const nlohmann::json state = nlohmann::json::parse(readFile(at("state.json")));
    const nlohmann::json& pickups = state["pickups"];
    std::size_t coins = 0;
    // Each comparison adds 1 or 0. If entries were keyed by the bare name, the coins that share
    // one would fall together into a single entry and the count would stay small.
    for (const auto& [path, entry] : pickups.items()) coins += entry["kind"] == "Money";
    EXPECT_GT(coins, 10u) << pickups.dump();
    std::size_t cars = 0;
    for (const auto& [path, entry] : state["obstacles"].items()) cars += entry["kind"] == "car";
    EXPECT_GE(cars, 2u) << state["obstacles"].dump();

    // What the run since the last load or restart took is what the state shows taken.
    std::vector<std::string> taken;
    std::istringstream lines(readFile(at("t.jsonl")));
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json e = nlohmann::json::parse(line);
        // A load or a restart puts the pickups back, so what was taken before it no longer counts;
        // without this, coins from a failed run would be compared with the final state.
        if (e["kind"] == "scene" || e["kind"] == "restart") taken.clear();
        // A pickup line is recognised by its "pickup" key, and its "kind" must still be the trace
        // kind and not the kind of thing picked up.
        if (!e.contains("pickup")) continue;
        EXPECT_EQ(e["kind"], "pickup") << line;
        taken.push_back(e["path"]);
    }
    std::size_t coinsTaken = 0;
    for (const std::string& path : taken) {
        SCOPED_TRACE(path);
        // Stops before the lookups below, since indexing a const json object with a missing key is
        // undefined.
        ASSERT_TRUE(pickups.contains(path));
        EXPECT_EQ(pickups[path]["taken"], true);
        coinsTaken += pickups[path]["kind"] == "Money";
    }
    EXPECT_GT(coinsTaken, 1u) << "the automatic player takes the coins on its way";
    // Sorting brings equal paths side by side, which adjacent_find needs to see a repeat.
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end()) << "one pickup taken twice in one run";
}

TEST_F(CommandLine, ProgressToolsTakeTheSaveFolderBeforeOrAfterTheAction) {
    const std::string saveDir = " --save-dir " + at("save");
    ASSERT_EQ(run("progress set _Money 42" + saveDir).code, 0);
    // The folder option stands between the command and its action here, and after the value in the
    // call above; both must reach the same save.
    ASSERT_EQ(run("progress" + saveDir + " set _TrainSpeed 10.5").code, 0);
    // _Money takes whole numbers, so 4.5 is refused as a bad argument, while _TrainSpeed accepts
    // 10.5. The refused call must leave the 42 in place, as the next lines show.
    EXPECT_EQ(run("progress set _Money 4.5" + saveDir).code, 2);
    Result show = run("progress show" + saveDir);
    EXPECT_EQ(show.code, 0);
    EXPECT_NE(show.output.find("_Money 42\n"), std::string::npos) << show.output;
    EXPECT_NE(show.output.find("_TrainSpeed 10.5\n"), std::string::npos) << show.output;
    // A key that was not set is listed as absent and not left out.
    EXPECT_NE(show.output.find("tut1 absent\n"), std::string::npos) << show.output;
    // What the tools wrote is what the game reads.
    ASSERT_EQ(run("--headless --seconds 0.1" + saveDir + " --state " + at("state.json")).code, 0);
    EXPECT_EQ(nlohmann::json::parse(readFile(at("state.json")))["progress"]["_Money"], 42);
}

TEST_F(CommandLine, VersionAndHelp) {
    Result v = run("--version");
    EXPECT_EQ(v.code, 0);
    // The version text must begin with the program's name; the number after it is left open, so a
    // new version does not break the test.
    EXPECT_EQ(v.output.rfind("railhop ", 0), 0u) << v.output;
    Result h = run("--help");
    EXPECT_EQ(h.code, 0);
    for (const char* word : {"--headless", "--seed", "--trace", "progress", "validate"})
        EXPECT_NE(h.output.find(word), std::string::npos) << word;
}

}  // namespace
