// How long a level-sized scene takes to check and create, and what a bound event costs.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/scene_io/scene_file.h"
#include "platform/spline/spline.h"

namespace railhop {
namespace {

// The one component the generated scenes use apart from Spline. describe() gives the loader the
// field and operation names, so the strings here must match those in the JSON: "Node.index" in a
// template edit, "op": "add" in an event binding. Renaming one side alone breaks the files written
// below.
struct Node : Component {
    int index = 0;
    float speed = 1;
    Vec3 offset{0, 0, 0};
    Color tint;
    // Written in the files as "@id", or as a path such as "@waiting/p3/head" that goes down
    // through nested instances.
    Ref<GameObject> next;
    SceneEvent onEvent;
    // Left out of describe(), so no scene file sets it; hit() and add() are what change it.
    int hits = 0;
    void hit() { ++hits; }
    void add(int v) { hits += v; }
    static void describe(TypeBuilder<Node>& t) {
        t.field("index", &Node::index);
        t.field("speed", &Node::speed);
        t.field("offset", &Node::offset);
        t.field("tint", &Node::tint);
        t.field("next", &Node::next);
        t.field("onEvent", &Node::onEvent);
        t.op("hit", &Node::hit);
        // Takes an int, which a binding supplies through "arg"; hit takes nothing, so its bindings
        // have no "arg".
        t.op("add", &Node::add);
    }
};

// "t" + std::to_string(i) sets off a false -Wrestrict in g++ 12's optimised builds; appending does not.
std::string numbered(std::string prefix, int n) {
    prefix += std::to_string(n);
    return prefix;
}

// A folder with a scene of `objects` objects (every tenth a two-object template instance),
// each with a component of six fields, one of them an event of two bindings.
class Files {
public:
    enum class Shape { Flat, Plain, Chain };
    /// Flat: the scene above. Plain: objects with a position and a component of one field.
    /// Chain: plain objects, each the parent of the next.
    explicit Files(int objects, Shape shape = Shape::Flat) {
        // The process id keeps parallel runs apart, and the count keeps sizes apart. Two Files of
        // the same count in one process would share the folder, and the first one destroyed would
        // delete the other's files, so keep one alive at a time.
        dir_ = std::filesystem::temp_directory_path() / ("railhop_scene_io_bench_" + std::to_string(getpid()) + "_" + std::to_string(objects));
        std::filesystem::create_directories(dir_ / "templates");
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before anything loads it. The body refers to "@seat", which is declared
        // after it, so each instance also has a forward reference to resolve.
        std::ofstream(dir_ / "templates/coach.json") << R"({"name": "coach", "objects": [
            {"id": "body", "components": [{"type": "Node", "next": "@seat"}]},
            {"id": "seat", "parent": "@body", "components": [{"type": "Node"}]}]})";
        Json scene = {{"name", "bench"}, {"objects", Json::array()}};
        for (int i = 0; i < objects; ++i) {
            const std::string id = "o" + std::to_string(i);
            // Plain and Chain share this short entry and skip the references, events and templates
            // below, so their times show the cost of objects and parents alone.
            if (shape != Shape::Flat) {
                // The extra braces matter: the inner pair makes one component object, and the
                // outer pair makes the array that holds it.
                Json link = {{"id", id}, {"position", {0, 0, 1}}, {"components", {{{"type", "Node"}, {"index", i}}}}};
                // The first object stays a root, and each later one names the one just before it:
                // o3 has the parent "@o2". With 10,000 objects this is a single line of descent
                // with no siblings.
                if (i > 0 && shape == Shape::Chain) link["parent"] = "@o" + std::to_string(i - 1);
                scene["objects"].push_back(std::move(link));
                continue;
            }
            // The remainder keeps the last reference inside the scene: with 11 objects, o10 points
            // back to o0. With a count of zero the loop body never runs, so there is no division
            // by zero.
            const std::string next = "@o" + std::to_string((i + 1) % objects);
            // Indices 9, 19, 29 and so on become instances. They carry no reference or event of
            // their own, but the object before each one does point at it: o8 has "@o9" as its
            // next.
            if (i % 10 == 9) {
                scene["objects"].push_back({{"id", id}, {"template", "coach"}, {"position", {0, 0, i}},
                                            {"set", {{"Node.index", i}}}});
                continue;
            }
            // The two bindings take different routes. For o0, the first calls the described
            // operation add with 2 on the Node of o1, while the second targets o0 itself, with no
            // component named, and uses SetActive, which Node does not describe.
            Json node = {{"type", "Node"}, {"index", i}, {"speed", 2.5}, {"offset", {1, 2, 3}}, {"tint", "#ff8000"},
                         {"next", next},
                         {"onEvent", {{{"target", next + ":Node"}, {"op", "add"}, {"arg", 2}},
                                      {{"target", "@" + id}, {"op", "SetActive"}, {"arg", true}}}}};
            scene["objects"].push_back({{"id", id}, {"position", {i, 0, 0}}, {"components", {node}}});
        }
        path_ = (dir_ / "scene.json").string();
        std::ofstream(path_) << scene.dump(1);
    }
    ~Files() { std::filesystem::remove_all(dir_); }
    const std::string& path() const { return path_; }
    std::string templates() const { return (dir_ / "templates").string(); }

