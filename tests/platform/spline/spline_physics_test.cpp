// A follower's own moves are swept by physics; jumps (setPercent, restarts) are not.
#include <functional>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "spline_world.h"

namespace railhop::testing {
namespace {

struct EnterCounter : Component {
    int enters = 0;
    void onTriggerEnter(Collider&) override { ++enters; }
};

/// Runs one action in its next frame call: after the physics step, before the follower's move.
struct InFrame : Component {
    std::function<void()> action;
    void update() override {
        if (action) std::exchange(action, nullptr)();
    }
};

class FollowerPhysics : public SplineWorld {
protected:
    static constexpr double kStep = GameClock::kFixedStep;  // one physics step per frame

    FollowerPhysics() {
        registerPhysicsTypes(types);
        scene.addService(std::make_unique<PhysicsWorld>());
    }
    /// A thin trigger across the straight track at z = 15, and an engine with a box collider.
    void build() {
        auto& gate = scene.createObject("gate");
        gate.transform().setPosition({0, 0, 15});
        auto& box = gate.addComponent<BoxCollider>();
        box.size = {4, 4, 0.2f};
        box.isTrigger = true;
        counter = &gate.addComponent<EnterCounter>();
        inFrame = &gate.addComponent<InFrame>();  // created first, so it updates first
        engine = &makeFollower(straight(), 2.0 / 30.0);
        engine->gameObject().addComponent<BoxCollider>().size = {1, 1, 1};
        scene.runPendingStarts();
        scene.step(kStep);  // physics first sees the engine at z = 2
        scene.step(kStep);
    }
    EnterCounter* counter = nullptr;
    InFrame* inFrame = nullptr;
    SplineFollower* engine = nullptr;
};

TEST_F(FollowerPhysics, OwnMovesSweepThroughTriggersAndJumpsDoNot) {
    struct Case {
        const char* name;
        void (*act)(SplineFollower&);
        int expectedEnters;
    };
    const Case cases[] = {
        {"one fast move over the gate", [](SplineFollower& f) { f.setFollowSpeed(static_cast<float>(26.0 / kStep)); }, 1},
        {"setPercent over the gate", [](SplineFollower& f) { f.setPercent(28.0 / 30.0); }, 0},
        {"setPercent, then a move, in one frame",
         [](SplineFollower& f) {
             f.setPercent(27.0 / 30.0);
             f.setFollowSpeed(static_cast<float>(1.0 / kStep));
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        inFrame->action = [&] { c.act(*engine); };
        scene.step(kStep);                  // the follower moves (or jumps)
        engine->setFollowSpeed(0.0f);
        scene.step(kStep);                  // physics steps over it
        EXPECT_GT(engine->transform().position().z, 16.0f);
        EXPECT_EQ(counter->enters, c.expectedEnters);
        scene.destroy(counter->gameObject());
        scene.destroy(engine->gameObject());
        scene.step(kStep);
    }
}

}  // namespace
}  // namespace railhop::testing
