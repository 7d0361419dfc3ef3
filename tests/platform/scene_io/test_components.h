#pragma once
// A small registry of components with a field of every kind, a journal of lifecycle
// calls and bound operations, and a fixture that writes scene files to a fresh folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/scene_io/scene_file.h"

namespace railhop::test {

/// Lines written by the test components, in call order.
struct Journal : Service {
    std::vector<std::string> lines;
};

inline void note(Component& c, const std::string& line) {
    if (auto* j = c.scene().findService<Journal>()) j->lines.push_back(line);
}

enum class Mode { Slow, Fast, Stopped };
}  // namespace railhop::test
template <>
struct railhop::EnumNames<railhop::test::Mode> {
    static constexpr EnumName<test::Mode> list[] = {
        {test::Mode::Slow, "slow"}, {test::Mode::Fast, "fast"}, {test::Mode::Stopped, "stopped"}};
};
namespace railhop::test {

/// A record held in a list field.
struct Item {
    int count = 0;
    std::string label = "none";
    Ref<GameObject> where;
    static void describe(TypeBuilder<Item>& t) {
        t.field("count", &Item::count);
        t.field("label", &Item::label);
        t.field("where", &Item::where);
    }
};

struct Receiver;

/// Holds a field of every kind; its awake notes what it sees of its references.
struct Probe : Component {
    int count = 7;
    float speed = 1.5f;
    bool flag = false;
    std::string label = "default";
    Vec3 offset{0, 0, 0};
    Quat turn{1, 0, 0, 0};
    Color tint;
    Mode mode = Mode::Slow;
    std::vector<Item> items;
    std::vector<float> weights;
    Ref<GameObject> target;
    Ref<Transform> anchor;
    Ref<Receiver> receiver;
    Ref<GameObject> templateRef;
    SceneEvent onEvent;

    void awake() override {
        note(*this, "awake " + gameObject().name() + " target=" + (target ? target->name() : "-"));
    }
    void start() override { note(*this, "start " + gameObject().name()); }