private:
    std::filesystem::path dir_;
    std::string path_;
};

void loadShape(benchmark::State& state, Files::Shape shape);

void BM_LoadScene(benchmark::State& state) { loadShape(state, Files::Shape::Flat); }
// 100,000 objects: loading is linear in the object count (target: well under a second).
BENCHMARK(BM_LoadScene)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The files are written once, before the timed loop, so only loading is measured and not the
// making of the JSON. The types are declared first and so outlive each scene built from them.
void loadShape(benchmark::State& state, Files::Shape shape) {
    ComponentTypes types;
    types.add<Node>("Node");
    Files files(static_cast<int>(state.range(0)), shape);
    for (auto _ : state) {
        // A new scene on each pass keeps objects from piling up across iterations. Its
        // construction and its destruction at the end of the body are both inside the measured
        // time.
        Scene scene(types);
        loadSceneFile(scene, files.path(), files.templates());
        benchmark::DoNotOptimize(scene.componentCount());
    }
    // Counts entries in the file, not objects created: 1,000 flat entries are 900 plain objects
    // and 100 instances of two, so 1,100 objects.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Plain objects: what the object count itself costs (target: 100,000 well under a second).
void BM_LoadPlainObjects(benchmark::State& state) { loadShape(state, Files::Shape::Plain); }
BENCHMARK(BM_LoadPlainObjects)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A hierarchy 10,000 deep: the parent checks and the building are linear in depth (target: under 100 ms).
void BM_LoadDeepHierarchy(benchmark::State& state) { loadShape(state, Files::Shape::Chain); }
BENCHMARK(BM_LoadDeepHierarchy)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Checks the same flat files that BM_LoadScene loads, but creates no Scene, so comparing the two
// at 1,000 or 100,000 entries shows how much of a load goes on checking.
void BM_ValidateScene(benchmark::State& state) {
    ComponentTypes types;
    types.add<Node>("Node");
    Files files(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(validateFiles(types, {files.path()}, files.templates()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ValidateScene)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A level built the way the levels are written: platforms holding crowds of passengers
// (three levels of templates, with deep edits and references outward to the scene), level
// crossings holding their cars, and coins placed along the track. 2,002 objects.
class LevelFiles {
public:
    LevelFiles() {
        dir_ = std::filesystem::temp_directory_path() / ("railhop_scene_io_bench_level_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_ / "templates");
        // The body's event targets "@stations", which no template defines. Any scene that uses
        // this template, directly or through crowd and platform, must therefore have an object
        // with that id and a Node on it.
        write("passenger", R"({"name": "passenger", "objects": [
            {"id": "body", "components": [{"type": "Node", "next": "@head", "offset": [0, 1, 0],
                "onEvent": [{"target": "@stations:Node", "op": "add", "arg": 1}]}]},
            {"id": "head", "parent": "@body", "position": [0, 1.6, 0], "components": [{"type": "Node"}]},
            {"id": "armL", "parent": "@body", "position": [-0.3, 1.2, 0], "components": [{"type": "Node"}]},
            {"id": "armR", "parent": "@body", "position": [0.3, 1.2, 0], "components": [{"type": "Node"}]},
            {"id": "legL", "parent": "@body", "position": [-0.1, 0.5, 0], "components": [{"type": "Node"}]},
            {"id": "legR", "parent": "@body", "position": [0.1, 0.5, 0], "components": [{"type": "Node"}]}]})");
        Json crowd = {{"name", "crowd"}, {"objects", {{{"id", "area"}, {"components", {{{"type", "Node"}}}}}}}};
        // Passengers p1 to p6 stand one unit apart under the area. Each brings six objects, so a
        // crowd is 1 + 6 * 6 = 37 objects. The ids are used in paths further down, so the
        // numbering must go on starting at 1.
        for (int i = 1; i <= 6; ++i)
            crowd["objects"].push_back({{"id", "p" + std::to_string(i)}, {"template", "passenger"}, {"parent", "@area"},
                                        {"position", {i, 0, 0}}, {"set", {{"Node.index", i}}}});
        write("crowd", crowd.dump());
        // The stop carries two components of the same type, so the event has to pick one by its
        // id, as "Node#leave". The edit of p3 reaches into the nested crowd. One platform is 2 +
        // 37 = 39 objects.
        write("platform", R"({"name": "platform", "objects": [
            {"id": "base", "components": [{"type": "Node", "next": "@waiting/p3/head",
                "onEvent": [{"target": "@stop:Node#leave", "op": "hit"}]}]},
            {"id": "stop", "parent": "@base", "components": [{"type": "Node", "id": "enter"}, {"type": "Node", "id": "leave"}]},
            {"id": "waiting", "template": "crowd", "parent": "@base", "set": {"p3": {"Node.speed": 2}}}]})");
        write("car", R"({"name": "car", "objects": [
            {"id": "body", "components": [{"type": "Node", "tint": "#ff8000"}]},
            {"id": "front", "parent": "@body", "components": [{"type": "Node"}]},
            {"id": "back", "parent": "@body", "components": [{"type": "Node"}]}]})");
        // Both cars come from one template, but only car2 has its tint edited, so edits have to
        // stay with their own instance. With two cars of three objects each, a crossing is 8
        // objects.
        write("crossing", R"({"name": "crossing", "objects": [
            {"id": "post", "components": [{"type": "Node", "next": "@car1"}]},
            {"id": "arm", "parent": "@post", "components": [{"type": "Node"}]},
            {"id": "car1", "template": "car", "parent": "@post", "position": [5, 0, 0]},
            {"id": "car2", "template": "car", "parent": "@post", "position": [-5, 0, 0], "set": {"Node.tint": "#0080ff"}}]})");
        write("coin", R"({"name": "coin", "objects": [
            {"id": "coin", "components": [{"type": "Node", "next": "@shine"}]},
            {"id": "shine", "parent": "@coin", "components": [{"type": "Node"}]}]})");
        Json scene = {{"name", "level"}, {"objects", Json::array()}};
        // The target of the event on every passenger: 30 platforms of six make 180 references to
        // this one object.
        scene["objects"].push_back({{"id", "stations"}, {"components", {{{"type", "Node"}}}}});
        // The straight distances between these points are 120 and about 145.6, some 265.6 in all,
        // so the coins placed up to 254 below stay within that length.
        scene["objects"].push_back(
            {{"id", "track"}, {"components", {{{"type", "Spline"}, {"points", {{0, 0, 0}, {0, 0, 120}, {40, 0, 260}}}}}}});
        // The edit goes two instances deep, to p2 inside waiting, and touches an index that the
        // crowd has already edited: for platform3 it gives 23 where the crowd gave 2. Its "@track"
        // is an id of the scene, not of the template.
        for (int i = 0; i < 30; ++i)
            scene["objects"].push_back({{"id", "platform" + std::to_string(i)}, {"template", "platform"},
                                        {"position", {8, 0, i * 9}},
                                        {"set", {{"waiting/p2", {{"Node.index", 20 + i}, {"Node.next", "@track"}}}}}});
        for (int i = 0; i < 40; ++i)
            scene["objects"].push_back({{"id", "crossing" + std::to_string(i)}, {"template", "crossing"},
                                        {"position", {-8, 0, i * 7}}});
        // One entry stands for the whole row of coins, spaced one unit apart along the track, so
        // the file stays small while the scene grows.
        scene["objects"].push_back({{"id", "coins"}, {"template", "coin"},
                                    {"place", {{"spline", "@track"}, {"from", 0}, {"to", 254}, {"every", 1}, {"height", 1}}}});
        // A reference from the scene inward through platform, crowd and passenger. It needs at
        // least eight platforms, since it names platform7.
        scene["objects"].push_back({{"id", "watcher"}, {"components", {{{"type", "Node"}, {"next", "@platform7/waiting/p4/head"}}}}});
        path_ = (dir_ / "level.json").string();
        std::ofstream(path_) << scene.dump(1);
    }
    ~LevelFiles() { std::filesystem::remove_all(dir_); }
    const std::string& path() const { return path_; }
    std::string templates() const { return (dir_ / "templates").string(); }

