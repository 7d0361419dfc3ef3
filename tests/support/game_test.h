#pragma once
// The fixture for testing game components: a real engine scene (every engine type and
// service, the save store in memory), loaded from a JSON string or a file, driven at a fixed
// time step by fingers on named UI elements, read back through objects and the trace.
// A test reads as a timeline:
//
//   class BoostTest : public GameTest {
//   protected:
//       BoostTest() { types().add<Boost>("Boost"); }
//   };
//   TEST_F(BoostTest, HoldingTheButtonRaisesTheSpeed) {
//       load(R"({"objects": [ ... ]})");
//       holdFor("Boost button", 0.5);
//       EXPECT_GT(component<Boost>("engine").speed, 0);
//       EXPECT_EQ(traceLines("haptic").size(), 1u);
//   }
//
// Positions are canvas pixels (1080×1920, origin bottom-left), which are the screen pixels
// of the reference screen the fixture's scene has. Every call that touches the screen runs
// the frames its touch needs, so what it caused has happened when it returns.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/core/loaded_scene.h"
#include "platform/core/scene.h"
#include "platform/core/signal.h"
#include "platform/core/types.h"
#include "platform/log/log.h"

namespace railhop {

/// Hears a Signal<Args...> or a SceneEvent as a component of its own (an owned listener), keeps
/// every call with its frame, and fails the test when it is called once its onDestroy has
/// begun: the engine promises that never happens. Made by GameTest::record.
template <class... Args>
class Recorder : public Component {
public:
    struct Call {
        std::uint64_t frame;             ///< the scene's frame count at the call
        std::tuple<std::decay_t<Args>...> args;
    };
    std::size_t count() const { return calls_.size(); }
    const std::vector<Call>& calls() const { return calls_; }
    /// The arguments of call `i` (0 = the first).
    const std::tuple<std::decay_t<Args>...>& args(std::size_t i) const { return calls_.at(i).args; }
    void clear() { calls_.clear(); }

    /// Called by the signal; public so that GameTest can subscribe it.
    void hear(const Args&... args) {
        if (dead_)
            ADD_FAILURE() << "a recorder on \"" << gameObject().name() << "\" was called after its onDestroy";
        calls_.push_back({scene().time().frameCount(), std::tuple<std::decay_t<Args>...>(args...)});
    }
    void onDestroy() override { dead_ = true; }

private:
    std::vector<Call> calls_;
    bool dead_ = false;
};

class GameTest : public ::testing::Test {
protected:
    GameTest();
    ~GameTest() override;

    // ---- Setting up. ----

    /// The registry: the engine's types are in; a test adds its own before the first load.
    ComponentTypes& types() { return *types_; }
    /// Folder of the templates scene files may name; default the game's assets/templates.
    void setTemplatesDir(std::string dir) { templatesDir_ = std::move(dir); }
    /// Seed of the scene's random numbers (default 1); before the first load.
    void setSeed(std::uint64_t seed) { seed_ = seed; }
    /// Keeps the saved progress in files under `dir` instead of in memory; before the first scene().
    void setSaveDir(std::string dir) { saveDir_ = std::move(dir); }
    /// Seconds per simulated frame; default 1/60.
    void setTimeStep(double seconds) { dt_ = seconds; }
    double timeStep() const { return dt_; }

    /// Loads a scene from JSON text (the scene file format) and runs the starts of its
    /// components. A broken scene fails with the loader's message.
    void load(std::string_view sceneJson);
    /// Loads the scene file at `path` (relative paths from the test's working folder).
    void loadFile(const std::string& path);
    /// Scene files by build index, for runs that load scenes by index (a first scene with the
    /// level loader, the end-of-level buttons); later load()/loadFile() calls append to it.
    void setBuildList(std::vector<std::string> paths) { buildList_ = std::move(paths); }
    /// Loads build index `index` of the build list; its starts have run on return.
    void loadBuildIndex(int index);

    // ---- The timeline. ----

    /// Runs frames of timeStep() until `seconds` of frame time have passed (rounded to whole frames).
    void simulate(double seconds);
    /// Runs exactly `count` frames.
    void frames(int count);
    /// Runs frames until `done()` holds, at most `limit` seconds; false when it never did.
    bool runUntil(const std::function<bool()>& done, double limit);

