/*
 * Builds a physics, spline and tween scene from a JSON layout, advances it in steps of 1/60 s and
 * reports counts and timing. The constructor registers the component types, creates the scene and
 * calls build(), which adds the services first, then the objects, and finally runs their pending
 * starts. Triggers, bobbers and timers all write to one Counters member of the world through raw
 * pointers, so the world must stay in place while they run. The command function times the step
 * loop, then prints what checks() gathers.
 */
#include "app/bench_s1.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <stdexcept>

#include "platform/core/types.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_follower.h"
#include "platform/spline/spline_types.h"
#include "platform/textio/json_text.h"
#include "platform/textio/text_file.h"
#include "platform/tween/tween.h"

namespace railhop {
namespace {

constexpr int kTrainLayer = 8;
constexpr int kTriggerLayer = 9;
constexpr double kFrame = 1.0 / 60.0;

// ---- the scene's few behaviours ----

/// A trigger volume: counts the engine's entries and pops its pickup.
struct S1Trigger : Component {
    S1World::Counters* counters = nullptr;
    Transform* pickup = nullptr;
    void onTriggerEnter(Collider& other) override {
        if (!other.gameObject().compareTag("Engine")) return;
        ++counters->triggersEntered;
        // The completion captures this local pointer instead of the component. The pickup shrinks
        // to zero over 0.5 s and then jumps back to full size, ready for the next lap.
        Transform* p = pickup;
        scene().service<TweenSystem>().scale(*p, Vec3(0.0f), 0.5).setEase(Ease::Linear).onComplete([p] {
            p->setLocalScale(Vec3(1.0f));
        });
    }
};

/// Bobs its object's world height down and up by 1, in legs of 0.6 s, for ever.
struct S1Bobber : Component {
    S1World::Counters* counters = nullptr;
    bool down = true;
    void start() override { leg(); }
    // Each leg aims from the current height and starts its successor on completion, so a bobber
    // has one leg running at a time. From y = 2 the targets are 1, then 2, then 1 again. The
    // callback captures this component, which must outlive the tween.
    void leg() {
        const float y = transform().position().y + (down ? -1.0f : 1.0f);
        down = !down;
        scene().service<TweenSystem>().moveY(transform(), y, 0.6).setEase(Ease::Linear).onComplete([this] {
            ++counters->bobLegs;
            leg();
        });
    }
};

/// A repeating call every second.
struct S1Timer : Component {
    S1World::Counters* counters = nullptr;
    void start() override {
        // The first call comes after one second, not at once. With the ten timers build() creates,
        // 5 s of scene time gives about 50 calls.
        invokeRepeating("tick", 1.0, 1.0, [this] { ++counters->timerCalls; });
    }
};

/// Places the wagons behind the engine each time the follower has moved it.
struct S1Train : Component {
    SplineFollower* follower = nullptr;
    std::vector<Transform*> wagons;
    double gap = 6.0;
    void start() override {
        // The follower pointer must be set before start() runs; build() assigns it before running
        // the pending starts.
        follower->motionApplied.add([this] { placeWagons(); });
    }
    // Works back along the curve one wagon at a time, each measured from the one ahead, so the
    // order of the list is the order of the train.
    void placeWagons() {
        const SplineCurve& curve = follower->spline()->curve();
        double at = follower->splinePercent();
        for (Transform* wagon : wagons) {
            double moved = 0.0;
            double p = curve.travel(at, gap, TravelDirection::Backward, moved);
            // A short move means the start of the curve was reached, so the rest is taken back
            // from its end. With a gap of 6 and only 2 units left, moved is 2 and the other 4 are
            // travelled from percent 1.0. The difference is computed before the call overwrites
            // moved. One wrap is enough only while the loop is longer than the gap.
            if (moved < gap) p = curve.travel(1.0, gap - moved, TravelDirection::Backward, moved);  // round the loop
            const SplinePose pose = curve.pose(p);
            wagon->setPositionAndRotation(pose.position, pose.rotation);
            at = p;
        }
    }
};

// ---- layout ----

Vec3 vec3(const Json& v, const std::string& where) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        throw std::runtime_error(where + ": expected [x, y, z]");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// Returns a reference into doc, so doc must outlive the result. The document is const and a
// missing name cannot be inserted by the lookup, hence the check first.
const Json& member(const Json& doc, const std::string& name, const std::string& file) {
    if (!doc.contains(name)) throw std::runtime_error(file + ": the layout has no \"" + name + "\"");
    return doc[name];
}

std::vector<Vec3> vec3List(const Json& doc, const std::string& name, const std::string& file) {
    const Json& list = member(doc, name, file);
    if (!list.is_array()) throw std::runtime_error(file + ": \"" + name + "\" must be a list");
    std::vector<Vec3> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // An entry may be a bare [x, y, z] or an object holding one under "center". The index goes
        // into the error text, so a bad third trigger is reported as triggers[2].
        const Json& item = list[i].is_object() && list[i].contains("center") ? list[i]["center"] : list[i];
        out.push_back(vec3(item, file + ": " + name + "[" + std::to_string(i) + "]"));
    }
    return out;
}

GameObject& box(Scene& scene, const char* name, const Vec3& center, const Vec3& size, int layer, bool trigger) {
    GameObject& o = scene.createObject(name);
    o.setLayer(layer);
    o.transform().setPosition(center);
    auto& c = o.addComponent<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    return o;
}

}  // namespace

