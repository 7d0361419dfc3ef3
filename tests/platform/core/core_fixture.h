#pragma once
// A small world for core tests: a scene, a frame stepper and a component that records its calls.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace railhop::testing {

inline constexpr double kFrame = 1.0 / 60.0;

/// Appends "<name>.<hook>" to a shared journal for every lifecycle call.
struct Recorder : Component {
    std::vector<std::string>* journal = nullptr;
    std::string label;
    void note(const std::string& hook) {
        if (journal) journal->push_back(label + "." + hook);
    }
    void awake() override { note("awake"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
    void onDestroy() override { note("destroy"); }
    void onApplicationPause(bool paused) override { note(paused ? "pause" : "resume"); }
};

class CoreTest : public ::testing::Test {
protected:
    std::vector<std::string> journal;  // before the scene: its destructor still reports destroys
    ComponentTypes types;
    Scene scene{types};

    Recorder& recorder(GameObject& object, std::string label) {
        auto component = std::make_shared<Recorder>();
        component->journal = &journal;
        component->label = std::move(label);
        Recorder& ref = *component;
        scene.attachComponent(object, component, nullptr);
        return ref;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.step(kFrame);
    }
    /// Journal entries with the given hook, in order.
    std::vector<std::string> calls(const std::string& hook) const {
        std::vector<std::string> out;
        for (const auto& e : journal)
            if (e.size() > hook.size() && e.compare(e.size() - hook.size(), hook.size(), hook) == 0 &&
                e[e.size() - hook.size() - 1] == '.')
                out.push_back(e);
        return out;
    }
};

}  // namespace railhop::testing
