// The level loader: which scene it picks and when, the one loader that outlives every load,
// and `railhop --level N` going through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include <unistd.h>

#include "app/runtime.h"
#include "flow/splash_screen.h"
#include "level_test.h"
#include "platform/core/game_object.h"
#include "platform/prefs/pref_store.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/canvas_manager.h"

namespace railhop {
namespace {

// The fixture cases write a level number to the store, load a scene made from a JSON string whose
// single object carries a splashScreen, and step frames until the build index changes. They then
// check the index reached, the scene time it took and the number held by splashScreen::instance.
// That pointer and its object outlive scene loads, so cases that launch the loader repeatedly
// destroy the object before the next round. The LevelOption tests go through a Runtime with its
// own save folder instead and step its scene by hand.
std::string scenePath(const char* file) { return std::string(RAILHOP_SOURCE_DIR) + "/tests/flow/scenes/" + file; }

// The two settings go in as a bare JSON boolean and number: loaderScene(true, 4) yields "forTest":
// true, "TestLevel": 4.
std::string loaderScene(bool forTest, int testLevel) {
    return R"({"objects": [{"id": "loader", "name": "Loader", "components": [{"type": "splashScreen", "forTest": )" +
           std::string(forTest ? "true" : "false") + R"(, "TestLevel": )" + std::to_string(testLevel) + "}]}]}";
}

class LoaderTest : public LevelTest {
protected:
    // Six entries give the indices 0 to 5. They all name the same file, so the build index is what
    // tells one loaded scene from another.
    LoaderTest() { setBuildList(std::vector<std::string>(6, scenePath("plain.json"))); }