private:
    // The name becomes the file name and is what "template" entries refer to. The templates folder
    // must already exist, which is why the constructor creates it first.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "templates" / (name + ".json")) << text;
    }
    std::filesystem::path dir_;
    std::string path_;
};

// Target: a level-sized scene of 2,000 objects from nested templates loads in under 20 ms.
void BM_LoadLevelFromNestedTemplates(benchmark::State& state) {
    ComponentTypes types;
    types.add<Node>("Node");
    // The track uses this type, so this benchmark registers it as well; the other benchmarks use
    // scenes without a spline.
    types.add<Spline>("Spline");
    LevelFiles files;
    // Kept outside the loop because each scene is gone by the end of its iteration, while the
    // counter is set afterwards.
    std::size_t objects = 0;
    for (auto _ : state) {
        Scene scene(types);
        loadSceneFile(scene, files.path(), files.templates());
        objects = scene.objectCount();
        benchmark::DoNotOptimize(objects);
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_LoadLevelFromNestedTemplates)->Unit(benchmark::kMillisecond);

void BM_InvokeEvent(benchmark::State& state) {
    ComponentTypes types;
    types.add<Node>("Node");
    // Ten entries are the fewest that include a template instance. Loading happens before the
    // timed loop, so only the two-binding call is measured.
    Files files(10);
    Scene scene(types);
    loadSceneFile(scene, files.path(), files.templates());
    Node* node = scene.findComponent<Node>();
    for (auto _ : state) node->onEvent.invoke();
    benchmark::DoNotOptimize(node->hits);
}
BENCHMARK(BM_InvokeEvent);

// Small files that would write out huge scenes, refused: a chain of 5,000 nested templates,
// 8 levels of a template holding 10 copies of the one below (10^8 objects), 21 instances of
// a 10,000-object template. Target: each refused in under a second; peak_rss_mb is the
// process's peak resident memory after the runs (bounded: no more than the cap's worth).
class HostileFiles {
public:
    enum class Kind { Chain, Multiplying, Wide };
    explicit HostileFiles(Kind kind) {
        // The name has no kind in it, so all three kinds use the same folder, and only one
        // HostileFiles may be alive at a time.
        dir_ = std::filesystem::temp_directory_path() / ("railhop_scene_io_bench_hostile_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_ / "templates");
        std::string scene;
        if (kind == Kind::Chain) {
            for (int i = 0; i < 5000; ++i) {
                Json objects = {{{"id", "r"}}};
                const std::string name = numbered("t", i), next = numbered("t", i + 1);
                // The last template, t4999, gets no next entry, so every name in the chain has a
                // file. The refusal then comes from the depth and not from a missing template.
                if (i + 1 < 5000) objects.push_back({{"id", "next"}, {"template", next}, {"parent", "@r"}});
                write(name, {{"name", name}, {"objects", objects}});
            }
            scene = R"({"objects": [{"id": "start", "template": "t0"}]})";
        } else {
            // Multiplying: m1 has 1 + 10 = 11 objects, m2 has 1 + 10 * 11 = 111, and m8 reaches
            // 111,111,111 from only 88 template entries. Wide: m1 alone has 1 + 9,999 = 10,000
            // objects, and 21 instances of it come to 210,000.
            const int levels = kind == Kind::Multiplying ? 8 : 1;
            const int copies = kind == Kind::Multiplying ? 10 : 9999;
            for (int k = 1; k <= levels; ++k) {
                Json objects = {{{"id", "r"}}};
                for (int c = 0; c < copies; ++c) {
                    Json child = {{"id", numbered("c", c)}, {"parent", "@r"}};
                    // The lowest level holds plain objects; each level above holds instances of
                    // the one just below, so m3 names m2 and nothing refers to itself.
                    if (k > 1) child["template"] = numbered("m", k - 1);
                    objects.push_back(child);
                }
                const std::string name = numbered("m", k);
                write(name, {{"name", name}, {"objects", objects}});
            }
            Json top = {{"objects", Json::array()}};
            const int instances = kind == Kind::Multiplying ? 1 : 21;
            for (int i = 0; i < instances; ++i)
                top["objects"].push_back({{"id", "b" + std::to_string(i)}, {"template", "m" + std::to_string(levels)}});
            scene = top.dump();
        }
        path_ = (dir_ / "scene.json").string();
        std::ofstream(path_) << scene;
    }
    ~HostileFiles() { std::filesystem::remove_all(dir_); }
    const std::string& path() const { return path_; }
    std::string templates() const { return (dir_ / "templates").string(); }

private:
    void write(const std::string& name, const Json& doc) { std::ofstream(dir_ / "templates" / (name + ".json")) << doc.dump(); }
    std::filesystem::path dir_;
    std::string path_;
};

void refuseHostile(benchmark::State& state, HostileFiles::Kind kind) {
    // Stays empty on purpose: the hostile files contain no components, so a refusal cannot be
    // about an unknown type.
    ComponentTypes types;
    HostileFiles files(kind);
    // Remains zero when a load succeeds. Only SceneError counts as a refusal; any other exception
    // leaves the function.
    std::size_t errors = 0;
    for (auto _ : state) {
        Scene scene(types);
        try {
            loadSceneFile(scene, files.path(), files.templates());
        } catch (const SceneError& e) {
            errors = e.errors().size();
        }
    }
    // Tested after the loop, so the check itself is not timed. It turns an accepted load into a
    // reported error, where otherwise it would pass as an ordinary timing.
    if (errors == 0) state.SkipWithError("the load was not refused");
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so 51,200 is shown as 50. The peak belongs to the whole
    // process and never falls, so it includes benchmarks that ran earlier; run this one alone to
    // see its own memory.
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
void BM_RefuseDeepTemplateChain(benchmark::State& state) { refuseHostile(state, HostileFiles::Kind::Chain); }
BENCHMARK(BM_RefuseDeepTemplateChain)->Unit(benchmark::kMillisecond);
void BM_RefuseMultiplyingTemplates(benchmark::State& state) { refuseHostile(state, HostileFiles::Kind::Multiplying); }
BENCHMARK(BM_RefuseMultiplyingTemplates)->Unit(benchmark::kMillisecond);
void BM_RefuseSceneOverTheCap(benchmark::State& state) { refuseHostile(state, HostileFiles::Kind::Wide); }
BENCHMARK(BM_RefuseSceneOverTheCap)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace railhop
