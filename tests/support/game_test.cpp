/*
 * Drives a real engine scene for tests: scene text or files go in, frames run at a fixed time
 * step, and simulated fingers act on named UI elements. Each way of loading ends in loadIndex,
 * which builds a scene through the loader callback and keeps its result in loaded_, where object()
 * looks ids up. Touches only reach the Input service, so the gestures built on them step frames
 * for the scene to react. The scene is made once and reused by later loads, as are the trace sink
 * and the finger counter.
 */
#include "game_test.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/camera/camera_director.h"
#include "platform/camera/virtual_camera.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/scene_io/scene_file.h"
#include "platform/ui/ui_graphics.h"
#include "temp_path.h"

namespace railhop {

namespace {
// Half of the 1080 by 1920 canvas.
constexpr Vec2 kScreenCentre{540, 960};
}  // namespace

GameTest::GameTest()
    : types_(std::make_unique<ComponentTypes>()),
      trace_(std::make_shared<TraceMemorySink>()),
      templatesDir_(std::string(RAILHOP_GAME_TEST_ASSETS_DIR) + "/templates") {
    registerEngineTypes(*types_);
}

GameTest::~GameTest() = default;

Scene& GameTest::scene() {
    // Made at first use, so that the types a test registers in its constructor are all in.
    if (!scene_) {
        // The seed, and the save folder below, are read only here, so setting either after the
        // first scene() call changes nothing.
        scene_ = std::make_unique<Scene>(*types_, seed_);
        scene_->trace().addSink(trace_);
        EngineServiceOptions options;
        options.clipsDir = std::string(RAILHOP_GAME_TEST_ASSETS_DIR) + "/animations";
        options.soundsDir = std::string(RAILHOP_GAME_TEST_ASSETS_DIR) + "/sounds";
        options.saveDir = saveDir_;
        addEngineServices(*scene_, options);
    }
    return *scene_;
}

void GameTest::load(std::string_view sceneJson) {
    // The loader reads files; each text gets a file of its own, named after the test.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "scene";
    // Parameterised tests have slashes in their names, which would be taken as folders in the
    // path.
    for (char& c : name)
        if (c == '/') c = '_';
    // The counter keeps the texts of one test apart: the build list still holds the earlier paths,
    // and loading one of those indices again must find its own text.
    const std::string path = testTempPath(name + "." + std::to_string(textScenes_++) + ".json");
    {
        // The inner block closes the stream, so the text is written out before loadPath reads the
        // file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << sceneJson;
        if (!out) throw std::runtime_error("cannot write the scene text to " + path);
    }
    loadPath(path);
}

void GameTest::loadFile(const std::string& path) { loadPath(path); }

void GameTest::loadPath(const std::string& path) {
    buildList_.push_back(path);
    // With two paths already in the build list, a newly loaded file gets index 2.
    loadIndex(static_cast<int>(buildList_.size() - 1));
}

void GameTest::loadBuildIndex(int index) {
    if (index < 0 || index >= static_cast<int>(buildList_.size()))
        throw std::runtime_error("no scene with build index " + std::to_string(index) + " in the test's build list");
    loadIndex(index);
}

void GameTest::loadIndex(int index) {
    Scene& s = scene();
    // Handed over on every load, because the list may have grown since the last one.
    s.setBuildList(buildList_);
    s.setSceneLoader([this](Scene& target, int i) {
        LoadedScene loaded = loadSceneFile(target, buildList_.at(static_cast<std::size_t>(i)), templatesDir_);
        // Kept for any load that goes through this callback, so object() follows the scene to the
        // newest level.
        loaded_ = loaded;
        return loaded;
    });
    s.loadScene(index);
    s.runPendingStarts();
}

void GameTest::step() { scene().step(dt_); }

void GameTest::frames(int count) {
    for (int i = 0; i < count; ++i) step();
}

bool GameTest::runUntil(const std::function<bool()>& done, double limit) {
    // The condition is tested before each frame, so one that already holds costs no frame; the
    // test after the loop covers the last frame.
    for (double t = 0; t < limit; t += timeStep()) {
        if (done()) return true;
        frames(1);
    }
    return done();
}

const std::string& GameTest::textOf(std::string_view id) { return component<Text>(id).text; }

std::string GameTest::liveCamera() {
    const VirtualCamera* live = service<CameraDirector>().liveCamera();
    return live ? live->gameObject().name() : std::string("none");
}

void GameTest::simulate(double seconds) {
    // Rounds because the division may land just under a whole number: 0.5 s at 1/60 is 30 frames,
    // where truncation could give 29. Less than half a step runs no frame.
    frames(static_cast<int>(std::llround(seconds / dt_)));
}

Vec2 GameTest::centreOf(std::string_view name) {
    const std::optional<Vec2> centre = service<Input>().locateElement(name);
    if (!centre) throw std::runtime_error("no active UI element (an object with a UiRect) named \"" + std::string(name) + "\"");
    return *centre;
}

std::int64_t GameTest::touchDown(Vec2 canvasPoint) {
    // Ids are not reused, so fingers that are down together stay distinct.
    const std::int64_t finger = nextFinger_++;
    service<Input>().pressFinger(finger, canvasPoint);
    return finger;
}

void GameTest::touchMove(std::int64_t finger, Vec2 canvasPoint) { service<Input>().moveFinger(finger, canvasPoint); }

void GameTest::touchUp(std::int64_t finger) { service<Input>().releaseFinger(finger); }

void GameTest::tap(std::string_view name) {
    const std::int64_t finger = touchDown(centreOf(name));
    step();
    touchUp(finger);
    step();
}

void GameTest::press(std::string_view name) {
    held_.emplace_back(std::string(name), touchDown(centreOf(name)));
    step();
}

void GameTest::release(std::string_view name) {
    // If the same name was pressed twice, the earlier finger is lifted first.
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->first != name) continue;
        touchUp(it->second);
        held_.erase(it);
        step();
        return;
    }
    throw std::runtime_error("release(\"" + std::string(name) + "\") without a press on it");
}