    // The build index when the wait ended, and the scene seconds elapsed since the loader's scene
    // was loaded.
    struct Load {
        int index;
        double at;
    };
    /// Starts the loader and runs until it has loaded a scene (at most 3 s).
    Load runLoader(bool forTest = false, int testLevel = 1) {
        load(loaderScene(forTest, testLevel));
        // The starting index is read after the load, so that any later change means the loader
        // acted. If nothing loads within 180 frames, this same index is returned without an error,
        // and the caller has to check it.
        const int own = scene().buildIndex();
        const double start = scene().time().time();
        for (int i = 0; i < 180 && scene().buildIndex() == own; ++i) frames(1);
        return {scene().buildIndex(), scene().time().time() - start};
    }
};

TEST_F(LoaderTest, ItLoadsTheSavedLevelAfterItsWait) {
    struct Case {
        const char* name;
        int saved;  // 0: no key
        bool forTest;
        int testLevel;
        int scene;
        int onLevel;
    };
    // The test setting changes the scene but not the level number: saved 2 with TestLevel 4 opens
    // scene 4 while onLevel stays 2. It also replaces the draw for high levels, so saved 9 with
    // TestLevel 1 opens scene 1. A saved -3 counts as level 1.
    const Case cases[] = {
        {"first launch", 0, false, 1, 1, 1},          {"level 3", 3, false, 1, 3, 3},
        {"level 5", 5, false, 1, 5, 5},               {"test setting", 2, true, 4, 4, 2},
        {"test setting, level 9", 9, true, 1, 1, 9},  {"a saved level below 1", -3, false, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.saved != 0) store().setInt("_onLevel", c.saved);
        const Load l = runLoader(c.forTest, c.testLevel);
        EXPECT_EQ(l.index, c.scene);
        EXPECT_GE(l.at, 1.5);
        // A load is noticed at the end of a whole frame, so a wait of the full 2.0 s can be
        // measured up to one time step late.
        EXPECT_LE(l.at, 2.0 + timeStep());
        ASSERT_NE(splashScreen::instance, nullptr);
        EXPECT_EQ(splashScreen::instance->onLevel, c.onLevel);
        // The loader survives the load it made. Left alive, it would still be the instance when
        // the next case brings its own, and that one would be the duplicate.
        scene().destroy(splashScreen::instance->gameObject());
        store().clear();
    }
}

TEST_F(LoaderTest, FromLevelSixOnItPicksOneOfTheFiveAnewEachLaunch) {
    std::set<int> picked;
    std::set<double> waits;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        scene().random().reseed(seed);  // one fixture scene: launches differ by their seed
        store().setInt("_onLevel", 7);
        const Load l = runLoader();
        EXPECT_GE(l.index, 1);
        EXPECT_LE(l.index, 5);
        picked.insert(l.index);
        waits.insert(l.at);
        EXPECT_EQ(splashScreen::instance->onLevel, 7) << "the level number stays the real one";
        scene().destroy(splashScreen::instance->gameObject());
    }
    // Twelve draws from five scenes may repeat, so three different ones are enough to show that
    // the pick varies with the seed.
    EXPECT_GE(picked.size(), 3u);
    EXPECT_GE(waits.size(), 2u) << "the wait is drawn too";
}

TEST_F(LoaderTest, ExactlyOneLoaderSurvivesEveryLoad) {
    // Build index 1 is a scene that carries a loader of its own.
    setBuildList({scenePath("plain.json"), scenePath("loader.json")});
    store().setInt("_onLevel", 1);
    load(loaderScene(false, 1));
    splashScreen* first = splashScreen::instance;
    ASSERT_NE(first, nullptr);
    // 2.1 s lies just past the longest wait of 2.0 s, so the first loader has opened index 1 by
    // now.
    simulate(2.1);
    ASSERT_EQ(scene().buildIndex(), 1);
    // The first pass looks at the scene the loader opened itself, the later ones at explicit
    // reloads. Each of these scenes brings another loader, yet the count has to stay at one and
    // the pointer unchanged.
    for (int reload = 0; reload < 3; ++reload) {
        std::vector<splashScreen*> loaders;
        scene().findComponents(loaders);
        ASSERT_EQ(loaders.size(), 1u);
        EXPECT_EQ(loaders[0], first);
        EXPECT_EQ(splashScreen::instance, first);
        scene().loadScene(1);
        frames(1);
    }
    simulate(2.5);
    EXPECT_EQ(scene().buildIndex(), 1) << "the duplicate never started a load of its own";
}

TEST(LevelOption, RunsThroughTheFirstSceneAsTheRunningLevel) {
    namespace fs = std::filesystem;
    // Other checkouts run the same test at once: a folder of this process's own.
    const fs::path dir = fs::path(::testing::TempDir()) / ("railhop-level-option-" + std::to_string(::getpid()));
    // Leftovers have to go first, because create_symlink throws when the link already exists.
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    fs::create_symlink(fs::path(RAILHOP_SOURCE_DIR) / "assets/templates", dir / "templates");
    fs::create_symlink(fs::path(RAILHOP_SOURCE_DIR) / "tests/flow/scenes", dir / "scenes");
    // The temporary stream closes at the end of this statement, so the list is complete on disk
    // before the Runtime starts.
    std::ofstream(dir / "build.json") << R"({"scenes": ["scenes/loader.json", "scenes/plain.json", "scenes/plain.json"]})";
    RunOptions options;
    options.assetsDir = dir.string();
    options.saveDir = (dir / "save").string();
    {
        Runtime runtime(options);
        // The saved level differs from the one asked for, so reaching index 2 cannot come from the
        // save.
        runtime.scene().service<PrefStore>().setInt("_onLevel", 1);
        runtime.startLevel(2);
        EXPECT_EQ(runtime.scene().buildIndex(), 0) << "the first scene, with its wait";
        // 125 steps of 1/60 s make about 2.08 s, just over the longest wait.
        for (int i = 0; i < 125; ++i) runtime.scene().step(1.0 / 60);
        EXPECT_EQ(runtime.scene().buildIndex(), 2);
        ASSERT_NE(splashScreen::instance, nullptr);
        EXPECT_EQ(splashScreen::instance->onLevel, 2) << "the running level is the one asked for";
        EXPECT_EQ(runtime.scene().service<PrefStore>().getInt("_onLevel", 0), 1) << "nothing saved before a completion";

        EXPECT_THROW(runtime.startLevel(3), std::runtime_error) << "no build index 3";
        EXPECT_THROW(runtime.startLevel(6), std::runtime_error) << "a drawn level needs the five scenes";
    }
    fs::remove_all(dir);
}

TEST(LevelOption, ALevelPastTheFiveScenesPlaysOneOfThemUnderItsOwnNumber) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / ("railhop-level-seven-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    RunOptions options;
    options.saveDir = dir.string();
    // A fixed seed makes the drawn scene repeatable; the check below still accepts the whole range
    // 1 to 5.
    options.seed = 3;
    {
        Runtime runtime(options);
        runtime.startLevel(7);
        for (int i = 0; i < 130; ++i) runtime.scene().step(1.0 / 60);
        const int index = runtime.scene().buildIndex();
        EXPECT_TRUE(index >= 1 && index <= 5) << index;
        ASSERT_NE(splashScreen::instance, nullptr);
        EXPECT_EQ(splashScreen::instance->onLevel, 7);
        ASSERT_NE(canvasManager::instance, nullptr);
        EXPECT_EQ(canvasManager::instance->levelText->text, "Level 7");
        EXPECT_FALSE(runtime.scene().service<PrefStore>().hasKey("_onLevel")) << "nothing saved before a completion";
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace railhop