// The type table is filled before the scene is built on it. A bad layout makes build() throw out
// of the constructor, so no half-built world reaches the caller.
S1World::S1World(const S1Options& options) {
    types_ = std::make_unique<ComponentTypes>();
    registerPhysicsTypes(*types_);
    registerSplineTypes(*types_);
    scene_ = std::make_unique<Scene>(*types_, 1);
    build(options);
}

// Defined here, where the types held by the unique_ptr members are complete, as their deletion
// requires.
S1World::~S1World() = default;

void S1World::build(const S1Options& options) {
    std::string text, why;
    if (!readTextFile(options.layoutPath, text, why))
        throw std::runtime_error("cannot read the S1 layout " + options.layoutPath + ": " + why);
    Json doc;
    const JsonTextResult parsed = parseJsonText(text, doc);
    if (!parsed.ok)
        throw std::runtime_error(options.layoutPath + ": " + parsed.describeError());
    const std::string& file = options.layoutPath;

    PhysicsSettings physics;
    // Equal to the frame time that step() passes, so one scene step covers one physics step.
    physics.fixedStep = kFrame;
    physics.allowSleep = options.allowSleep;
    physics.solverIterations = options.solverIterations;
    // The trigger row keeps only the train layer, and the loop below removes triggers from every
    // other row, so scenery and loose boxes do not pair with triggers from either side. The
    // train's own row keeps its default.
    physics.collides[kTriggerLayer] = layerBit(kTrainLayer);
    for (int layer = 0; layer < 32; ++layer)
        if (layer != kTrainLayer) physics.collides[layer] &= ~layerBit(kTriggerLayer);
    Scene& scene = *scene_;
    scene.addService(std::make_unique<PhysicsWorld>(physics));
    scene.addService(std::make_unique<TweenSystem>());

    // Track: the layout's loop, its last point repeating the first.
    std::vector<Vec3> points;
    const Json& controls = member(doc, "control_points", file);
    for (std::size_t i = 0; i < controls.size(); ++i)
        points.push_back(vec3(controls[i]["pos"], file + ": control_points[" + std::to_string(i) + "].pos"));
    // The curve is closed below, so a repeated end point would add a segment of almost no length:
    // A, B, C, A becomes A, B, C. The size test also keeps front() and back() away from an empty
    // list.
    if (points.size() > 2 && glm::length(points.front() - points.back()) < 1e-3f) points.pop_back();
    auto& track = scene.createObject("Track").addComponent<Spline>();
    track.setPoints(points);
    track.setClosed(true);

    // Engine and wagons.
    GameObject& engine = scene.createObject("Engine");
    engine_ = &engine;
    engine.setTag("Engine");
    engine.setLayer(kTrainLayer);
    auto& follower = engine.addComponent<SplineFollower>();
    follower.setSpline(&track);
    // checks() repeats this speed as a literal 12.0 to work out the engine's distance; change both
    // together.
    follower.setFollowSpeed(12.0f);
    auto& body = engine.addComponent<Rigidbody>();
    // Kinematic, because the spline follower moves the engine, not forces or gravity.
    body.setIsKinematic(true);
    auto& collider = engine.addComponent<BoxCollider>();
    collider.size = Vec3(2, 2, 4);
    collider.center = Vec3(0, 1, 0);
    auto& train = engine.addComponent<S1Train>();
    train.follower = &follower;
    for (int i = 0; i < options.wagons; ++i) train.wagons.push_back(&scene.createObject("Wagon").transform());

    box(scene, "Ground", {0, -0.5f, 0}, {1000, 1, 1000}, 0, false);
    for (const Vec3& c : vec3List(doc, "static_boxes_2x2x2_centers", file)) box(scene, "Scenery", c, {2, 2, 2}, 0, false);
    const std::vector<Vec3> dynamicStarts = vec3List(doc, "rigid_boxes_1x1x1_start", file);
    // The option is an upper limit: asking for 100 boxes with 40 starts in the layout creates 40,
    // and checks() reports the number created.
    for (int i = 0; i < options.dynamicBoxes && i < static_cast<int>(dynamicStarts.size()); ++i) {
        GameObject& b = box(scene, "Box", dynamicStarts[static_cast<std::size_t>(i)], {1, 1, 1}, 0, false);
        auto& rb = b.addComponent<Rigidbody>();
        rb.mass = 1.0f;
        boxes_.push_back(&b);
    }
    for (const Vec3& c : vec3List(doc, "triggers", file)) {
        GameObject& t = box(scene, "Trigger", c, {3, 3, 3}, kTriggerLayer, true);
        auto& trigger = t.addComponent<S1Trigger>();
        trigger.counters = &counters_;
        trigger.pickup = &scene.createObject("Pickup", &t).transform();
    }
    for (const Vec3& p : vec3List(doc, "bobbers_start", file)) {
        GameObject& b = scene.createObject("Bobber");
        b.transform().setPosition(p);
        b.addComponent<S1Bobber>().counters = &counters_;
    }
    for (int i = 0; i < 10; ++i) scene.createObject("Timer").addComponent<S1Timer>().counters = &counters_;
    // Must come last: the start() methods use the pointers assigned above. It also keeps this work
    // out of the timed loop.
    scene.runPendingStarts();
}