void GameTest::holdFor(std::string_view name, double seconds) {
    press(name);
    simulate(seconds);
    release(name);
}

void GameTest::swipe(float dxPixels, int steps) { swipe(dxPixels, kScreenCentre, steps); }

void GameTest::swipe(float dxPixels, Vec2 from, int steps) {
    // Zero or negative steps become one, which also keeps the division below valid.
    steps = std::max(1, steps);
    const std::int64_t finger = touchDown(from);
    step();
    for (int i = 1; i <= steps; ++i) {
        // Each point is computed from the start, so rounding does not add up: 300 pixels in 6
        // steps from x 540 gives 590, 640 and so on to 840.
        touchMove(finger, {from.x + dxPixels * static_cast<float>(i) / static_cast<float>(steps), from.y});
        step();
    }
    touchUp(finger);
    step();
}

GameObject& GameTest::object(std::string_view id) {
    auto it = loaded_.objects.find(id);
    if (it == loaded_.objects.end())
        throw std::runtime_error("the loaded scene has no object with id \"" + std::string(id) + "\"");
    // A destroyed object keeps its entry in the map, but its handle gives null.
    GameObject* o = it->second.get();
    if (!o) throw std::runtime_error("object \"" + std::string(id) + "\" has been destroyed");
    return *o;
}

std::vector<Json> GameTest::traceLines(std::string_view kind) const { return traceLines({kind}); }

std::vector<Json> GameTest::traceLines(std::initializer_list<std::string_view> kinds) const {
    std::vector<Json> out;
    for (const TraceMemorySink::Event& e : trace_->events) {
        if (std::find(kinds.begin(), kinds.end(), e.kind) == kinds.end()) continue;
        Json line = Json::object();
        line["frame"] = e.frame;
        line["time"] = e.time;
        line["kind"] = e.kind;
        // Event fields sit beside frame, time and kind, and one with such a name would replace
        // that value.
        if (e.fields.is_object())
            for (auto it = e.fields.begin(); it != e.fields.end(); ++it) line[it.key()] = it.value();
        out.push_back(std::move(line));
    }
    return out;
}

}  // namespace railhop