    /// A finger down on the centre of the UI element named `name`, one frame, up, one frame:
    /// a button there has clicked when this returns.
    void tap(std::string_view name);
    /// A finger down on the centre of `name` and one frame, so a hold control there is pressed.
    /// The finger stays down until release(name).
    void press(std::string_view name);
    /// Lifts the finger that press(name) put down, and one frame.
    void release(std::string_view name);
    /// press(name), simulate(seconds), release(name).
    void holdFor(std::string_view name, double seconds);
    /// A finger down at `from` (default the screen centre) that moves `dxPixels` sideways in
    /// even steps over `frames` frames, then lifts (one more frame).
    void swipe(float dxPixels, int frames = 6);
    void swipe(float dxPixels, Vec2 from, int frames = 6);
    /// A finger down at a point; returns its finger id. It is applied in the next frame.
    std::int64_t touchDown(Vec2 canvasPoint);
    /// Moves finger `finger` to a point (next frame).
    void touchMove(std::int64_t finger, Vec2 canvasPoint);
    /// Lifts finger `finger` (next frame).
    void touchUp(std::int64_t finger);
    /// The centre of the UI element named `name` in canvas pixels; fails the test when there is none.
    Vec2 centreOf(std::string_view name);

    // ---- Reading back. ----

    Scene& scene();
    template <class S>
    S& service() {
        return scene().service<S>();
    }
    /// The object with file id `id` in the last loaded scene; throws when there is none (or it is gone).
    GameObject& object(std::string_view id);
    /// The T on object `id` (the registry's is-a test); throws when there is none.
    template <class T>
    T& component(std::string_view id) {
        GameObject& o = object(id);
        if (T* c = o.getComponent<T>()) return *c;
        throw std::runtime_error("object \"" + std::string(id) + "\" has no component of the asked type");
    }
    /// Whether object `id` is active in the hierarchy (a panel, a sign, a counter on the screen).
    bool shown(std::string_view id) { return object(id).activeInHierarchy(); }
    /// The text of the Text on object `id`.
    const std::string& textOf(std::string_view id);
    /// The name of the live virtual camera's object, as the engine's director has it; "none".
    std::string liveCamera();
    /// The trace lines of `kind` recorded since the fixture started, in order, each as in a
    /// trace file: {"frame", "time", "kind", ...the event's fields}.
    std::vector<Json> traceLines(std::string_view kind) const;
    /// The trace lines of any of `kinds`, in the order they were recorded.
    std::vector<Json> traceLines(std::initializer_list<std::string_view> kinds) const;
    /// Stops recording the trace, as in a run without --trace (for counting allocations).
    void stopTracing() { scene().trace().removeSink(trace_.get()); }

    /// A recorder of `signal` on `on` (default: a new object "recorder"). Destroying `on` ends
    /// the recording; a call after that fails the test. The recorder lives as long as `on`.
    template <class... Args>
    Recorder<Args...>& record(Signal<Args...>& signal, GameObject* on = nullptr) {
        auto& recorder = (on ? *on : scene().createObject("recorder")).template addComponent<Recorder<Args...>>();
        signal.add(recorder, [&recorder](Args... args) { recorder.hear(args...); });
        return recorder;
    }
    /// A recorder of a scene event (a button's click, a hold control's press), as above.
    Recorder<>& record(SceneEvent& event, GameObject* on = nullptr) {
        auto& recorder = (on ? *on : scene().createObject("recorder")).addComponent<Recorder<>>();
        event.addListener(recorder, [&recorder] { recorder.hear(); });
        return recorder;
    }

private:
    void loadPath(const std::string& path);
    void loadIndex(int index);
    void step();

    std::unique_ptr<ComponentTypes> types_;
    std::unique_ptr<Scene> scene_;
    std::shared_ptr<TraceMemorySink> trace_;
    LoadedScene loaded_;
    std::string templatesDir_;
    std::vector<std::string> buildList_;
    std::vector<std::pair<std::string, std::int64_t>> held_;  // press(name) fingers
    std::uint64_t seed_ = 1;
    std::string saveDir_;
    double dt_ = 1.0 / 60.0;
    std::int64_t nextFinger_ = 1;
    int textScenes_ = 0;
};

}  // namespace railhop
