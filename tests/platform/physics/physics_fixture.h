#pragma once
// A small world for physics tests: a scene with a PhysicsWorld, frames of one fixed
// step each, box makers, and a recorder that logs events with their step number so a
// test reads as a timeline.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace railhop::testing {

/// Logs "step kind other" lines, e.g. "15 enter mover", into a shared list.
struct Recorder : Component {
    std::vector<std::string>* log = nullptr;
    PhysicsWorld* world = nullptr;
    std::string prefix;  // names the receiver when several recorders share a log
    void add(const std::string& kind, const std::string& other) {
        log->push_back((prefix.empty() ? "" : prefix + " ") + std::to_string(world->stepCount()) + " " + kind + " " +
                       other);
    }
    void onTriggerEnter(Collider& other) override { add("enter", other.gameObject().name()); }
    void onTriggerStay(Collider& other) override { add("stay", other.gameObject().name()); }
    void onCollisionEnter(const Collision& c) override { add("hit", c.gameObject->name()); }
};

/// Moves its object by `velocity` × frame time every frame; optionally as a swept move.
struct Mover : Component {
    Vec3 velocity{0, 0, 0};
    bool swept = false;
    void update() override {
        transform().translate(velocity * static_cast<float>(scene().time().deltaTime()));
        if (swept) scene().service<PhysicsWorld>().markSweptMove(gameObject());
    }
};

/// The component of type T on `o`; it must be there.
template <class T>
T& the(GameObject& o) {
    T* c = o.getComponent<T>();
    if (!c) throw std::logic_error("the test object has no such component");
    return *c;
}

enum class Body { None, Kinematic, Dynamic };

struct BoxSetup {
    Vec3 position{0, 0, 0};
    Vec3 size{1, 1, 1};
    bool trigger = false;
    Body body = Body::None;
    int layer = 0;
    std::string tag = "Untagged";
};

class PhysicsFixture : public ::testing::Test {
protected:
    PhysicsFixture() {
        registerPhysicsTypes(types);
        physics = &scene.addService(std::make_unique<PhysicsWorld>());
    }

    /// Runs frames of exactly one fixed step each for `seconds` of game time.
    void simulate(double seconds) {
        const int frames = static_cast<int>(seconds / GameClock::kFixedStep + 0.5);
        for (int i = 0; i < frames; ++i) scene.step(GameClock::kFixedStep);
    }

    GameObject& makeBox(const std::string& name, const BoxSetup& setup) {
        GameObject& o = scene.createObject(name);
        o.transform().setPosition(setup.position);
        o.setLayer(setup.layer);
        o.setTag(setup.tag);
        auto& box = o.addComponent<BoxCollider>();
        box.size = setup.size;
        box.isTrigger = setup.trigger;
        if (setup.body != Body::None) {
            auto& rb = o.addComponent<Rigidbody>();
            rb.isKinematic = setup.body == Body::Kinematic;
        }
        return o;
    }

    Recorder& record(GameObject& o, std::string prefix = "") {
        auto& r = o.addComponent<Recorder>();
        r.log = &log;
        r.world = physics;
        r.prefix = std::move(prefix);
        return r;
    }

    Mover& move(GameObject& o, const Vec3& velocity, bool swept = false) {
        auto& m = o.addComponent<Mover>();
        m.velocity = velocity;
        m.swept = swept;
        return m;
    }

    ComponentTypes types;
    Scene scene{types};
    PhysicsWorld* physics = nullptr;
    std::vector<std::string> log;
};

}  // namespace railhop::testing