    static void describe(TypeBuilder<Probe>& t) {
        t.field("count", &Probe::count);
        t.field("speed", &Probe::speed);
        t.field("flag", &Probe::flag);
        t.field("label", &Probe::label);
        t.field("offset", &Probe::offset);
        t.field("turn", &Probe::turn);
        t.field("tint", &Probe::tint);
        t.field("mode", &Probe::mode);
        t.field("items", &Probe::items);
        t.field("weights", &Probe::weights);
        t.field("target", &Probe::target);
        t.field("anchor", &Probe::anchor);
        t.field("receiver", &Probe::receiver);
        t.field("templateRef", &Probe::templateRef);
        t.field("onEvent", &Probe::onEvent);
    }
};

/// Notes every bound call with its argument.
struct Receiver : Component {
    void awake() override { note(*this, "awake " + gameObject().name()); }
    void start() override { note(*this, "start " + gameObject().name()); }
    void ping() { note(*this, gameObject().name() + ".ping"); }
    void setCount(int v) { note(*this, gameObject().name() + ".setCount " + std::to_string(v)); }
    void setSpeed(float v) { note(*this, gameObject().name() + ".setSpeed " + std::to_string(v)); }
    void setFlag(bool v) { note(*this, gameObject().name() + ".setFlag " + (v ? "true" : "false")); }
    void say(const std::string& v) { note(*this, gameObject().name() + ".say " + v); }
    void takeObject(GameObject* o) { note(*this, gameObject().name() + ".takeObject " + (o ? o->name() : "null")); }
    void takeTransform(Transform* t) {
        note(*this, gameObject().name() + ".takeTransform " + (t ? t->gameObject().name() : "null"));
    }
    void takeProbe(Probe* p) {
        note(*this, gameObject().name() + ".takeProbe " + (p ? p->gameObject().name() + ":" + p->label : "null"));
    }
    static void describe(TypeBuilder<Receiver>& t) {
        t.op("ping", &Receiver::ping);
        t.op("setCount", &Receiver::setCount);
        t.op("setSpeed", &Receiver::setSpeed);
        t.op("setFlag", &Receiver::setFlag);
        t.op("say", &Receiver::say);
        t.op("takeObject", &Receiver::takeObject);
        t.op("takeTransform", &Receiver::takeTransform);
        t.op("takeProbe", &Receiver::takeProbe);
    }
};

/// A Receiver by another name: component references to Receiver find it.
struct LoudReceiver : Receiver {
    int volume = 1;
    static void describe(TypeBuilder<LoudReceiver>& t) {
        t.base<Receiver>();
        t.field("volume", &LoudReceiver::volume);
        t.op("ping", &LoudReceiver::ping);
    }
};

/// Destroys its own object while waking, like a second copy of a single-instance manager.
struct Duplicate : Component {
    void awake() override {
        note(*this, "awake " + gameObject().name());
        scene().destroy(gameObject());
        note(*this, "still in awake " + gameObject().name());
    }
    void onDestroy() override { note(*this, "destroyed " + gameObject().name()); }
};

inline void registerTestTypes(ComponentTypes& types) {
    types.add<Duplicate>("Duplicate");
    types.add<Probe>("Probe");
    types.add<Receiver>("Receiver");
    types.add<LoudReceiver>("LoudReceiver");
}

// The live tree as JSON: every root in creation order, each object with its name, keys,
// pose and every field of every component. Objects are renamed to their place in the tree
// while their fields are written, so that a reference reads as the place it points at.
inline Json dumpTree(Scene& scene) {
    const std::vector<GameObject*> roots = scene.rootObjects();
    std::vector<std::pair<GameObject*, std::string>> names;
    std::function<void(GameObject&, const std::string&)> rename = [&](GameObject& o, const std::string& place) {
        names.emplace_back(&o, o.name());
        o.setName(place);
        for (std::size_t i = 0; i < o.transform().childCount(); ++i)
            rename(o.transform().child(i)->gameObject(), place + "." + std::to_string(i));
    };
    for (std::size_t i = 0; i < roots.size(); ++i) {
        std::string place = "#";  // appended, not "#" + ...: g++ 12 warns falsely on that here
        place += std::to_string(i);
        rename(*roots[i], place);
    }
    std::function<Json(GameObject&)> dump = [&](GameObject& o) {
        Json out;
        for (const auto& [object, name] : names)
            if (object == &o) out["name"] = name;
        out["tag"] = o.tag();
        out["layer"] = o.layer();
        out["active"] = o.activeSelf();
        const Transform& t = o.transform();
        // Rounded: a pose computed along a track and one written by hand agree to a hair.
        const auto round = [](float v) { return std::round(static_cast<double>(v) * 1e4) / 1e4 + 0.0; };
        const Quat q = t.localRotation().w < 0 ? -t.localRotation() : t.localRotation();
        out["pose"] = {round(t.localPosition().x), round(t.localPosition().y), round(t.localPosition().z),
                       round(q.w), round(q.x), round(q.y), round(q.z), round(t.localScale().x)};
        for (Component* c : o.components()) {
            Json fields = {{"type", c->type()->name}, {"enabled", c->enabled()}};
            for (const FieldInfo& f : c->type()->fields) fields[f.name] = f.write(c->type()->self(*c));
            out["components"].push_back(fields);
        }
        for (std::size_t i = 0; i < t.childCount(); ++i) out["children"].push_back(dump(t.child(i)->gameObject()));
        return out;
    };
    Json tree = Json::array();
    for (GameObject* root : roots) tree.push_back(dump(*root));
    for (const auto& [object, name] : names) object->setName(name);
    return tree;
}

/// A scene with the test registry and a journal, and a folder for its files.
class SceneFilesTest : public ::testing::Test {
protected:
    SceneFilesTest() {
        registerTestTypes(types);
        scene = std::make_unique<Scene>(types);
        journal = &scene->addService(std::make_unique<Journal>());
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& ch : name)
            if (ch == '/') ch = '_';
        // The process id keeps runs from several build folders apart.
        dir = std::filesystem::temp_directory_path() / ("railhop_scene_io_" + std::to_string(getpid()) + "_" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "templates");
    }
    ~SceneFilesTest() override {
        scene.reset();
        std::filesystem::remove_all(dir);
    }

    /// Writes `text` to `relative` under the test folder; returns the full path.
    std::string write(const std::string& relative, const std::string& text) const {
        const auto path = dir / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path.string();
    }
    std::string templatesDir() const { return (dir / "templates").string(); }
    LoadedScene load(const std::string& path) { return loadSceneFile(*scene, path, templatesDir()); }

    /// Every error of a load that must fail.
    std::vector<std::string> loadErrors(const std::string& path) {
        try {
            load(path);
        } catch (const SceneError& e) {
            return e.errors();
        }
        ADD_FAILURE() << "loading " << path << " did not fail";
        return {};
    }

    GameObject& named(const std::string& name) const {
        for (GameObject* root : scene->rootObjects()) {
            if (root->name() == name) return *root;
            if (GameObject* found = findBelow(*root, name)) return *found;
        }
        throw std::runtime_error("no object named " + name);
    }

    ComponentTypes types;
    std::unique_ptr<Scene> scene;
    Journal* journal = nullptr;
    std::filesystem::path dir;

private:
    static GameObject* findBelow(GameObject& object, const std::string& name) {
        for (Transform* child : object.transform().children()) {
            if (child->gameObject().name() == name) return &child->gameObject();
            if (GameObject* found = findBelow(child->gameObject(), name)) return found;
        }
        return nullptr;
    }
};

}  // namespace railhop::test