void S1World::step() {
    scene_->step(kFrame);
}

// Reads the state without advancing it. Each entry of boxes_ was given a Rigidbody in build(), so
// the component lookup is used without a null test.
S1Checks S1World::checks() const {
    S1Checks c;
    c.triggersEntered = counters_.triggersEntered;
    c.timerCalls = counters_.timerCalls;
    c.bobLegs = counters_.bobLegs;
    c.boxes = static_cast<int>(boxes_.size());
    double height = 0.0;
    for (GameObject* b : boxes_) {
        height += b->transform().position().y;
        if (b->getComponent<Rigidbody>()->isSleeping()) ++c.boxesAsleep;
    }
    c.meanBoxHeight = boxes_.empty() ? 0.0 : height / static_cast<double>(boxes_.size());
    // Nominal distance, speed times scene time, not measured on the curve: 10 s gives 120, however
    // many laps that makes.
    c.engineDistance = 12.0 * scene_->time().time();
    return c;
}

// Writes one line per call, with floats in hexadecimal form (%a), which loses no bits, so the
// lines of two runs can be compared as text. Each pose is position x, y, z, then rotation with w
// first.
void S1World::writePoses(std::ostream& out) const {
    const auto pose = [&out](const Transform& t) {
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        for (float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, " %a", static_cast<double>(v));
            out << buffer;
        }
    };
    out << "frame=" << scene_->time().frameCount() << " triggers=" << counters_.triggersEntered
        << " timers=" << counters_.timerCalls << " legs=" << counters_.bobLegs << " engine";
    pose(engine_->transform());
    out << " boxes";
    for (GameObject* b : boxes_) pose(b->transform());
    out << '\n';
}

int runS1Command(const S1Options& options, std::ostream& out, std::ostream& err) {
    std::unique_ptr<S1World> world;
    std::ofstream poses;
    // Only set-up failures become a message and exit code 1; an exception thrown while stepping
    // passes to the caller.
    try {
        world = std::make_unique<S1World>(options);
        if (!options.posesPath.empty()) {
            poses.open(options.posesPath);
            if (!poses) throw std::runtime_error("cannot write " + options.posesPath);
        }
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return 1;
    }
    // The benchmark command is the one place that reads a clock: loading and shutdown excluded.
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < options.frames; ++i) {
        world->step();
        // Writes after frames 30, 60 and so on; a 45-frame run gives one line. This happens inside
        // the timed span, so compare speeds only between runs that both write poses or both do
        // not.
        if (poses.is_open() && (i + 1) % 30 == 0) world->writePoses(poses);
    }
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - begin).count();

    const S1Checks c = world->checks();
    // Precision set on the stream stays until changed, hence 3 for the height, 6 for the seconds
    // and 0 for the rate. 600 frames in 0.5 s print fps=1200; a zero duration prints 0 instead of
    // dividing.
    out << "triggers_entered=" << c.triggersEntered << '\n'
        << "timer_calls=" << c.timerCalls << '\n'
        << "bob_legs=" << c.bobLegs << '\n'
        << "boxes_asleep=" << c.boxesAsleep << '/' << c.boxes << '\n'
        << "mean_box_height=" << std::fixed << std::setprecision(3) << c.meanBoxHeight << '\n'
        << "frames=" << options.frames << " seconds=" << std::setprecision(6) << seconds
        << " fps=" << std::setprecision(0) << (seconds > 0 ? options.frames / seconds : 0.0) << '\n';
    return 0;
}

}  // namespace railhop
