// Per-frame spline paths: evaluation and travel on a 400-unit loop (about 2,000 samples),
// evaluation on loops of growing length (it should grow with the log of the sample count),
// one follower move with its events, and a rebuild.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_follower.h"
#include "platform/spline/spline_node.h"
#include "platform/spline/spline_types.h"

namespace railhop {
namespace {

std::vector<Vec3> loopPoints(double length, int count = 16) {
    const double radius = length / (2.0 * std::numbers::pi);
    std::vector<Vec3> pts;
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * std::numbers::pi * i / count;
        pts.push_back(Vec3(static_cast<float>(radius * std::cos(a)), 0, static_cast<float>(radius * std::sin(a))));
    }
    return pts;
}

SplineCurve loopCurve(double length) {
    SplineCurve c;
    const std::vector<Vec3> pts = loopPoints(length);
    c.build(pts, {}, true, glm::dmat4(1.0));
    return c;
}

// Percents spread over the track in a fixed scattered order, so lookups do not hit one cache line.
std::vector<double> scatteredPercents() {
    std::vector<double> out(1024);
    std::uint32_t x = 12345u;
    for (double& p : out) {
        x = x * 1664525u + 1013904223u;
        p = static_cast<double>(x >> 8) / static_cast<double>(1u << 24);
    }
    return out;
}

void BM_CurveEvaluate(benchmark::State& state) {
    const SplineCurve c = loopCurve(static_cast<double>(state.range(0)));
    const std::vector<double> percents = scatteredPercents();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.evaluate(percents[i]));
        i = (i + 1) & 1023;
    }
    state.counters["samples"] = static_cast<double>(c.sampleCount());
}
BENCHMARK(BM_CurveEvaluate)->Arg(100)->Arg(400)->Arg(1600)->Arg(6400);

void BM_CurveTravel(benchmark::State& state) {
    const SplineCurve c = loopCurve(400.0);
    const std::vector<double> percents = scatteredPercents();
    std::size_t i = 0;
    double moved = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.travel(percents[i], 6.0, (i & 1) ? TravelDirection::Forward : TravelDirection::Backward, moved));
        benchmark::DoNotOptimize(moved);
        i = (i + 1) & 1023;
    }
}
BENCHMARK(BM_CurveTravel);

struct World {
    ComponentTypes types;
    std::unique_ptr<Scene> scene;
    Spline* spline = nullptr;
    SplineFollower* follower = nullptr;
    World() {
        registerSplineTypes(types);
        scene = std::make_unique<Scene>(types);
        spline = &scene->createObject("track").addComponent<Spline>();
        spline->setPoints(loopPoints(400.0));
        spline->setClosed(true);
        for (int point : {3, 11}) scene->createObject("junction").addComponent<SplineNode>().addConnection(*spline, point);
        follower = &scene->createObject("engine").addComponent<SplineFollower>();
        follower->setSpline(spline);
        follower->motionApplied.add([] {});
        follower->nodePassed.add([](const std::vector<PassedNode>& p) { benchmark::DoNotOptimize(p.size()); });
        follower->setPercent(0.0);
    }
};

// The component's queries: the curve plus the check that its object has not moved.
void BM_SplineComponentEvaluate(benchmark::State& state) {
    World w;
    const std::vector<double> percents = scatteredPercents();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.spline->evaluate(percents[i]));
        i = (i + 1) & 1023;
    }
}
BENCHMARK(BM_SplineComponentEvaluate);

void BM_SplineComponentTravel(benchmark::State& state) {
    World w;
    const std::vector<double> percents = scatteredPercents();
    std::size_t i = 0;
    double moved = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.spline->travel(percents[i], 6.0, TravelDirection::Backward, moved));
        i = (i + 1) & 1023;
    }
}
BENCHMARK(BM_SplineComponentTravel);

// One frame's move of a follower at 12 units/s (0.2 units): travel, node check, placement, events.
void BM_FollowerMove(benchmark::State& state) {
    World w;
    for (auto _ : state) w.follower->move(0.2);
}
BENCHMARK(BM_FollowerMove);

void BM_Rebuild400(benchmark::State& state) {
    const std::vector<Vec3> pts = loopPoints(400.0);
    SplineCurve c;
    for (auto _ : state) {
        c.build(pts, {}, true, glm::dmat4(1.0));
        benchmark::DoNotOptimize(c.length());
    }
}
BENCHMARK(BM_Rebuild400);

}  // namespace
}  // namespace railhop
