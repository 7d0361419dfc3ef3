// Nothing calls into a destroyed component: its signal listeners, scene-event listeners and
// value tweens go with it, however it goes. Run under the sanitizers, a call that got through
// would be a use after free; the counters catch it in any build.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/core/loaded_scene.h"
#include "platform/core/scene.h"
#include "platform/core/signal.h"
#include "platform/core/types.h"
#include "platform/tween/tween.h"

namespace railhop {
namespace {

// What the listeners report to; lives outside every component.
struct Calls {
    int signal = 0;
    int event = 0;
    int tweenWrites = 0;
    int afterDestroy = 0;
};

// The broadcaster lives on another object and outlives the listener.
struct Broadcaster : Component {
    Signal<int> ticked;
    SceneEvent clicked;
};

// Subscribes with `[this]` captures, as game components do, and records calls after its end.
struct Listener : Component {
    Calls* calls = nullptr;
    Ref<Broadcaster> source;
    bool ended = false;
    int payload = 0;  // touched through `this`, so a call after free is a sanitizer error

    void start() override {
        source->ticked.add(*this, [this](int v) {
            payload += v;
            ++calls->signal;
            if (ended) ++calls->afterDestroy;
        });
        source->clicked.addListener(*this, [this] {
            ++payload;
            ++calls->event;
            if (ended) ++calls->afterDestroy;
        });
        scene().service<TweenSystem>().floatFromTo(*this, 0, 1, [this](float) {
            ++payload;
            ++calls->tweenWrites;
            if (ended) ++calls->afterDestroy;
        }, 10.0);
    }
    void onDestroy() override {
        ended = true;
        // A broadcaster raised from inside the teardown must not reach this listener either.
        if (Broadcaster* b = source.get(); b && !b->destroyed()) {
            b->ticked.emit(1);
            b->clicked.invoke();
        }
    }
};

class OwnedListeners : public ::testing::Test {
protected:
    OwnedListeners() {
        scene.addService(std::make_unique<TweenSystem>());
        scene.setSceneLoader([](Scene&, int) { return LoadedScene{"empty", Json(), {}}; });
        GameObject& b = scene.createObject("broadcaster");
        scene.keepAcrossLoads(b);
        source = &b.addComponent<Broadcaster>();
        source->ticked.add([this](int) { ++unowned; });
    }
    /// A new listener, started.
    GameObject& addListener() {
        GameObject& o = scene.createObject("listener");
        Listener& l = o.addComponent<Listener>();
        l.calls = &calls;
        l.source = source;
        scene.step(0.1);
        return o;
    }
    void raiseAll() {
        source->ticked.emit(1);
        source->clicked.invoke();
        scene.step(0.1);  // the tween pass
    }

    ComponentTypes types;
    Scene scene{types};
    Broadcaster* source = nullptr;
    Calls calls;
    int unowned = 0;
};

TEST_F(OwnedListeners, ALiveOwnerHearsEverything) {
    addListener();
    raiseAll();
    EXPECT_EQ(calls.signal, 1);
    EXPECT_EQ(calls.event, 1);
    EXPECT_EQ(calls.tweenWrites, 2);  // one write in each frame since its start
    EXPECT_EQ(unowned, 1);
}

TEST_F(OwnedListeners, NothingRunsOnceTheOwnerIsGone) {
    using Destroy = std::function<void(Scene&, GameObject&)>;
    const std::pair<const char*, Destroy> ways[] = {
        {"component destroyed", [](Scene& s, GameObject& o) { s.destroy(*o.getComponent<Listener>()); }},
        {"object destroyed", [](Scene& s, GameObject& o) { s.destroy(o); }},
        {"object destroyed at the end of a frame",
         [](Scene& s, GameObject& o) {
             s.destroy(o, 0.05);
             s.step(0.1);
         }},
        {"scene loaded", [](Scene& s, GameObject&) { s.loadScene(0); }},
    };
    for (const auto& [name, destroy] : ways) {
        SCOPED_TRACE(name);
        GameObject& listener = addListener();
        calls = Calls{};
        destroy(scene, listener);
        const Calls atDestroy = calls;  // a frame that ends in the destroy still ran its tweens
        raiseAll();
        raiseAll();
        EXPECT_EQ(calls.afterDestroy, 0);
        EXPECT_EQ(calls.signal, atDestroy.signal);
        EXPECT_EQ(calls.event, atDestroy.event);
        EXPECT_EQ(calls.tweenWrites, atDestroy.tweenWrites);
        EXPECT_FALSE(source->ticked.empty()) << "the unowned listener stays";
    }
    EXPECT_GT(unowned, 0);
}

TEST_F(OwnedListeners, AGlobalValueTweenOutlivesItsOwner) {
    float value = 0;
    Component& owner = scene.createObject("ramp owner").addComponent<Component>();
    Tween ramp = scene.service<TweenSystem>().floatFromTo(owner, 0, 1, [&value](float v) { value = v; }, 1.0).setGlobal();
    Tween local = scene.service<TweenSystem>().floatFromTo(owner, 0, 1, [](float) {}, 1.0);
    scene.destroy(owner.gameObject());
    scene.step(0.5);
    EXPECT_TRUE(ramp.alive());
    EXPECT_FALSE(local.alive());
    EXPECT_GT(value, 0.0f);
}

TEST(OwnedSignal, AListenerRemovedOrAddedDuringEmitFollowsTheRules) {
    ComponentTypes types;
    Scene scene(types);
    Component& owner = scene.createObject("owner").addComponent<Component>();
    Signal<> signal;
    int first = 0, second = 0, late = 0;
    Signal<>::ListenerId secondId = 0;
    signal.add(owner, [&] {
        ++first;
        signal.remove(secondId);
        signal.add(owner, [&] { ++late; });
    });
    secondId = signal.add(owner, [&] { ++second; });
    signal.emit();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0) << "removed before its turn";
    EXPECT_EQ(late, 0) << "added during the emit: first called next time";
    signal.clear();
    EXPECT_TRUE(signal.empty());
}

}  // namespace
}  // namespace railhop
