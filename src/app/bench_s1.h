#pragma once
// Scenario S1, the engine stress scene: a train on a closed track, trigger volumes, tweens,
// timers, static and dynamic boxes, built from a layout file with the engine's public
// services only. `railhop bench s1` runs it and prints its check values and frame rate.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "platform/core/scene.h"

namespace railhop {

struct S1Options {
    std::string layoutPath;
    int wagons = 8;
    int dynamicBoxes = 50;
    bool allowSleep = true;
    int frames = 3600;
    int solverIterations = 10;  ///< physics solver passes per step (PhysicsSettings::solverIterations)
    /// When set, every 30th frame's counters and every box and engine pose go to this file, in
    /// exact (hexadecimal) floats, so that two builds can be compared bit for bit.
    std::string posesPath;
};

/// What a run of S1 must come out with (see docs/bench-s1.md).
struct S1Checks {
    int triggersEntered = 0;
    int timerCalls = 0;
    int bobLegs = 0;
    int boxesAsleep = 0;
    int boxes = 0;
    double meanBoxHeight = 0.0;
    double engineDistance = 0.0;
};

/// The S1 world: its scene with the services it needs, and the counters it checks.
class S1World {
public:
    /// Reads the layout and builds the scene; throws std::runtime_error naming the file and the
    /// member on a broken layout.
    explicit S1World(const S1Options& options);
    ~S1World();
    S1World(const S1World&) = delete;
    S1World& operator=(const S1World&) = delete;

    /// Runs one frame of 1/60 s.
    void step();
    S1Checks checks() const;
    /// One line: the frame count, the counters, then the engine's and every box's position and
    /// rotation in hexadecimal floats.
    void writePoses(std::ostream& out) const;
    Scene& scene() { return *scene_; }

    struct Counters {
        int triggersEntered = 0;
        int timerCalls = 0;
        int bobLegs = 0;
    };

private:
    void build(const S1Options& options);
    std::unique_ptr<ComponentTypes> types_;
    std::unique_ptr<Scene> scene_;
    Counters counters_;
    std::vector<GameObject*> boxes_;
    GameObject* engine_ = nullptr;
};

/// `railhop bench s1`: prints the check values, then "frames=N seconds=S fps=F". Exit code 0,
/// or 1 with a message on `err` when the layout cannot be read.
int runS1Command(const S1Options& options, std::ostream& out, std::ostream& err);

}  // namespace railhop
